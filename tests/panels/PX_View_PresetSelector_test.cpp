#include "tests/panels/PresetPanelKit.h"

#include "Presets/ModulePresetList.h"
#include "Presets/PresetListItem.h"

#include <boost/test/unit_test.hpp>

using namespace PresetPanelKit;

namespace {

constexpr int32_t kShift = PX_Modifier::kShift;
constexpr int32_t kRight = PX_Modifier::kRightButton;
constexpr int32_t kAlt = PX_Modifier::kAlt;

// In name order; "0 Old" is junk (the first preset), "A Lead" a favourite, "F Noise" junk.
const char* const kFiles[] = {
    "0 Old.pxt",    "A Lead.pxt",  "B Bass.aupreset", "C Pad.vstpreset", "D Keys.fxp", "D Keys.pxt",
    "E Pluck.nksf", "F Noise.pxt", "G Strings.pxt",   "H1.pxt",          "H2.pxt",     "H3.pxt",
    "H4.pxt",       "H5.pxt",      "H6.pxt",          "H7.pxt",          "H8.pxt",     "H9.pxt"};

struct Folder : Browser {
    Folder() {
        for (const char* file : kFiles) writePreset(file);
        bridge->refreshPresetFolder(nullptr);
        list = bridge->getModulePresetList(nullptr);
        list->tagPreset(item("0 Old"), "Junk", true);
        list->tagPreset(item("A Lead"), "Favourites", true);
        list->tagPreset(item("F Noise"), "Junk", true);
        bridge->refreshPresetFolder(nullptr);
    }
    // The first item of that name (junk included).
    PresetListItem* item(const std::string& presetName) {
        for (PresetListItem* i = bridge->getFirstPreset(nullptr); i; i = i->getNext(true))
            if (presetName == i->getName()) return i;
        BOOST_FAIL("no preset " + presetName);
        return nullptr;
    }
    // The names of the selected presets (junk included), in order.
    std::vector<std::string> selected() {
        std::vector<std::string> names;
        for (PresetListItem* i = bridge->getFirstPreset(nullptr); i; i = i->getNext(true))
            if (i->isSelected()) names.push_back(std::string(i->getName()) + "." + i->getExtension());
        return names;
    }
    // Selects exactly the presets of those file names ("name.extension").
    void select(std::initializer_list<const char*> fileNames) {
        bridge->getFirstPreset(nullptr)->selectItems(false, true);
        for (const char* f : fileNames) file(f)->setSelected(1);
    }
    PresetListItem* file(const std::string& fileName) {
        for (PresetListItem* i = bridge->getFirstPreset(nullptr); i; i = i->getNext(true))
            if (std::string(i->getName()) + "." + i->getExtension() == fileName) return i;
        BOOST_FAIL("no preset file " + fileName);
        return nullptr;
    }
    int32_t loads() const {
        return static_cast<int32_t>(
            std::count_if(listener->heard.begin(), listener->heard.end(),
                          [](const std::string& h) { return h.rfind("61:", 0) == 0; }));
    }
    std::string current() {
        const char* n = bridge->getCurrentPresetName(nullptr);
        const char* s = bridge->getCurrentPresetSuffix(nullptr);
        return std::string(n ? n : "(none)") + "." + (s ? s : "");
    }
    // The middle of a shown row of a one-column selector at the origin.
    static PX_Point row(int32_t r) { return {50.0f, 8.0f + 16.0f * static_cast<float>(r)}; }
    void draw(PX_ViewControl* control) { drawnTexts(control); }
    PX_View_PresetSelector* selector(PX_Rect area = {0, 0, 200, 160}) {
        auto* made = add<PX_View_PresetSelector>(area);
        draw(made);
        return made;
    }

    ModulePresetList* list = nullptr;
};

void paint(Folder& folder, PX_View_PresetSelector* s) {
    PX_ViewMan* vm = folder.viewMan.get();
    const struct {
        int32_t slot;
        uint32_t rgba;
    } colours[] = {{PX_View_PresetSelector::kBackground, 0xF4F1EAFFu},
                   {PX_View_PresetSelector::kText, 0x202020FFu},
                   {PX_View_PresetSelector::kHiliteBack, 0x3060A0FFu},
                   {PX_View_PresetSelector::kHiliteText, 0xFFFFFFFFu},
                   {PX_View_PresetSelector::kScrollBorder, 0x808080FFu},
                   {PX_View_PresetSelector::kScrollBar, 0x606060FFu},
                   {PX_View_PresetSelector::kFavText, 0xA06000FFu},
                   {PX_View_PresetSelector::kFavBack, 0xFFE8B0FFu},
                   {PX_View_PresetSelector::kJunkText, 0x909090FFu},
                   {PX_View_PresetSelector::kJunkBack, 0xE0E0E0FFu}};
    for (const auto& c : colours)
        s->setColour(colour(vm, ("slot" + std::to_string(c.slot)).c_str(), c.rgba), c.slot);
}

} // namespace

BOOST_AUTO_TEST_SUITE(preset_selector)

// One column with junk shown (favourite, junk and selected rows, the format suffixes, the vertical
// scrollbar), and three columns scrolled sideways with junk hidden.
BOOST_AUTO_TEST_CASE(pictures_of_both_layouts) {
    Folder folder;
    PX_View_PresetSelector::setShowJunk(true);
    auto* one = folder.add<PX_View_PresetSelector>({4, 4, 200, 160});
    paint(folder, one);
    folder.draw(one); // the first draw selects the current preset (none) alone
    folder.select({"C Pad.vstpreset", "G Strings.pxt"});
    picture("preset_selector_one_column", one);
    PX_View_PresetSelector::setShowJunk(false);

    auto* three = folder.add<PX_View_PresetSelector>({4, 4, 360, 80});
    three->setColumns(3);
    paint(folder, three);
    folder.draw(three);
    folder.select({"H3.pxt"});
    three->mouseWheel(1.0f, 0); // one column to the right
    picture("preset_selector_three_columns", three);
    BOOST_TEST(three->getFirstVisible() == 1);
}

// A native preset shows its name; the others their format, "nksf" by layout.
BOOST_AUTO_TEST_CASE(row_labels_name_the_format) {
    Folder folder;
    auto* single = folder.selector({0, 0, 200, 400});
    const std::vector<std::string> singleTexts = drawnTexts(single);
    BOOST_TEST(std::vector<std::string>(singleTexts.begin(), singleTexts.begin() + 7) ==
                   (std::vector<std::string>{"A Lead", "B Bass (AU)", "C Pad (VST3)", "D Keys (VST)",
                                             "D Keys", "E Pluck.nksf", "G Strings"}),
               boost::test_tools::per_element());
    single->setColumns(2);
    const std::vector<std::string> multiTexts = drawnTexts(single);
    BOOST_TEST(multiTexts.at(5) == "E Pluck (NKS)");
    PX_View_PresetSelector::setShowJunk(true);
    BOOST_TEST(drawnTexts(single).front() == "0 Old");
}

// The current preset: an exact name and extension first, else the last of the same name.
BOOST_AUTO_TEST_CASE(current_preset_prefers_the_exact_match) {
    Folder folder;
    auto* s = folder.selector();
    const struct {
        const char* name;
        const char* suffix;
        int32_t index; // among the shown presets
        const char* found;
    } cases[] = {{"D Keys", "fxp", 3, "fxp"},
                 {"D Keys", "pxt", 4, "pxt"},
                 {"D Keys", "tun", 4, "pxt"},
                 {"Nothing", "pxt", -1, nullptr},
                 {"F Noise", "pxt", -1, nullptr}};
    for (const auto& c : cases) {
        folder.bridge->setCurrentPreset(c.name, c.suffix, nullptr);
        int32_t count = 0, index = 0;
        PresetListItem* found = s->findCurrentPreset(&count, &index, true);
        BOOST_TEST(count == 16);
        BOOST_TEST(index == c.index, c.name << "." << c.suffix);
        BOOST_TEST((found ? found->getExtension() : "none") == std::string(c.found ? c.found : "none"));
        BOOST_TEST(folder.selected().size() == (found ? 1u : 0u));
    }
}

// Presses against the selection rules: only a plain click on an unselected preset or on the one
// selected preset loads (with a "preset" undo step and the name to port 0 and the linked control).
// Rows (junk hidden): A Lead, B Bass, C Pad, D Keys.fxp, D Keys.pxt, E Pluck, G Strings, H1 ...
BOOST_AUTO_TEST_CASE(presses_select_and_load_by_modifier) {
    const struct {
        std::vector<const char*> before;
        int32_t row;
        int32_t modifiers;
        std::vector<std::string> after;
        bool loads;
    } cases[] = {
        {{}, 4, 0, {"D Keys.pxt"}, true},
        {{"D Keys.pxt"}, 4, 0, {"D Keys.pxt"}, true},
        {{"B Bass.aupreset", "D Keys.pxt"}, 4, 0, {"B Bass.aupreset", "D Keys.pxt"}, false},
        {{"A Lead.pxt"}, 3, kAlt, {"A Lead.pxt", "D Keys.fxp"}, false},
        {{"A Lead.pxt", "D Keys.fxp"}, 3, kAlt, {"A Lead.pxt"}, false},
        {{"A Lead.pxt", "G Strings.pxt"},
         3,
         kShift,
         {"A Lead.pxt", "B Bass.aupreset", "C Pad.vstpreset", "D Keys.fxp", "G Strings.pxt"},
         false},
        {{"G Strings.pxt"},
         2,
         kShift,
         {"C Pad.vstpreset", "D Keys.fxp", "D Keys.pxt", "E Pluck.nksf", "G Strings.pxt"},
         false},
        {{}, 3, kShift, {"D Keys.fxp"}, false},
    };
    for (const auto& c : cases) {
        Folder folder;
        auto* s = folder.selector();
        auto* linked = new TextProbe(folder.viewMan.get());
        linked->connectParameterPort(linked->getPort(0), folder.bridge->findParameter("PCore", "MidiP"));
        s->setLinkedControl(linked);
        folder.select({});
        for (const char* f : c.before) folder.file(f)->setSelected(1);
        const int32_t loadsBefore = folder.loads();
        const int32_t undoBefore = folder.viewMan->getUndoGroupCount();
        s->mouseDown(Folder::row(c.row), c.modifiers);
        folder.viewMan->closeUndoGroup(); // as the release does
        BOOST_TEST(folder.selected() == c.after, boost::test_tools::per_element());
        BOOST_TEST((folder.loads() > loadsBefore) == c.loads, c.row << " " << c.modifiers);
        BOOST_TEST((folder.viewMan->getUndoGroupCount() > undoBefore) == c.loads);
        if (c.loads) {
            BOOST_TEST(folder.current() == "D Keys.pxt");
            BOOST_TEST(folder.bridge->text("MidiP") == "D Keys");
        }
    }
}

// Up and Down step through the folder; Left and Right move by a column's rows and need two
// columns; Right past the last column scrolls.
BOOST_AUTO_TEST_CASE(keys_step_and_move_between_columns) {
    Folder folder;
    auto* s = folder.selector({0, 0, 200, 48}); // one column, three rows
    BOOST_TEST(s->handleKey(PX_View_PresetSelector::kKeyLeft, 0) == false);
    BOOST_TEST(s->handleKey(PX_View_PresetSelector::kKeyRight, 0) == false);
    folder.bridge->setCurrentPreset("B Bass", "aupreset", nullptr);
    BOOST_TEST(s->handleKey(PX_View_PresetSelector::kKeyDown, 0) == true);
    BOOST_TEST(folder.current() == "C Pad.vstpreset");
    s->handleKey(PX_View_PresetSelector::kKeyUp, 0);
    BOOST_TEST(folder.current() == "B Bass.aupreset");

    s->setColumns(2); // 16 presets in cells of 2 x 3: a scrollbar, two rows left
    folder.draw(s);
    folder.bridge->setCurrentPreset("H3", "pxt", nullptr); // index 9
    BOOST_TEST(s->handleKey(PX_View_PresetSelector::kKeyLeft, 0) == true);
    BOOST_TEST(folder.current() == "H1.pxt"); // index 7
    s->handleKey(PX_View_PresetSelector::kKeyRight, 0);
    BOOST_TEST(folder.current() == "H3.pxt");
    folder.bridge->setCurrentPreset("H8", "pxt", nullptr); // index 14: 16 is beyond
    const int32_t first = s->getFirstVisible();
    s->handleKey(PX_View_PresetSelector::kKeyRight, 0);
    BOOST_TEST(folder.current() == "H8.pxt");
    BOOST_TEST(s->getFirstVisible() == first + 1);
    folder.bridge->setCurrentPreset("Nothing", "pxt", nullptr);
    BOOST_TEST(s->handleKey(PX_View_PresetSelector::kKeyRight, 0) == true);
    BOOST_TEST(folder.current() == "Nothing.pxt");
}

// The scrollbar acts only as the last draw left it: a press above or below the thumb pages, the
// thumb drags by rows; once a draw took the scrollbar away, or for a control too low for a travel,
// the press reaches the presets.
BOOST_AUTO_TEST_CASE(scrollbar_acts_only_as_last_drawn) {
    Folder folder;
    auto* s = folder.selector({0, 0, 200, 80}); // five rows of 16 presets
    BOOST_TEST(s->getFirstVisible() == 0);
    s->mouseDown({190.0f, 70.0f}, 0); // below the thumb: a page of int(thumb / step) rows
    BOOST_TEST(s->getFirstVisible() == 5);
    folder.draw(s);
    BOOST_TEST(s->mouseDown({190.0f, 40.0f}, 0) == true); // the thumb
    s->mouseDrag({190.0f, 200.0f});
    BOOST_TEST(s->getFirstVisible() == 11);
    s->bounds.h = 400.0f; // everything fits: no scrollbar
    folder.draw(s);
    s->mouseDrag({190.0f, 0.0f});
    BOOST_TEST(s->getFirstVisible() == 0);
    BOOST_TEST(s->mouseDown({190.0f, 70.0f}, 0) == false);
    BOOST_TEST(s->getFirstVisible() == 0);
    s->bounds.h = 5.0f;
    folder.draw(s);
    s->mouseDown({190.0f, 3.0f}, 0);
    BOOST_TEST(s->getFirstVisible() == 0);
}

// Every item of the context menu, chosen through the menu.
BOOST_AUTO_TEST_CASE(context_menu_tags_selects_shows_junk_and_reveals) {
    Folder folder;
    auto* s = folder.selector();
    folder.choose("");
    s->mouseDown(Folder::row(0), kRight); // A Lead: a favourite, not selected
    BOOST_TEST(folder.presenter.shown ==
                   (std::vector<std::string>{"un-favourite", "mark as junk", "-", "select all", "deselect",
                                             "-", "show Junk", "-", "open in Explorer", "convert to pxt"}),
               boost::test_tools::per_element());
    folder.choose("un-favourite");
    s->mouseDown(Folder::row(0), kRight);
    BOOST_TEST(!folder.item("A Lead")->isFavourite());
    folder.choose("make favourite");
    s->mouseDown(Folder::row(0), kRight);
    BOOST_TEST(folder.item("A Lead")->isFavourite());

    folder.select({"B Bass.aupreset", "C Pad.vstpreset"});
    folder.choose("make selected favourite");
    s->mouseDown(Folder::row(1), kRight);
    BOOST_TEST(folder.item("B Bass")->isFavourite());
    BOOST_TEST(folder.item("C Pad")->isFavourite());
    BOOST_TEST(folder.presenter.shown.at(0) == "make selected favourite");
    folder.choose("mark selected as Junk");
    s->mouseDown(Folder::row(1), kRight);
    BOOST_TEST(folder.item("B Bass")->isJunk());
    BOOST_TEST(folder.item("C Pad")->isJunk());
    BOOST_TEST(folder.selected().empty()); // junk is never selected

    folder.choose("select all");
    s->mouseDown(Folder::row(0), kRight);
    BOOST_TEST(folder.selected().size() == 14u); // the four junk presets hidden: not selected
    folder.choose("deselect");
    s->mouseDown(Folder::row(0), kRight);
    BOOST_TEST(folder.selected().empty());

    folder.choose("show Junk");
    s->mouseDown(Folder::row(0), kRight);
    BOOST_TEST(PX_View_PresetSelector::getShowJunk());
    bool answer = false;
    folder.viewMan->broadcast(0xFFFFFFFFu, PX_ViewMsg::kShowJunkQuery, 0, &answer);
    BOOST_TEST(answer);
    folder.choose("hide Junk");
    s->mouseDown(Folder::row(0), kRight);
    BOOST_TEST(!PX_View_PresetSelector::getShowJunk());

    folder.choose("open in Explorer");
    s->mouseDown(Folder::row(0), kRight);
    BOOST_REQUIRE(folder.bridge->started.size() == 1u);
    BOOST_TEST(folder.bridge->started[0].at(1) == folder.rootPath);

    // Empty space of an empty folder: the junk item only.
    Browser empty;
    auto* none = empty.add<PX_View_PresetSelector>({0, 0, 200, 160});
    none->mouseDown(Folder::row(0), kRight);
    BOOST_TEST(empty.presenter.shown == std::vector<std::string>{"show Junk"},
               boost::test_tools::per_element());
}

// Conversion rewrites presets in the current format and brings the edited sound back; the NKS box
// counts only presets whose file was written.
BOOST_AUTO_TEST_CASE(conversion_counts_only_written_presets) {
    {
        Folder folder;
        auto* s = folder.selector();
        const std::string before = folder.state();
        folder.choose("convert to pxt");
        s->mouseDown(Folder::row(5), kRight); // E Pluck.nksf, not selected
        BOOST_TEST(fs::exists(folder.rootPath + "/E Pluck.pxt"));
        BOOST_TEST(folder.state() == before);
        BOOST_TEST(folder.listener->heard.back() == "61:(null)");
        BOOST_TEST(folder.viewMan->boxes.empty());

        PX_Test::LogCapture log;
        folder.select({"C Pad.vstpreset", "D Keys.fxp"});
        folder.choose("convert to pxt");
        s->mouseDown(Folder::row(2), kRight);
        BOOST_TEST(log.contains("PresetConvertAction C Pad"));
        BOOST_TEST(fs::exists(folder.rootPath + "/C Pad.pxt"));
        BOOST_TEST(folder.viewMan->boxes.empty());
    }
    const struct {
        int32_t saveAnswer; // -1: the product's own NKS save ("no pages!": nothing written)
        const char* box;
    } cases[] = {{-1, nullptr},
                 {0, nullptr},
                 {1,
                  "Preset Conversion|2 presets saved as .nksf. Please go to preferences in your NKS host and "
                  "Rescan the Marlo preset directory."}};
    for (const auto& c : cases) {
        Folder folder;
        folder.bridge->setSaveFormat(PX_View_Interface::kSaveFormatNKS);
        folder.bridge->saveAnswer = c.saveAnswer;
        auto* s = folder.selector();
        folder.select({"A Lead.pxt", "G Strings.pxt"});
        folder.choose("convert to nksf");
        s->mouseDown(Folder::row(0), kRight);
        BOOST_TEST(folder.bridge->saves == (std::vector<std::string>{"A Lead", "G Strings"}),
                   boost::test_tools::per_element());
        BOOST_TEST(!fs::exists(folder.rootPath + "/A Lead.nksf"));
        if (c.box)
            BOOST_TEST(folder.viewMan->boxes == std::vector<std::string>{c.box},
                       boost::test_tools::per_element());
        else
            BOOST_TEST(folder.viewMan->boxes.empty(), c.saveAnswer);
    }
}

// The drag of three selected presets: their full paths joined by line feeds, the last one ended by
// the terminator, the size counting it; a drag that moved rescans the folder.
BOOST_AUTO_TEST_CASE(drag_data_of_the_selected_presets) {
    Folder folder;
    auto* s = folder.selector();
    folder.select({"A Lead.pxt", "D Keys.fxp", "H2.pxt"});
    folder.viewMan->dragMoves = true;
    folder.listener->heard.clear();
    s->mouseDown(Folder::row(0), 0); // inside the selection: no load, a drag
    const std::string expected = folder.rootPath + "/A Lead.pxt\n" + folder.rootPath + "/D Keys.fxp\n" +
                                 folder.rootPath + "/H2.pxt" + std::string(1, '\0');
    BOOST_TEST(folder.viewMan->dragKinds == std::vector<int32_t>{1}, boost::test_tools::per_element());
    BOOST_TEST(folder.viewMan->dragged == expected);
    BOOST_TEST(folder.listener->heard == std::vector<std::string>{"62:(null)"},
               boost::test_tools::per_element());
    folder.select({});
    int32_t size = -1;
    BOOST_TEST(s->getDragData(&size) == nullptr);
    BOOST_TEST(size == 0);
}

// The linked control is forgotten when it goes; a list message for another list changes nothing.
BOOST_AUTO_TEST_CASE(links_and_messages) {
    Folder folder;
    auto* s = folder.selector();
    auto* linked = new TextProbe(folder.viewMan.get());
    s->setLinkedControl(linked);
    // A control deleted from the editor tells the others (message 31).
    s->receive(linked, PX_ViewMsg::kControlGoing, 0, nullptr);
    BOOST_TEST(s->getLinkedControl() == nullptr);
    s->mouseDown(Folder::row(0), 0);
    BOOST_TEST(folder.current() == "A Lead.pxt");

    auto* other = folder.selector();
    other->setListName("Tape");
    folder.bridge->setCurrentPreset("G Strings", "pxt", nullptr);
    folder.select({});
    char presets[] = "Presets";
    other->receive(nullptr, PX_ViewMsg::kPresetChanged, 0, presets);
    BOOST_TEST(folder.selected().empty());
    s->receive(nullptr, PX_ViewMsg::kPresetChanged, 0, nullptr);
    BOOST_TEST(folder.selected() == std::vector<std::string>{"G Strings.pxt"},
               boost::test_tools::per_element());
}

// "Columns" above 1 is written and read back into the multi-column layout; 1 is not written; the
// design menu switches, and nothing switches back.
BOOST_AUTO_TEST_CASE(columns_in_the_skin_and_the_design_menu) {
    Browser browser;
    auto* s = browser.add<PX_View_PresetSelector>({0, 0, 300, 100});
    s->setName("List");
    BOOST_TEST(!has(written(s), "'Columns'"));
    browser.choose("3 Cols");
    s->buildEditMenu({5, 5});
    BOOST_TEST(s->isMultiColumn());
    BOOST_TEST(s->getColumns() == 3);
    BOOST_TEST(has(written(s), "\nPROPERTY control='List' name='Columns' id='1' value='3'"));
    browser.choose("1 Column");
    s->buildEditMenu({5, 5});
    BOOST_TEST(s->getColumns() == 1);
    BOOST_TEST(s->isMultiColumn());
    BOOST_TEST(browser.presenter.shown.at(0) == "List");
    BOOST_TEST(browser.presenter.shown.at(4) == "*3 Cols");

    auto* read = browser.add<PX_View_PresetSelector>({0, 0, 300, 100});
    read->setProperty("Columns", 1, "2");
    BOOST_TEST(read->isMultiColumn());
    read->setProperty("Columns", 1, "40");
    BOOST_TEST(read->getColumns() == 4);
}

BOOST_AUTO_TEST_SUITE_END()
