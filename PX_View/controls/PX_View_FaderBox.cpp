/*
 * Draws and edits a row of up to sixteen faders in one control, each bound through its own port
 * 1..16 to a parameter whose range and default are taken when that port connects. Port values
 * arrive in values[] through setParameterValue. Presses and drags find a fader with faderAt and
 * send its new value with changeValue. timer polls port 0 to choose the highlighted step. draw and
 * hit testing share cell(), so changing the cell geometry moves both together, and the direction
 * is toggled from the edit menu and saved and restored as a 'direction' property.
 */
#include "PX_View/controls/PX_View_FaderBox.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_Slider.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Port 0 accepts a meter or an integer parameter, and every fader port accepts either float kind.
constexpr int32_t kHiliteKinds[] = {k_meter, k_integer};
constexpr int32_t kValueKinds[] = {k_float, k_floatNoStore};

// "Hilite Step", then "Value 1" .. "Value 16".
struct FaderPorts {
    // Index 0 is the step port and indices 1..kNumFaders are the faders, so each array index
    // equals its port number.
    PX_PortDefinition ports[1 + PX_View_FaderBox::kNumFaders];
    // Built at compile time so kFaderPorts can be constexpr; each fader name starts as "Value "
    // and its digits are written at offsets 6 and 7, e.g. i = 7 writes '7', while i = 16 writes
    // '1' then '6'.
    constexpr FaderPorts() : ports{} {
        ports[0] = {0, "Hilite Step", 2, kHiliteKinds};
        for (int32_t i = 1; i <= PX_View_FaderBox::kNumFaders; ++i) {
            ports[i] = {i, "Value ", 2, kValueKinds};
            if (i < 10) {
                ports[i].name[6] = static_cast<char>('0' + i);
            } else {
                ports[i].name[6] = '1';
                ports[i].name[7] = static_cast<char>('0' + i - 10);
            }
        }
    }
};
constexpr FaderPorts kFaderPorts;

// These name lists are indexed by the ColourSlot and GraphicSlot enums below, so their order must
// match.
constexpr char kFaderColours[][32] = {"Background", "Border", "Value", "Hilite"};
constexpr char kFaderGraphics[][32] = {"SliderBackground", "SliderValue", "SliderHandle"};
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kValue = 2, kHilite = 3 };
enum GraphicSlot : int32_t { kBackgroundGraphic = 0, kValueGraphic = 1, kHandleGraphic = 2 };
constexpr int kPropertyLine = 512;

// False when either pointer is null, so a missing property name or value never matches.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

// Registers the factory, names the control from its serial number and declares 1 + kNumFaders
// ports, four colours and three graphics.
PX_View_FaderBox::PX_View_FaderBox(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "FaderBox %d", serialNumber);
    init(0, 1 + kNumFaders, kFaderPorts.ports, 0, nullptr, 4, kFaderColours, 3, kFaderGraphics, true);
    visible = true;
}

PX_ViewControl* PX_View_FaderBox::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_FaderBox(viewManager, rect);
}

const PX_ControlPrototype* PX_View_FaderBox::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("FaderBox16");
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_FaderBox::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Port numbers 1..16 map to fader indices 0..15; a null port gives -1 and skips the range
    // update.
    const int32_t i = port ? port->number() - 1 : -1;
    // Only this control's own fader port, taking this parameter, updates the range; the base is
    // called in every case.
    if (i >= 0 && i < kNumFaders && port == getPort(i + 1) && PX_View_Knob::takesParameter(port, info)) {
        minimums[i] = info->minValue;
        maximums[i] = info->maxValue;
        defaults[i] = info->defaultValue;
    }
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_FaderBox::setParameterValue(int32_t port, const float* newValue) {
    // Port 0 and out-of-range ports are left to the base, and a null value is not read.
    if (newValue && port >= 1 && port <= kNumFaders) values[port - 1] = *newValue;
    PX_ViewControl::setParameterValue(port, newValue);
}

void PX_View_FaderBox::timer() {
    const PX_ControlPort* port = getPort(0);
    PX_View_Interface* provider = getProvider();
    // Stops when the step port has no parameter, there is no provider, or numFaders leaves nothing
    // to highlight.
    if (!port->parameter || !provider || numFaders <= 0) return;
    const float* current = provider->getParameterValueAddress(port->parameter->ParamID);
    if (!current || !std::isfinite(*current)) return;
    // The step's whole value modulo the faders, never negative.
    const double step = std::fmod(std::trunc(static_cast<double>(*current)), static_cast<double>(numFaders));
    // Example with 16 faders: 17.8 truncates to 17 and gives 1; -3.2 truncates to -3, fmod keeps
    // -3, and adding 16 gives 13.
    const auto s = static_cast<int32_t>(step < 0.0 ? step + numFaders : step);
    // The base sees port 0 only when the highlighted step changes.
    if (s == hiliteStep) return;
    hiliteStep = s;
    PX_ViewControl::setParameterValue(0, current);
}

//--- cells -------------------------------------------------------------------------------------------

PX_Rect PX_View_FaderBox::cell(int32_t i) const {
    // A numFaders of zero or less counts as one slot, so the division never runs by zero.
    const float n = static_cast<float>(std::max(numFaders, 1));
    if (vertical) {
        // The inner width, bounds minus a one-pixel border per side, splits into n slots; e.g. w =
        // 162 and n = 16 give slot 10, so fader 2 starts at x + 21.5 and is 9 wide.
        const float slot = (bounds.w - 2.0f) / n;
        return {bounds.x + 1.0f + static_cast<float>(i) * slot + 0.5f, bounds.y + 1.0f, slot - 1.0f,
                bounds.h - 2.0f};
    }
    const float slot = (bounds.h - 2.0f) / n;
    return {bounds.x + 1.0f, bounds.y + 1.0f + static_cast<float>(i) * slot + 0.5f, bounds.w - 2.0f,
            slot - 1.0f};
}

int32_t PX_View_FaderBox::faderAt(PX_Point point) const {
    // Only the axis across the row is tested, so points beyond the faders' ends still hit; the
    // one-pixel gaps between cells return -1.
    for (int32_t i = 0; i < std::min(numFaders, kNumFaders); ++i) {
        const PX_Rect c = cell(i);
        const bool inside =
            vertical ? point.x >= c.x && point.x <= c.x + c.w : point.y >= c.y && point.y <= c.y + c.h;
        if (inside) return i;
    }
    return -1;
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_FaderBox::mouseDown(PX_Point point, int32_t modifiers) {
    // A right press is declined; any other press acts as a first drag.
    if ((modifiers & PX_Modifier::kRightButton) != 0) return false;
    mouseDrag(point);
    return true;
}

void PX_View_FaderBox::mouseDrag(PX_Point point) {
    const int32_t i = faderAt(point);
    // The travel length is the inner height for vertical faders and the inner width otherwise; a
    // zero, negative or NaN length stops the update.
    const float across = vertical ? bounds.h - 2.0f : bounds.w - 2.0f;
    if (i < 0 || !(across > 0.0f)) return;
    const float p =
        vertical ? 1.0f - (point.y - (bounds.y + 1.0f)) / across : (point.x - (bounds.x + 1.0f)) / across;
    dragNorm = std::clamp(p, 0.0f, 1.0f);
    // Maps the clamped fraction into the fader's range, e.g. -1..1 at 0.75 gives 0.5; an unchanged
    // value is not resent.
    const float v = minimums[i] + (maximums[i] - minimums[i]) * dragNorm;
    if (v != values[i]) changeValue(i + 1, &v);
}

void PX_View_FaderBox::mouseUp(PX_Point point) {
    mouseDrag(point);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_FaderBox::draw(PX_Context* context) {
    if (!context) return;
    // The background graphic goes first, so the fill colour and border paint over it.
    PX_View_Knob::drawSlot(this, context, kBackgroundGraphic, bounds, 1.0f, 0);
    if (PX_Colour* background = getColour(kBackground)) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    }
    if (PX_Colour* border = getColour(kBorder)) {
        context->setPaintColour(border);
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 1.0f);
    }
    PX_Graphic* handle = getGraphic(kHandleGraphic);
    for (int32_t i = 0; i < std::min(numFaders, kNumFaders); ++i) {
        const PX_Rect c = cell(i);
        const float range = maximums[i] - minimums[i];
        // The fader's position as a fraction of its range; a zero range shows as 0.
        const float p = range != 0.0f ? (values[i] - minimums[i]) / range : 0.0f;
        PX_View_Knob::drawSlot(this, context, kValueGraphic, c, p, 0);
        // A highlight needs the Hilite colour; without it the highlighted step draws in the Value
        // colour like the rest.
        const bool hilited = i == hiliteStep && getColour(kHilite);
        if (PX_Colour* bar = hilited ? getColour(kHilite) : getColour(kValue)) {
            context->setPaintColour(bar);
            const PX_Rect area{c.x + 1.0f, c.y + 1.0f, c.w - 2.0f, c.h - 2.0f};
            const float length = range != 0.0f ? std::fabs(values[i] / range) * area.h : 0.0f;
            // Only a vertical highlighted fader whose bar would be under a pixel gets the marker
            // line instead of the bar.
            if (hilited && vertical && length < 1.0f) {
                // A highlighted step shows even without a bar: a line of one pixel at its place.
                const float zero = area.y + area.h * (1.0f + minimums[i] / range);
                if (range != 0.0f && std::isfinite(zero))
                    context->fillRect({area.x, zero - 0.5f, area.w, 1.0f});
            } else {
                PX_View_Slider::drawValueBar(context, area, vertical, values[i], minimums[i], range);
            }
        }
        // The handle keeps its graphic's aspect ratio, scaled to the cell's width (vertical) or
        // height; a missing or zero-sized graphic is skipped.
        const float gw = handle ? handle->getWidth() : 0.0f, gh = handle ? handle->getHeight() : 0.0f;
        if (!handle || !(gw > 0.0f) || !(gh > 0.0f)) continue;
        PX_Rect at;
        if (vertical) {
            const float h = c.w * gh / gw;
            // Vertical handles move from the cell's bottom at p = 0 to its top at p = 1; e.g. cell
            // height 100, handle height 10 and p = 0.5 put it 45 below the top.
            at = {c.x, c.y + (1.0f - p) * (c.h - h), c.w, h};
        } else {
            const float w = c.h * gw / gh;
            // Horizontal handles move left to right across the cell.
            at = {c.x + p * (c.w - w), c.y, w, c.h};
        }
        handle->draw(context, at, p, 0.0f, 1.0f, nullptr, nullptr);
    }
}

//--- menus and skin lines ----------------------------------------------------------------------------

bool PX_View_FaderBox::buildEditMenu(PX_Point point, bool show) {
    if (!viewMan) return false;
    // With show false the items join a menu the caller has already begun; with show true this
    // control opens, titles and shows its own.
    if (show) {
        viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
        viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    }
    PX_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    // The value packs the item number above the low 16 bits and the kind below, the same value
    // performMenuCommand compares against.
    viewMan->addMenuItem(0, kVertical * 65536 + kItemKind, "vertical", 0,
                         PX_MenuFlag::kCheckable | (vertical ? PX_MenuFlag::kChecked : 0u), nullptr);
    if (show) viewMan->showMenu(0);
    return false;
}

bool PX_View_FaderBox::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Only a chosen design-menu item with the vertical item's value toggles the direction; the
    // rest goes to the base.
    if (chosen != 0 && record && owner == PX_MenuFlag::kDesignOwner &&
        record->value == kVertical * 65536 + kItemKind) {
        vertical = !vertical;
        invalidate();
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_FaderBox::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    // The direction line is added only when there is a writer and the control has a registered
    // prototype.
    if (!writer || !getPrototype()) return;
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='direction' id='0' value='%s'", name,
                    vertical ? "vertical" : "horizontal");
}

void PX_View_FaderBox::setProperty(const char* propertyName, int32_t id, const char* value) {
    // Any value other than "vertical" makes the faders horizontal, and a null value leaves the
    // direction unchanged; the base sees every property.
    if (is(propertyName, "direction") && value) vertical = is(value, "vertical");
    PX_ViewControl::setProperty(propertyName, id, value);
}
