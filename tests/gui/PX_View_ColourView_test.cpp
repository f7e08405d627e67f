// The "ColourView": the check pattern, clicks and the colour menu (new colour, new gradient,
// rename, new element, the named colours), the requester of message 94 that gets the next chosen
// colour (and is forgotten when it goes), the listened components and status record 1, the wheel
// through the colour list, the main editor's rows of component fields (at most 16), and the
// inspector of a small setup script whose rows are value fields. Pictures: a colour view with its
// check pattern under a transparent colour, a gradient's rows.
#include "PX_View/controls/PX_View_ColourView.h"
#include "PX_View/controls/PX_View_EditMenus.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

using StandardKit::Desk;

// The inspector panels a design setup script places: the main colour view with its first
// component field, value fields for a colour slot, a port, the name and the first property, a
// colour value view, and the root view's grid field.
constexpr char kSetupScript[] =
    "CONTROL type='Pane' name='*i*ColourPanel' bounds='300.00 0.00 256.00 148.00' parent='root' "
    "layerMask='1'\n"
    "CONTROL type='ColourView' name='*i*MainColour' bounds='0.00 0.00 100.00 100.00' parent='*i*ColourPanel' "
    "layerMask='1'\n"
    "PROPERTY control='*i*MainColour' name='MainEditor' id='0' value='YES'\n"
    "CONTROL type='EditMenus' name='*i*ColSlider_1_1' bounds='0.00 0.00 64.00 12.00' parent='*i*ColourPanel' "
    "layerMask='1'\n"
    "CONTROL type='EditMenus' name='*i*CtrlColour0' bounds='10.00 400.00 64.00 12.00' parent='root' "
    "layerMask='1'\n"
    "CONTROL type='ColourView' name='*i*Ctrl_Co1' bounds='80.00 400.00 12.00 12.00' parent='root' "
    "layerMask='1'\n"
    "CONTROL type='EditMenus' name='*i*CtrlParam0' bounds='10.00 420.00 64.00 12.00' parent='root' "
    "layerMask='1'\n"
    "CONTROL type='EditMenus' name='*i*CtrlName' bounds='10.00 440.00 64.00 12.00' parent='root' "
    "layerMask='1'\n"
    "CONTROL type='EditMenus' name='*i*CtrlProperty0' bounds='10.00 460.00 64.00 12.00' parent='root' "
    "layerMask='1'\n"
    "CONTROL type='EditMenus' name='*i*GridMenu' bounds='10.00 480.00 64.00 12.00' parent='root' "
    "layerMask='1'\n";

struct Studio : Desk {
    Studio() { vm->setDesigner(true); }
    PX_View_ColourView* view(PX_Rect rect = {10, 10, 100, 100}) {
        return make<PX_View_ColourView>("ColourView", rect);
    }
    void loadSetup() {
        BOOST_TEST_REQUIRE(
            viewMan->parseSkin(kSetupScript, static_cast<int32_t>(std::strlen(kSetupScript)), false));
    }
    template <typename Control>
    Control* find(const char* controlName) {
        return dynamic_cast<Control*>(root->findByName32(controlName));
    }
    PX_Colour* colour(const char* colourName, uint32_t rgba) {
        auto* made = new PX_Colour(viewMan.get(), colourName, rgba);
        viewMan->addColour(made);
        return made;
    }
};

// A control that asks for a colour: it keeps what message 95 brought.
class Asker : public PX_ViewControl {
public:
    using PX_ViewControl::PX_ViewControl;
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kColourAssign)
            assigned.push_back(std::to_string(argument) + ":" + static_cast<PX_Colour*>(pointer)->getName());
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    std::vector<std::string> assigned;
};

// A slider stand-in with a float port ("type 1"): it keeps the values the colour view hands it.
constexpr int32_t kFloatKinds[] = {k_float};
constexpr PX_PortDefinition kSliderPorts[] = {{0, "Value", 1, kFloatKinds}};
class Slider : public PX_ViewControl {
public:
    Slider(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
        init(0, 1, kSliderPorts);
    }
    void setParameterValue(int32_t port, const float* value) override {
        if (value) values.push_back(*value);
        PX_ViewControl::setParameterValue(port, value);
    }
    std::vector<float> values;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_ColourView_suite)

// A fresh view: no colour; a click without modifiers tells nobody; the menu offers the new colour,
// the new gradient and the mutable plain colours (not the process's fixed ones).
BOOST_AUTO_TEST_CASE(fresh_view_and_its_menu) {
    Studio studio;
    PX_View_ColourView* view = studio.view();
    BOOST_TEST(std::string(view->getPrototype()->name) == "ColourView");
    BOOST_TEST(view->getNumListeners() == 4);
    BOOST_TEST(std::string(view->getListenerDefinition(3)->name) == "Alpha");
    studio.colour("sky", 0x3366CCFFu);
    PX_Test::LogCapture log;
    BOOST_TEST(!view->mouseDown({20, 20}, 0));
    BOOST_TEST(view->getEditColour() == nullptr);
    const std::vector<std::string> texts = studio.menuTexts();
    BOOST_TEST_REQUIRE(texts.size() >= 4u);
    BOOST_TEST((std::vector<std::string>(texts.begin(), texts.begin() + 3)) ==
                   (std::vector<std::string>{"create new Colour", "create new Gradient", "-"}),
               boost::test_tools::per_element());
    BOOST_TEST(studio.menuItem("sky") != nullptr);
    BOOST_TEST(studio.menuItem("red") == nullptr); // a fixed colour of the process
    BOOST_TEST(!log.contains("validateColourChange()"));
}

// "create new Gradient": white, one element, the label shows "Gradient %d"; the menu then offers
// rename and a new element, which is logged.
BOOST_AUTO_TEST_CASE(new_gradient_and_its_elements) {
    Studio studio;
    PX_View_ColourView* view = studio.view();
    view->createAttachedLabel(0x1700);
    const int32_t number = PX_Colour::getNameCounter();
    studio.choose("create new Gradient");
    view->mouseDown({20, 20}, 0);
    PX_Colour* gradient = view->getEditColour();
    BOOST_TEST_REQUIRE(gradient != nullptr);
    BOOST_TEST(std::string(gradient->getName()) == "Gradient " + std::to_string(number));
    BOOST_TEST((gradient->red == 1.0f && gradient->green == 1.0f && gradient->blue == 1.0f &&
                gradient->alpha == 1.0f));
    BOOST_TEST(gradient->getNumChildren() == 1);
    BOOST_TEST(std::string(view->getAttachedLabelText()) == gradient->getName());

    PX_Test::LogCapture log;
    studio.choose("add Gradient Element");
    view->mouseDown({20, 20}, 4); // with a modifier: the menu, not the broadcast
    BOOST_TEST(studio.menuItem("Rename " + std::string(gradient->getName())) != nullptr);
    BOOST_TEST(gradient->getNumChildren() == 2);
    BOOST_TEST(
        log.contains("adding colour Colour " + std::to_string(number + 2) + " to " + gradient->getName()));

    studio.choose("Rename " + std::string(gradient->getName()));
    view->mouseDown({20, 20}, 4);
    studio.vm->finishTextInput("Sunset");
    BOOST_TEST(std::string(gradient->getName()) == "Sunset");
    BOOST_TEST(std::string(view->getAttachedLabelText()) == "Sunset");
}

// A control that sent message 94 with slot 2 gets the next chosen colour on its slot 2 (through
// the base's message 95); once it has gone it gets nothing.
BOOST_AUTO_TEST_CASE(the_requester_gets_the_next_chosen_colour) {
    Studio studio;
    PX_View_ColourView* view = studio.view();
    PX_Colour* sky = studio.colour("sky", 0x3366CCFFu);
    const PX_Rect rect{200, 200, 20, 20};
    auto* asker = new Asker(studio.viewMan.get(), &rect);
    studio.root->addControl(asker, -1, false);
    PX_Test::LogCapture log;
    view->receive(asker, PX_ViewMsg::kColourSelect, 2, nullptr);
    BOOST_TEST(log.contains(std::string(view->getName()) + " PX_Message_ColourViewSelectColour for " +
                            asker->getName() + " colour 2"));
    studio.choose("sky");
    view->mouseDown({20, 20}, 0);
    BOOST_TEST(asker->assigned == (std::vector<std::string>{"2:sky"}), boost::test_tools::per_element());
    BOOST_TEST(view->getEditColour() == sky);

    asker->setDisposed(true);
    studio.root->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kDisposedGoing, 0, nullptr);
    BOOST_TEST(view->requester == nullptr);
    studio.choose("create new Colour");
    view->mouseDown({20, 20}, 4);
    BOOST_TEST(asker->assigned.size() == 1u);
}

// Listened components set the colour and status record 1: (1, 0.5, 0.25, 1) shows
// "RGBA: FF7F3FFF"; values outside 0..1 are held (no spill into the next byte, no signed
// overflow). validateColourChange hands the colour back to the listened controls.
BOOST_AUTO_TEST_CASE(listened_components_and_status) {
    Studio studio;
    PX_View_ColourView* view = studio.view();
    PX_Colour* veil = studio.colour("veil", 0x000000FFu);
    view->setProperty("editColour", 0, "veil");
    BOOST_TEST(view->getEditColour() == veil);
    const float values[] = {1.0f, 0.5f, 0.25f, 1.0f};
    PX_Test::LogCapture log;
    for (int32_t i = 0; i < 4; ++i) view->listenerChanged(i, &values[i]);
    BOOST_TEST(log.contains("changing ColourProperty of veil"));
    PX_StatusRecord* record = studio.viewMan->getStatusRecord(1);
    BOOST_TEST(record->owner == view);
    BOOST_TEST(std::string(record->title) == "veil");
    BOOST_TEST(std::string(record->detail) == "RGBA: FF7F3FFF");
    BOOST_TEST(record->shown == 1);

    const float over = 1.5f, under = -0.5f;
    view->listenerChanged(0, &over);
    view->listenerChanged(1, &under);
    BOOST_TEST(std::string(record->detail) == "RGBA: FF003FFF");
    BOOST_TEST(PX_View_ColourView::packComponents(*veil) == 0xFF003FFFu);
}

// The wheel walks the colour list (past the end: none); a listened view or a main editor ignores
// a nonzero delta.
BOOST_AUTO_TEST_CASE(wheel_through_the_colours) {
    Studio studio;
    PX_View_ColourView* view = studio.view();
    PX_Colour* first = studio.viewMan->getFirstColour();
    view->mouseWheel(1.0f, 0);
    BOOST_TEST(view->getEditColour() == first);
    view->mouseWheel(1.0f, 0);
    BOOST_TEST(view->getEditColour() == first->next);
    view->mouseWheel(-1.0f, 0);
    view->mouseWheel(-1.0f, 0);
    BOOST_TEST(view->getEditColour() == nullptr);
    view->mouseWheel(-1.0f, 0);
    PX_Tree* last = first;
    while (last->next) last = last->next;
    BOOST_TEST(view->getEditColour() == last);
    view->mainEditor = true;
    view->mouseWheel(-1.0f, 0);
    BOOST_TEST(view->getEditColour() == last);
}

// The main editor lays out a row of five component fields per element from the setup script's
// "*i*ColSlider_1_1", each bound to its element and component; the panel and the view take the
// rows' size; rows beyond the elements are unbound and hidden; more than 16 elements give 16 rows.
BOOST_AUTO_TEST_CASE(main_editor_rows) {
    Studio studio;
    studio.loadSetup();
    auto* main = studio.find<PX_View_ColourView>("*i*MainColour");
    BOOST_TEST_REQUIRE(main != nullptr);
    BOOST_TEST(main->mainEditor);
    studio.choose("create new Gradient");
    main->mouseDown({310, 10}, 4);
    PX_Colour* gradient = main->getEditColour();
    BOOST_TEST_REQUIRE(gradient != nullptr);
    // Elements: the gradient itself and its first element colour.
    auto* panel = studio.find<PX_ViewControl>("*i*ColourPanel");
    BOOST_TEST(panel->bounds.w == 256.0f);
    BOOST_TEST(panel->bounds.h == 248.0f);
    BOOST_TEST(main->bounds.h == 200.0f);
    auto* field = studio.find<PX_View_EditMenus>("*i*ColSlider_2_3");
    BOOST_TEST_REQUIRE(field != nullptr);
    BOOST_TEST((field->bounds.x == 300.0f && field->bounds.y == 100.0f + 2 * 18.0f));
    BOOST_TEST(field->componentTarget == &gradient->getElement(1)->blue);
    BOOST_TEST(field->owner == main);
    BOOST_TEST(field->layerMask == 1);

    // A component field edits the element and the view re-applies the colour.
    field->mouseWheel(-255.0f, 0);
    BOOST_TEST(gradient->getElement(1)->blue == 0.0f);

    PX_Test::LogCapture log;
    for (int32_t i = 0; i < 20; ++i) {
        studio.choose("add Gradient Element");
        main->mouseDown({310, 10}, 4);
    }
    BOOST_TEST(gradient->getNumElements() == 22);
    BOOST_TEST(log.contains("the editor shows the first 16"));
    BOOST_TEST(studio.find<PX_View_EditMenus>("*i*ColSlider_16_5") != nullptr);
    BOOST_TEST(studio.find<PX_View_EditMenus>("*i*ColSlider_17_1") == nullptr);

    // A plain colour: one row; the rows below lose their binding and hide.
    studio.colour("plain", 0x102030FFu);
    main->receive(studio.root, PX_ViewMsg::kColourSelect, -1, studio.viewMan->findColour("plain"));
    auto* hidden = studio.find<PX_View_EditMenus>("*i*ColSlider_3_1");
    BOOST_TEST((hidden->layerMask == 4 && hidden->owner == nullptr && hidden->componentTarget == nullptr));
    BOOST_TEST(main->bounds.h == 100.0f);
}

// The inspector of the setup script: value fields show the selected control's colour slot, port,
// name and first property; the colour value view takes the slot's colour; the root view's grid
// field binds as a number.
BOOST_AUTO_TEST_CASE(inspector_of_a_setup_script) {
    Studio studio;
    studio.loadSetup();
    auto* label = studio.make<PX_ViewControl>("Label", {20, 20, 60, 14});
    label->setName("Drive");
    label->setColour(studio.viewMan->findColour("red"), 0);
    StandardKit::bind(label, 0, studio.standardBridge, studio.standardBridge.name);
    label->updateInspector();
    auto* colourRow = studio.find<PX_View_EditMenus>("*i*CtrlColour0");
    BOOST_TEST((colourRow->owner == label && colourRow->mode == 1));
    BOOST_TEST(std::string(colourRow->display) == "red");
    auto* swatch = studio.find<PX_View_ColourView>("*i*Ctrl_Co1");
    BOOST_TEST(swatch->getEditColour() == studio.viewMan->findColour("red"));
    BOOST_TEST(swatch->requester == label);
    auto* portRow = studio.find<PX_View_EditMenus>("*i*CtrlParam0");
    BOOST_TEST(std::string(portRow->display) == "Tape: Tape Machine: Tape Name");
    auto* nameRow = studio.find<PX_View_EditMenus>("*i*CtrlName");
    BOOST_TEST(std::string(nameRow->display) == "Drive");
    auto* propertyRow = studio.find<PX_View_EditMenus>("*i*CtrlProperty0");
    BOOST_TEST(propertyRow->owner == label);

    // Choosing a colour in the swatch's menu assigns it to the label's slot 0, and the inspector
    // shows it.
    PX_Colour* sky = studio.colour("sky", 0x3366CCFFu);
    studio.choose("sky");
    swatch->mouseDown({82, 402}, 4);
    BOOST_TEST(label->getColour(0) == sky);
    BOOST_TEST(std::string(colourRow->display) == "sky");

    int32_t spacing = 16;
    auto* grid = studio.find<PX_View_EditMenus>("*i*GridMenu");
    grid->bindNumber(studio.root, "Grid px", &spacing, nullptr, 8, 32);
    grid->mouseWheel(20.0f, 0);
    BOOST_TEST(spacing == 32);
}

BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    Studio studio;
    PX_View_ColourView* view = studio.view();
    view->setName("swatch");
    view->setProperty("editColour", 0, "red");
    view->setProperty("MainEditor", 0, "x");
    const std::string lines = StandardKit::writtenTwice(view, "swatch");
    BOOST_TEST(ContainerKit::has(lines, "PROPERTY control='swatch' name='editColour' id='0' value='red'"));
    BOOST_TEST(ContainerKit::has(lines, "PROPERTY control='swatch' name='MainEditor' id='0' value='YES'"));
    PX_Test::LogCapture log;
    view->setProperty("editColour", 0, "no such colour");
    BOOST_TEST(view->getEditColour() == nullptr);
}

// The check pattern alone; and under a half-transparent orange.
BOOST_AUTO_TEST_CASE(picture_of_check_pattern_and_gradient_rows) {
    Studio studio;
    PX_View_ColourView* plain = studio.view({0, 0, 100, 100});
    PX_View_ColourView* veiled = studio.view({110, 0, 100, 100});
    veiled->setProperty("editColour", 0, "trans red");
    StandardKit::picture("colour_view_check_pattern", 210, 100, {plain, veiled});

    studio.loadSetup();
    auto* main = studio.find<PX_View_ColourView>("*i*MainColour");
    studio.choose("create new Gradient");
    main->mouseDown({310, 10}, 4);
    studio.choose("add Gradient Element");
    main->mouseDown({310, 10}, 4);
    PX_Colour* gradient = main->getEditColour();
    gradient->getElement(1)->setRGBA(0xFF8000FFu);
    gradient->getElement(2)->setRGBA(0x0040FF80u);
    main->mouseWheel(0.0f, 0);
    std::vector<PX_ViewControl*> rows;
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t k = 1; k <= 5; ++k) {
            char fieldName[32];
            std::snprintf(fieldName, sizeof fieldName, "*i*ColSlider_%d_%d", j, k);
            auto* field = studio.find<PX_View_EditMenus>(fieldName);
            BOOST_TEST_REQUIRE(field != nullptr);
            field->setColour(studio.viewMan->findColour("black"), 1);
            field->moveBy(-300.0f, 0.0f, false, false);
            rows.push_back(field);
        }
    PX_AGG_Context context(64, 300);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 64, 300});
    for (PX_ViewControl* row : rows) row->draw(&context);
    GuiKit::checkGoldenPicture("colour_view_gradient_rows", context);
}

// A listened view (listener 0 connected to a float port): the listened controls follow the edited
// colour, a plain click opens the menu instead of telling the others, the wheel is ignored, and
// message 94 with -1 is taken.
BOOST_AUTO_TEST_CASE(a_listened_view_drives_its_sliders) {
    Studio studio;
    PX_View_ColourView* view = studio.view();
    std::vector<Slider*> sliders;
    for (int32_t i = 0; i < 4; ++i) {
        const PX_Rect rect{200, 20.0f * static_cast<float>(i), 20, 20};
        auto* slider = new Slider(studio.viewMan.get(), &rect);
        studio.root->addControl(slider, -1, false);
        view->setListener(i, slider->getPort(0));
        sliders.push_back(slider);
    }
    BOOST_TEST(view->isListened());
    PX_Colour* veil = studio.colour("veil", 0xFF7F3F80u);
    view->receive(studio.root, PX_ViewMsg::kColourSelect, -1, veil);
    BOOST_TEST(view->getEditColour() == veil);
    BOOST_TEST_REQUIRE(sliders[3]->values.size() == 1u);
    BOOST_TEST(sliders[0]->values[0] == 1.0f);
    BOOST_TEST(sliders[3]->values[0] == veil->alpha);
    view->mouseWheel(1.0f, 0);
    BOOST_TEST(view->getEditColour() == veil);
    studio.choose("");
    view->mouseDown({20, 20}, 0);
    BOOST_TEST(studio.menuItem("create new Colour") != nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
