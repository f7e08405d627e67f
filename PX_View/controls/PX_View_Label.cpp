#include "PX_View/controls/PX_View_Label.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kTextKinds[] = {0x604};
constexpr PX_PortDefinition kLabelPorts[] = {{0, "Text", 1, kTextKinds}};
constexpr char kLabelColours[][32] = {"LabelBackground", "Text"};
constexpr char kLabelGraphics[][32] = {"LabelBackground"};
enum Slot : int32_t { kBackground = 0, kText = 1 };
constexpr uint32_t kOpaqueBlack = 0x000000FFu;
constexpr int kPropertyLine = 512;

bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

PX_View_Label::PX_View_Label(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_FontControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Label %d", serialNumber);
    init(0, 1, kLabelPorts, 0, nullptr, 2, kLabelColours, 1, kLabelGraphics, false);
    if (!colours[kText] && viewManager) colours[kText] = viewManager->findColour("black");
    PX_STD::StrncpyWhole(text, name, kTextSize);
    visible = true;
}

PX_ViewControl* PX_View_Label::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Label(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Label::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Label");
}

void PX_View_Label::setText(const char* newText) {
    PX_STD::StrncpyWhole(text, newText ? newText : "", kTextSize);
    invalidate();
}

void PX_View_Label::draw(PX_Context* context) {
    if (!context) return;
    context->setFont(font);
    context->setFontSize(FontSize);
    if (graphics[0]) graphics[0]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (colours[kBackground]) {
        context->setPaintColour(colours[kBackground]);
        context->fillRect(bounds);
    }
    if (colours[kText])
        context->setPaintColour(colours[kText]);
    else
        context->setPaintColour(kOpaqueBlack);
    PX_Rect area = bounds;
    area.y += FontVOffset;
    PX_Rect clip = bounds;
    clip.h *= 1.5f;
    context->pushClip();
    context->clipRect(clip);
    if (fitTextToRect) {
        // The block may run on below the bounds as far as the clip reaches.
        const auto lineHeight = static_cast<float>(static_cast<int32_t>(1.5f * FontSize));
        const PX_Rect block{area.x, area.y, area.w, clip.h};
        wantedHeight = context->drawTextBlock(text, block, FontAlignment, lineHeight) + 10.0f;
    } else {
        context->drawText(text, area, FontAlignment, FontVAlignment == 1);
    }
    context->popClip();
}

bool PX_View_Label::mouseDown(PX_Point point, int32_t modifiers) {
    auto* parentControl = dynamic_cast<PX_ViewControl*>(parent);
    parentTracking = parentControl && parentControl->mouseDown(point, modifiers);
    return parentTracking;
}

void PX_View_Label::mouseDrag(PX_Point point) {
    if (auto* parentControl = dynamic_cast<PX_ViewControl*>(parent); parentControl && parentTracking)
        parentControl->mouseDrag(point);
}

void PX_View_Label::mouseUp(PX_Point point) {
    if (auto* parentControl = dynamic_cast<PX_ViewControl*>(parent); parentControl && parentTracking)
        parentControl->mouseUp(point);
    parentTracking = false;
}

PX_ViewControl* PX_View_Label::getControlInPoint(PX_Point point, bool logRelative,
                                                 PX_ViewControl* candidate) {
    PX_ViewControl* found = PX_ViewControl::getControlInPoint(point, logRelative, candidate);
    if (found == this && clickThrough && (flags & PX_ControlFlag::kEditMode) == 0) return candidate;
    return found;
}

void PX_View_Label::writeControl(PX_VirtualFile* writer) {
    PX_FontControl::writeControl(writer);
    if (!writer || !getPrototype()) return;
    if (ports.empty() || !ports[0].parameter)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='labeltext' id='0' value='%s'", name,
                        text);
    const struct {
        bool on;
        const char* property;
    } switches[] = {{parentLabel, "parentLabel"},
                    {metaDisplay, "metaDisplay"},
                    {hasShadow, "hasShadow"},
                    {clickThrough, "clickThrough"},
                    {fitTextToRect, "fitTextToRect"}};
    for (const auto& entry : switches)
        if (entry.on)
            writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='%s' id='0' value='yes'", name,
                            entry.property);
}

void PX_View_Label::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_FontControl::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    if (is(propertyName, "labeltext")) {
        if (!textLocked) PX_STD::StrncpyWhole(text, value, kTextSize);
        return;
    }
    const struct {
        const char* property;
        const char* format;
        void* member;
    } numbers[] = {{"labelTextAlignment", "%d", &FontAlignment},
                   {"labelTextVAlignment", "%d", &FontVAlignment},
                   {"displayTextSize", "%f", &FontSize},
                   {"displayTextVOffset", "%f", &FontVOffset}};
    for (const auto& entry : numbers)
        if (is(propertyName, entry.property)) {
            if (std::sscanf(value, entry.format, entry.member) != 1)
                PX_STD::print("%s: %s '%s' is no number", name, propertyName, value);
            return;
        }
    const struct {
        const char* property;
        bool* flag;
    } switches[] = {{"fitTextToRect", &fitTextToRect},
                    {"parentLabel", &parentLabel},
                    {"hasShadow", &hasShadow},
                    {"clickThrough", &clickThrough},
                    {"metaDisplay", &metaDisplay}};
    for (const auto& entry : switches)
        if (is(propertyName, entry.property) && is(value, "yes")) *entry.flag = true;
}
