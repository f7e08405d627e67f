// The "EditMenus" value field of the inspector: number fields (toggles, named values and their
// menu, drags, the wheel, values outside the names), colour components (bar, drag to the edge,
// refused components, a field without width), descriptors (yes/no, floats of fine and coarse
// step, wheel and default), colour, graphic, port, text and layer bindings with their menus and
// log lines, the timer that follows a setting changed behind the field, the owner going away, the
// skin lines. Pictures: fields in each mode.
#include "PX_View/controls/PX_View_EditMenus.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

using StandardKit::Desk;

constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kInspectedPorts[] = {{0, "Amount", 1, kIntegerKinds}};
constexpr char kInspectedColours[][32] = {"Face", ""};
constexpr char kInspectedGraphics[][32] = {"Skin"};

// A control under inspection: an integer setting, a colour slot, a nameless one, a graphic slot,
// a port, two named layers; it counts message 96 and redraws.
class Inspected : public PX_ViewControl {
public:
    Inspected(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
        PX_STD::Sprintf(name, "Inspected");
        init(0, 1, kInspectedPorts, 0, nullptr, 2, kInspectedColours, 1, kInspectedGraphics, false);
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kInspectorField) ++edits;
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    void invalidate() override {
        ++redraws;
        PX_ViewControl::invalidate();
    }
    void mouseWheel(float amount, int32_t) override { wheels.push_back(amount); }
    const char* getLayerName(int32_t i) override { return i == 0 ? "Front" : i == 1 ? "Back" : nullptr; }
    int32_t getCurrentLayer() const override { return layer; }
    void setLayer(int32_t i) override { layer = i; }
    int32_t setting = 0;
    int32_t edits = 0;
    int32_t redraws = 0;
    int32_t layer = 0;
    std::vector<float> wheels;
};

struct Bench : Desk {
    Bench() {
        const PX_Rect rect{300, 300, 40, 40};
        owner = new Inspected(viewMan.get(), &rect);
        root->addControl(owner, -1, false);
        field = make<PX_View_EditMenus>("EditMenus", {10, 10, 64, 12});
    }
    // The texts the field draws.
    std::vector<std::string> drawn() {
        StandardKit::TextContext context(100, 40);
        field->draw(&context);
        return context.texts;
    }
    Inspected* owner = nullptr;
    PX_View_EditMenus* field = nullptr;
};

constexpr char kSizes[][32] = {"two", "three", "four", "five"};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_EditMenus_suite)

BOOST_AUTO_TEST_CASE(prototype_and_fresh_field) {
    Bench bench;
    PX_View_EditMenus* field = bench.field;
    BOOST_TEST(std::string(field->getPrototype()->name) == "EditMenus");
    BOOST_TEST(field->getPrototype()->flags == 0x1100u);
    BOOST_TEST(std::string(field->getName()).rfind("EditMenu ", 0) == 0);
    BOOST_TEST(field->wantsTimer());
    BOOST_TEST((field->mode == 0 && field->minimum == 0 && field->maximum == 16 && field->textLength == 64));
    BOOST_TEST((field->fontSize == 9.0f && field->textOffsetY == -2.0f && field->textAlignH == 1));
    BOOST_TEST(std::string(field->getColourName(3)) == "HiLite");
}

// Range 0..1 toggles on click (no drag); a drag up by 10 pixels adds 2; the wheel adds its delta;
// the value stays in range; every edit tells the owner (message 96) once.
BOOST_AUTO_TEST_CASE(number_fields_toggle_drag_and_wheel) {
    Bench bench;
    PX_View_EditMenus* field = bench.field;
    field->bindNumber(bench.owner, "switch", &bench.owner->setting, nullptr, 0, 1);
    BOOST_TEST(!field->mouseDown({20, 15}, 0));
    BOOST_TEST(bench.owner->setting == 1);
    BOOST_TEST(!field->mouseDown({20, 15}, 0));
    BOOST_TEST(bench.owner->setting == 0);
    BOOST_TEST(bench.owner->edits == 2);

    bench.owner->setting = 10;
    field->bindNumber(bench.owner, "px", &bench.owner->setting, nullptr, 8, 32);
    BOOST_TEST(field->value == 10);
    BOOST_TEST(field->mouseDown({20, 50}, 0));
    field->mouseDrag({20, 46}); // 4 pixels: no step yet
    BOOST_TEST(bench.owner->setting == 10);
    field->mouseDrag({20, 40});
    BOOST_TEST(bench.owner->setting == 12);
    field->mouseWheel(3.0f, 0);
    BOOST_TEST(bench.owner->setting == 15);
    field->mouseWheel(100.0f, 0);
    BOOST_TEST(bench.owner->setting == 32);
    BOOST_TEST(bench.drawn() == (std::vector<std::string>{"32"}), boost::test_tools::per_element());
}

// Names for 2..5 show the third name for 4; the menu lists them (the current one marked) and its
// first item sets 2. A value the names do not cover (set behind the field) shows as a number.
BOOST_AUTO_TEST_CASE(named_values_show_their_name_and_offer_a_menu) {
    Bench bench;
    PX_View_EditMenus* field = bench.field;
    bench.owner->setting = 4;
    field->bindNumber(bench.owner, "size", &bench.owner->setting, kSizes, 2, 5);
    BOOST_TEST(bench.drawn() == (std::vector<std::string>{"four"}), boost::test_tools::per_element());
    bench.choose("two");
    BOOST_TEST(!field->mouseDown({20, 15}, 0));
    BOOST_TEST(bench.menuTexts() == (std::vector<std::string>{"two", "three", "four", "five"}),
               boost::test_tools::per_element());
    BOOST_TEST((bench.menuItem("four")->flags & PX_MenuFlag::kChecked) != 0u);
    BOOST_TEST(bench.owner->setting == 2);
    BOOST_TEST(field->value == 2);

    bench.owner->setting = 9;
    field->timer();
    BOOST_TEST(field->value == 9);
    BOOST_TEST(bench.drawn() == (std::vector<std::string>{"9"}), boost::test_tools::per_element());
}

// Without an owner nothing is told (no message 96) and nothing breaks; when the owner goes
// (message 31) the field forgets every pointer into it and its timer reads nothing.
BOOST_AUTO_TEST_CASE(an_owner_that_goes_leaves_nothing_behind) {
    Bench bench;
    PX_View_EditMenus* field = bench.field;
    int32_t loose = 3;
    field->bindNumber(nullptr, nullptr, &loose, nullptr, 0, 10);
    field->mouseWheel(1.0f, 0);
    BOOST_TEST(loose == 4);
    BOOST_TEST(bench.owner->edits == 0);

    char caption[32] = "caption";
    field->bindText(bench.owner, caption, 32, "name");
    BOOST_TEST(std::string(field->display) == "caption");
    bench.owner->setDisposed(true);
    bench.root->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kDisposedGoing, 0, nullptr);
    BOOST_TEST(field->owner == nullptr);
    BOOST_TEST(field->text == nullptr);
    field->timer();
    field->mouseDoubleClick({20, 15}, 0);
    BOOST_TEST(bench.entry.opened.empty());

    // A new binding drops the previous one's pointers too.
    field->bindNumber(bench.owner, nullptr, &bench.owner->setting, nullptr, 0, 5);
    field->bindColourSlot(bench.owner, 0);
    BOOST_TEST(field->intTarget == nullptr);
}

// Components 0..4 colour the bar "trans red" ... "trans white"; a component above 4 is refused. A
// drag to the right edge gives 255 and the component 1.0; the owner gets a wheel call of 0. A
// field without width takes no value from a drag.
BOOST_AUTO_TEST_CASE(colour_components) {
    Bench bench;
    PX_View_EditMenus* field = bench.field;
    auto* shade = new PX_Colour(bench.viewMan.get(), "shade", 0x20406080u);
    bench.viewMan->addColour(shade);
    const char* bars[] = {"trans red", "trans green", "trans blue", "trans black", "trans white"};
    for (int32_t k = 0; k < 5; ++k) {
        field->bindColourComponent(bench.owner, shade, k);
        BOOST_TEST(std::string(field->getColour(2)->getName()) == bars[k]);
    }
    {
        PX_Test::LogCapture log;
        field->bindColourComponent(bench.owner, shade, 5);
        BOOST_TEST(field->componentTarget == nullptr);
        BOOST_TEST(field->owner == nullptr);
        BOOST_TEST(log.contains("no colour component 5"));
    }
    field->bindColourComponent(bench.owner, shade, 1);
    BOOST_TEST(field->value == 64); // 0x40 / 255 x 255 + 0.5
    BOOST_TEST(field->mouseDown({10, 15}, 0));
    BOOST_TEST(shade->green == 0.0f);
    field->mouseDrag({74, 15});
    BOOST_TEST(field->value == 255);
    BOOST_TEST(shade->green == 1.0f);
    BOOST_TEST(bench.owner->wheels.size() == 2u);
    BOOST_TEST(bench.owner->wheels.back() == 0.0f);
    BOOST_TEST(bench.owner->edits == 2);

    field->bounds.w = 0.0f;
    field->mouseDrag({5, 15});
    BOOST_TEST(shade->green == 1.0f);
}

// Yes/no toggles and shows "YES"/"NO"; floats show four decimals below step 0.01, else two; the
// wheel steps within the range, a double click resets to the default.
BOOST_AUTO_TEST_CASE(descriptors) {
    Bench bench;
    PX_View_EditMenus* field = bench.field;
    bool flag = false;
    PX_PropertyDescriptor yesNo;
    yesNo.type = PX_PropertyDescriptor::kYesNo;
    PX_STD::Sprintf(yesNo.name, "hasShadow");
    yesNo.member = &flag;
    field->bindDescriptor(bench.owner, &yesNo);
    BOOST_TEST(field->mode == 8);
    BOOST_TEST(bench.drawn() == (std::vector<std::string>{"NO"}), boost::test_tools::per_element());
    field->mouseDown({20, 15}, 0);
    BOOST_TEST(flag);
    BOOST_TEST(bench.drawn() == (std::vector<std::string>{"YES"}), boost::test_tools::per_element());

    float amount = 0.5f;
    PX_PropertyDescriptor real;
    real.type = PX_PropertyDescriptor::kFloat;
    real.member = &amount;
    real.minValue = 0.0f;
    real.maxValue = 1.0f;
    real.defaultValue = 0.25f;
    real.step = 0.001f;
    field->bindDescriptor(bench.owner, &real);
    BOOST_TEST(bench.drawn() == (std::vector<std::string>{"0.5000"}), boost::test_tools::per_element());
    real.step = 0.1f;
    field->bindDescriptor(bench.owner, &real);
    BOOST_TEST(bench.drawn() == (std::vector<std::string>{"0.50"}), boost::test_tools::per_element());
    field->mouseWheel(3.0f, 0);
    BOOST_TEST(amount == 0.8f, boost::test_tools::tolerance(1e-6f));
    field->mouseWheel(5.0f, 0);
    BOOST_TEST(amount == 1.0f);
    field->mouseDoubleClick({20, 15}, 0);
    BOOST_TEST(amount == 0.25f);

    int32_t count = 3;
    PX_PropertyDescriptor whole;
    whole.type = PX_PropertyDescriptor::kInteger;
    whole.member = &count;
    whole.minValue = 1.0f;
    whole.maxValue = 8.0f;
    field->bindDescriptor(bench.owner, &whole);
    BOOST_TEST(field->mode == 0);
    BOOST_TEST((field->minimum == 1 && field->maximum == 8 && field->value == 3));

    char title[16] = "hello";
    PX_PropertyDescriptor words;
    words.type = PX_PropertyDescriptor::kText;
    words.member = title;
    words.maxValue = 16.0f;
    field->bindDescriptor(bench.owner, &words);
    BOOST_TEST((field->mode == 4 && field->textLength == 16));
    field->mouseDoubleClick({20, 15}, 0);
    BOOST_TEST(bench.entry.opened == (std::vector<std::string>{"hello|16|single"}),
               boost::test_tools::per_element());
}

// Colour and graphic slots show the name (" . " without one) and label the field; the colour menu
// belongs to the owner, which assigns the choice; the timer follows a slot changed behind the
// field. Ports show "module: parameter", list the current module's parameters and log.
BOOST_AUTO_TEST_CASE(slots_ports_and_their_menus) {
    Bench bench;
    PX_View_EditMenus* field = bench.field;
    field->bindColourSlot(bench.owner, 0);
    BOOST_TEST(std::string(field->display) == " . ");
    bench.choose("red");
    field->mouseDown({20, 15}, 0);
    BOOST_TEST(bench.menuTexts().at(0) == "none");
    BOOST_TEST(bench.owner->getColour(0) == bench.viewMan->findColour("red"));
    BOOST_TEST(std::string(field->display) == "red");
    bench.owner->setColour(bench.viewMan->findColour("blue"), 0);
    field->timer();
    BOOST_TEST(std::string(field->display) == "blue");

    field->bindGraphicSlot(bench.owner, 0);
    BOOST_TEST(std::string(field->display) == " . ");

    StandardKit::Bridge& bridge = bench.standardBridge;
    StandardKit::bind(bench.owner, 0, bridge, bridge.mode);
    field->bindParameterPort(bench.owner, 0);
    BOOST_TEST(std::string(field->display) == "Tape: Tape Machine: Tape Mode");
    PX_ViewControl::setSelectedModuleIndex(bridge.tape);
    {
        PX_Test::LogCapture log;
        bench.choose("Bits");
        field->mouseDown({20, 15}, 0);
        BOOST_TEST(log.contains("index 0"));
        BOOST_TEST(bench.menuItem("Module: Tape: Tape Machine") != nullptr);
        BOOST_TEST(bench.menuItem("Notes") == nullptr); // a text parameter: not taken by the port
        BOOST_TEST(bench.owner->getPort(0)->parameter == bridge.info(bridge.bits));
        BOOST_TEST(std::string(field->display) == "Tape: Tape Machine: Bits");
    }
    {
        PX_Test::LogCapture log;
        field->bindParameterPort(bench.owner, 3);
        bench.choose("");
        field->mouseDown({20, 15}, 0);
        BOOST_TEST(log.contains("menu error - ctrl port null"));
    }
    PX_ViewControl::setSelectedModuleIndex(0);
}

// A layer shows its name, "* name" for the owner's current layer; a click switches to it; a
// missing name logs and draws nothing.
BOOST_AUTO_TEST_CASE(layers) {
    Bench bench;
    PX_View_EditMenus* field = bench.field;
    field->bindLayer(bench.owner, 1);
    BOOST_TEST(bench.drawn() == (std::vector<std::string>{"Back"}), boost::test_tools::per_element());
    field->mouseDown({20, 15}, 0);
    BOOST_TEST(bench.owner->layer == 1);
    BOOST_TEST(bench.drawn() == (std::vector<std::string>{"* Back"}), boost::test_tools::per_element());
    PX_Test::LogCapture log;
    field->bindLayer(bench.owner, 5);
    BOOST_TEST(bench.drawn().empty());
    BOOST_TEST(log.contains("eeek, layername is NULL"));
}

BOOST_AUTO_TEST_CASE(iterate_menu_and_skin_lines) {
    Bench bench;
    PX_View_EditMenus* field = bench.field;
    field->setName("field");
    bench.choose("iterate");
    field->buildEditMenu(PX_Point{20, 15});
    BOOST_TEST(field->iterate);
    const std::string lines = StandardKit::writtenTwice(field, "field");
    BOOST_TEST(ContainerKit::has(lines, "PROPERTY control='field' name='iterate' id='1' value='yes'"));
    auto* copy = bench.make<PX_View_EditMenus>("EditMenus", {10, 40, 64, 12});
    field->fontSize = 12.0f;
    copy->copyFontSettings(field);
    BOOST_TEST((copy->iterate && copy->fontSize == 12.0f));
}

// Fields in each mode: number, named number, colour slot, text, component bar, layer, yes/no,
// float.
BOOST_AUTO_TEST_CASE(picture_of_fields_in_each_mode) {
    Bench bench;
    PX_ViewMan* vm = bench.viewMan.get();
    std::vector<PX_View_EditMenus*> fields;
    for (int32_t i = 0; i < 8; ++i) {
        auto* made =
            bench.make<PX_View_EditMenus>("EditMenus", {4, 4 + 16.0f * static_cast<float>(i), 64, 12});
        made->setColour(vm->findColour("white"), 0);
        made->setColour(vm->findColour("black"), 1);
        fields.push_back(made);
    }
    bench.owner->setting = 3;
    fields[0]->bindNumber(bench.owner, nullptr, &bench.owner->setting, nullptr, 0, 10);
    int32_t named = 4;
    fields[1]->bindNumber(bench.owner, nullptr, &named, kSizes, 2, 5);
    bench.owner->setColour(vm->findColour("red"), 0);
    fields[2]->bindColourSlot(bench.owner, 0);
    char words[16] = "Tape";
    fields[3]->bindText(bench.owner, words, 16, nullptr);
    auto* half = new PX_Colour(vm, "half", 0x80808080u);
    vm->addColour(half);
    fields[4]->bindColourComponent(bench.owner, half, 0);
    fields[5]->bindLayer(bench.owner, 0);
    bool yes = true;
    PX_PropertyDescriptor yesNo;
    yesNo.type = PX_PropertyDescriptor::kYesNo;
    yesNo.member = &yes;
    fields[6]->bindDescriptor(bench.owner, &yesNo);
    float amount = 0.75f;
    PX_PropertyDescriptor real;
    real.member = &amount;
    real.step = 0.1f;
    fields[7]->bindDescriptor(bench.owner, &real);
    StandardKit::picture(
        "edit_menus_modes", 72, 132,
        {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]});
}

BOOST_AUTO_TEST_SUITE_END()
