// The "Label": captions and bound text parameters (short texts on one shortened line, long texts
// wrapped, blocks that do not end in a zero byte), the preset's descriptive texts and the label's
// resizing towards them, the text entry of a double click and message 58, the design-mode keys,
// edit menu and clone, and its skin lines. Pictures: a bound label cut with "..." beside a caption,
// a meta-display label.
#include "PX_View/controls/PX_View_Label.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using StandardKit::Desk;

PX_View_Label* label(Desk& desk, PX_Rect rect = {10, 10, 120, 14}) {
    return desk.make<PX_View_Label>("Label", rect);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Label_suite)

// A new label shows its own name; setText keeps 255 bytes; a skin's "labeltext" is ignored while
// the text is locked.
BOOST_AUTO_TEST_CASE(caption_name_set_text_and_lock) {
    Desk desk;
    PX_View_Label* caption = label(desk);
    BOOST_TEST(std::string(caption->getText()) == caption->getName());
    BOOST_TEST(std::string(caption->getName()).rfind("Label ", 0) == 0);
    caption->setText(std::string(300, 'x').c_str());
    BOOST_TEST(std::strlen(caption->getText()) == 255u);
    caption->setTextLocked(true);
    caption->setProperty("labeltext", 0, "from skin");
    BOOST_TEST(std::strlen(caption->getText()) == 255u);
    caption->setTextLocked(false);
    caption->setProperty("labeltext", 0, "from skin");
    BOOST_TEST(std::string(caption->getText()) == "from skin");
}

// Capacity 24 uses the caption, 200 the long text; a block that fills its capacity without a zero
// byte leaves capacity - 1 characters and a terminator; an integer parameter is refused and leaves
// the capacity as it was.
BOOST_AUTO_TEST_CASE(bound_text_parameters_stay_inside_their_capacity) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Label* shortLabel = label(desk);
    shortLabel->connectParameterPort(shortLabel->getPort(0), bridge.info(bridge.name));
    BOOST_TEST(shortLabel->textCapacity == 24);
    BOOST_TEST(shortLabel->getLongText() == nullptr);
    bridge.arriveText(bridge.name, std::string(24, 'A'));
    BOOST_TEST(std::string(shortLabel->getText()) == std::string(23, 'A'));

    PX_View_Label* longLabel = label(desk, {10, 40, 200, 60});
    longLabel->connectParameterPort(longLabel->getPort(0), bridge.info(bridge.notes));
    BOOST_TEST(longLabel->textCapacity == 200);
    bridge.arriveText(bridge.notes, std::string(200, 'B'));
    BOOST_TEST_REQUIRE(longLabel->getLongText() != nullptr);
    BOOST_TEST(std::string(longLabel->getLongText()) == std::string(199, 'B'));
    bridge.arriveText(bridge.notes, "short");
    BOOST_TEST(std::string(longLabel->getLongText()) == "short");

    PX_Test::LogCapture log;
    longLabel->connectParameterPort(longLabel->getPort(0), bridge.info(bridge.mode));
    BOOST_TEST(longLabel->textCapacity == 200);
    BOOST_TEST(longLabel->getPort(0)->parameter == bridge.info(bridge.notes));
    BOOST_TEST(GuiKit::countLines(log, "trying to connect wrong parameter type!") == 1);
}

// A bound single-line text wider than 0.9 of the label loses its end to "...", one character at
// a time; texts of three characters or fewer are never shortened; one character always stays in
// front of the "..." (the clip cuts the rest); an unbound caption is not shortened.
BOOST_AUTO_TEST_CASE(bound_text_is_shortened_with_an_ellipsis) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    const struct {
        const char* text;
        float width;
        bool bound;
        const char* drawn;
    } cases[] = {
        {"Tape", 200, true, "Tape"}, {"Studio Tape Machine", 60, true, "Studio Ta..."},
        {"abc", 4, true, "abc"},     {"ab", 1, true, "ab"},
        {"abcdef", 4, true, "a..."}, {"Studio Tape Machine", 60, false, "Studio Tape Machine"},
    };
    for (const auto& c : cases) {
        PX_View_Label* shown = label(desk, {0, 0, c.width, 14});
        if (c.bound) {
            shown->connectParameterPort(shown->getPort(0), bridge.info(bridge.name));
            bridge.arriveText(bridge.name, c.text);
        } else {
            shown->setText(c.text);
        }
        StandardKit::TextContext context(220, 20);
        shown->draw(&context);
        BOOST_TEST_REQUIRE(context.texts.size() == 1u);
        BOOST_TEST(context.texts[0] == c.drawn, c.text << " in " << c.width);
        BOOST_TEST(std::string(shown->getText()) == c.text, "the text itself stays whole");
    }
}

// Pinned: a bound label cut with "..." above a caption on a grey background.
BOOST_AUTO_TEST_CASE(picture_of_a_bound_label_and_a_caption) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Label* bound = label(desk, {4, 4, 90, 16});
    bound->FontSize = 12.0f;
    bound->connectParameterPort(bound->getPort(0), bridge.info(bridge.name));
    bridge.arriveText(bridge.name, "Studio Tape Machine");
    PX_View_Label* caption = label(desk, {4, 24, 140, 16});
    caption->setColour(desk.viewMan->findColour("greyC0"), 0);
    caption->FontAlignment = 0;
    caption->setText("Caption, left");
    StandardKit::picture("label_bound_and_caption", 150, 44, {bound, caption});
}

// The preset's texts: the two after "MetaA", "MetaA", "MetaCat" and the two after it, unescaped,
// empty ones left out, joined by a blank line; all empty: the placeholder. The label then grows
// (and its parent with it) by at most 16 a tick towards the height of its block plus 10 and leaves
// the timer chain once there. Pinned as a picture.
BOOST_AUTO_TEST_CASE(meta_display_texts_and_resizing) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Pane* parent = desk.make<PX_View_Pane>("Pane", {0, 0, 200, 40});
    auto* meta = dynamic_cast<PX_View_Label*>(desk.viewMan->createControl("Label", nullptr));
    BOOST_TEST_REQUIRE(meta != nullptr);
    meta->getBoundsRef() = {0, 0, 200, 20};
    meta->setEditMode(false, false);
    parent->addControl(meta, -1, false);
    meta->FontAlignment = 0;
    meta->setProperty("metaDisplay", 0, "yes");
    BOOST_TEST(meta->textCapacity == 4096);
    BOOST_TEST(std::string(meta->getLongText()) == "- no information available -");

    bridge.arriveText(bridge.metaA, "navo");
    bridge.arriveText(bridge.metaD, "A warm tape\\nsound");
    bridge.arriveText(bridge.metaCat, "Tape");
    bridge.arriveText(bridge.metaCha, "Warm");
    desk.root->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kPresetChanged, 0, nullptr);
    // The unescaped line break is the system's CR LF.
    BOOST_TEST(std::string(meta->getLongText()) == "A warm tape\r\nsound\n\nnavo\n\nTape\n\nWarm");

    // Each draw measures as much of the block as the clip (1.5 times the height) holds; each tick
    // moves at most 16 towards it, until all eight lines of (int)(1.5 x 9) = 13 and the margin of
    // 10 fit.
    PX_AGG_Context context(200, 200);
    int32_t steps = 0;
    for (; steps < 30; ++steps) {
        meta->draw(&context);
        if (meta->wantedHeight == meta->getBounds().h) break;
        BOOST_TEST(meta->wantsTimer());
        const float before = meta->getBounds().h;
        meta->timer();
        BOOST_TEST(std::fabs(meta->getBounds().h - before) <= 16.0f);
        BOOST_TEST(parent->getBounds().h == meta->getBounds().h + 20.0f);
    }
    BOOST_TEST(steps > 4);
    BOOST_TEST(meta->getBounds().h == 8 * 13 + 10.0f);
    BOOST_TEST(!meta->wantsTimer());
    StandardKit::picture("label_meta_display", 200, 120, {meta});
}

// Without "MetaCat" the meta text stays empty (no placeholder); message 61 rebuilds only a meta
// display.
BOOST_AUTO_TEST_CASE(meta_text_needs_both_parameters) {
    GuiKit::FakeBridge bridge;
    const int32_t core = bridge.addModule("PCore", "PCore: Core");
    bridge.addParameter(core, ParameterInfo("MetaA", "Author", PX_ComplexType::kText, 0, 128, 0, ""));
    ContainerKit::Desk desk(&bridge);
    desk.open();
    bridge.initialize(desk.viewMan.get());
    auto* meta = desk.make<PX_View_Label>("Label", {0, 0, 100, 20});
    meta->updateMetaText();
    BOOST_TEST_REQUIRE(meta->getLongText() != nullptr);
    BOOST_TEST(std::string(meta->getLongText()).empty());
    auto* plain = desk.make<PX_View_Label>("Label", {0, 30, 100, 20});
    plain->receive(nullptr, PX_ViewMsg::kPresetChanged, 0, nullptr);
    BOOST_TEST(plain->getLongText() == nullptr);
    desk.viewMan.reset();
}

// A double click opens the entry: on the long text (its capacity, multi-line), on the caption
// (32) for a short parameter or in edit mode, never without a parameter outside edit mode. The
// entered text reaches the parameter as a zeroed block of its size; in edit mode it only redraws.
BOOST_AUTO_TEST_CASE(text_entry_writes_the_parameter_block) {
    Desk desk;
    StandardKit::Bridge& bridge = desk.standardBridge;
    PX_View_Label* notes = label(desk, {0, 0, 200, 40});
    notes->connectParameterPort(notes->getPort(0), bridge.info(bridge.notes));
    bridge.arriveText(bridge.notes, std::string(150, 'z'));
    notes->mouseDoubleClick({5, 5}, 0);
    BOOST_TEST_REQUIRE(desk.entry.opened.size() == 1u);
    BOOST_TEST(desk.entry.opened[0] == std::string(150, 'z') + "|200|multi");
    desk.viewMan->finishTextInput("new notes");
    BOOST_TEST(bridge.blockText(bridge.notes) == "new notes");
    const std::vector<uint8_t>& block = bridge.block(bridge.notes);
    BOOST_TEST(std::count(block.begin() + 9, block.end(), uint8_t{0}) == 191);

    PX_View_Label* name = label(desk, {0, 50, 100, 14});
    name->connectParameterPort(name->getPort(0), bridge.info(bridge.name));
    name->mouseDoubleClick({5, 55}, 0);
    BOOST_TEST(desk.entry.opened.back() == "|32|single");
    desk.viewMan->finishTextInput(std::string(40, 'n').c_str());
    BOOST_TEST(bridge.blockText(bridge.name) == std::string(23, 'n'));

    PX_View_Label* caption = label(desk, {0, 80, 100, 14});
    caption->mouseDoubleClick({5, 85}, 0);
    BOOST_TEST(desk.entry.opened.size() == 2u);

    name->setEditMode(true, false);
    const auto writes = bridge.writes.size();
    name->mouseDoubleClick({5, 55}, 0);
    BOOST_TEST(desk.entry.opened.back().substr(desk.entry.opened.back().size() - 10) == "|32|single");
    desk.viewMan->finishTextInput("caption only");
    BOOST_TEST(bridge.writes.size() == writes);
    BOOST_TEST(std::string(name->getText()) == "caption only");
}

// Edit mode: '+' and '-' change the font size by one, '-' not below 3; other keys and run-time
// keys are not the label's.
BOOST_AUTO_TEST_CASE(design_keys_change_the_font_size) {
    Desk desk;
    PX_View_Label* shown = label(desk);
    shown->FontSize = 4.0f;
    BOOST_TEST(!shown->handleKey('+', 0));
    BOOST_TEST(shown->FontSize == 4.0f);
    shown->setEditMode(true, false);
    BOOST_TEST(shown->handleKey('+', 0));
    BOOST_TEST(shown->FontSize == 5.0f);
    for (int i = 0; i < 4; ++i) BOOST_TEST(shown->handleKey('-', 0));
    BOOST_TEST(shown->FontSize == 3.0f);
    BOOST_TEST(!shown->handleKey('x', 0));
}

// The edit menu's own items after the font control's; each toggles its flag or sets the alignment.
BOOST_AUTO_TEST_CASE(edit_menu_items_and_commands) {
    Desk desk;
    PX_View_Label* shown = label(desk);
    shown->setEditMode(true, false);
    shown->buildEditMenu({1, 1});
    const std::vector<std::string> texts = desk.menuTexts();
    const std::vector<std::string> tail(texts.end() - 7, texts.end());
    BOOST_TEST(tail == (std::vector<std::string>{"parentClickThrough", "metaDisplay", "-", "align left",
                                                 "align center", "align right", "hasShadow"}),
               boost::test_tools::per_element());
    BOOST_TEST((desk.menuItem("align center")->flags & PX_MenuFlag::kChecked) != 0);
    const struct {
        const char* item;
        bool PX_View_Label::*flag;
    } toggles[] = {{"metaDisplay", &PX_View_Label::metaDisplay},
                   {"hasShadow", &PX_View_Label::hasShadow},
                   {"parentClickThrough", &PX_View_Label::parentTracking}};
    for (const auto& toggle : toggles) {
        PX_MenuItem item;
        item.value = desk.menuItem(toggle.item)->value;
        BOOST_TEST(shown->performMenuCommand({}, PX_MenuFlag::kDesignOwner, 1, &item));
        BOOST_TEST(shown->*toggle.flag, toggle.item);
    }
    PX_MenuItem right;
    right.value = desk.menuItem("align right")->value;
    shown->performMenuCommand({}, PX_MenuFlag::kDesignOwner, 1, &right);
    BOOST_TEST(shown->FontAlignment == 2);
}

// A clone keeps the text; the parent-label mark travels with a parent given.
BOOST_AUTO_TEST_CASE(clone_keeps_text_and_parent_mark) {
    Desk desk;
    PX_View_Pane* holder = desk.make<PX_View_Pane>("Pane", {0, 0, 100, 100});
    PX_View_Label* caption = label(desk);
    caption->setText("Drive");
    caption->setParentLabel(true);
    auto* copy = dynamic_cast<PX_View_Label*>(caption->clone(holder));
    BOOST_TEST_REQUIRE(copy != nullptr);
    BOOST_TEST(std::string(copy->getText()) == "Drive");
    BOOST_TEST(copy->isParentLabel());
    BOOST_TEST(copy->parent == holder);
}

// With clickThrough outside edit mode the label is never hit itself.
BOOST_AUTO_TEST_CASE(click_through_lets_clicks_pass) {
    Desk desk;
    PX_View_Label* shown = label(desk, {10, 10, 50, 20});
    BOOST_TEST(desk.root->getControlInPoint({20, 20}, false, nullptr) == shown);
    shown->setProperty("clickThrough", 0, "yes");
    BOOST_TEST(desk.root->getControlInPoint({20, 20}, false, nullptr) == desk.root);
}

// The skin lines, written, read back and written again unchanged: the caption and every switch,
// and a bound label without "labeltext".
BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    Desk desk;
    PX_View_Label* shown = label(desk);
    shown->setName("caption");
    shown->setText("Tape A");
    for (const char* flag : {"parentLabel", "hasShadow", "clickThrough", "fitTextToRect", "metaDisplay"})
        shown->setProperty(flag, 0, "yes");
    shown->setProperty("displayTextSize", 0, "12.5");
    const std::string lines = StandardKit::writtenTwice(shown, "caption");
    for (const char* flag : {"parentLabel", "metaDisplay", "hasShadow", "clickThrough", "fitTextToRect"})
        BOOST_TEST(lines.find(std::string("name='") + flag + "' id='0' value='yes'") != std::string::npos,
                   flag);
    BOOST_TEST(lines.find("name='labeltext' id='0'") != std::string::npos);

    PX_View_Label* bound = label(desk);
    bound->setName("bound");
    bound->connectParameterPort(bound->getPort(0), desk.standardBridge.info(desk.standardBridge.name));
    const std::string boundLines = StandardKit::writtenTwice(bound, "bound");
    BOOST_TEST(boundLines.find("labeltext") == std::string::npos);
    BOOST_TEST(boundLines.find("PARAMETER control='bound'") != std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
