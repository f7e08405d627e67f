#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/gui/ControlFixture.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>

using ControlKit::Box;
using ControlKit::Desk;

namespace {

// An object outside the control tree that records the replies it gets.
class Listener : public PX_Object {
public:
    explicit Listener(PX_ObjectHost* host) : PX_Object(host) {}
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        replies.push_back({sender, message, argument, pointer});
    }
    struct Reply {
        PX_Object* sender;
        int32_t message;
        intptr_t argument;
        void* pointer;
    };
    std::vector<Reply> replies;
};

// A box that records the messages it receives.
class HearingBox : public Box {
public:
    using Box::Box;
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        heard.push_back({sender, message});
        Box::receive(sender, message, argument, pointer);
    }
    struct Heard {
        PX_Object* sender;
        int32_t message;
    };
    std::vector<Heard> heard;
};

// A control offering preferences of both scopes and another scope, owning one of them.
class PreferenceBox : public Box {
public:
    using Box::Box;
    static inline const PX_PreferenceDefinition kOwn = {"", "Graph Mode", "glow", 1, 1, nullptr, 0};
    static inline const PX_PreferenceDefinition kNamed = {"", "Zoom", "2", 0, 0, nullptr, 0};
    static inline const PX_PreferenceDefinition kOther = {"", "Ignored", "x", 0, 2, nullptr, 0};
    void getPreferences(std::vector<const PX_PreferenceDefinition*>& definitions) override {
        definitions.insert(definitions.end(), {&kOwn, &kNamed, &kOther});
    }
    bool ownsPreference(const char* property) override { return std::string(property) == "Graph Mode"; }
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewControl_contract)

// Message 27 is answered by selected controls only, with the asked message number; message 87
// climbs to the nearest visible ancestor; message 90 adds each control's size figure; message 95
// fills a colour slot; a disposed control answers message 30 with message 31.
BOOST_AUTO_TEST_CASE(queries_and_requests_of_the_message_table) {
    Desk desk;
    auto* root = desk.top<HearingBox>({0, 0, 100, 100}, "Root");
    auto* a = desk.child<HearingBox>(root, {0, 0, 10, 10}, "A");
    Box* b = desk.child(root, {20, 0, 10, 10}, "B");
    Listener asker(desk.viewMan->getObjectHost());
    b->setFlags(PX_ControlFlag::kSelected, true);
    asker.broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kQuerySelected, 75, &asker);
    BOOST_TEST_REQUIRE(asker.replies.size() == 1u);
    BOOST_TEST(asker.replies[0].sender == b);
    BOOST_TEST(asker.replies[0].message == 75);
    BOOST_TEST(asker.replies[0].argument == 27);
    BOOST_TEST(asker.replies[0].pointer == &asker);

    // Hidden: the request goes to the parent, which is visible and stops it.
    Box* hiddenChild = desk.child(a, {1, 1, 2, 2}, "Hidden");
    a->setVisible(false, -1, false);
    root->heard.clear();
    a->heard.clear();
    hiddenChild->receive(&asker, PX_ViewMsg::kShowYourself, 0, nullptr);
    BOOST_TEST_REQUIRE(a->heard.size() == 1u);
    BOOST_TEST(a->heard[0].sender == hiddenChild);
    BOOST_TEST_REQUIRE(root->heard.size() == 1u);
    BOOST_TEST(root->heard[0].sender == a);
    BOOST_TEST(root->heard[0].message == PX_ViewMsg::kShowYourself);
    a->setVisible(true, -1, false);
    root->heard.clear();
    hiddenChild->receive(&asker, PX_ViewMsg::kShowYourself, 0, nullptr);
    BOOST_TEST(root->heard.empty());

    PX_Colour* red = desk.viewMan->findColour("red");
    a->receive(&asker, PX_ViewMsg::kColourAssign, 1, red);
    BOOST_TEST(a->getColour(1) == red);

    a->setDisposed(true);
    asker.replies.clear();
    asker.broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kDisposedGoing, 0, nullptr);
    // Everyone but the sender hears message 31: the asker among them.
    BOOST_TEST(std::count_if(asker.replies.begin(), asker.replies.end(), [&](const Listener::Reply& r) {
                   return r.message == PX_ViewMsg::kControlGoing && r.sender == a;
               }) == 1);
    a->setDisposed(false);

    // Size figures: only a registered type with a creator has one.
    root->addControl(desk.viewMan->createControl("Label", nullptr), -1, false);
    root->addControl(desk.viewMan->createControl("Label", nullptr), -1, false);
    int32_t sizes = 0;
    asker.broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kSizeFigures, 0, &sizes);
    BOOST_TEST(sizes == 2 * static_cast<int32_t>(sizeof(PX_View_Label)));
}

// Messages 40, 42 and 43 make controls offer themselves to a design menu as command 16, checked
// when they are the current choice; message 45 offers the ports of controls named "_...".
BOOST_AUTO_TEST_CASE(design_menu_collections) {
    Desk desk;
    Box* root = desk.top({0, 0, 100, 100}, "Root");
    Box* container = desk.child(root, {0, 0, 50, 50}, "Container");
    Box* layered = desk.child(root, {50, 0, 50, 50}, "Layered");
    Box* provider = desk.child(root, {0, 50, 10, 10}, "_Provider");
    Box* asker = desk.child(root, {20, 50, 10, 10}, "Asker");
    container->clipsChildrenFlag = true;
    layered->clipsChildrenFlag = true;
    layered->numLayers = 2;
    auto& items = desk.viewMan->items;

    asker->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kCollectAttach, 7, container);
    BOOST_TEST_REQUIRE(items.size() == 2u);
    BOOST_TEST(items[0].text == "Container");
    BOOST_TEST(items[0].parent == 7);
    BOOST_TEST(items[0].value == 16);
    BOOST_TEST(items[0].flags == (PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked));
    BOOST_TEST(items[0].target == container);
    BOOST_TEST(items[1].flags == PX_MenuFlag::kCheckable);

    items.clear();
    asker->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kCollectLayered, 3, nullptr);
    BOOST_TEST_REQUIRE(items.size() == 1u);
    BOOST_TEST(items[0].text == "Layered");

    items.clear();
    PX_ControlTypeQuery query;
    std::strcpy(query.typeName, "Box");
    query.current = provider;
    layered->setDisposed(true);
    asker->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kCollectOfType, 5, &query);
    layered->setDisposed(false);
    BOOST_TEST(items.size() == 3u); // root, container and the provider; not the disposed one
    BOOST_TEST(std::count_if(items.begin(), items.end(), [&](const auto& item) {
                   return item.target == provider && (item.flags & PX_MenuFlag::kChecked) != 0;
               }) == 1);

    // The asker's listener declaration accepts floats: both ports of the provider offer them.
    static constexpr int32_t kFloatOnly[] = {k_float};
    static constexpr PX_PortDefinition kWatch[] = {{0, "Watch", 1, kFloatOnly}};
    asker->init(0, 0, nullptr, 1, kWatch, 0, nullptr, 0, nullptr, false);
    items.clear();
    asker->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kCollectPorts, 0,
                     reinterpret_cast<void*>(intptr_t{9}));
    BOOST_TEST_REQUIRE(items.size() == 3u);
    BOOST_TEST(items[0].text == "_Provider");
    BOOST_TEST(items[0].parent == 9);
    BOOST_TEST(items[1].text == "Value");
    BOOST_TEST(items[1].value == 20);
    BOOST_TEST(items[1].target == provider->getPort(0));
    BOOST_TEST(items[2].target == provider->getPort(1));
}

// Graphics and colours that change redraw the controls holding them; clones take a graphic or a
// colour from their master only.
BOOST_AUTO_TEST_CASE(slot_changes_redraw_and_reach_clones) {
    Desk desk;
    Box* master = desk.top({0, 0, 10, 10}, "Master");
    Box* clone = desk.top({20, 0, 10, 10}, "Clone");
    clone->setDesignMaster(master);
    PX_Colour* green = desk.viewMan->findColour("green");
    clone->setColour(green, 0);
    desk.viewMan->dirty.clear();
    master->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kColourChanged, 0, green);
    BOOST_TEST(desk.viewMan->dirty.size() == 1u);
    desk.viewMan->dirty.clear();
    master->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kColourChanged, 0,
                      desk.viewMan->findColour("red"));
    BOOST_TEST(desk.viewMan->dirty.empty());

    PX_Colour* red = desk.viewMan->findColour("red");
    Box* stranger = desk.top({40, 0, 10, 10}, "Stranger");
    stranger->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kMasterColour, 1, red);
    BOOST_TEST(clone->getColour(1) != red);
    master->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kMasterColour, 1, red);
    BOOST_TEST(clone->getColour(1) == red);

    // The master going away hands its own master down.
    master->setDesignMaster(stranger);
    master->broadcast(0, PX_ViewMsg::kControlGoing, 0, master);
    BOOST_TEST(clone->getDesignMaster() == stranger);
}

// An attached label is a "Label" child named after the control, placed by the prototype's
// placement code, in edit mode and shown; its text follows the control's first parameter.
BOOST_AUTO_TEST_CASE(attached_labels) {
    {
        GuiKit::Editor bare(false, false); // no "Label" type registered
        Box* lone = bare.add(new Box(bare.viewMan.get(), {40, 40, 30, 30}, "Knob 0"));
        PX_Test::LogCapture log;
        BOOST_TEST(lone->createAttachedLabel(0x1700) == nullptr);
        BOOST_TEST(GuiKit::countLines(log, "createAttachedLabel") == 1);
    }
    Desk desk;
    Box* root = desk.top({0, 0, 200, 200}, "Root");
    Box* knob = desk.child(root, {40, 40, 30, 30}, "Knob 1");

    // Code 0x17 = 3 x 6 + 5: centred horizontally, below the control.
    auto* label = dynamic_cast<PX_View_Label*>(knob->createAttachedLabel(0x1700));
    BOOST_TEST_REQUIRE(label);
    BOOST_TEST(label->parent == knob);
    BOOST_TEST(std::string(label->getText()) == "Knob 1");
    BOOST_TEST(label->isParentLabel());
    BOOST_TEST(label->getBounds().x == 23.0f);
    BOOST_TEST(label->getBounds().y == 70.0f);
    BOOST_TEST(label->getBounds().w == 64.0f);
    BOOST_TEST((label->getFlags() & PX_ControlFlag::kEditMode) != 0);
    BOOST_TEST(label->isVisible(true));
    BOOST_TEST(label->getLayerMask() == -1);

    BOOST_TEST(std::string(knob->getAttachedLabelText()) == "Knob 1");
    desk.bind(knob, 0, desk.drive);
    BOOST_TEST(std::string(label->getText()) == "Drive");
    BOOST_TEST(std::string(label->getAttachedLabelText()) == "Drive");
    knob->clipsChildrenFlag = true;
    knob->setAttachedLabelText("Other");
    BOOST_TEST(std::string(label->getText()) == "Drive");
    BOOST_TEST(root->getAttachedLabelText() == nullptr);
}

// Learnable: bound, not a meter, complex or list parameter, none of the flags 0x1000000, 0x400,
// 0x100, and a range that is not empty; the answer is the port count.
BOOST_AUTO_TEST_CASE(learnable_parameters) {
    struct Case {
        uint32_t kind;
        uint32_t flags;
        float minValue, maxValue;
        bool learnable;
    };
    const Case cases[] = {
        {k_float, 0, 0, 1, true},          {k_integer, 0, 0, 4, true},    {k_floatNoStore, 0, 0, 1, true},
        {k_meter, 0, 0, 1, false},         {k_complex, 0, 0, 16, false},  {k_paramRef, 0, 0, 4, false},
        {k_float, 0x1000000, 0, 1, false}, {k_float, 0x400, 0, 1, false}, {k_float, 0x100, 0, 1, false},
        {k_float, 0x800, 0, 1, true},      {k_float, 0, 3, 3, false},
    };
    for (const Case& c : cases) {
        Desk desk;
        const int32_t number = desk.bridge.addParameter(
            desk.tape,
            ParameterInfo("P", "P", c.kind, c.minValue, c.maxValue, c.minValue, "").withFlags(c.flags));
        static constexpr int32_t kAny[] = {k_integer, k_float,   k_floatNoStore,
                                           k_meter,   k_complex, k_paramRef};
        static constexpr PX_PortDefinition kAnyPort[] = {{0, "Any", 6, kAny}, {1, "Spare", 6, kAny}};
        Box* box = desk.top({0, 0, 10, 10}, "Box");
        box->init(0, 2, kAnyPort);
        desk.bind(box, 1, number);
        std::vector<const ParameterInfo*> list;
        BOOST_TEST(box->collectLearnableParameters(list) == 2);
        BOOST_TEST(list.size() == (c.learnable ? 1u : 0u), "kind " << c.kind << " flags " << c.flags);
    }
}

// Controls of a type in the subtree and the later siblings.
BOOST_AUTO_TEST_CASE(controls_of_a_type) {
    Desk desk;
    Box* root = desk.top({0, 0, 100, 100}, "Root");
    Box* a = desk.child(root, {0, 0, 10, 10}, "A");
    Box* deep = desk.child(a, {0, 0, 5, 5}, "Deep");
    Box* untyped = desk.child(root, {20, 0, 10, 10}, "Untyped");
    untyped->typed = false;
    std::vector<PX_ViewControl*> found;
    root->findControlsOfType("Box", found);
    BOOST_TEST((found == std::vector<PX_ViewControl*>{root, a, deep}));
    found.clear();
    a->findControlsOfType("Box", found);
    BOOST_TEST((found == std::vector<PX_ViewControl*>{a, deep}));
    found.clear();
    root->findControlsOfType("Knob", found);
    BOOST_TEST(found.empty());
}

// A control's preferences: the section is the control's name (scope 0) or type name (scope 1);
// a missing value gets the default, a stored one stays; each definition is listed once; the
// control listens to the ones it owns and lets go of them again.
BOOST_AUTO_TEST_CASE(per_control_preferences) {
    Desk desk;
    auto* root = desk.top<PreferenceBox>({0, 0, 100, 100}, "Graph");
    auto* child = desk.child<PreferenceBox>(root, {0, 0, 10, 10}, "Inner");
    desk.viewMan->preferences["Box/Graph Mode/1"] = "fade";

    std::vector<const PX_PreferenceDefinition*> list;
    root->registerPreferences(false, list);
    BOOST_TEST(list.size() == 2u);
    BOOST_TEST(desk.viewMan->preferences["Box/Graph Mode/1"] == "fade");
    BOOST_TEST(desk.viewMan->preferences["Graph/Zoom/0"] == "2");
    BOOST_TEST(desk.viewMan->preferences["Inner/Zoom/0"] == "2");
    BOOST_TEST(desk.viewMan->preferences.count("Graph/Ignored/0") == 0u);
    BOOST_TEST(desk.viewMan->listening == (std::vector<std::string>{"Box/Graph Mode", "Box/Graph Mode"}),
               boost::test_tools::per_element());
    BOOST_TEST(desk.viewMan->guiInfo.size() == 4u);

    PX_Test::LogCapture log;
    root->unregisterPreferences(false);
    BOOST_TEST(desk.viewMan->unlistened.size() == 2u);
    BOOST_TEST(GuiKit::countLines(log, "unregister Graph from prefs") == 1);
    BOOST_TEST(GuiKit::countLines(log, "unregister Inner from prefs") == 1);

    // Without a type, the type-wide preference has no section.
    root->typed = false;
    child->typed = false;
    desk.viewMan->listening.clear();
    list.clear();
    root->registerPreferences(false, list);
    BOOST_TEST(list.size() == 1u);
    BOOST_TEST(desk.viewMan->listening.empty());
}

// The end of a rename: a new name is taken unless it is of at most 2 characters or taken by
// another control; only the control being renamed, in edit mode, takes it.
BOOST_AUTO_TEST_CASE(rename_ends_with_the_text_entry) {
    struct Case {
        const char* entered;
        const char* result;
        bool logged;
    };
    const Case cases[] = {{"Knob 1", "Knob 1", false},
                          {"ab", "Knob 1", false},
                          {"Other", "Knob 1", true},
                          {"Drive", "Drive", false}};
    for (const Case& c : cases) {
        Desk desk;
        Box* root = desk.top({0, 0, 100, 100}, "Root");
        Box* knob = desk.child(root, {0, 0, 10, 10}, "Knob 1");
        desk.child(root, {20, 0, 10, 10}, "Other");
        knob->setEditMode(true, false);
        PX_ViewControl::beginRename(knob);
        char entry[32];
        std::strcpy(entry, c.entered);
        PX_Test::LogCapture log;
        knob->receive(root, PX_ViewMsg::kTextEntryDone, 0, entry);
        BOOST_TEST(std::string(knob->getName()) == c.result, c.entered);
        BOOST_TEST((GuiKit::countLines(log, "A Control called Other already exists!") == 1) == c.logged);
        // Forgotten: a second end changes nothing.
        std::strcpy(entry, "Later");
        knob->receive(root, PX_ViewMsg::kTextEntryDone, 0, entry);
        BOOST_TEST(std::string(knob->getName()) == c.result);
    }
    Desk desk;
    Box* knob = desk.top({0, 0, 10, 10}, "Knob");
    PX_ViewControl::beginRename(knob);
    knob->receive(nullptr, PX_ViewMsg::kTextEntryDone, 0, const_cast<char*>("ab")); // not in edit mode
    BOOST_TEST(std::string(knob->getName()) == "Knob");
    knob->setEditMode(true, false);
    knob->receive(nullptr, PX_ViewMsg::kTextEntryDone, 0, const_cast<char*>("ab"));
    BOOST_TEST(std::string(knob->getName()) == "Knob");
    PX_ViewControl::beginRename(nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
