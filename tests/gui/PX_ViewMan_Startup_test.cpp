// The editor's start-up: the message pane when no skin can be read (a picture), a small skin read
// from a temporary Scripts folder into the root pane and root view and the editor sized to it,
// the GUI scale from "GScale" or the "DefaultUISize" preference, the gamma preference, design
// mode, the instance record's editor count, the reset of the control tree, and the loader's
// schedule on the tick (20 ticks, then one pass a tick while an object reports work).
#include "tests/gui/StartupKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using StartupKit::Editor;
using StartupKit::Home;

const char* const kSkin =
    "CONTROL type='Pane' name='main' bounds='40.00 30.00 300.00 200.00' parent='root'\n"
    "CONTROL type='Label' name='title' bounds='50.00 40.00 100.00 20.00' parent='main'\n";

PX_ViewControl* child(PX_ViewControl* control) {
    return control ? dynamic_cast<PX_ViewControl*>(control->firstChild) : nullptr;
}

// An object of the editor with loading left for a number of passes; it counts the passes.
class Loader : public PX_Object {
public:
    explicit Loader(int32_t work) : work(work) {}
    void receive(PX_Object*, int32_t message, intptr_t argument, void*) override {
        if (message != PX_ViewMsg::kContinueLoading) return;
        ++passes;
        if (work > 0) {
            --work;
            ++*reinterpret_cast<int32_t*>(argument);
        }
    }
    int32_t work;
    int32_t passes = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewMan_startup)

// No skin in the Scripts folder: the message pane under the root view, its labels filled, the
// editor sized to it; pinned as a picture.
BOOST_AUTO_TEST_CASE(no_skin_shows_the_message_pane) {
    Home home;
    Editor editor(home);
    PX_Test::LogCapture log;
    PX_Rect bounds{0, 0, 800, 600};
    editor.viewMan->initialize(&bounds);

    BOOST_TEST(log.contains("loadMessagePane: Installation Issue: No GUI resources"));
    PX_ViewControl* pane = editor.viewMan->getRootPane();
    BOOST_TEST_REQUIRE(pane != nullptr);
    BOOST_TEST(pane == editor.viewMan->getRootControl());
    BOOST_TEST(std::string(pane->getName()) == "editRootControl");
    PX_ViewControl* root = child(pane);
    BOOST_TEST_REQUIRE(root != nullptr);
    BOOST_TEST(root == editor.viewMan->getDesignRoot());
    BOOST_TEST(std::string(root->getName()) == "root");
    PX_ViewControl* messagePane = child(root);
    BOOST_TEST_REQUIRE(messagePane != nullptr);
    BOOST_TEST(std::string(messagePane->getName()) == "MsgPane");

    const struct {
        const char* name;
        const char* text;
        float y;
    } labels[] = {{"Message3", "Marlo", 0},
                  {"Message", "Installation Issue: No GUI resources", 100},
                  {"Message2", "Please reinstall Marlo or contact navo support.", 200}};
    for (const auto& expected : labels) {
        auto* label = dynamic_cast<StartupKit::Label*>(messagePane->findByName32(expected.name));
        BOOST_TEST_REQUIRE(label != nullptr, expected.name);
        BOOST_TEST(label->text == expected.text);
        BOOST_TEST(label->FontSize == 20.0f);
        BOOST_TEST(label->getBounds().y == expected.y);
        BOOST_TEST(label->getBounds().w == 600.0f);
    }
    BOOST_TEST(editor.viewMan->getMessage3Label() == messagePane->findByName32("Message3"));
    BOOST_TEST(bounds.w == 600.0f);
    BOOST_TEST(bounds.h == 400.0f);
    BOOST_TEST(pane->getBounds().w == 600.0f);

    PX_AGG_Context context(600, 400);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 600, 400});
    const PX_Rect all{0, 0, 600, 400};
    pane->drawInRect(&context, &all, true, true, false);
    GuiKit::checkGoldenPicture("startup_message_pane", context);
}

// Centred: the pane lands in the middle of the top control.
BOOST_AUTO_TEST_CASE(message_pane_centred) {
    Home home;
    home.script("Marlo.txt",
                "CONTROL type='Pane' name='big' bounds='0.00 0.00 800.00 600.00' parent='root'\n");
    Editor editor(home);
    PX_Rect bounds{0, 0, 800, 600};
    editor.viewMan->initialize(&bounds);
    editor.viewMan->loadMessagePane(nullptr, true);
    PX_ViewControl* messagePane =
        dynamic_cast<PX_ViewControl*>(editor.viewMan->getRootPane()->findByName32("MsgPane"));
    BOOST_TEST_REQUIRE(messagePane != nullptr);
    BOOST_TEST(messagePane->getBounds().x == 100.0f);
    BOOST_TEST(messagePane->getBounds().y == 100.0f);
    auto* message = dynamic_cast<StartupKit::Label*>(messagePane->findByName32("Message"));
    BOOST_TEST_REQUIRE(message != nullptr);
    BOOST_TEST(message->text == "unspecified error");
}

// A skin whose top control starts at 40, 30 is moved to the editor's origin; the roots take its
// size, the host its size times the scale; the view is announced, the automation checked, and
// the instance record counts the editor.
BOOST_AUTO_TEST_CASE(small_skin_builds_the_tree_and_sizes_the_editor) {
    Home home;
    home.script("Marlo.txt", kSkin);
    Editor editor(home);
    PX_Test::LogCapture log;
    PX_Rect bounds{0, 0, 800, 600};
    editor.viewMan->initialize(&bounds);

    PX_ViewControl* root = editor.viewMan->getDesignRoot();
    PX_ViewControl* top = child(root);
    BOOST_TEST_REQUIRE(top != nullptr);
    BOOST_TEST(std::string(top->getName()) == "main");
    BOOST_TEST(top->getBounds().x == 0.0f);
    BOOST_TEST(top->getBounds().y == 0.0f);
    PX_ViewControl* title = child(top);
    BOOST_TEST_REQUIRE(title != nullptr);
    BOOST_TEST(title->getBounds().x == 50.0f); // moved with its parent
    BOOST_TEST(title->getBounds().y == 40.0f);
    for (PX_ViewControl* r : {editor.viewMan->getRootPane(), root, editor.viewMan->getRootControl()}) {
        BOOST_TEST(r->getBounds().w == 300.0f);
        BOOST_TEST(r->getBounds().h == 200.0f);
    }
    BOOST_TEST(bounds.w == 300.0f);
    BOOST_TEST(bounds.h == 200.0f);
    BOOST_TEST((top->getFlags() & PX_ControlFlag::kEditMode) == 0u);
    BOOST_TEST(!editor.viewMan->isSkinEditable());
    BOOST_TEST(editor.viewMan->record.editorCount == 1);
    BOOST_TEST(log.contains("numInstances 1"));
    BOOST_TEST(editor.viewMan->viewInitialized == 1);
    BOOST_TEST(editor.bridge->automationChecks == 1);
    BOOST_TEST(!log.contains("loadMessagePane"));
    BOOST_TEST(log.contains("PX_ViewMan::initialize ended "));
    // The paths the host left empty, and the registry filled by the start-up itself.
    BOOST_TEST(std::string(editor.viewMan->getFolder(PX_ViewMan::kFolderSkin)) ==
               home.scripts + "/Marlo.txt");
    BOOST_TEST(std::string(editor.viewMan->getFolder(PX_ViewMan::kFolderInject)) ==
               home.scripts + "/Inject.txt");
    BOOST_TEST(std::string(editor.viewMan->getFolder(PX_ViewMan::kFolderPreferencesMenu)) ==
               home.scripts + "/PreferencesMenu.txt");
    BOOST_TEST(editor.viewMan->findValueToStringObject("dbval") != nullptr);
    // "Graphics Gamma" missing: "neutral" is stored as an editor preference and chosen.
    BOOST_TEST(editor.viewMan->gamma == 2);
    const PX_PreferenceRecord* gamma =
        editor.viewMan->store->getSetupPreferences("AllViews", "Graphics Gamma", 0);
    BOOST_TEST_REQUIRE(gamma != nullptr);
    BOOST_TEST(std::string(gamma->value) == "neutral");
    BOOST_TEST(gamma->type == 1);
}

// "GScale" picks the row value + 3; 0 falls back to the "DefaultUISize" preference.
BOOST_AUTO_TEST_CASE(gui_scale_on_start_up) {
    struct Case {
        float guiScale;
        const char* defaultSize; // nullptr: none stored
        float scale;
        const char* logged;
    };
    const Case cases[] = {
        {-3, nullptr, 0.7f, "GUIScale on init 0 -> 0.70"},
        {1, nullptr, 1.1f, "GUIScale on init 4 -> 1.10"},
        {7, nullptr, 1.7f, "GUIScale on init 10 -> 1.70"},
        {10, nullptr, 2.0f, "GUIScale on init 13 -> 2.00"},
        {0, nullptr, 1.0f, "NO INITIAL SCALE, try to load default scale"},
        {0, "150%", 1.5f, "GUIScale on init by default ui scalse from prefs 8 -> 1.50"},
        {0, "151%", 1.0f, "NO INITIAL SCALE, try to load default scale"},
        {42, nullptr, 1.0f, "is not a GUI size, the scale stays"},
    };
    for (const Case& c : cases) {
        Home home;
        home.script("Marlo.txt", kSkin);
        Editor editor(home);
        editor.bridge->guiScale = c.guiScale;
        if (c.defaultSize)
            editor.viewMan->setPreference("AllViews", "DefaultUISize", c.defaultSize, 0, 1, false);
        PX_Test::LogCapture log;
        PX_Rect bounds{0, 0, 800, 600};
        editor.viewMan->initialize(&bounds);
        BOOST_TEST(editor.viewMan->getScale() == c.scale, c.guiScale);
        BOOST_TEST(editor.viewMan->getInverseScale() == 1.0f / c.scale);
        BOOST_TEST(log.contains(c.logged), c.logged);
        BOOST_TEST(bounds.w == 300.0f * c.scale);
        BOOST_TEST(bounds.h == 200.0f * c.scale);
        // Scale 1: nothing but the preference's own default ("100%", stored by the preferences'
        // set-up) may have set it.
        if (c.scale == 1.0f)
            BOOST_TEST((!log.contains("GUIScale on init") || log.contains("from prefs 3 -> 1.00")),
                       c.guiScale << " " << (c.defaultSize ? c.defaultSize : "-"));
    }
    BOOST_TEST(std::string(PX_ViewMan::getGuiSizeName(0)) == "70%");
    BOOST_TEST(std::string(PX_ViewMan::getGuiSizeName(13)) == "200%");
    BOOST_TEST(PX_ViewMan::getGuiSizeName(14) == nullptr);
    BOOST_TEST(PX_ViewMan::getGuiSizeFactor(-1) == 1.0f);
    BOOST_TEST(std::string(PX_ViewMan::getGammaName(4)) == "darker");
}

// Design mode: the skin is read editable and the editor keeps the host's rectangle.
BOOST_AUTO_TEST_CASE(design_mode_loads_editable_without_resizing) {
    Home home;
    home.script("Marlo.txt", kSkin);
    home.script("EditorSetup.txt",
                "CONTROL type='Pane' name='tools' bounds='0.00 0.00 50.00 50.00' parent='editRootControl'\n");
    Editor editor(home, true);
    PX_Rect bounds{0, 0, 800, 600};
    editor.viewMan->initialize(&bounds);
    BOOST_TEST(editor.viewMan->isSkinEditable());
    BOOST_TEST(editor.viewMan->isEditMode());
    BOOST_TEST(bounds.w == 800.0f);
    BOOST_TEST(bounds.h == 600.0f);
    PX_ViewControl* top = child(editor.viewMan->getDesignRoot());
    BOOST_TEST_REQUIRE(top != nullptr);
    BOOST_TEST(top->getBounds().x == 40.0f); // not moved
    BOOST_TEST((top->getFlags() & PX_ControlFlag::kEditMode) != 0u);
    // The root view stands first in the root pane, the editor setup's control after it, hidden.
    PX_ViewControl* pane = editor.viewMan->getRootPane();
    BOOST_TEST(child(pane) == editor.viewMan->getDesignRoot());
    auto* tools = dynamic_cast<PX_ViewControl*>(pane->findByName32("tools"));
    BOOST_TEST_REQUIRE(tools != nullptr);
    BOOST_TEST(!tools->isVisible(false));
}

// The tree goes, a new empty root view stands first in the root pane; the pane's other children
// stay.
BOOST_AUTO_TEST_CASE(reset_of_the_control_tree) {
    Home home;
    home.script("Marlo.txt", kSkin);
    Editor editor(home);
    PX_Rect bounds{0, 0, 800, 600};
    editor.viewMan->initialize(&bounds);
    PX_ViewControl* pane = editor.viewMan->getRootPane();
    const PX_Rect area{0, 0, 20, 20};
    PX_ViewControl* other = editor.viewMan->createControl("Pane", &area);
    pane->addControl(other, -1, false);
    PX_ViewControl* oldRoot = editor.viewMan->getDesignRoot();

    editor.viewMan->resetControlTree();
    PX_ViewControl* root = editor.viewMan->getDesignRoot();
    BOOST_TEST(root != oldRoot);
    BOOST_TEST(child(root) == nullptr);
    BOOST_TEST(child(pane) == root);
    BOOST_TEST(root->next == other);
    BOOST_TEST(pane->findByName32("main") == nullptr);
    BOOST_TEST(root->getBounds().w == pane->getBounds().w);
    BOOST_TEST(editor.viewMan->getStatusRecord(0)->title[0] == 0);
}

// 20 ticks of waiting, then a pass a tick while an object reports work; the first pass without
// work ends it. Every editor loads for itself, the second one too.
BOOST_AUTO_TEST_CASE(loader_schedule_on_the_tick) {
    Home home;
    home.script("Marlo.txt", kSkin);
    Editor first(home);
    Editor second(home);
    Loader work(3);
    Loader secondWork(0);
    first.viewMan->getObjectHost()->registerObject(&work);
    second.viewMan->getObjectHost()->registerObject(&secondWork);

    first.viewMan->runLoaderStep(); // before initialize: nothing
    PX_Rect bounds{0, 0, 800, 600};
    first.viewMan->initialize(&bounds);
    second.viewMan->initialize(&bounds);
    BOOST_TEST(first.viewMan->isLoaderRunning());
    BOOST_TEST(second.viewMan->isLoaderRunning());

    for (int32_t tick = 1; tick <= PX_ViewMan::kLoaderStartTicks; ++tick) first.viewMan->runLoaderStep();
    BOOST_TEST(work.passes == 0);
    const int32_t expected[] = {1, 2, 3, 4, 4};
    for (int32_t passes : expected) {
        first.viewMan->runLoaderStep();
        BOOST_TEST(work.passes == passes);
    }
    BOOST_TEST(work.work == 0);
    BOOST_TEST(first.viewMan->isLoadingFinished());
    BOOST_TEST(!first.viewMan->isLoaderRunning());

    for (int32_t tick = 0; tick <= PX_ViewMan::kLoaderStartTicks; ++tick) second.viewMan->runLoaderStep();
    BOOST_TEST(secondWork.passes == 1);
    BOOST_TEST(second.viewMan->isLoadingFinished());
    BOOST_TEST(work.passes == 4);

    // A stopped loader makes no more passes.
    Loader late(5);
    second.viewMan->getObjectHost()->registerObject(&late);
    second.viewMan->stopLoaderThread();
    second.viewMan->runLoaderStep();
    BOOST_TEST(late.passes == 0);
    first.viewMan->getObjectHost()->unregisterObject(&work);
    second.viewMan->getObjectHost()->unregisterObject(&secondWork);
    second.viewMan->getObjectHost()->unregisterObject(&late);
}

BOOST_AUTO_TEST_SUITE_END()
