/*
 * Implements the MultiKnob control: one main value and two auxiliary values, each followed by a
 * list port one number higher. connectParameterPort copies each port's range, default and current
 * value, and rebuilds the text list for list ports. mouseDown picks the active port from where the
 * press lands, then either starts a drag, resets the value to its default, or opens the list menu.
 * mouseDrag turns vertical travel into a value and sends it through send, and performMenuCommand
 * turns a chosen entry into the list port's value. mouseDown must come before mouseDrag, because
 * pressPoint, dragStartValue, fineMode and activePort are set there.
 */
#include "PX_View/controls/PX_View_MultiKnob.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/controls/PX_View_Rec_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kFloatKinds[] = {k_float, k_floatNoStore};
constexpr int32_t kIntegerKinds[] = {k_integer};
// Each value port has an even number and its list sits at the next odd one, so activePort + 1 is
// always the active knob's list.
constexpr PX_PortDefinition kPorts[] = {{0, "Value", 2, kFloatKinds}, {1, "Menu", 1, kIntegerKinds},
                                        {2, "Aux1", 2, kFloatKinds},  {3, "Menu1", 1, kIntegerKinds},
                                        {4, "Aux2", 2, kFloatKinds},  {5, "Menu2", 1, kIntegerKinds}};
// The order matches the Colour enum: kPositive, kNegative, kLabel.
constexpr char kColours[][32] = {"positive", "negative", "label"};
constexpr char kGraphics[][32] = {"MultiKnobBackground", "MultiKnobForeGround", "MultiKnobForeGround1",
                                  "MultiKnobForeGround2"};
constexpr int kPropertyLine = 512;

// Only the odd ports hold lists. Their texts live in texts[port / 2], so port 1 maps to 0, port 3
// to 1 and port 5 to 2.
bool isListPort(int32_t port) {
    return port == 1 || port == 3 || port == 5;
}

} // namespace

const PX_ControlPrototype PX_View_MultiKnob::kPrototype = {
    "MultiKnob", 96, 96, 0x1700, &PX_View_MultiKnob::create, nullptr, sizeof(PX_View_MultiKnob)};

PX_View_MultiKnob::PX_View_MultiKnob(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "MultiKnob %d", serialNumber);
    init(0, kNumPorts, kPorts, 0, nullptr, 3, kColours, 4, kGraphics, false);
    visible = true;
}

PX_ViewControl* PX_View_MultiKnob::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_MultiKnob(viewManager, rect);
}

void PX_View_MultiKnob::registerType(PX_View_ControlsRegistrar* registrar) {
    if (registrar && !registrar->hasControlType(&kPrototype))
        registrar->registerControlType(&kPrototype, kPrototype.size);
}

// Any other port, including the -1 used for a foreign port, gets null.
PX_ValueTextTable* PX_View_MultiKnob::textsOf(int32_t port) {
    return isListPort(port) ? &texts[port / 2] : nullptr;
}

const PX_ValueTextTable* PX_View_MultiKnob::textsOf(int32_t port) const {
    return isListPort(port) ? &texts[port / 2] : nullptr;
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_MultiKnob::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // A port owned by another control becomes -1. Its range is then left alone, but the base class
    // is still told about it.
    const int32_t i = port && port->owner == this ? port->number() : -1;
    // The list is cleared before the acceptance check, so a refused or null parameter leaves the
    // list empty.
    if (PX_ValueTextTable* list = textsOf(i)) list->clear();
    if (i >= 0 && i < kNumPorts && portAccepts(port, info)) {
        minimum[i] = info->minValue;
        maximum[i] = info->maxValue;
        defaults[i] = info->defaultValue;
        PX_View_Interface* provider = getProvider();
        // The current value is taken only when it is finite. Otherwise the previous value stays.
        if (const float* current = provider ? provider->getParameterValueAddress(info->ParamID) : nullptr)
            if (std::isfinite(*current)) values[i] = *current;
        // Only the main range sets travelFactor, but drags on the auxiliary ports use it too.
        if (i == kValue) travelFactor = PX_View_Rec_Knob::travelFactorOf(maximum[i] - minimum[i], true);
        if (PX_ValueTextTable* list = textsOf(i))
            list->rebuild(provider, *info, minimum[i], maximum[i], name);
    }
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_MultiKnob::setParameterValue(int32_t port, const float* value) {
    if (port < 0 || port >= kNumPorts) return;
    // A null or non-finite value is not stored, but it is still passed to the base class.
    if (value && std::isfinite(*value)) values[port] = *value;
    PX_ViewControl::setParameterValue(port, value);
}

void PX_View_MultiKnob::send(int32_t port, float v) {
    // Non-finite values are dropped before they reach changeValue.
    if (std::isfinite(v)) changeValue(port, &v);
}

//--- drawing -----------------------------------------------------------------------------------------

bool PX_View_MultiKnob::auxArc(int32_t port, float* from, float* to, bool* negative) const {
    if (port != kAux1 && port != kAux2) return false;
    const double v = values[port];
    // A NaN value also counts as below. The share then becomes NaN, and the isfinite check stops
    // it.
    const bool below = !(v > 0.0);
    // A range end of 0 gives no share: no arc rather than a division by zero.
    const double end = below ? std::fabs(minimum[port]) : maximum[port];
    // Example for Aux1 with range -100 to 100: a value of 50 gives a = 0.5, so the arc runs from
    // -136 to -90. A value of -50 is measured against 100, giving a = -0.5 and an arc from -90 to
    // -44.
    const double a = end != 0.0 ? v / end : 0.0;
    if (a == 0.0 || !std::isfinite(a)) return false;
    double start = 0.0, stop = 0.0;
    if (port == kAux1) {
        start = a > 0.0 ? -136.0 : 90.0 * a - 45.0;
        stop = a > 0.0 ? 90.0 * a - 135.0 : -44.0;
    } else {
        // Example for Aux2: a value of 50 against a maximum of 100 gives an arc from 44 to 90.
        start = a > 0.0 ? 44.0 : 135.0 + 90.0 * a;
        stop = a > 0.0 ? 45.0 + 90.0 * a : 136.0;
    }
    *from = static_cast<float>(start);
    *to = static_cast<float>(stop);
    *negative = below;
    return true;
}

void PX_View_MultiKnob::draw(PX_Context* context) {
    if (!context) return;
    const double range = static_cast<double>(maximum[kValue]) - minimum[kValue];
    // A zero range gives an infinite or NaN share, which is drawn as 0. Example: range -100 to 100
    // with a value of 50 gives p = 0.75.
    const double p = (values[kValue] - minimum[kValue]) / range;
    const float shown = std::isfinite(p) ? static_cast<float>(std::clamp(p, 0.0, 1.0)) : 0.0f;
    const float x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
    PX_View_Knob::drawSlot(this, context, 0, bounds, 1.0f, 0);
    // The foreground slot is inset by a quarter of the width on each side and is drawn at the
    // clamped share.
    PX_View_Knob::drawSlot(this, context, 1, {x + w / 4.0f, y + w / 4.0f, w / 2.0f, h - w / 2.0f}, shown, 0);
    // Arcs are drawn only when both the positive and negative colours exist.
    if (PX_Colour* positive = getColour(kPositive), *negative = getColour(kNegative); positive && negative) {
        const PX_Point centre{x + w / 2.0f, y + h / 2.0f};
        for (int32_t port : {kAux1, kAux2}) {
            float from = 0.0f, to = 0.0f;
            bool below = false;
            if (!auxArc(port, &from, &to, &below)) continue;
            context->setPaintColour(below ? negative : positive);
            // Each arc is a ring between radii 3w/8 and 7w/16. For w = 96 that is 36 to 42.
            context->drawArc(centre, 3.0f * w / 8.0f, 7.0f * w / 16.0f, from, to);
        }
    }
    // Only the Menu1 and Menu2 texts are drawn here. The main Menu text goes to a child label in
    // addControl.
    if (texts[1].empty() && texts[2].empty()) return;
    context->setFontSize(textSize);
    if (PX_Colour* label = getColour(kLabel))
        context->setPaintColour(label);
    else
        context->setPaintColour(0x000000FFu);
    // Two half-width boxes, 12 pixels tall, starting 15 pixels above the bottom edge.
    const PX_Rect left{x, y + h - 15.0f, w / 2.0f, 12.0f};
    const PX_Rect right{x + w / 2.0f, left.y, left.w, left.h};
    if (!texts[1].empty())
        context->drawText(texts[1].textOf(values[kMenu1], minimum[kMenu1], false), left, textAlignment,
                          textVAlignment == 1);
    if (!texts[2].empty())
        context->drawText(texts[2].textOf(values[kMenu2], minimum[kMenu2], false), right, textAlignment,
                          textVAlignment == 1);
}

//--- mouse -------------------------------------------------------------------------------------------

void PX_View_MultiKnob::openMenu(PX_Point point, bool withList) {
    if (!viewMan) return;
    viewMan->beginMenu(this, point, 0);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    int32_t marked = 0;
    const PX_ValueTextTable* list = textsOf(activePort + 1);
    if (withList && list && !list->empty()) {
        // The checked entry is the truncated distance of the value from the list minimum. A
        // non-finite distance gives -1, so no entry is checked.
        const int32_t current = static_cast<int32_t>(
            std::isfinite(values[activePort + 1] - minimum[activePort + 1])
                ? std::clamp(std::trunc(values[activePort + 1] - minimum[activePort + 1]), -1.0f, 65535.0f)
                : -1.0f);
        // Entries from 200 on would read as the learn items.
        for (int32_t k = 0; k < std::min(list->keptCount(), static_cast<int32_t>(kMidiLearn)); ++k) {
            viewMan->addMenuItem(0, PX_View_Knob::itemValue(k, kItemKind), list->text(k), 0,
                                 PX_View_Knob::checkFlags(k == current), nullptr);
            // The packed item value, not the index, is what showMenu receives as the marked item.
            if (k == current) marked = PX_View_Knob::itemValue(k, kItemKind);
        }
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    }
    viewMan->addMenuItem(0, PX_View_Knob::itemValue(kMidiLearn, kItemKind), "MidiLearn", 0, 0, nullptr);
    // The learn-only menu, opened when no list is bound, also offers "MidiUnLearn".
    if (!withList)
        viewMan->addMenuItem(0, PX_View_Knob::itemValue(kMidiUnLearn, kItemKind), "MidiUnLearn", 0, 0,
                             nullptr);
    viewMan->showMenu(marked);
}

bool PX_View_MultiKnob::mouseDown(PX_Point point, int32_t modifiers) {
    pressPoint = lastPoint = point;
    activePort = kValue;
    bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    float e = 0.25f;
    // In the bottom strip, a press always counts as a right click, and the split becomes halves.
    // For w = 96, x < 48 picks Aux1, x > 48 picks Aux2, and exactly 48 stays on Value. Elsewhere
    // the split is x < 24 and x > 72.
    if (point.y >= bounds.y + bounds.h - kStripHeight) {
        right = true;
        e = 0.5f;
    }
    if (point.x < bounds.x + bounds.w * e)
        activePort = kAux1;
    else if (point.x > bounds.x + (1.0f - e) * bounds.w)
        activePort = kAux2;
    // A right click on a knob without a list opens the learn menu, but only if the value port
    // itself is bound.
    if (right && !ports[static_cast<std::size_t>(activePort + 1)].parameter) {
        if (!ports[static_cast<std::size_t>(activePort)].parameter) return false;
        openMenu(point, false);
        return false;
    }
    // A left press with Control resets to the default. Without Control it starts a drag, and Shift
    // selects fine mode.
    if (!right && menuActive) {
        if ((modifiers & PX_Modifier::kControl) != 0) {
            send(activePort, defaults[activePort]);
            return false;
        }
        fineMode = (modifiers & PX_Modifier::kShift) != 0 ? 1 : 0;
        dragStartValue = values[activePort];
        setParameter(activePort, &dragStartValue);
        return true;
    }
    // A right click on a knob with a list lands here and opens its list menu.
    openMenu(point, true);
    return false;
}

void PX_View_MultiKnob::mouseDrag(PX_Point point) {
    lastPoint = point;
    const double dy = static_cast<double>(pressPoint.y) - point.y;
    // Upward movement raises the value: 0.01 per pixel in fine mode, otherwise 0.5 * travelFactor.
    // Example: travelFactor 1 and 20 pixels up adds 10.
    double v = dragStartValue + dy * (fineMode != 0 ? 0.01 : 0.5 * travelFactor);
    const double low = std::min(minimum[activePort], maximum[activePort]);
    const double high = std::max(minimum[activePort], maximum[activePort]);
    // The check comes before clamping, so NaN never reaches std::clamp.
    if (!std::isfinite(v)) return;
    v = std::clamp(v, low, high);
    // The comparison runs before rounding, so a value that only rounds back to the current one is
    // still sent.
    if (static_cast<float>(v) == values[activePort]) return;
    // Rounds to hundredths, symmetric about zero. Example: 0.126 becomes 0.13, and -0.126 becomes
    // -0.13.
    const double rounded = std::floor(std::fabs(v) * 100.0 + 0.5) * 0.01;
    v = v < 0.0 ? -rounded : rounded;
    send(activePort, static_cast<float>(v));
    PX_STD::print("Param %d - %f", activePort, v);
}

void PX_View_MultiKnob::mouseUp(PX_Point point) {
    // The release point counts as one last drag step.
    mouseDrag(point);
}

void PX_View_MultiKnob::mouseWheel(float amount, int32_t) {
    if (!menuActive || !std::isfinite(amount)) return;
    if (gestureFlag) {
        // While a gesture is active, the wheel shifts the press point by 0.2 per unit and drags
        // again from the last point.
        pressPoint.y += amount * 0.2f;
        mouseDrag(lastPoint);
        return;
    }
    const ParameterInfo* info = ports[kValue].parameter;
    PX_View_Interface* provider = getProvider();
    if (info && provider) provider->touchParameter(info->ParamID, true);
    // Otherwise it simulates a left press at the centre and a drag of 2 * amount pixels upward on
    // the main value, inside a touch begin/end pair. Example: an amount of 3 means 6 pixels, which
    // adds 3 * travelFactor.
    const PX_Point centre{std::trunc(bounds.x + bounds.w / 2.0f), std::trunc(bounds.y + bounds.h / 2.0f)};
    const PX_Point moved{centre.x, centre.y - 2.0f * amount};
    // mouseDown returns true only when a drag started. If it did not, no drag or release follows.
    if (mouseDown(centre, 0)) {
        mouseDrag(moved);
        mouseUp(moved);
    }
    if (info && provider) provider->touchParameter(info->ParamID, false);
}

void PX_View_MultiKnob::mouseDoubleClick(PX_Point, int32_t) {
    // A double-click resets only the main value, wherever it lands.
    send(kValue, defaults[kValue]);
}

//--- menus -------------------------------------------------------------------------------------------

bool PX_View_MultiKnob::buildEditMenu(PX_Point point, bool show) {
    if (!PX_View_Knob::beginEditMenu(this, point, show)) return false;
    viewMan->addMenuItem(0, PX_View_Knob::itemValue(kTouchSelect, kItemKind), "touchSelect", 0,
                         PX_View_Knob::checkFlags(touchSelect), nullptr);
    if (show) viewMan->showMenu(0);
    // Returns false whether or not the menu was shown.
    return false;
}

bool PX_View_MultiKnob::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // A dismissed menu or a missing item counts as handled and does nothing.
    if (chosen == 0 || !record) return true;
    // The item value holds the kind in its low 16 bits and the index in its high 16 bits. Example:
    // 0x00C80005 reads as kind 5, index 200.
    const int32_t kind = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    // touchSelect toggles only for the design owner's item.
    if (owner == PX_MenuFlag::kDesignOwner && kind == kItemKind && index == kTouchSelect) {
        touchSelect = !touchSelect;
        return true;
    }
    // Other owners and item kinds go to the base class.
    if (owner != 0 || kind != kItemKind)
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    // Learn and unlearn act on the active knob's value parameter, not on its list.
    const ParameterInfo* learned = ports[static_cast<std::size_t>(activePort)].parameter;
    if (index == kMidiLearn || index == kMidiUnLearn) {
        if (!learned || !viewMan) return true;
        if (index == kMidiLearn)
            viewMan->selectMidiLearnParameter(static_cast<int32_t>(learned->ParamID));
        else
            viewMan->sendMidiLearnParameter(static_cast<int32_t>(learned->ParamID));
        return true;
    }
    // Any other index is a list entry, sent as minimum + index. Example: Menu1 with minimum 0 and
    // entry 3 receives 3.
    send(activePort + 1, minimum[activePort + 1] + static_cast<float>(index));
    return true;
}

void PX_View_MultiKnob::addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) {
    PX_ViewControl::addControl(child, childLayerMask, offsetByParent);
    if (texts[0].empty()) return;
    // When the main list has texts, a label child is locked and given the text of the current Menu
    // entry.
    if (auto* label = dynamic_cast<PX_View_Label*>(child)) {
        label->setTextLocked(true);
        label->setText(texts[0].textOf(values[kMenu], minimum[kMenu], false));
    }
}

//--- skin lines --------------------------------------------------------------------------------------

void PX_View_MultiKnob::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    if (!writer) return;
    // touchSelect is written only when off, because it defaults to on and setProperty acts only on
    // "NO".
    if (!touchSelect)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='touchSelect' id='0' value='NO'", name);
    char text[4][64];
    std::snprintf(text[0], sizeof text[0], "%d", textAlignment);
    std::snprintf(text[1], sizeof text[1], "%d", textVAlignment);
    std::snprintf(text[2], sizeof text[2], "%.2f", static_cast<double>(textSize));
    std::snprintf(text[3], sizeof text[3], "%.2f", static_cast<double>(textVOffset));
    const char* names[4] = {"TextAlignment", "TextVAlignment", "TextSize", "TextVOffset"};
    // The four text properties are always written, each with id 0.
    for (int i = 0; i < 4; ++i)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='%s' id='%d' value='%s'", name, names[i],
                        0, text[i]);
}

void PX_View_MultiKnob::setProperty(const char* propertyName, int32_t id, const char* value) {
    // The base class reads its properties first. The names below are matched with sameText.
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    if (PX_View_Knob::sameText(propertyName, "touchSelect")) {
        if (PX_View_Knob::sameText(value, "NO")) touchSelect = false;
    } else if (PX_View_Knob::sameText(propertyName, "TextAlignment") ||
               PX_View_Knob::sameText(propertyName, "TextVAlignment")) {
        PX_View_Knob::readInteger(this, propertyName, value,
                                  PX_View_Knob::sameText(propertyName, "TextAlignment") ? &textAlignment
                                                                                        : &textVAlignment);
    } else if (PX_View_Knob::sameText(propertyName, "TextSize")) {
        PX_View_Knob::readNumber(this, propertyName, value, &textSize);
    } else if (PX_View_Knob::sameText(propertyName, "TextVOffset")) {
        PX_View_Knob::readNumber(this, propertyName, value, &textVOffset);
    }
}
