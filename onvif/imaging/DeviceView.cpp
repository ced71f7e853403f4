// SPDX-License-Identifier: Apache-2.0
#include "DeviceView.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

#include "ISensorController.h"
#include "SensorKeys.h"

namespace luxtune::onvif::imaging {

namespace {

// The keys the service reads: every row's, and the focus motor's position.
const std::set<u32>& wantedKeys() {
    // Built once, on first use, from every table row's key plus the focus motor's key. Rows that
    // share a key collapse into one entry.
    static const std::set<u32> keys = [] {
        std::set<u32> set{KEY_MF_POSITION};
        for (const Field& field : fields())
            set.insert(field.key);
        return set;
    }();
    return keys;
}

// Parses the attribute as a whole base-10 int. It fails when the attribute is absent, has no
// digits, has trailing characters (for example "12px" stops at 'p') or lies outside int. `out` is
// written only on success, and the libxml string is freed on every path after the attribute is
// found.
bool attributeInt(const xmlNode& node, const char* name, int& out) {
    xmlChar* raw = xmlGetProp(&node, reinterpret_cast<const xmlChar*>(name));
    if (raw == nullptr) return false;
    const char* text = reinterpret_cast<const char*>(raw);
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    const bool ok = end != text && *end == '\0' && number >= INT_MIN && number <= INT_MAX;
    if (ok) out = static_cast<int>(number);
    xmlFree(raw);
    return ok;
}

// An absent attribute and an empty one both give an empty string.
std::string attributeText(const xmlNode& node, const char* name) {
    xmlChar* raw = xmlGetProp(&node, reinterpret_cast<const xmlChar*>(name));
    if (raw == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(raw));
    xmlFree(raw);
    return text;
}

// A range counts only when both min and max parse and min <= max, so min="10" max="5" leaves
// hasRange false. Menu entries come from the direct element children that have an integer index.
// Children without one are skipped, and a missing label becomes empty.
StyleItem readItem(const xmlNode& element) {
    StyleItem item;
    item.hasRange = attributeInt(element, "min", item.min) &&
                    attributeInt(element, "max", item.max) && item.min <= item.max;
    for (const xmlNode* child = element.children; child != nullptr; child = child->next) {
        int index = 0;
        if (child->type == XML_ELEMENT_NODE && attributeInt(*child, "index", index))
            item.options.emplace_back(index, attributeText(*child, "label"));
    }
    return item;
}

}  // namespace

// Linear scan over the entries' indexes. An empty menu offers nothing.
bool StyleItem::offers(int value) const {
    return std::any_of(options.begin(), options.end(),
                       [value](const auto& option) { return option.first == value; });
}

// Each key is read through getParameter, cast to int, and only for keys whose style element was
// found.
DeviceView DeviceView::read(ISensorController& controller) {
    return from(controller.getUIStyleFile(), [&controller](u32 key, int& value) {
        return controller.getParameter(static_cast<int>(key), value);
    });
}

// Empty text, and text too long for libxml's int length, leave the view without items. The flags
// keep the parser off the network and silent. An unparsable style also leaves no items.
void DeviceView::parseStyle(const std::string& style) {
    if (style.empty() || style.size() > INT_MAX) return;
    xmlDoc* doc = xmlReadMemory(style.data(), static_cast<int>(style.size()), "style.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return;
    // Depth first in document order; a later element of the same key wins, as in the style's
    // own look-ups. The walk is iterative: the parser bounds the depth, the walk needs no stack.
    const xmlNode* node = xmlDocGetRootElement(doc);
    while (node != nullptr) {
        int id = 0;
        if (node->type == XML_ELEMENT_NODE && attributeInt(*node, "id", id) &&
            wantedKeys().count(static_cast<u32>(id)) != 0)
            m_items[static_cast<u32>(id)] = readItem(*node);
        // Only elements are descended into. Text and comment nodes are visited but have no walk
        // below them.
        if (node->children != nullptr && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        // Climbs while the node is its parent's last child. Reaching the document node, which is
        // not an element, sets null and ends the walk.
        while (node != nullptr && node->next == nullptr)
            node = node->parent != nullptr && node->parent->type == XML_ELEMENT_NODE ? node->parent
                                                                                     : nullptr;
        if (node != nullptr) node = node->next;
    }
    xmlFreeDoc(doc);
}

// Null when the style had no usable element for the key. That includes any key outside wantedKeys,
// since parseStyle never stores those.
const StyleItem* DeviceView::item(u32 key) const {
    const auto found = m_items.find(key);
    return found == m_items.end() ? nullptr : &found->second;
}

// False when the key had no style item or its read failed, because `from` reads values only for
// keys with items.
bool DeviceView::current(u32 key, int& value) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) return false;
    value = found->second;
    return true;
}

// A Number field needs a valid range. Other conversions need at least one option the field can
// express, which is found by building the options XML. For example, a Choice menu whose indexes
// match no token gives empty XML and so false.
bool DeviceView::has(const Field& field) const {
    const StyleItem* found = item(field.key);
    int value = 0;
    if (found == nullptr || !current(field.key, value)) return false;
    if (field.conversion == Conversion::Number) return found->hasRange;
    return !optionsXml(field, *found).empty();
}

// Null when there is no motor item or its min and max did not form a valid range.
const StyleItem* DeviceView::focusMotor() const {
    const StyleItem* found = item(KEY_MF_POSITION);
    return found != nullptr && found->hasRange ? found : nullptr;
}

}  // namespace luxtune::onvif::imaging
