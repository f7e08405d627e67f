// The view manager's built-in registrations: its named colours, the control types, the vector
// shapes' graphic types and the formatters. The control types are one table in registration order; a type
// whose class does not exist yet has no creator and is not registered. The multi-knob is not a row:
// a product that wants skins to make one registers it itself (PX_View_MultiKnob::registerType).
//
// The one file of the GUI that lists the classes of every folder (the GUI core's panes and tree
// graph, the controls, the editors, the panels, the shapes), so it stands in a folder above them.
#include "PX_View/controls/PX_CompositeGraphic.h"
#include "PX_View/controls/PX_CompositeView.h"
#include "PX_View/controls/PX_ViewGraphicControl.h"
#include "PX_View/controls/PX_ViewGraphicFilters.h"
#include "PX_View/controls/PX_ViewLight.h"
#include "PX_View/controls/PX_ViewPrimitive.h"
#include "PX_View/controls/PX_View_Button.h"
#include "PX_View/controls/PX_View_ColourView.h"
#include "PX_View/controls/PX_View_ControlLink.h"
#include "PX_View/controls/PX_View_Draggable.h"
#include "PX_View/controls/PX_View_EditMenus.h"
#include "PX_View/controls/PX_View_FaderBox.h"
#include "PX_View/controls/PX_View_GSwitch.h"
#include "PX_View/controls/PX_View_GenericStep.h"
#include "PX_View/controls/PX_View_Hotspot.h"
#include "PX_View/controls/PX_View_Keyboard.h"
#include "PX_View/controls/PX_View_KeyboardV2.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/controls/PX_View_KnobInt.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/controls/PX_View_MetaXY.h"
#include "PX_View/controls/PX_View_Meter.h"
#include "PX_View/controls/PX_View_MultiOrder.h"
#include "PX_View/controls/PX_View_Radio.h"
#include "PX_View/controls/PX_View_RadiusDial.h"
#include "PX_View/controls/PX_View_Rec_Knob.h"
#include "PX_View/controls/PX_View_Scale4.h"
#include "PX_View/controls/PX_View_Slider.h"
#include "PX_View/controls/PX_View_SnapshotDial.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_Grid.h"
#include "PX_View/core/PX_View_LayerSelector.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/core/PX_View_Rack.h"
#include "PX_View/core/PX_View_TreeGraph.h"
#include "PX_View/editors/PX_View_DataGraph.h"
#include "PX_View/editors/PX_View_Display.h"
#include "PX_View/editors/PX_View_EQ6_View.h"
#include "PX_View/editors/PX_View_EQView.h"
#include "PX_View/editors/PX_View_GenericEQ_View.h"
#include "PX_View/editors/PX_View_InfoDisplay.h"
#include "PX_View/editors/PX_View_MetaRange.h"
#include "PX_View/editors/PX_View_MultiDataGraph.h"
#include "PX_View/editors/PX_View_MultiStage.h"
#include "PX_View/editors/PX_View_Multipoint.h"
#include "PX_View/editors/PX_View_Wires.h"
#include "PX_View/editors/PX_View_XY.h"
#include "PX_View/panels/PX_View_MidiAssignMenu.h"
#include "PX_View/panels/PX_View_MidiLearnPane.h"
#include "PX_View/panels/PX_View_PreferencesMenu.h"
#include "PX_View/panels/PX_View_PresetManager.h"
#include "PX_View/panels/PX_View_PresetSaver.h"
#include "PX_View/panels/PX_View_PresetTagger.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/shapes/PX_Shape.h"
#include "PX_View/shapes/PX_View_ShapeView.h"

#include <cstring>
#include <iterator>

namespace {

// One row of a colour table: a name and a packed value, both passed unchanged to the PX_Colour
// constructor in registerBuiltIns. The tables are constexpr, so every row lives for the whole
// program.
struct NamedColour {
    // Colour name as the manager registers it. It is case- and space-sensitive, so "trans white"
    // and "greyA0" stand exactly as written.
    const char* name;
    // Packed 32-bit colour value handed to PX_Colour without conversion.
    uint32_t rgba;
};

// Immutable: never written to a skin.
constexpr NamedColour kStandardColours[] = {
    {"black", 0x000000FF},       {"white", 0xFFFFFFFF},      {"grey", 0x7F7F7FFF},
    {"red", 0xFF0000FF},         {"green", 0x00FF00FF},      {"blue", 0x0000FFFF},
    {"yellow", 0xFFFF00FF},      {"orange", 0xFF8800FF},     {"trans white", 0xFFFFFF80},
    {"trans black", 0x00000080}, {"trans red", 0xFF000080},  {"trans green", 0x00FF0080},
    {"trans blue", 0x0000FF80},  {"trans grey", 0x7F7F7F80}, {"invisible", 0x00000000},
    {"grey20", 0x202020FF},      {"grey40", 0x404040FF},     {"grey60", 0x606060FF},
    {"greyA0", 0xA0A0A0FF},      {"greyC0", 0xC0C0C0FF},
};

// Patch-wire colours and the MIDI-learn marks; a skin may change them.
constexpr NamedColour kMutableColours[] = {
    {"WireC1", 0xFF8800FF},   {"WireC2", 0x8080FFFF}, {"WireC3", 0xFF0000FF},
    {"WireC4", 0xFFFF00FF},   {"WireC5", 0x60FF60FF}, {"WireC6", 0xAFAFAFFF},
    {"CC unset", 0x00FF003F}, {"CC set", 0x00FF005F}, {"CC select", 0x00FF00FF},
};

// The fourth field of a prototype row. Rows with 0 there carry neither placement code. Most
// controls use kLabelBelow, while text-like rows such as Display, EditMenus, PresetTagger, GSwitch
// and the two menus use kLabelLeft.
constexpr uint32_t kLabelBelow = 0x1700; // placement code 0x17 in bits 8 to 13
// Same encoding as kLabelBelow, with a different placement code in the same bit range.
constexpr uint32_t kLabelLeft = 0x1100;  // placement code 0x11

// Registration order. A row's creator is filled once its class exists; `size` holds the size
// figure registered with the type.
const PX_ControlPrototype kBuiltInTypes[] = {
    {"Knob", 28, 28, kLabelBelow, &PX_View_Knob::create, nullptr, sizeof(PX_View_Knob)},
    {"Rotary Switch", 28, 28, kLabelBelow, &PX_View_KnobInt::create, nullptr, sizeof(PX_View_KnobInt)},
    {"Pane", 200, 200, 0, &PX_View_Pane::create, nullptr, sizeof(PX_View_Pane)},
    {"RoundedPane", 200, 200, 0, &PX_View_Pane::createRounded, nullptr, sizeof(PX_View_Pane)},
    {"Display", 64, 12, kLabelLeft, &PX_View_Display::create, nullptr, sizeof(PX_View_Display)},
    {"Label", 64, 12, 0, &PX_View_Label::create, nullptr, sizeof(PX_View_Label)},
    {"EditMenus", 64, 12, kLabelLeft, &PX_View_EditMenus::create, nullptr, sizeof(PX_View_EditMenus)},
    {"LayerSelector", 200, 16, 0, &PX_View_LayerSelector::create, nullptr, sizeof(PX_View_LayerSelector)},
    {"Meter", 103, 16, kLabelBelow, &PX_View_Meter::create, nullptr, sizeof(PX_View_Meter)},
    {"Button On-Off", 26, 12, kLabelBelow, &PX_View_Button::create, nullptr, sizeof(PX_View_Button)},
    {"Radio/Buttongroup", 30, 100, kLabelBelow, &PX_View_Radio::create, nullptr, sizeof(PX_View_Radio)},
    {"Wire Out", 24, 24, kLabelBelow, &PX_View_WireOut::create, nullptr, sizeof(PX_View_WireOut)},
    {"Wire In", 24, 24, kLabelBelow, &PX_View_WireIn::create, nullptr, sizeof(PX_View_WireIn)},
    {"Dragable", 26, 12, kLabelBelow, &PX_View_Draggable::create, nullptr, sizeof(PX_View_Draggable)},
    {"DataGraph", 128, 128, kLabelBelow, &PX_View_DataGraph::create, nullptr, sizeof(PX_View_DataGraph)},
    {"MultiDataGraph", 128, 128, kLabelBelow, &PX_View_MultiDataGraph::create, nullptr,
     sizeof(PX_View_MultiDataGraph)},
    {"Slider", 24, 103, kLabelBelow, &PX_View_Slider::create, nullptr, sizeof(PX_View_Slider)},
    {"PresetManager", 400, 400, 0, &PX_View_PresetManager::create, nullptr, sizeof(PX_View_PresetManager)},
    {"PresetSelector", 400, 400, 0, &PX_View_PresetSelector::create, nullptr, sizeof(PX_View_PresetSelector)},
    {"PresetSaver", 26, 12, kLabelBelow, &PX_View_PresetSaver::create, nullptr, sizeof(PX_View_PresetSaver)},
    {"PresetTagger", 64, 12, kLabelLeft, &PX_View_PresetTagger::create, nullptr,
     sizeof(PX_View_PresetTagger)},
    {"Keyboard", 720, 108, kLabelBelow, &PX_View_Keyboard::create, nullptr, sizeof(PX_View_Keyboard)},
    {"KeyboardV2", 720, 108, kLabelBelow, &PX_View_KeyboardV2::create, nullptr, sizeof(PX_View_KeyboardV2)},
    {"MetaXY", 28, 28, kLabelBelow, &PX_View_MetaXY::create, nullptr, sizeof(PX_View_MetaXY)},
    {"CompositeView", 128, 128, 0, &PX_CompositeView::create, nullptr, sizeof(PX_CompositeView)},
    {"Surface", 32, 32, 0, &PX_View_Surface::create, nullptr, sizeof(PX_View_Surface)},
    {"ViewPrimitive", 128, 32, kLabelBelow, &PX_ViewPrimitive::create, nullptr, sizeof(PX_ViewPrimitive)},
    {"ViewLight", 128, 32, 0, &PX_ViewLight::create, nullptr, sizeof(PX_ViewLight)},
    {"StandardFilter", 128, 32, 0, &PX_View_StandardFilter::create, nullptr, sizeof(PX_View_StandardFilter)},
    {"Shadow", 128, 32, 0, &PX_View_Shadow::create, nullptr, sizeof(PX_View_Shadow)},
    {"PNoise", 128, 32, 0, &PX_View_PNoise::create, nullptr, sizeof(PX_View_PNoise)},
    {"BumpFilter", 128, 32, 0, &PX_View_BumpFilter::create, nullptr, sizeof(PX_View_BumpFilter)},
    {"RadiusDial", 64, 64, kLabelBelow, &PX_View_RadiusDial::create, nullptr, sizeof(PX_View_RadiusDial)},
    {"EQView", 221, 117, kLabelBelow, &PX_View_EQView::create, nullptr, sizeof(PX_View_EQView)},
    {"EQ6_View", 221, 117, kLabelBelow, &PX_View_EQ6_View::create, nullptr, sizeof(PX_View_EQ6_View)},
    {"GenericEQ_View", 221, 117, kLabelBelow, &PX_View_GenericEQ_View::create, nullptr,
     sizeof(PX_View_GenericEQ_View)},
    {"SnapshotDial", 129, 129, kLabelBelow, &PX_View_SnapshotDial::create, nullptr,
     sizeof(PX_View_SnapshotDial)},
    {"MultiPoint", 200, 100, kLabelBelow, &PX_View_Multipoint::create, nullptr, sizeof(PX_View_Multipoint)},
    {"MultiOrder", 200, 16, kLabelBelow, &PX_View_MultiOrder::create, nullptr, sizeof(PX_View_MultiOrder)},
    {"Grid", 200, 100, kLabelBelow, &PX_View_Grid::create, nullptr, sizeof(PX_View_Grid)},
    {"Rack", 200, 400, 0, &PX_View_Rack::create, nullptr, sizeof(PX_View_Rack)},
    {"Scale4", 132, 68, kLabelBelow, &PX_View_Scale4::create, nullptr, sizeof(PX_View_Scale4)},
    {"CollPane", 200, 200, 0, &PX_View_Pane::createCollapsible, nullptr, sizeof(PX_View_Pane)},
    {"MultiStage", 200, 100, kLabelBelow, &PX_View_MultiStage::create, nullptr, sizeof(PX_View_MultiStage)},
    {"XY", 167, 167, kLabelBelow, &PX_View_XY::create, nullptr, sizeof(PX_View_XY)},
    {"MetaRange", 167, 167, kLabelBelow, &PX_View_MetaRange::create, nullptr, sizeof(PX_View_MetaRange)},
    {"Rec_Knob", 28, 28, kLabelBelow, &PX_View_Rec_Knob::create, nullptr, sizeof(PX_View_Rec_Knob)},
    {"GenericStep", 132, 68, kLabelBelow, &PX_View_GenericStep::create, nullptr, sizeof(PX_View_GenericStep)},
    {"FaderBox16", 161, 103, kLabelBelow, &PX_View_FaderBox::create, nullptr, sizeof(PX_View_FaderBox)},
    {"InfoDisplay", 200, 24, 0, &PX_View_InfoDisplay::create, nullptr, sizeof(PX_View_InfoDisplay)},
    {"GSwitch", 16, 16, kLabelLeft, &PX_View_GSwitch::create, nullptr, sizeof(PX_View_GSwitch)},
    {"ColourView", 100, 100, kLabelBelow, &PX_View_ColourView::create, nullptr, sizeof(PX_View_ColourView)},
    {"ShapeEditView", 300, 100, kLabelBelow, &PX_View_ShapeView::create, nullptr, sizeof(PX_View_ShapeView)},
    {"Hotspot", 24, 24, kLabelBelow, &PX_View_Hotspot::create, nullptr, sizeof(PX_View_Hotspot)},
    {"ControlLink", 28, 28, kLabelBelow, &PX_View_ControlLink::create, nullptr, sizeof(PX_View_ControlLink)},
    {"MidiLearnPane", 200, 200, 0, &PX_View_MidiLearnPane::create, nullptr, sizeof(PX_View_MidiLearnPane)},
    {"MidiAssignMenu", 430, 12, kLabelLeft, &PX_View_MidiAssignMenu::create, nullptr,
     sizeof(PX_View_MidiAssignMenu)},
    {"PreferencesMenu", 430, 12, kLabelLeft, &PX_View_PreferencesMenu::create, nullptr,
     sizeof(PX_View_PreferencesMenu)},
    {"GraphicControl", 128, 128, kLabelBelow, &PX_ViewGraphicControl::create, nullptr,
     sizeof(PX_ViewGraphicControl)},
    {"TreeGraph", 24, 24, kLabelBelow, &PX_View_TreeGraph::create, nullptr, sizeof(PX_View_TreeGraph)},
};
// Ties the table's row count to the registrar's constant at compile time. Adding or removing a row
// without changing kNumBuiltInTypes fails the build, which keeps the bounds check in
// getBuiltInType matching the array.
static_assert(std::size(kBuiltInTypes) == PX_View_ControlsRegistrar::kNumBuiltInTypes, "the built-in types");

} // namespace

// Gives the row at index i in registration order, so 0 is "Knob" and 2 is "Pane". Any index below
// 0 or at or past kNumBuiltInTypes gives nullptr, so -1 is rejected. The pointer addresses the
// static table and never dangles.
const PX_ControlPrototype* PX_View_ControlsRegistrar::getBuiltInType(int32_t i) {
    // Both bounds are tested before the array is indexed, so an out-of-range index never reads
    // past kBuiltInTypes.
    return i >= 0 && i < kNumBuiltInTypes ? &kBuiltInTypes[i] : nullptr;
}

// Linear search that returns the first row whose name equals typeName exactly, with a
// case-sensitive strcmp: "Knob" finds row 0, "knob" finds nothing. A null typeName never reaches
// strcmp and ends with nullptr after the loop. It does not look at the row's creator.
const PX_ControlPrototype* PX_View_ControlsRegistrar::findBuiltInType(const char* typeName) {
    for (const PX_ControlPrototype& type : kBuiltInTypes)
        if (typeName && std::strcmp(type.name, typeName) == 0) return &type;
    // Also reached when the table holds no row of that name.
    return nullptr;
}

// Fills the manager in a fixed order: standard colours, then the control types, the shape types,
// the composite graphic and finally the value formatters.
void PX_ViewMan::registerBuiltIns() {
    // Each colour is made with this manager as its first argument and passed to addColour.
    for (const NamedColour& colour : kStandardColours)
        addColour(new PX_Colour(this, colour.name, colour.rgba));
    // Runs between the two colour loops, after the standard colours exist and before any mutable
    // colour has been added. It is skipped when firstColour is null.
    if (firstColour) firstColour->setStateFlags(true, true, true);
    // The patch-wire and MIDI-learn colours come after the flag call above, so that call never
    // touches them.
    for (const NamedColour& colour : kMutableColours)
        addColour(new PX_Colour(this, colour.name, colour.rgba));

    // Without a registrar, no control type is registered. A row whose creator is null is skipped.
    // Each remaining row is registered by its address in the static table, together with its
    // `size` figure as a separate argument.
    if (registrar)
        for (const PX_ControlPrototype& type : kBuiltInTypes)
            if (type.creator) registrar->registerControlType(&type, type.size);
    // Registration of the shape types is guarded by the same registrar check.
    if (registrar) PX_Shape::registerTypes(registrar);
    // Unlike the two lines above, this call has no null check, so
    // PX_CompositeGraphic::registerType receives the registrar as it stands, null included.
    PX_CompositeGraphic::registerType(registrar);

    // Each formatter is made with new and handed to addValueToStringObject along with its name
    // string. The eleven classes registered here are all distinct except
    // PX_BtnValueToStringObject, which appears three times.
    addValueToStringObject(new PX_ValueToStringObject("generic"));
    addValueToStringObject(new PX_RatioValueToStringObject("ratio"));
    addValueToStringObject(new PX_HertzValueToStringObject("hertz"));
    addValueToStringObject(new PX_MsecValueToStringObject("msec"));
    addValueToStringObject(new PX_PercentValueToStringObject("percent"));
    addValueToStringObject(new PX_MixValueToStringObject("mix"));
    addValueToStringObject(new PX_BalanceValueToStringObject("balance"));
    addValueToStringObject(new PX_DBValueToStringObject("dbval"));
    addValueToStringObject(new PX_IpsValueToStringObject("ips"));
    // A two-state formatter built from a name and two texts, here "Off" and "On".
    addValueToStringObject(new PX_BtnValueToStringObject("onoff", "Off", "On"));
    // The PX_EmptyValueToStringObject class, registered under the name "empty".
    addValueToStringObject(new PX_EmptyValueToStringObject("empty"));
    // The same two-state class as "onoff", registered under "onetwo" with the texts "1" and "2".
    addValueToStringObject(new PX_BtnValueToStringObject("onetwo", "1", "2"));
    // A third instance of the two-state class, named "bipolarUnipolar", with the texts "Bipolar"
    // and "Unipolar".
    addValueToStringObject(new PX_BtnValueToStringObject("bipolarUnipolar", "Bipolar", "Unipolar"));
}
