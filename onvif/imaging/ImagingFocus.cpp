// SPDX-License-Identifier: Apache-2.0
// Focus moves: GetMoveOptions, Move, Stop and GetStatus, through the controller's lens
// controls. Positions are the focus motor's own steps, within the range its style gives.
// The lens steps once per command and has no motion that outlasts it, so a continuous move is
// one step in its direction and Stop has nothing to stop.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "DeviceView.h"
#include "ISensorController.h"
#include "ImagingService.h"
#include "onvif/internal/XmlRead.h"

namespace luxtune::onvif::imaging {

namespace {

// For example, range("Speed", -1, 1) gives
// <tt:Speed><tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:Speed>.
std::string range(const char* name, double min, double max) {
    return element(std::string("tt:") + name,
                   element("tt:Min", formatNumber(min)) + element("tt:Max", formatNumber(max)));
}

// Raised when the source's style gives the focus motor no valid range.
Outcome noLens() {
    return receiverFault("ter:ActionNotSupported", "ter:NoImagingForSource",
                         "This video source has no focus lens to move");
}

// Used when the controller's focus call returns false.
Outcome moveFailed() {
    return receiverFault("ter:Action", "ter:SettingsInvalid", "The lens refused the move");
}

// The number of `parent`'s child `name`; false when missing or not a number.
bool childNumber(const xmlNode& parent, const char* name, double& out) {
    // False when the tt child is absent or its text fails parseNumber.
    const xmlNode* node = xml::child(parent, ns::tt, name);
    return node != nullptr && parseNumber(xml::text(*node), out);
}

// The speed a move may carry is checked as a number and otherwise left alone: the lens has
// one speed.
bool speedValid(const xmlNode& move) {
    // An absent Speed passes. A present one must be a number, but its value is never used.
    double speed = 0;
    return xml::child(move, ns::tt, "Speed") == nullptr || childNumber(move, "Speed", speed);
}

// The bounds are checked on the unrounded position. Because min and max are ints, lround keeps the
// result inside them; for example, 10.5 in 0..1000 sends 11.
Outcome absolute(ISensorController& controller, const StyleItem& motor, const xmlNode& move) {
    double position = 0;
    if (!childNumber(move, "Position", position) || !speedValid(move) || position < motor.min ||
        position > motor.max)
        return invalidArgument("ter:SettingsInvalid", "The focus position is not one the lens has");
    return controller.setFocusValue(static_cast<int>(std::lround(position)))
               ? Outcome::answer("<timg:MoveResponse/>")
               : moveFailed();
}

// The distance may not exceed the motor's full span, and the target is clamped into the range. For
// example, with a 0..1000 range, position 950 and distance 100, the target of 1050 becomes 1000.
// The sum is done in double, so an int position plus the distance cannot overflow.
Outcome relative(ISensorController& controller, const StyleItem& motor, const xmlNode& move) {
    double distance = 0;
    const double span = static_cast<double>(motor.max) - motor.min;
    if (!childNumber(move, "Distance", distance) || !speedValid(move) || std::fabs(distance) > span)
        return invalidArgument("ter:SettingsInvalid", "The focus distance is not one the lens has");
    int position = 0;
    if (!controller.getFocusValue(position)) return moveFailed();
    const double target =
        std::clamp(position + std::round(distance), static_cast<double>(motor.min),
                   static_cast<double>(motor.max));
    return controller.setFocusValue(static_cast<int>(target))
               ? Outcome::answer("<timg:MoveResponse/>")
               : moveFailed();
}

// Unlike the other two kinds, Speed is required here. Only its sign matters: 0.2 takes one far
// step, -1 one near step. A speed of 0 calls nothing and still answers success.
Outcome continuous(ISensorController& controller, const xmlNode& move) {
    double speed = 0;
    if (!childNumber(move, "Speed", speed) || speed < -1 || speed > 1)
        return invalidArgument("ter:SettingsInvalid", "The focus speed is outside -1 to 1");
    bool ok = true;
    if (speed > 0) ok = controller.focusFar();
    if (speed < 0) ok = controller.focusNear();
    return ok ? Outcome::answer("<timg:MoveResponse/>") : moveFailed();
}

}  // namespace

// A source without a lens gets an empty MoveOptions rather than a fault. The relative range is
// ±span, the same bound that relative checks.
Outcome getMoveOptions(const Context& context, const xmlNode& operation) {
    Outcome refusal;
    const Source* source = requestedSource(context, operation, refusal);
    if (source == nullptr) return refusal;
    const DeviceView view = DeviceView::read(*source->controller);
    std::string inner;
    if (const StyleItem* motor = view.focusMotor()) {
        const double span = static_cast<double>(motor->max) - motor->min;
        inner = element("tt:Absolute", range("Position", motor->min, motor->max)) +
                element("tt:Relative", range("Distance", -span, span)) +
                element("tt:Continuous", range("Speed", -1, 1));
    }
    return Outcome::answer(
        element("timg:GetMoveOptionsResponse", element("timg:MoveOptions", inner)));
}

// A missing Focus makes all three kinds null, a count of 3, so it is refused together with two or
// three kinds named.
Outcome move(const Context& context, const xmlNode& operation) {
    Outcome refusal;
    const Source* source = requestedSource(context, operation, refusal);
    if (source == nullptr) return refusal;
    const xmlNode* focus = xml::child(operation, ns::timg, "Focus");
    const xmlNode* kinds[] = {
        focus ? xml::child(*focus, ns::tt, "Absolute") : nullptr,
        focus ? xml::child(*focus, ns::tt, "Relative") : nullptr,
        focus ? xml::child(*focus, ns::tt, "Continuous") : nullptr,
    };
    if (std::count(std::begin(kinds), std::end(kinds), nullptr) != 2)
        return invalidArgument("ter:SettingsInvalid",
                               "A focus move names exactly one kind of move");
    // The lock is held from reading the view to the lens command, so another change under the same
    // mutex cannot move the lens between relative's read of the position and its set.
    std::lock_guard<std::mutex> guard(context.changes);
    ISensorController& controller = *source->controller;
    const DeviceView view = DeviceView::read(controller);
    const StyleItem* motor = view.focusMotor();
    if (motor == nullptr) return noLens();
    // Exactly one kind is non-null here, so the order of these checks decides nothing.
    if (kinds[0] != nullptr) return absolute(controller, *motor, *kinds[0]);
    if (kinds[1] != nullptr) return relative(controller, *motor, *kinds[1]);
    return continuous(controller, *kinds[2]);
}

// The lens is still checked, so a source without one gets the same fault as Move.
Outcome stop(const Context& context, const xmlNode& operation) {
    Outcome refusal;
    const Source* source = requestedSource(context, operation, refusal);
    if (source == nullptr) return refusal;
    const DeviceView view = DeviceView::read(*source->controller);
    if (view.focusMotor() == nullptr) return noLens();
    return Outcome::answer("<timg:StopResponse/>");
}

// Status stays empty when there is no lens or the position read fails. The move status reported is
// IDLE whenever a position is given.
Outcome getStatus(const Context& context, const xmlNode& operation) {
    Outcome refusal;
    const Source* source = requestedSource(context, operation, refusal);
    if (source == nullptr) return refusal;
    const DeviceView view = DeviceView::read(*source->controller);
    std::string inner;
    int position = 0;
    if (view.focusMotor() != nullptr && source->controller->getFocusValue(position)) {
        inner = element("tt:FocusStatus20", element("tt:Position", std::to_string(position)) +
                                                element("tt:MoveStatus", "IDLE"));
    }
    return Outcome::answer(element("timg:GetStatusResponse", element("timg:Status", inner)));
}

}  // namespace luxtune::onvif::imaging
