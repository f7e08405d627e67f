/*
 * Tests the registry that editors share for built-in colours, control type prototypes and
 * value-to-string formatters. Each case builds an Editor, reaches the registrar through its view
 * manager, and reads lists by following each node's next pointer from the head. Log capture lets a
 * case count the warnings raised when a second editor registers everything again. The registrar's
 * instance counter and its init callback are static and outlive a single case, so counts are taken
 * relative to a starting value and the callback is cleared before the case that sets it ends.
 */
#include "PX_View/controls/PX_View_MultiKnob.h"
#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

using GuiKit::Editor;

namespace {

// Collects formatter names in list order by following next from the registrar's first formatter;
// an empty list gives an empty vector.
std::vector<std::string> formatterNames(PX_View_ControlsRegistrar* registrar) {
    std::vector<std::string> names;
    for (PX_Tree* node = registrar->getFirstValueToStringObject(); node; node = node->next)
        names.push_back(node->getName());
    return names;
}

// Follows the prototype chain from the given head in registration order; a null head gives an
// empty vector.
std::vector<std::string> typeNames(const PX_ControlPrototype* first) {
    std::vector<std::string> names;
    for (const PX_ControlPrototype* type = first; type; type = type->next) names.push_back(type->name);
    return names;
}

// The thirteen formatters present when no product formatters are installed, in the order the
// registrar lists them; cases compare both this order and this count.
const std::vector<std::string> kBuiltInFormatters = {
    "generic", "ratio", "hertz", "msec",   "percent",        "mix", "balance", "dbval",
    "ips",     "onoff", "empty", "onetwo", "bipolarUnipolar"};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_ControlsRegistrar_suite)

// The built-in colours in their order, the first twenty immutable; the built-in type table in
// registration order with sizes and label codes (a golden text); the types whose classes exist
// registered; the thirteen formatters in order.
BOOST_AUTO_TEST_CASE(built_ins_register_colours_types_and_formatters) {
    Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    std::vector<std::string> colours;
    int32_t immutable = 0;
    // Each immutable colour must turn up among the first twenty seen; with twenty immutable ones
    // in all, the immutable block is exactly positions 0 to 19.
    for (PX_Tree* node = viewMan.getFirstColour(); node; node = node->next) {
        auto* colour = static_cast<PX_Colour*>(node);
        colours.push_back(colour->getName());
        if (!colour->isMutable()) {
            BOOST_TEST(colours.size() <= 20u);
            ++immutable;
        }
    }
    // Twenty-nine colours in all, so nine follow the immutable block, starting at the wire
    // colours.
    BOOST_TEST(colours.size() == 29u);
    BOOST_TEST(immutable == 20);
    BOOST_TEST(colours.front() == "black");
    BOOST_TEST(colours[19] == "greyC0");
    BOOST_TEST(colours[20] == "WireC1");
    BOOST_TEST(colours.back() == "CC select");
    // Each named colour must exist; the required check stops the case before a null colour would
    // be dereferenced.
    for (const auto& [name, rgba] : {std::pair{"invisible", 0x00000000u},
                                     {"trans grey", 0x7F7F7F80u},
                                     {"CC unset", 0x00FF003Fu},
                                     {"CC set", 0x00FF005Fu},
                                     {"WireC5", 0x60FF60FFu}}) {
        const PX_Colour* colour = viewMan.findColour(name);
        BOOST_TEST_REQUIRE(colour, name);
        BOOST_TEST(colour->packedRGBA() == rgba, name);
    }

    std::string table;
    // The loop ends at the first null row. A nonzero label code other than 0x17 prints as "11", so
    // the text tells three label cases apart: 0x17, another nonzero code, and none.
    for (int32_t i = 0; const PX_ControlPrototype* type = PX_View_ControlsRegistrar::getBuiltInType(i); ++i)
        table += std::to_string(i + 1) + " " + type->name + " " +
                 std::to_string(static_cast<int>(type->defaultWidth)) + " x " +
                 std::to_string(static_cast<int>(type->defaultHeight)) + " label 0x" +
                 (type->labelCode() ? (type->labelCode() == 0x17 ? "17" : "11") : "0") + "\n";
    // Any change to a row's order, name, default size or label case changes these bytes and fails
    // the golden comparison.
    GuiKit::checkGoldenBytes("builtin_types.txt", std::vector<uint8_t>(table.begin(), table.end()));
    // Index 60 lies past the last built-in row, so lookup gives null rather than a row.
    BOOST_TEST(PX_View_ControlsRegistrar::getBuiltInType(60) == nullptr);
    // The multi-knob has no row in the built-in table; a later case shows it has a prototype that
    // a product must register.
    BOOST_TEST(PX_View_ControlsRegistrar::findBuiltInType("MultiKnob") == nullptr);

    // The registered prototypes in registration order, one for each of the sixty built-in rows.
    BOOST_TEST(typeNames(viewMan.getPrototypeList()) == (std::vector<std::string>{"Knob",
                                                                                  "Rotary Switch",
                                                                                  "Pane",
                                                                                  "RoundedPane",
                                                                                  "Display",
                                                                                  "Label",
                                                                                  "EditMenus",
                                                                                  "LayerSelector",
                                                                                  "Meter",
                                                                                  "Button On-Off",
                                                                                  "Radio/Buttongroup",
                                                                                  "Wire Out",
                                                                                  "Wire In",
                                                                                  "Dragable",
                                                                                  "DataGraph",
                                                                                  "MultiDataGraph",
                                                                                  "Slider",
                                                                                  "PresetManager",
                                                                                  "PresetSelector",
                                                                                  "PresetSaver",
                                                                                  "PresetTagger",
                                                                                  "Keyboard",
                                                                                  "KeyboardV2",
                                                                                  "MetaXY",
                                                                                  "CompositeView",
                                                                                  "Surface",
                                                                                  "ViewPrimitive",
                                                                                  "ViewLight",
                                                                                  "StandardFilter",
                                                                                  "Shadow",
                                                                                  "PNoise",
                                                                                  "BumpFilter",
                                                                                  "RadiusDial",
                                                                                  "EQView",
                                                                                  "EQ6_View",
                                                                                  "GenericEQ_View",
                                                                                  "SnapshotDial",
                                                                                  "MultiPoint",
                                                                                  "MultiOrder",
                                                                                  "Grid",
                                                                                  "Rack",
                                                                                  "Scale4",
                                                                                  "CollPane",
                                                                                  "MultiStage",
                                                                                  "XY",
                                                                                  "MetaRange",
                                                                                  "Rec_Knob",
                                                                                  "GenericStep",
                                                                                  "FaderBox16",
                                                                                  "InfoDisplay",
                                                                                  "GSwitch",
                                                                                  "ColourView",
                                                                                  "ShapeEditView",
                                                                                  "Hotspot",
                                                                                  "ControlLink",
                                                                                  "MidiLearnPane",
                                                                                  "MidiAssignMenu",
                                                                                  "PreferencesMenu",
                                                                                  "GraphicControl",
                                                                                  "TreeGraph"}),
               boost::test_tools::per_element());
    BOOST_TEST(formatterNames(viewMan.getRegistrar()) == kBuiltInFormatters,
               boost::test_tools::per_element());
}

// A second editor meets the warnings and changes nothing of the registry; its colours are its
// own. Once the last editor has gone, the next one makes a new registry, which calls the
// initialisation callback again: the product's formatters are back.
BOOST_AUTO_TEST_CASE(editors_share_one_registry_until_the_last_one_goes) {
    // Installs the product's formatters, which the registrar adds when it is created; the callback
    // is cleared at the end of this case so later editors get only the built-ins.
    PX_ProductFormatters::install();
    PX_Test::LogCapture log;
    // The counter is static and rises with each registrar made, so every count here is relative to
    // its value before this case.
    const int32_t registrarsBefore = PX_View_ControlsRegistrar::getInstanceCounter();
    {
        Editor first;
        PX_View_ControlsRegistrar* registrar = first.viewMan->getRegistrar();
        BOOST_TEST(PX_View_ControlsRegistrar::getInstanceCounter() == registrarsBefore + 1);
        BOOST_TEST(log.contains("PX_View_ControlsRegistrar instanceCounter: " +
                                std::to_string(registrarsBefore + 1)));
        PX_ValueToStringObject* generic = first.viewMan->findValueToStringObject("generic");
        const std::vector<std::string> names = formatterNames(registrar);
        // Sixteen names: the thirteen built-ins plus the product's three, which come first in the
        // list.
        BOOST_TEST(names.size() == 16u);
        BOOST_TEST(std::vector<std::string>(names.begin(), names.begin() + 3) ==
                       (std::vector<std::string>{"vintage_modern", "in_out", "trigger"}),
                   boost::test_tools::per_element());

        // Cleared so that the counts below see only the second editor's warnings.
        log.clear();
        Editor second;
        // The second editor gets the first one's registrar and formatter objects rather than new
        // ones.
        BOOST_TEST(second.viewMan->getRegistrar() == registrar);
        BOOST_TEST(second.viewMan->findValueToStringObject("generic") == generic);
        BOOST_TEST(formatterNames(registrar) == names, boost::test_tools::per_element());
        BOOST_TEST(registrar->getNumControlTypes() == 60);
        // One warning for each of the sixty built-in types. Formatters warn thirteen times, not
        // sixteen: the product's three come only from the callback when a registrar is made, and
        // the shared registrar is not made again.
        BOOST_TEST(GuiKit::countLines(log,
                                      "warning: control type already registered (call will be ignored. This "
                                      "might be ok, if multiple ui instances are initialized)") == 60);
        BOOST_TEST(
            GuiKit::countLines(log, "warning: ValueToStringObject already registered (call will be ignored. "
                                    "This might be ok, if multiple ui instances are initialized)") == 13);
        // Colours belong to each view manager, unlike types and formatters.
        BOOST_TEST(second.viewMan->findColour("black") != first.viewMan->findColour("black"));
        BOOST_TEST(second.viewMan->getNumInstances() == 2);
    }
    // Both earlier editors are gone, so this one makes a fresh registrar and the counter stands
    // two above its starting value.
    Editor third;
    BOOST_TEST(PX_View_ControlsRegistrar::getInstanceCounter() == registrarsBefore + 2);
    PX_ValueToStringObject* trigger = third.viewMan->findValueToStringObject("trigger");
    BOOST_TEST_REQUIRE(trigger);
    // A 0..1 integer parameter; formatting the value 1 with the product's formatter gives
    // "trigger", which shows the callback ran again.
    const ParameterInfo button("Trig", "Trigger", k_integer, 0, 1, 0, "");
    char text[32];
    const float on = 1.0f;
    trigger->format(third.viewMan.get(), &button, &on, text, sizeof text);
    BOOST_TEST(std::string(text) == "trigger");
    // Leaves no callback behind, so registrars made by later cases start with the built-in
    // formatters only.
    PX_View_ControlsRegistrar::setInitCallback(nullptr);
}

// Types and formatters by name: an unknown type makes nothing and warns, every row of the table
// has its class and is registered; a registered type makes its control at the given rectangle or
// its default size; the size figure registered with a type is found by its creator.
BOOST_AUTO_TEST_CASE(create_control_makes_registered_types_only) {
    PX_Test::LogCapture log;
    Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    // "Multi Knob" with a space matches no registered name, so nothing is made and a warning is
    // logged.
    BOOST_TEST(viewMan.createControl("Multi Knob", nullptr) == nullptr);
    BOOST_TEST(log.contains("WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: Multi Knob"));
    // Every row of the table has its class, and each is registered.
    int32_t rows = 0;
    // The for-condition declares the row and stops at the first null, counting rows along the way.
    for (int32_t i = 0; const PX_ControlPrototype* type = PX_View_ControlsRegistrar::getBuiltInType(i);
         ++i, ++rows) {
        BOOST_TEST(type->creator != nullptr, type->name);
        BOOST_TEST(viewMan.getRegistrar()->hasControlType(type), type->name);
    }
    // The rows walked must equal the table's declared count, so the table has no null row before
    // its end.
    BOOST_TEST(rows == PX_View_ControlsRegistrar::kNumBuiltInTypes);
    BOOST_TEST(viewMan.findValueToStringObject("nope") == nullptr);
    BOOST_TEST(log.contains("WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: nope"));

    // Without a rectangle the pane sits at the origin with its default 200 x 200 size.
    PX_ViewControl* pane = editor.add(viewMan.createControl("Pane", nullptr));
    BOOST_TEST_REQUIRE(pane);
    const PX_Rect bounds = pane->getBounds();
    BOOST_TEST((bounds.x == 0.0f && bounds.y == 0.0f && bounds.w == 200.0f && bounds.h == 200.0f));
    BOOST_TEST(std::string(pane->getPrototype()->name) == "Pane");
    BOOST_TEST(pane->creator == &PX_View_Pane::create);
    const PX_Rect given{10, 20, 30, 40};
    // A given rectangle is used as it stands: x 10 and height 40 carry through.
    PX_ViewControl* surface = editor.add(viewMan.createControl("Surface", &given));
    BOOST_TEST((surface->getBounds().x == 10.0f && surface->getBounds().h == 40.0f));
    BOOST_TEST((surface->getTypeMask() & PX_ControlType::kSurface) != 0u);

    // The size is looked up by creator function; a null creator gives 0.
    BOOST_TEST(viewMan.getControlSize(&PX_View_Pane::create) == sizeof(PX_View_Pane));
    BOOST_TEST(viewMan.getControlSize(nullptr) == 0u);
    BOOST_TEST(viewMan.getRegistrar()->hasControlType(PX_View_ControlsRegistrar::findBuiltInType("Pane")));
}

// The multi-knob has a prototype but no row of the built-in table: a skin's CONTROL record of its
// type makes nothing and warns, and the type menus do not offer it, until a product registers it
// (once is enough: a second call changes nothing and warns of nothing). Then a skin makes one, at
// 96 x 96 without bounds, and it comes last in the type list.
BOOST_AUTO_TEST_CASE(the_multi_knob_is_made_only_once_a_product_registers_it) {
    PX_Test::LogCapture log;
    Editor editor;
    PX_ViewMan& viewMan = *editor.viewMan;
    PX_View_ControlsRegistrar* registrar = viewMan.getRegistrar();
    const PX_Rect area{0, 0, 400, 300};
    PX_ViewControl* root = editor.add(viewMan.createControl("Pane", &area));
    root->setName("root");
    const std::string skin = "CONTROL type='MultiKnob' name='multi' bounds='50.00 10.00 96.00 96.00' "
                             "parent='root' layerMask='1'\n";

    BOOST_TEST(!registrar->hasControlType(&PX_View_MultiKnob::kPrototype));
    BOOST_TEST(typeNames(viewMan.getPrototypeList()).size() == 60u);
    // Parsing a record of an unregistered type makes no control and logs the missing type.
    viewMan.parseSkin(skin.data(), static_cast<int32_t>(skin.size()), true);
    BOOST_TEST(root->findByName32("multi") == nullptr);
    BOOST_TEST(log.contains("WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: MultiKnob"));
    BOOST_TEST(viewMan.createControl("MultiKnob", nullptr) == nullptr);

    log.clear();
    // Registering twice and then with a null registrar adds the type once and logs no "already
    // registered" warning.
    PX_View_MultiKnob::registerType(registrar);
    PX_View_MultiKnob::registerType(registrar);
    PX_View_MultiKnob::registerType(nullptr);
    BOOST_TEST(!log.contains("already registered"));
    const std::vector<std::string> types = typeNames(viewMan.getPrototypeList());
    // The type list grows from sixty to sixty-one, with the multi-knob appended at the end.
    BOOST_TEST(types.size() == 61u);
    BOOST_TEST(types.back() == "MultiKnob");
    viewMan.parseSkin(skin.data(), static_cast<int32_t>(skin.size()), true);
    BOOST_TEST(dynamic_cast<PX_View_MultiKnob*>(root->findByName32("multi")) != nullptr);
    // Made without bounds it takes its 96 x 96 default size and is named after its type plus its
    // serial number.
    PX_ViewControl* made = editor.add(viewMan.createControl("MultiKnob", nullptr));
    BOOST_TEST_REQUIRE(made);
    BOOST_TEST((made->getBounds().w == 96.0f && made->getBounds().h == 96.0f));
    BOOST_TEST(std::string(made->getName()) == "MultiKnob " + std::to_string(made->getSerialNumber()));
    BOOST_TEST(viewMan.getControlSize(&PX_View_MultiKnob::create) == sizeof(PX_View_MultiKnob));
}

// A formatter refused as a duplicate is deleted by the registry (the leak check sees the rest).
BOOST_AUTO_TEST_CASE(duplicate_formatters_are_refused_and_deleted) {
    PX_Test::LogCapture log;
    Editor editor;
    PX_View_ControlsRegistrar* registrar = editor.viewMan->getRegistrar();
    // The built-in "ratio" formatter, kept to check that later duplicates do not replace it.
    PX_ValueToStringObject* ratio = registrar->getValueToStringObject("ratio");
    // A duplicate name is refused and the registrar deletes the object it was handed.
    BOOST_TEST(!registrar->registerValueToStringObject(new PX_RatioValueToStringObject("ratio")));
    // Adding through the view manager is refused in the same way: the count stays at thirteen and
    // "ratio" still finds the original.
    editor.viewMan->addValueToStringObject(new PX_EmptyValueToStringObject("ratio"));
    BOOST_TEST(registrar->getValueToStringObject("ratio") == ratio);
    BOOST_TEST(registrar->getNumValueToStringObjects() == 13);
    // A new name is accepted, bringing the count to fourteen.
    BOOST_TEST(registrar->registerValueToStringObject(new PX_EmptyValueToStringObject("blank")));
    BOOST_TEST(registrar->getNumValueToStringObjects() == 14);
    // Registered formatters have their host set to the registrar's object host.
    BOOST_TEST(ratio->host == registrar->getObjectHost());
}

BOOST_AUTO_TEST_SUITE_END()
