// The inspector a design setup script places: rows bound to the inspected control's colours,
// graphics, ports and properties, missing rows cloned from the one before, panes sized to their
// rows; and the controls the design menu makes for a module's parameters.
#include "tests/gui/ControlFixture.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

// A test row for the inspector: it keeps what it was bound to.
class Row : public PX_ViewControl, public PX_InspectorRow {
public:
    // Row, Swatch and Maker each set creator to their own create, which returns a fresh instance
    // of that class at the given rectangle.
    Row(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
        creator = &create;
    }
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect) {
        return new Row(viewManager, rect);
    }
    const PX_ControlPrototype* getPrototype() const override;
    // Colour, graphic and port bindings share bound(), so a binding reads as kind, owner name and
    // slot, for example "colour knobby 0".
    void bindColourSlot(PX_ViewControl* owner, int32_t slot) override { bound("colour", owner, slot); }
    void bindGraphicSlot(PX_ViewControl* owner, int32_t slot) override { bound("graphic", owner, slot); }
    void bindParameterPort(PX_ViewControl* owner, int32_t port) override { bound("port", owner, port); }
    // The owner may be null and is then written as "none", but the descriptor is read without a
    // check, so it must be non-null.
    void bindDescriptor(PX_ViewControl* owner, const PX_PropertyDescriptor* descriptor) override {
        binding = std::string("property ") + (owner ? owner->getName() : "none") + " " + descriptor->name;
    }
    // Owner, text and label are joined without null checks; the inspected box gives "text knobby
    // knobby 32 name": its name as text, a length of 32 and the label "name".
    void bindText(PX_ViewControl* owner, char* text, int32_t length, const char* label) override {
        binding =
            std::string("text ") + owner->getName() + " " + text + " " + std::to_string(length) + " " + label;
    }
    // A null owner is written as "none", which is how the tests see rows past the inspected
    // control's slots, for example "colour none 3" or "port none 2".
    void bound(const char* what, PX_ViewControl* owner, int32_t slot) {
        binding = std::string(what) + " " + (owner ? owner->getName() : "none") + " " + std::to_string(slot);
    }
    // Holds only the most recent binding, because each bind call overwrites it; it stays empty
    // while the row has never been bound.
    std::string binding;
};

// A test colour value view: it keeps the colours message 94 gave it.
class Swatch : public PX_ViewControl {
public:
    Swatch(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
        creator = &create;
    }
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect) {
        return new Swatch(viewManager, rect);
    }
    const PX_ControlPrototype* getPrototype() const override;
    // Only kColourSelect is recorded, as "argument:colour name" or "argument:none" for a null
    // colour; every message, recorded or not, still goes on to the base receive.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kColourSelect)
            shown.push_back(std::to_string(argument) + ":" +
                            (pointer ? static_cast<PX_Colour*>(pointer)->getName() : "none"));
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    std::vector<std::string> shown;
};

// The first field is the type name that the setup script's CONTROL lines use ('InspectorRow',
// 'InspectorSwatch').
const PX_ControlPrototype kRowType = {"InspectorRow", 60, 20, 0, &Row::create, nullptr, 0};
const PX_ControlPrototype kSwatchType = {"InspectorSwatch", 20, 20, 0, &Swatch::create, nullptr, 0};
// These are defined after the prototype constants because each constant takes the address of its
// class's create.
const PX_ControlPrototype* Row::getPrototype() const {
    return &kRowType;
}
const PX_ControlPrototype* Swatch::getPrototype() const {
    return &kSwatchType;
}

// The inspected control: two colour slots, one graphic slot, two ports, two properties.
class Inspected : public ControlKit::Box {
public:
    using ControlKit::Box::Box;
    // Appends "depth" then "width" and returns the count that append reports; both descriptors
    // point at the same value member, so the tests check only the names.
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override {
        int32_t n = 0;
        for (const char* property : {"depth", "width"}) {
            PX_PropertyDescriptor d;
            PX_STD::StrncpyWhole(d.name, property, sizeof d.name);
            d.member = &value;
            n = PX_PropertyDescriptor::append(list, n, room, d);
        }
        return n;
    }
    float value = 0.0f;
};

// A control type the module command makes: a test knob or display.
template <int Kind>
class Maker : public PX_ViewControl {
public:
    // The single "Value" port accepts float or integer parameters. That is why the module command
    // gives knobs and a display to Drive, Wow, Flut and Speed, while the meter Level gets none.
    static constexpr int32_t kKinds[] = {k_float, k_integer};
    static constexpr PX_PortDefinition kPorts[] = {{0, "Value", 2, kKinds}};
    Maker(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
        init(0, 1, kPorts);
        creator = &create;
    }
    const PX_ControlPrototype* getPrototype() const override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect) {
        return new Maker(viewManager, rect);
    }
};
// Both prototypes point at Maker instantiations. As the module test notes, the built-in "Knob"
// registered earlier is the one the command makes, not this 30-wide one.
const PX_ControlPrototype kKnobType = {"Knob", 30, 30, 0, &Maker<0>::create, nullptr, 0};
const PX_ControlPrototype kDisplayType = {"Display", 40, 16, 0, &Maker<1>::create, nullptr, 0};
template <int Kind>
const PX_ControlPrototype* Maker<Kind>::getPrototype() const {
    // Kind selects only the prototype; the port set is the same for both instantiations.
    return Kind == 0 ? &kKnobType : &kDisplayType;
}

// Each pane's rows name it as parent. The colour pane has rows 0 and 3 and swatch Co1, so row 1
// and swatch Co2 must be cloned. The property pane has CtrlName and CtrlProperty5, so the rows
// between are cloned. No graphics pane is placed.
const char kSetup[] =
    "CONTROL type='Pane' name='*i*ColoursRider' bounds='0 0 100 20' parent='root'\n"
    "CONTROL type='Pane' name='*i*CtrlColours' bounds='0 100 100 20' parent='root'\n"
    "CONTROL type='InspectorRow' name='*i*CtrlColour0' bounds='0 100 60 20' parent='*i*CtrlColours'\n"
    "CONTROL type='InspectorRow' name='*i*CtrlColour3' bounds='0 160 60 20' parent='*i*CtrlColours'\n"
    "CONTROL type='InspectorSwatch' name='*i*Ctrl_Co1' bounds='60 100 20 20' parent='*i*CtrlColours'\n"
    "CONTROL type='Pane' name='*i*ParamsRider' bounds='100 0 100 20' parent='root'\n"
    "CONTROL type='Pane' name='*i*CtrlParams' bounds='100 100 100 20' parent='root'\n"
    "CONTROL type='InspectorRow' name='*i*CtrlParam0' bounds='100 100 60 20' parent='*i*CtrlParams'\n"
    "CONTROL type='InspectorRow' name='*i*CtrlParam1' bounds='100 120 60 20' parent='*i*CtrlParams'\n"
    "CONTROL type='InspectorRow' name='*i*CtrlParam2' bounds='100 140 60 20' parent='*i*CtrlParams'\n"
    "CONTROL type='Pane' name='*i*CtrlRider' bounds='200 0 100 20' parent='root'\n"
    "CONTROL type='Pane' name='*i*CtrlProps' bounds='200 100 100 20' parent='root'\n"
    "CONTROL type='InspectorRow' name='*i*CtrlName' bounds='200 100 60 20' parent='*i*CtrlProps'\n"
    "CONTROL type='InspectorRow' name='*i*CtrlProperty5' bounds='200 220 60 20' parent='*i*CtrlProps'\n";

// The fixture fills the bridge with modules before the view manager exists. It then registers the
// built-in types ahead of the test types, initializes the bridge with the view manager, and
// registers a 400 by 300 "root" pane for lookups.
struct Inspector {
    Inspector() {
        tape = bridge.addModule("Tape", "Tape Machine");
        bridge.addParameter(tape, ParameterInfo("Drive", "Drive", k_float, 0, 1, 0.5f, ""));
        bridge.addParameter(tape, ParameterInfo("Wow", "Wow", k_float, 0, 1, 0, ""));
        bridge.addParameter(tape, ParameterInfo("Flut", "Flutter", k_float, 0, 1, 0, ""));
        bridge.addParameter(tape, ParameterInfo("Speed", "Speed", k_integer, 0, 3, 1, ""));
        bridge.addParameter(tape, ParameterInfo("Level", "Level", k_meter, 0, 1, 0, ""));
        const int32_t echo = bridge.addModule("Echo", "Echo");
        bridge.addParameter(echo, ParameterInfo("Time", "Time", k_float, 0, 1, 0, ""));
        viewMan = std::make_unique<ControlKit::RecordingViewMan>(&bridge);
        viewMan->registerBuiltIns();
        for (const PX_ControlPrototype* type : {&kRowType, &kSwatchType, &kKnobType, &kDisplayType})
            viewMan->getRegistrar()->registerControlType(type, 0);
        bridge.initialize(viewMan.get());
        const PX_Rect area{0, 0, 400, 300};
        root = viewMan->createControl("Pane", &area);
        root->setName("root");
        viewMan->registerControl(root, false);
    }
    // Resets the view manager in the destructor body, before any member, including the bridge it
    // was given, is destroyed.
    ~Inspector() { viewMan.reset(); }
    // Returns null when no control has that name or when the found control is not a T, so tests
    // require the pointer before using it.
    template <typename T = PX_ViewControl>
    T* find(const char* controlName) {
        return dynamic_cast<T*>(root->findByName32(controlName));
    }

    GuiKit::FakeBridge bridge;
    std::unique_ptr<ControlKit::RecordingViewMan> viewMan;
    PX_ViewControl* root = nullptr;
    // The id of the Tape module, which the module command test puts in the high half of the menu
    // value.
    int32_t tape = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(control_inspector)

BOOST_AUTO_TEST_CASE(inspector_rows_follow_the_inspected_control) {
    Inspector inspector;
    // The length passed excludes the array's terminating zero.
    BOOST_TEST_REQUIRE(inspector.viewMan->parseSkin(kSetup, static_cast<int32_t>(sizeof kSetup - 1), true));
    // The control is named "knobby", and every expected binding string carries that name.
    auto* box = new Inspected(inspector.viewMan.get(), {300, 200, 20, 20}, "knobby");
    inspector.root->addControl(box, -1, false);
    // Only colour slot 1 is set, to the first colour; slot 0 stays empty. So swatch Co1 shows
    // "0:none" and the cloned Co2 shows "1:" plus that colour's name.
    box->setColour(inspector.viewMan->findColour(nullptr), 1);

    PX_Test::LogCapture log;
    box->updateInspector();

    // Colours: row 0 bound, row 1 cloned 20 pixels below, row 3 beyond the two slots shows none.
    auto* row0 = inspector.find<Row>("*i*CtrlColour0");
    auto* row1 = inspector.find<Row>("*i*CtrlColour1");
    auto* row3 = inspector.find<Row>("*i*CtrlColour3");
    BOOST_TEST_REQUIRE(row1);
    BOOST_TEST(row0->binding == "colour knobby 0");
    BOOST_TEST(row1->binding == "colour knobby 1");
    BOOST_TEST(row1->bounds.y == row0->bounds.y + 20.0f);
    BOOST_TEST(row3->binding == "colour none 3");
    BOOST_TEST(row0->getLayerMask() == 1);
    BOOST_TEST(row3->getLayerMask() == 4);
    auto* view1 = inspector.find<Swatch>("*i*Ctrl_Co1");
    auto* view2 = inspector.find<Swatch>("*i*Ctrl_Co2");
    BOOST_TEST_REQUIRE(view2);
    BOOST_TEST(view1->shown == std::vector<std::string>{"0:none"});
    const std::string firstColour = inspector.viewMan->findColour(nullptr)->getName();
    BOOST_TEST(view2->shown == std::vector<std::string>{"1:" + firstColour});
    // The two clones counted are CtrlColour1 and Ctrl_Co2; every parameter row already exists in
    // the script.
    BOOST_TEST(GuiKit::countLines(log, "creating clone!") == 2);
    BOOST_TEST(GuiKit::countLines(log, "/COLOURS") == 1);
    // The pane: 20 pixels a row, 20 pixels below its rider's top.
    auto* colours = inspector.find("*i*CtrlColours");
    // Two colour slots at 20 pixels a row give 40, and the rider's top of 0 plus 20 gives y 20.
    BOOST_TEST(colours->bounds.h == 40.0f);
    BOOST_TEST(colours->bounds.y == 20.0f);

    // Ports: one row per port, the third shows none; no graphics panel logs its absence.
    BOOST_TEST(inspector.find<Row>("*i*CtrlParam1")->binding == "port knobby 1");
    BOOST_TEST(inspector.find<Row>("*i*CtrlParam2")->binding == "port none 2");
    // The pane is 40 high because it is sized to the two ports, even though the script placed
    // three rows in it.
    BOOST_TEST(inspector.find("*i*CtrlParams")->bounds.h == 40.0f);
    // The expected text is matched exactly as it is logged, spelling included.
    BOOST_TEST(GuiKit::countLines(log, "sizeInsopector inPane NULL") == 1);

    // Properties: the name row, two cloned property rows, a later row hidden.
    BOOST_TEST(inspector.find<Row>("*i*CtrlName")->binding == "text knobby knobby 32 name");
    auto* property1 = inspector.find<Row>("*i*CtrlProperty1");
    BOOST_TEST_REQUIRE(property1);
    BOOST_TEST(property1->binding == "property knobby width");
    // CtrlName is followed by Property0 at 20 below it and Property1 at 40 below it.
    BOOST_TEST(property1->bounds.y == inspector.find("*i*CtrlName")->bounds.y + 40.0f);
    BOOST_TEST(inspector.find<Row>("*i*CtrlProperty5")->getLayerMask() == 4);
    BOOST_TEST(GuiKit::countLines(log, "creating clone for props!") == 2);
    // Three rows of 20: the name row and the two property rows.
    BOOST_TEST(inspector.find("*i*CtrlProps")->bounds.h == 60.0f);

    // A second pass reuses the clones.
    box->updateInspector();
    // The count stays at 2 because the second pass finds the clones by name instead of making new
    // ones.
    BOOST_TEST(GuiKit::countLines(log, "creating clone!") == 2);
}

BOOST_AUTO_TEST_CASE(module_command_makes_one_control_per_shown_parameter_in_rows) {
    Inspector inspector;
    const PX_Rect area{10, 20, 150, 200};
    PX_ViewControl* container = inspector.viewMan->createControl("Pane", &area);
    inspector.root->addControl(container, -1, false);
    PX_MenuItem item;
    // The module id goes in the upper 16 bits and the command in the lower ones: a module id of 1
    // gives 65536 plus kCreateModuleControls.
    item.value = inspector.tape * 65536 + PX_ViewControl::kCreateModuleControls;
    BOOST_TEST(container->performMenuCommand({0, 0}, PX_MenuFlag::kDesignOwner, 1, &item));

    std::vector<std::string> made;
    // Children are walked in the order they were added, which is the order of the parameters.
    for (PX_Tree* node = container->firstChild; node; node = node->next) {
        auto* control = dynamic_cast<PX_ViewControl*>(node);
        char line[96];
        std::snprintf(line, sizeof line, "%s %g %g %s %s", control->getPrototype()->name, control->bounds.x,
                      control->bounds.y, control->getPort(0)->parameter->shortName,
                      control->getDesignMaster() ? "clone" : "first");
        made.push_back(line);
    }
    // The built-in knobs (28 wide, registered before the stand-in of that name) from x 12 every
    // 40; the display would pass 150 - 12 and starts the next row (28 + 24 lower); the meter and
    // the other module's parameter get none.
    const std::vector<std::string> wanted = {"Knob 22 32 Drive first", "Knob 62 32 Wow clone",
                                             "Knob 102 32 Flut clone", "Display 22 84 Speed first"};
    BOOST_TEST(made == wanted, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()
