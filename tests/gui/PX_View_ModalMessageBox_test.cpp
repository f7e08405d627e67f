// Modal message boxes: the panel parsed onto the blocker pane and centred on it (a picture of the
// base-latency box in a 920 x 680 editor), the answers routed from the buttons' commands to the
// current box, a second box replacing the panel of the first (the old panel destroyed, not left
// registered), a box whose panel cannot be built dropped unseen, and the "Label" and
// "Button On-Off" types the panel is made of.
#include "PX_View/controls/PX_View_Button.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_IModalMessageBox.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/StartupKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A view manager that paints into an AGG context of the editor's size.
class PaintingViewMan : public GuiKit::TestViewMan {
public:
    using GuiKit::TestViewMan::TestViewMan;
    PX_Context* getContext() override { return &context; }
    PX_AGG_Context context{920, 680};
};

// An editor of 920 x 680: a root pane with one skin pane, the built-in types registered.
struct Desk {
    Desk() : bridge(std::make_unique<GuiKit::FakeBridge>()) {
        viewMan = std::make_unique<PaintingViewMan>(bridge.get());
        viewMan->registerBuiltIns();
        const PX_Rect all{0, 0, 920, 680};
        root = viewMan->createControl("Pane", &all);
        root->setName("editRootControl");
        viewMan->registerControl(root, false);
        skin = viewMan->createControl("Pane", &all);
        skin->setName("skin");
        skin->setColour(viewMan->findColour("greyC0"), 0);
        root->addControl(skin, -1, false);
        root->setEditMode(false, true);
    }
    ~Desk() {
        viewMan.reset();
        bridge.reset();
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    PX_ViewControl* find(const char* name) const {
        return dynamic_cast<PX_ViewControl*>(root->findByName32(name));
    }
    const char* labelText(const char* name) const {
        auto* label = dynamic_cast<PX_View_Label*>(find(name));
        return label ? label->getText() : "(none)";
    }
    int32_t count(const char* name) const {
        int32_t n = 0;
        PX_ObjectHost* host = viewMan->getObjectHost();
        for (int32_t i = 0; i < host->count; ++i)
            if (auto* control = dynamic_cast<PX_ViewControl*>(host->entries[i].object))
                if (std::string(control->getName()) == name) ++n;
        return n;
    }

    std::unique_ptr<GuiKit::FakeBridge> bridge;
    std::unique_ptr<PaintingViewMan> viewMan;
    PX_ViewControl* root = nullptr;
    PX_ViewControl* skin = nullptr;
};

// Whether the control lies at the rectangle.
bool at(const PX_ViewControl* control, const PX_Rect& rect) {
    const PX_Rect b = control->getBounds();
    return b.x == rect.x && b.y == rect.y && b.w == rect.w && b.h == rect.h;
}

const std::string kLatencyText =
    "'Base Latency' was reset to the default setting of '16 samples' due to your host sending irregular "
    "buffer "
    "sizes.\n\nFor more information refer to the manual section Configuration > Audio > Base Latency\n";

} // namespace

BOOST_AUTO_TEST_SUITE(modal_message_boxes)

// The latency box on the tick: the blocker pane over the skin, the panel centred at (315, 230),
// the texts in their labels, the blocker in the overlay list; pinned as a picture.
BOOST_AUTO_TEST_CASE(latency_box_is_drawn_centred_on_the_blocker) {
    Desk desk;
    auto* box = new PX_View_BaseLatencyEmergencyMessageBox(desk.viewMan.get());
    BOOST_TEST(box->getTitle() == "Base Latency Reset");
    BOOST_TEST(box->getText() == kLatencyText);
    BOOST_TEST(box->getConfirmText() == "OK");
    BOOST_TEST(box->getAbortText() == "Cancel");
    BOOST_TEST(box->getDisagreeText() == "No");
    desk.viewMan->queueMessageBox(box);
    desk.viewMan->idle();
    BOOST_TEST_REQUIRE(desk.viewMan->getCurrentMessageBox() == box);

    PX_ViewControl* blocker = desk.find("ModalMessageBlockerPane");
    BOOST_TEST_REQUIRE(blocker != nullptr);
    BOOST_TEST(blocker->isVisible(false));
    BOOST_TEST(blocker->getZLevel() == 40);
    BOOST_TEST(desk.viewMan->findOverlay(blocker) >= 0);
    PX_ViewControl* panel = desk.find("ModalMessageBoxPane");
    BOOST_TEST_REQUIRE(panel != nullptr);
    BOOST_TEST(panel->parent == blocker);
    BOOST_TEST(at(panel, {315, 230, 290, 220}));
    BOOST_TEST(at(desk.find("Pane 5891"), {315, 230, 290, 34}));
    BOOST_TEST(std::string(desk.labelText("ModalMessageHeadlineLabel")) == "Base Latency Reset");
    BOOST_TEST(std::string(desk.labelText("ModalMessageMessageLabel")) == kLatencyText);
    BOOST_TEST(std::string(desk.labelText("ModalMessageConfirmLabel")) == "OK");
    auto* headline = dynamic_cast<PX_View_Label*>(desk.find("ModalMessageHeadlineLabel"));
    auto* message = dynamic_cast<PX_View_Label*>(desk.find("ModalMessageMessageLabel"));
    auto* confirmLabel = dynamic_cast<PX_View_Label*>(desk.find("ModalMessageConfirmLabel"));
    auto* confirm = dynamic_cast<PX_View_Button*>(desk.find("ModalMessageConfirmButton"));
    BOOST_TEST_REQUIRE((headline && message && confirmLabel && confirm));
    BOOST_TEST(headline->FontSize == 18.0f);
    BOOST_TEST(message->FontSize == 12.0f);
    BOOST_TEST(message->fitTextToRect);
    BOOST_TEST(message->FontAlignment == 0);
    BOOST_TEST(confirmLabel->FontSize == 14.0f);
    BOOST_TEST((confirmLabel->clickThrough && confirmLabel->parentLabel));
    BOOST_TEST(confirmLabel->parent == confirm);
    BOOST_TEST(at(confirm, {390, 410, 140, 30}));
    BOOST_TEST(confirm->actionID == 0x6D6D4343u);

    desk.viewMan->paintAll();
    GuiKit::checkGoldenPicture("modal_message_box", desk.viewMan->context);
}

// A click on the OK label reaches the button below it, whose command confirms the box: logged,
// closed, hidden and out of the overlay list; the next tick deletes it. The other two commands
// reach their handlers; the disagree handler leaves closing to the view manager.
BOOST_AUTO_TEST_CASE(answers_are_routed_to_the_current_box) {
    {
        Desk desk;
        desk.viewMan->queueMessageBox(new PX_View_SimpleMessageBox(desk.viewMan.get(), "Title", "Text"));
        desk.viewMan->idle();
        PX_ViewControl* label = desk.find("ModalMessageConfirmLabel");
        BOOST_TEST_REQUIRE(label != nullptr);
        const PX_Rect area = label->getBounds();
        PX_Test::LogCapture log;
        const PX_Point centre{area.x + area.w / 2, area.y + area.h / 2};
        desk.viewMan->handleMouseDown(centre, 0);
        desk.viewMan->handleMouseUp(centre);
        BOOST_TEST(GuiKit::countLines(log, "onConfirmButtonClicked") == 1);
        PX_View_IModalMessageBox* box = desk.viewMan->getCurrentMessageBox();
        BOOST_TEST_REQUIRE(box != nullptr);
        BOOST_TEST(box->isClosed());
        PX_ViewControl* blocker = desk.find("ModalMessageBlockerPane");
        BOOST_TEST(!blocker->isVisible(false));
        BOOST_TEST(desk.viewMan->findOverlay(blocker) == -1);
        desk.viewMan->idle();
        BOOST_TEST(desk.viewMan->getCurrentMessageBox() == nullptr);
    }
    const struct {
        uint32_t code;
        const char* handler;
    } commands[] = {{PX_ViewCmd::kBoxConfirm, "onConfirmButtonClicked"},
                    {PX_ViewCmd::fourCC("mmDC"), "onDisagreeButtonClicked"},
                    {PX_ViewCmd::fourCC("mmAC"), "onAbortButtonClicked"}};
    for (const auto& command : commands) {
        Desk desk;
        auto* box = new PX_View_BaseLatencyEmergencyMessageBox(desk.viewMan.get());
        desk.viewMan->queueMessageBox(box);
        desk.viewMan->idle();
        PX_Test::LogCapture log;
        if (std::string(command.handler) == "onDisagreeButtonClicked") {
            box->onDisagreeButtonClicked();
            BOOST_TEST(!box->isClosed());
        }
        BOOST_TEST(desk.viewMan->runCommand(command.code, nullptr) == 1, command.handler);
        BOOST_TEST(GuiKit::countLines(log, command.handler) >= 1, command.handler);
        BOOST_TEST(box->isClosed(), command.handler);
        BOOST_TEST(!desk.find("ModalMessageBlockerPane")->isVisible(false));
        BOOST_TEST(desk.viewMan->runCommand(command.code, nullptr) == 0); // closed: no more answers
    }
}

// Two boxes in a row share the blocker pane; the second's panel replaces the first's, which is
// destroyed with its subtree: nothing of it stays registered with the editor's objects (where it
// would still hear the broadcasts), and the focus it held is forgotten.
BOOST_AUTO_TEST_CASE(a_second_box_replaces_the_panel_of_the_first) {
    Desk desk;
    desk.viewMan->queueMessageBox(new PX_View_SimpleMessageBox(desk.viewMan.get(), "First", "one"));
    desk.viewMan->queueMessageBox(new PX_View_SimpleMessageBox(desk.viewMan.get(), "Second", "two"));
    desk.viewMan->idle();
    PX_ViewControl* blocker = desk.find("ModalMessageBlockerPane");
    BOOST_TEST(std::string(desk.labelText("ModalMessageHeadlineLabel")) == "First");
    const int32_t registered = desk.viewMan->getObjectHost()->count;
    BOOST_TEST(desk.count("ModalMessageBoxPane") == 1);
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kBoxConfirm, nullptr) == 1);
    desk.viewMan->idle(); // the first box goes
    desk.viewMan->idle(); // the second is shown
    BOOST_TEST(desk.find("ModalMessageBlockerPane") == blocker);
    BOOST_TEST(std::string(desk.labelText("ModalMessageHeadlineLabel")) == "Second");
    BOOST_TEST(std::string(desk.labelText("ModalMessageMessageLabel")) == "two");
    BOOST_TEST(desk.count("ModalMessageBoxPane") == 1);
    BOOST_TEST(desk.count("ModalMessageHeadlineLabel") == 1);
    BOOST_TEST(desk.viewMan->getObjectHost()->count == registered);
    BOOST_TEST(at(desk.find("ModalMessageBoxPane"), {315, 230, 290, 220}));
}

// Without a child of the root there is no blocker pane: init logs every missing control and the
// tick drops the box unseen. A box whose controls go while it is shown forgets them.
BOOST_AUTO_TEST_CASE(a_box_without_its_panel_is_dropped) {
    GuiKit::Editor editor;
    const PX_Rect all{0, 0, 200, 100};
    PX_ViewControl* root = editor.viewMan->createControl("Pane", &all);
    editor.viewMan->registerControl(root, false);
    PX_Test::LogCapture log;
    editor.viewMan->queueMessageBox(new PX_View_SimpleMessageBox(editor.viewMan.get(), "T", "x"));
    editor.viewMan->idle();
    BOOST_TEST(editor.viewMan->getCurrentMessageBox() == nullptr);
    BOOST_TEST(editor.viewMan->getNumPendingMessageBoxes() == 0);
    BOOST_TEST(log.contains("Error! PX_View_BaseModalMessageBox::init can't find ModalMessageBlockerPane"));
    BOOST_TEST(log.contains("Error! PX_View_BaseModalMessageBox::init can't find ModalMessageMessageLabel"));

    Desk desk;
    auto* box = new PX_View_SimpleMessageBox(desk.viewMan.get(), "T", "x");
    desk.viewMan->queueMessageBox(box);
    desk.viewMan->idle();
    BOOST_TEST_REQUIRE(box->getBoxPane() != nullptr);
    PX_ViewControl* blocker = box->getBlockerPane();
    blocker->unlink();
    blocker->setDisposed(true);
    delete blocker; // with the panel below it
    BOOST_TEST(box->getBlockerPane() == nullptr);
    box->close(); // nothing left to hide
    BOOST_TEST(box->isClosed());
}

// The types the panel is made of: a label shows its own name until given a text, cut at 255
// bytes; its skin properties are read (a locked text is kept, a switch takes "yes" only). A push-only button
// holds its on value for three ticks; an ActionID that is no hexadecimal code is refused.
BOOST_AUTO_TEST_CASE(label_and_button_stand_ins) {
    Desk desk;
    auto* label = dynamic_cast<PX_View_Label*>(desk.viewMan->createControl("Label", nullptr));
    BOOST_TEST_REQUIRE(label != nullptr);
    BOOST_TEST(std::string(label->getText()) == label->getName());
    BOOST_TEST(std::string(label->getName()).rfind("Label ", 0) == 0);
    BOOST_TEST(label->getBounds().w == 64.0f);
    label->setText(std::string(300, 'x').c_str());
    BOOST_TEST(std::strlen(label->getText()) == 255u);
    label->setTextLocked(true);
    label->setProperty("labeltext", 0, "skin");
    BOOST_TEST(std::strlen(label->getText()) == 255u);
    label->setTextLocked(false);
    label->setProperty("labeltext", 0, "skin");
    label->setProperty("hasShadow", 0, "YES");
    BOOST_TEST(!label->hasShadow); // only "yes" sets a switch
    label->setProperty("clickThrough", 0, "yes");
    label->setProperty("displayTextSize", 0, "not a number");
    BOOST_TEST(std::string(label->getText()) == "skin");
    BOOST_TEST(label->clickThrough);
    delete label;

    auto* button = dynamic_cast<PX_View_Button*>(desk.viewMan->createControl("Button On-Off", nullptr));
    BOOST_TEST_REQUIRE(button != nullptr);
    desk.skin->addControl(button, -1, false);
    button->setEditMode(false, false);
    button->setProperty("PushOnly", 1, "Yes");
    button->setProperty("ActionID", 1, "zz");
    BOOST_TEST(button->actionID == 0u);
    BOOST_TEST(button->mouseDown({1, 1}, 0));
    BOOST_TEST(button->isOn());
    button->timer();
    button->mouseUp({1, 1}); // released after one tick: on for two more
    button->timer();
    BOOST_TEST(button->isOn());
    button->timer();
    BOOST_TEST(!button->isOn());
    BOOST_TEST(button->mouseDown({1, 1}, 0));
    for (int32_t tick = 0; tick < 3; ++tick) button->timer();
    button->mouseUp({1, 1}); // released after three ticks: off at once
    BOOST_TEST(!button->isOn());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(label_in_the_message_pane)

// Without an installed skin the start-up shows the message pane, whose three "Label" controls now
// show their texts at size 20 (the product name, the message, the support line); pinned as a
// picture.
BOOST_AUTO_TEST_CASE(message_pane_labels_show_their_texts) {
    StartupKit::Home home;
    StartupKit::Bridge bridge;
    {
        StartupKit::ViewMan viewMan(&bridge);
        viewMan.setFolder(PX_ViewMan::kFolderScripts, home.scripts.c_str());
        PX_Rect bounds{0, 0, 800, 600};
        viewMan.initialize(&bounds);
        PX_ViewControl* pane = viewMan.getRootPane();
        BOOST_TEST_REQUIRE(pane != nullptr);
        const struct {
            const char* name;
            const char* text;
        } labels[] = {{"Message3", "Marlo"},
                      {"Message", "Installation Issue: No GUI resources"},
                      {"Message2", "Please reinstall Marlo or contact navo support."}};
        for (const auto& expected : labels) {
            auto* label = dynamic_cast<PX_View_Label*>(pane->findByName32(expected.name));
            BOOST_TEST_REQUIRE(label != nullptr, expected.name);
            BOOST_TEST(std::string(label->getText()) == expected.text);
            BOOST_TEST(label->FontSize == 20.0f);
        }
        BOOST_TEST(viewMan.getMessage3Label() == pane->findByName32("Message3"));
        PX_AGG_Context context(600, 400);
        context.setPaintColour(0xFFFFFFFFu);
        context.fillRect({0, 0, 600, 400});
        const PX_Rect all{0, 0, 600, 400};
        pane->drawInRect(&context, &all, true, true, false);
        GuiKit::checkGoldenPicture("message_pane_labels", context);
    }
}

BOOST_AUTO_TEST_SUITE_END()
