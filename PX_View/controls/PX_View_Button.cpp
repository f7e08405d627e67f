#include "PX_View/controls/PX_View_Button.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kButtonPorts[] = {{0, "Button Value", 1, kIntegerKinds},
                                              {1, "Mirror Value", 1, kIntegerKinds}};
constexpr char kButtonColours[][32] = {"Background", "Border", "Text", "BackgroundHilite", "TextHilite"};
constexpr char kButtonGraphics[][32] = {"ButtonBackground", "ButtonForeGround", "ButtonONGraphic",
                                        "ButtonOFFGraphic"};
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kText = 2, kBackgroundHilite = 3, kTextHilite = 4 };
enum GraphicSlot : int32_t { kButtonBackground = 0, kForeGround = 1, kOnGraphic = 2, kOffGraphic = 3 };
constexpr uint32_t kLinkCommand = PX_ViewCmd::fourCC("_lnk");
constexpr int kPropertyLine = 512;

bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

PX_View_Button::PX_View_Button(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Button %d", serialNumber);
    init(0, 2, kButtonPorts, 0, nullptr, 5, kButtonColours, 4, kButtonGraphics, false);
    visible = true;
}

PX_ViewControl* PX_View_Button::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Button(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Button::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Button On-Off");
}

void PX_View_Button::setAction(uint32_t code, const char* text) {
    PX_STD::StrncpyWhole(onText, text ? text : "", kTextSize);
    PX_STD::StrncpyWhole(offText, text ? text : "", kTextSize);
    pushOnly = 1;
    actionID = code;
}

void PX_View_Button::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    if (port && port == getPort(0) && info) {
        minValue = info->minValue;
        maxValue = info->maxValue;
        defaultValue = info->defaultValue;
    }
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_Button::setParameterValue(int32_t port, const float* newValue) {
    if (port != 0 || !newValue) return;
    value = *newValue;
    PX_ViewControl::setParameterValue(port, newValue);
    invalidate();
}

void PX_View_Button::writeValue(int32_t port, float newValue) {
    PX_ControlPort* bound = getPort(port);
    if (bound && bound->parameter) {
        changeValue(port, &newValue);
    } else if (port == 0) {
        value = newValue;
        invalidate();
    }
}

bool PX_View_Button::mouseDown(PX_Point, int32_t) {
    const float next = value != onValue ? onValue : minValue;
    if (PX_ControlPort* mirror = getPort(1); mirror && mirror->parameter) writeValue(1, next);
    writeValue(0, next);
    if (actionID != 0 && viewMan) viewMan->runCommand(actionID, actionID == kLinkCommand ? onText : nullptr);
    if (!pushOnly) return false;
    PX_STD::print("PX_View_Button::mouseDown PushOnly");
    pushCountdown = kPushTicks;
    setWantsTimer(true);
    return true;
}

void PX_View_Button::mouseUp(PX_Point) {
    if (!pushOnly) return;
    if (pushCountdown <= 0)
        writeValue(0, minValue);
    else
        pushCountdown = -pushCountdown;
}

void PX_View_Button::mouseDoubleClick(PX_Point point, int32_t modifiers) {
    mouseDown(point, modifiers);
    if (pushOnly) mouseUp(point);
}

void PX_View_Button::timer() {
    if (pushCountdown > 0) {
        --pushCountdown;
    } else if (pushCountdown < 0) {
        if (++pushCountdown == 0) writeValue(0, minValue);
    }
}

void PX_View_Button::draw(PX_Context* context) {
    if (!context) return;
    const bool on = isOn();
    const struct {
        int32_t slot;
        float value;
        bool shown;
    } layers[] = {{kButtonBackground, 1.0f, true},
                  {kForeGround, on ? 1.0f : 0.0f, true},
                  {kOnGraphic, 1.0f, on},
                  {kOffGraphic, 1.0f, !on}};
    for (const auto& layer : layers)
        if (layer.shown && graphics[layer.slot])
            graphics[layer.slot]->draw(context, bounds, layer.value, 0.0f, 1.0f, nullptr, nullptr);
    if (colours[kBackground]) {
        context->setPaintColour(on && colours[kBackgroundHilite] ? colours[kBackgroundHilite]
                                                                 : colours[kBackground]);
        context->fillRect(bounds);
    }
    if (colours[kBorder]) {
        context->setPaintColour(colours[kBorder]);
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 1.0f);
    }
    if (colours[kText]) {
        context->setFontSize(fontSize);
        context->setPaintColour(on && colours[kTextHilite] ? colours[kTextHilite] : colours[kText]);
        PX_Rect area = bounds;
        area.y += textOffsetY;
        context->drawText(on ? onText : offText, area, textAlignH, textAlignV == 1);
    }
}

void PX_View_Button::writeProperties(PX_VirtualFile* writer) {
    PX_ViewControl::writeProperties(writer);
    if (!writer) return;
    if (actionID != 0)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='ActionID' id='1' value='%X'", name,
                        actionID);
    if (pushOnly)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='PushOnly' id='1' value='Yes'", name);
}

void PX_View_Button::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    if (is(propertyName, "ActionID")) {
        unsigned int code = 0;
        if (std::sscanf(value, "%X", &code) == 1)
            actionID = code;
        else
            PX_STD::print("%s: ActionID '%s' is no hexadecimal code", name, value);
    } else if (is(propertyName, "PushOnly")) {
        pushOnly = is(value, "Yes") ? 1 : 0;
    }
}
