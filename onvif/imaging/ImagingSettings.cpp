// SPDX-License-Identifier: Apache-2.0
// GetImagingSettings and SetImagingSettings. A set is all or nothing: every field is checked
// before anything changes, the changes go through the controller's own setParameter in table
// order, and a refusal part way puts the earlier fields back.
#include <mutex>
#include <set>
#include <vector>

#include "DeviceView.h"
#include "ISensorController.h"
#include "ImagingService.h"
#include "onvif/internal/XmlRead.h"

namespace luxtune::onvif::imaging {

namespace {

// More elements than the schema could hold: a hostile request, refused before it costs more.
constexpr int kMaxElements = 64;

// One planned write for a setting: `before` is the value the controller reported when the request
// was read and is what putBack writes back, `after` is the value toDevice derived from the
// request.
struct Change {
    u32 key;
    int before;
    int after;
};

// Returns the first table row whose name matches the element in the tt namespace and whose group
// equals `group` by local name; a null `group` matches only rows without a group, so a grouped
// setting given at the top level finds no row.
const Field* rowFor(const char* group, const xmlNode& node) {
    for (const Field& field : fields()) {
        const bool groupMatches = group == nullptr
                                      ? field.group == nullptr
                                      : field.group != nullptr && std::string(field.group) == group;
        if (groupMatches && xml::is(node, ns::tt, field.name)) return &field;
    }
    return nullptr;
}

// An element counts as a group when any row names it as its group, which is what makes read
// descend into it instead of taking it as a setting.
bool isGroup(const xmlNode& node) {
    for (const Field& field : fields()) {
        if (field.group != nullptr && xml::is(node, ns::tt, field.group)) return true;
    }
    return false;
}

// Text, comments and other non-element children do not count, so a plain value with white space
// still passes.
bool hasElementChild(const xmlNode& node) {
    for (const xmlNode* c = node.children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) return true;
    }
    return false;
}

// Reads the request's fields into planned key values, refusing the first that is unknown,
// repeated, missing on this source or not a value the source takes.
class Planner {
  public:
    // Holds a reference to `view`, which must outlive the planner; setImagingSettings declares the
    // view first for that reason.
    explicit Planner(const DeviceView& view) : m_view(view) {}

    bool read(const xmlNode& settings, Outcome& refusal) {
        for (const xmlNode* c = settings.children; c != nullptr; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            // An Extension with no element inside is passed over; one with elements goes on and is
            // refused unless some row has that name.
            if (xml::is(*c, ns::tt, "Extension") && !hasElementChild(*c)) continue;
            const bool ok = isGroup(*c) ? readGroup(*c, refusal) : readField(nullptr, *c, refusal);
            if (!ok) return false;
        }
        return true;
    }

    // The result follows table order, not request order, and drops settings already at their
    // value; a request that changes nothing gives an empty list, and applyChanges then neither
    // writes nor saves.
    std::vector<Change> changes() const {
        std::vector<Change> vec;
        for (const Field& field : fields()) {  // table order
            for (const Change& change : m_planned) {
                if (change.key == field.key && change.before != change.after) vec.push_back(change);
            }
        }
        return vec;
    }

  private:
    // The group's local name is what rowFor compares against each row's group.
    bool readGroup(const xmlNode& group, Outcome& refusal) {
        const char* name = reinterpret_cast<const char*>(group.name);
        for (const xmlNode* c = group.children; c != nullptr; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            if (xml::is(*c, ns::tt, "Extension") && !hasElementChild(*c)) continue;
            if (!readField(name, *c, refusal)) return false;
        }
        return true;
    }

    bool readField(const char* group, const xmlNode& node, Outcome& refusal) {
        // Counts settings across every group together, so the 65th one is refused before any
        // lookup.
        if (++m_nElements > kMaxElements) {
            refusal = invalidArgument("ter:SettingsInvalid", "Too many settings in the request");
            return false;
        }
        const Field* field = rowFor(group, node);
        if (field == nullptr || !m_view.has(*field)) {
            refusal = invalidArgument("ter:SettingsInvalid",
                                      "A setting in the request is not one this source has");
            return false;
        }
        // Keyed by row, so the same setting given twice is refused even when it appears once at
        // the top level and once inside a group.
        if (!m_seen.insert(field).second || hasElementChild(node)) {
            refusal = invalidArgument("ter:SettingsInvalid", std::string(field->name) +
                                                                 " is given more than once or "
                                                                 "is not a plain value");
            return false;
        }
        int before = 0;
        int after = 0;
        std::string why;
        // `before` is what the controller holds now, and toDevice receives it as the starting
        // point for `after`.
        m_view.current(field->key, before);
        if (!toDevice(*field, *m_view.item(field->key), xml::text(node), before, after, why)) {
            refusal = invalidArgument("ter:SettingsInvalid", why);
            return false;
        }
        // Recorded even when `after` equals `before`; changes filters those out later.
        m_planned.push_back({field->key, before, after});
        return true;
    }

    const DeviceView& m_view;
    std::set<const Field*> m_seen;
    std::vector<Change> m_planned;
    int m_nElements = 0;
};

// Puts the applied changes back, latest first; false when one of them could not be.
bool putBack(ISensorController& controller, const std::vector<Change>& applied) {
    // Keeps going after a failed restore so that every earlier setting still gets its own attempt.
    bool ok = true;
    for (auto it = applied.rbegin(); it != applied.rend(); ++it)
        ok = controller.setParameter(static_cast<int>(it->key), it->before, true) == 0 && ok;
    return ok;
}

// `applied` holds only the writes that succeeded; if the third change is refused, putBack writes
// back the second and then the first.
Outcome applyChanges(ISensorController& controller, const std::vector<Change>& changes) {
    std::vector<Change> applied;
    for (const Change& change : changes) {
        if (controller.setParameter(static_cast<int>(change.key), change.after, true) != 0) {
            const bool restored = putBack(controller, applied);
            return receiverFault("ter:Action", "ter:SettingsInvalid",
                                 restored ? "The device refused a setting; nothing was changed"
                                          : "The device refused a setting and could not "
                                            "restore every earlier one");
        }
        applied.push_back(change);
    }
    // Settings are always kept across restarts (the request's ForcePersistence is obsolete and
    // taken as true): a save that fails undoes the set.
    if (!changes.empty() && controller.flush() != 0) {
        putBack(controller, applied);
        return receiverFault("ter:Action", "ter:SettingsInvalid",
                             "The settings could not be saved; nothing was changed");
    }
    return Outcome::answer("<timg:SetImagingSettingsResponse/>");
}

// An absent ForcePersistence is accepted; only the four boolean spellings pass, and the value
// itself is never used.
bool validPersistence(const xmlNode& operation) {
    const xmlNode* node = xml::child(operation, ns::timg, "ForcePersistence");
    if (node == nullptr) return true;
    const std::string text = xml::text(*node);
    return text == "true" || text == "false" || text == "1" || text == "0";
}

}  // namespace

// Settings the source does not have, cannot report or cannot convert are left out of the answer
// without a fault.
Outcome getImagingSettings(const Context& context, const xmlNode& operation) {
    Outcome refusal;
    const Source* source = requestedSource(context, operation, refusal);
    if (source == nullptr) return refusal;
    const DeviceView view = DeviceView::read(*source->controller);
    std::vector<Piece> pieces;
    for (const Field& field : fields()) {
        int value = 0;
        std::string text;
        if (!view.has(field) || !view.current(field.key, value) ||
            !toOnvif(field, *view.item(field.key), value, text))
            continue;
        // Each piece keeps its row, so nest can build the group structure from the pieces.
        pieces.push_back({&field, element(std::string("tt:") + field.name, text)});
    }
    return Outcome::answer(
        element("timg:GetImagingSettingsResponse", element("timg:ImagingSettings", nest(pieces))));
}

Outcome setImagingSettings(const Context& context, const xmlNode& operation) {
    Outcome refusal;
    const Source* source = requestedSource(context, operation, refusal);
    if (source == nullptr) return refusal;
    const xmlNode* settings = xml::child(operation, ns::timg, "ImagingSettings");
    if (settings == nullptr || !validPersistence(operation))
        return invalidArgument("ter:SettingsInvalid",
                               "The request needs ImagingSettings and a boolean ForcePersistence");
    // The lock is taken only after the request passes its basic checks, and it is held through
    // reading the view, planning, applying, saving and restoring, so another set cannot change a
    // value between its `before` being read and its restore.
    std::lock_guard<std::mutex> guard(context.changes);
    const DeviceView view = DeviceView::read(*source->controller);
    Planner planner(view);
    if (!planner.read(*settings, refusal)) return refusal;
    return applyChanges(*source->controller, planner.changes());
}

}  // namespace luxtune::onvif::imaging
