#include "PX_View/editors/PX_View_InfoDisplay.h"

#include "PX_View/core/PX_ViewDefs.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace {
constexpr char kInfoColours[][32] = {"Background", "Text"};
enum Slot : int32_t { kBackground = 0, kText = 1 };
constexpr uint32_t kOpaqueBlack = 0x000000FFu;
} // namespace

PX_View_InfoDisplay::PX_View_InfoDisplay(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_FontControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "InfoDisplay %d", serialNumber);
    init(PX_ControlType::kStatusDisplay, 0, nullptr, 0, nullptr, 2, kInfoColours, 0, nullptr, true);
    visible = true;
}

PX_ViewControl* PX_View_InfoDisplay::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_InfoDisplay(viewManager, rect);
}

const PX_ControlPrototype* PX_View_InfoDisplay::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("InfoDisplay");
}

void PX_View_InfoDisplay::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == PX_ViewMsg::kStatusShown || message == PX_ViewMsg::kPresetNameChanged) {
        if (message == PX_ViewMsg::kStatusShown) {
            const auto* record = static_cast<const PX_StatusRecord*>(pointer);
            if (record && argument >= 0 && argument < 32 && (infodisplaytype & (1u << argument)) != 0) {
                shownRecord = static_cast<int32_t>(argument);
                PX_STD::StrncpyWhole(statusTitle, record->title, static_cast<int>(sizeof statusTitle));
                PX_STD::StrncpyWhole(statusDetail, record->detail, static_cast<int>(sizeof statusDetail));
                displayCountdown = kStatusTicks;
                invalidate();
            }
        } else if (pointer) {
            PX_STD::StrncpyWhole(presetName, static_cast<const char*>(pointer), kPresetNameSize);
            hasPresetName = true;
            invalidate();
        }
        if (displayLink) displayLink->receive(sender, message, argument, pointer);
        return;
    }
    PX_FontControl::receive(sender, message, argument, pointer);
}

void PX_View_InfoDisplay::timer() {
    if (displayCountdown > 0 && --displayCountdown == 0) invalidate();
    PX_FontControl::timer();
}

void PX_View_InfoDisplay::draw(PX_Context* context) {
    if (!context) return;
    if (colours[kBackground]) {
        context->setPaintColour(colours[kBackground]);
        context->fillRect(bounds);
    }
    if (colours[kText])
        context->setPaintColour(colours[kText]);
    else
        context->setPaintColour(kOpaqueBlack);
    context->setFont(font);
    context->setFontSize(FontSize);
    char line[72];
    if (isShowingStatus())
        PX_STD::Sprintf(line, "%s: %s", statusTitle, statusDetail);
    else
        PX_STD::StrncpyWhole(line, hasPresetName ? presetName : "", static_cast<int>(sizeof line));
    PX_Rect area = bounds;
    area.y += FontVOffset;
    context->drawText(line, area, FontAlignment, FontVAlignment == 1);
}
