// Fuzz target of the standard controls' skin values (knob, rotary switch, slider, fader box, the
// recording knob, multi-knob, radius dial, snapshot dial and meta XY pad): the
// input is a skin text, parsed as editable into a view manager of no editor with the built-in
// types and shapes; every standard control it made is then drawn and worked as a user would:
// press, drag, wheel (plain and with shift), release, double click, with and without a radial
// extent hit. Steps, moduli, insets, handle sizes and travel settings are the skin's, so a value
// that divides by zero or makes a loop endless shows as a crash, a sanitizer report or a
// libFuzzer timeout. Properties: nothing throws, a knob's drawn position stays in 0..1, a
// slider's value per pixel is a finite number above 0.
#include "tests/fuzz/FuzzContexts.h"
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/controls/PX_View_FaderBox.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_KnobInt.h"
#include "PX_View/controls/PX_View_MetaXY.h"
#include "PX_View/controls/PX_View_MultiKnob.h"
#include "PX_View/controls/PX_View_RadiusDial.h"
#include "PX_View/controls/PX_View_Rec_Knob.h"
#include "PX_View/controls/PX_View_Slider.h"
#include "PX_View/controls/PX_View_SnapshotDial.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/SkinTestTypes.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
constexpr const char* kName = "standard_controls";

void collect(PX_Tree* node, std::vector<PX_ViewControl*>& list) {
    for (; node; node = node->next) {
        auto* control = dynamic_cast<PX_ViewControl*>(node);
        if (dynamic_cast<PX_View_Knob*>(node) || dynamic_cast<PX_View_KnobInt*>(node) ||
            dynamic_cast<PX_View_Slider*>(node) || dynamic_cast<PX_View_FaderBox*>(node) ||
            dynamic_cast<PX_View_Rec_Knob*>(node) || dynamic_cast<PX_View_MultiKnob*>(node) ||
            dynamic_cast<PX_View_RadiusDial*>(node) || dynamic_cast<PX_View_SnapshotDial*>(node) ||
            dynamic_cast<PX_View_MetaXY*>(node))
            list.push_back(control);
        collect(node->firstChild, list);
    }
}

void work(PX_ViewControl* control, PX_Context& context) {
    control->setEditMode(false, false);
    control->draw(&context);
    const PX_Rect b = control->getBounds();
    const PX_Point centre{b.x + b.w / 2.0f, b.y + b.h / 2.0f};
    const PX_Point points[] = {centre, {b.x - 3.0f, centre.y}, {centre.x, b.y + b.h + 2.0f}};
    for (const PX_Point& at : points) {
        control->getControlInPoint(at, false, nullptr);
        for (int32_t modifiers : {0, PX_Modifier::kShift}) {
            if (control->mouseDown(at, modifiers)) {
                control->mouseDrag({at.x, at.y - 37.0f});
                control->mouseWheel(1.0f, modifiers);
                control->mouseDrag({at.x + 11.0f, at.y + 250.0f});
                control->mouseUp({at.x + 11.0f, at.y + 250.0f});
            }
            control->mouseWheel(-1.0f, modifiers);
            control->mouseDoubleClick(at, 0);
        }
    }
    control->timer();
    control->draw(&context);
    if (auto* knob = dynamic_cast<PX_View_Knob*>(control)) {
        const float p = knob->position();
        FuzzSupport::check(p >= 0.0f && p <= 1.0f, kName, "a knob's position stays in 0..1");
    }
    if (auto* slider = dynamic_cast<PX_View_Slider*>(control)) {
        const float perPixel = slider->valuePerPixel();
        FuzzSupport::check(std::isfinite(perPixel) && perPixel > 0.0f, kName,
                           "the value per pixel is a number");
        slider->valueFromPoint(centre);
    }
}
} // namespace

PX_FUZZ_TARGET(standard_controls) {
    FuzzSupport::prepareProcess();
    const std::string text = FuzzSupport::textOf(data, size);
    try {
        PX_ViewMan viewMan;
        viewMan.registerBuiltIns();
        // The multi-knob has no row of the built-in table: registered as a product would.
        PX_View_MultiKnob::registerType(viewMan.getRegistrar());
        SkinTest::registerTypes(viewMan);
        const PX_Rect area{0, 0, 400, 300};
        PX_ViewControl* root = viewMan.createControl("Box", &area);
        root->setName("root");
        viewMan.registerControl(root, false);
        viewMan.parseSkin(text.data(), static_cast<int32_t>(text.size()), true);
        std::vector<PX_ViewControl*> controls;
        collect(root, controls);
        static PX_AGG_Context* context = new PX_AGG_Context(96, 96);
        FuzzSupport::resetContext(*context, 96, 96);
        for (PX_ViewControl* control : controls) work(control, *context);
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "working the controls threw");
    }
    return 0;
}
