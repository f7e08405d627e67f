// The preset tagger: its three layouts over fixture vocabularies, the clicks against the selection
// text written to its parameter, the text read back, skin values held to their ranges, and the
// pictures of the three layouts.
#include "PX_View/panels/PX_View_PresetTagger.h"

#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/presets/PX_PresetCategories.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/panels/SaverTaggerKit.h"
#include "tests/presets/NKS_TestVocabulary.h"

#include <boost/test/unit_test.hpp>

#include <string>

using SaverTaggerKit::Desk;
using SaverTaggerKit::Tagger;

namespace {

// Eight characters and an unpaired ninth.
constexpr const char* kCharacters = "Bright|Dark|Soft|Aggressive|Clean|Distorted|Wide|Narrow|Vintage";
// Twenty flat tags: two full columns of ten.
constexpr const char* kTwentyFeatures =
    "Mono|Poly|Duo|Chord|Arpeggiated|Sequenced|Host Synced|Dry|Effects|Glide|"
    "Soft Attack|Slow Release|Percussive|Sustained|Modulated|Unison|CrossMod|"
    "Osc Sync|Ringmod|Wide";

PX_Point centre(const PX_View_PresetTagger* tagger, int32_t column, int32_t index) {
    PX_Rect cell;
    tagger->getCellRect(&cell, column, index);
    return {cell.x + cell.w * 0.5f, cell.y + cell.h * 0.5f};
}

struct TaggerDesk : Desk {
    TaggerDesk() { open(); }
    // A tagger with the three fixture lists, bound to the parameter.
    Tagger* tagger(PX_Rect rect, int32_t parameter) {
        auto* made = new Tagger(viewMan.get(), rect,
                                {{"Categories", NKS_Test::kCategories},
                                 {"Features", kTwentyFeatures},
                                 {"Characters", kCharacters}});
        root->addControl(made, -1, false);
        made->connectParameterPort(made->getPort(0), panelBridge.info(parameter));
        return made;
    }
    std::string text(int32_t parameter) const { return panelBridge.blockText(parameter); }
    void click(PX_View_PresetTagger* tagger, int32_t column, int32_t index) {
        BOOST_TEST(!tagger->mouseDown(centre(tagger, column, index), 0));
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(preset_tagger)

// The product's definition holds no tag lists: a tagger of the registry has no vocabulary, draws
// nothing and a click writes nothing. A new tagger has ten rows whatever its vocabulary.
BOOST_AUTO_TEST_CASE(without_a_vocabulary_nothing_is_drawn_or_written) {
    TaggerDesk desk;
    PX_PluginInfo info{};
    PX_STD::Strncpy(info.productName, "Marlo", static_cast<int>(sizeof info.productName));
    desk.viewMan->setPluginInfo(&info);
    auto* tagger = desk.make<PX_View_PresetTagger>("PresetTagger", {0, 0, 200, 100});
    BOOST_TEST(std::string(tagger->getName()).rfind("PresetTagger ", 0) == 0);
    for (const char* list : {"Categories", "Features", "Characters"})
        BOOST_TEST(!tagger->getTagListText(list));
    SaverTaggerKit::bind(tagger, 0, desk.panelBridge, desk.panelBridge.metaCat);
    BOOST_TEST(tagger->getVocabulary() == nullptr);
    const std::size_t writes = desk.panelBridge.writes.size();
    BOOST_TEST(!tagger->mouseDown({10, 10}, 0));
    BOOST_TEST(desk.panelBridge.writes.size() == writes);

    StandardKit::TextContext context(200, 100);
    tagger->draw(&context);
    BOOST_TEST(context.texts.empty());

    Tagger fresh(desk.viewMan.get(), {0, 0, 64, 12}, {{"Categories", NKS_Test::kCategories}});
    BOOST_TEST(fresh.getVocabulary() == nullptr); // the constructor asks the base, not the test
    fresh.setTagList("Categories");
    BOOST_TEST(fresh.isTwoLevel());
    BOOST_TEST(fresh.Rows == 13); // Leads and Keys have 13 sub-categories
    BOOST_TEST(fresh.ArrowWidth == 20.0f);
}

// Two levels: the first click on another category only opens it; sub-categories take their
// category along, and the last one deselected takes it away.
BOOST_AUTO_TEST_CASE(two_level_clicks_write_the_selection) {
    TaggerDesk desk;
    Tagger* tagger = desk.tagger({10, 10, 300, 208}, desk.panelBridge.metaCat);
    BOOST_TEST(tagger->isTwoLevel());
    BOOST_TEST(tagger->Rows == 13);
    enum { kBasses = 0, kPads = 1, kDrones = 5, kPWM = 7 };

    desk.click(tagger, 0, kPads); // opens
    BOOST_TEST(tagger->getOpenCategory() == kPads);
    BOOST_TEST(desk.text(desk.panelBridge.metaCat) == "");
    desk.click(tagger, 0, kPads);
    BOOST_TEST(desk.text(desk.panelBridge.metaCat) == "Pads");
    desk.click(tagger, 1, kDrones);
    BOOST_TEST(desk.text(desk.panelBridge.metaCat) == "Pads:Drones");
    desk.click(tagger, 1, kDrones);
    BOOST_TEST(desk.text(desk.panelBridge.metaCat) == "");
    desk.click(tagger, 1, kDrones);
    desk.click(tagger, 1, kPWM);
    BOOST_TEST(desk.text(desk.panelBridge.metaCat) == "Pads:Drones, Pads:PWM");
    desk.click(tagger, 1, kDrones);
    BOOST_TEST(desk.text(desk.panelBridge.metaCat) == "Pads:PWM");

    desk.click(tagger, 0, kBasses); // only opens: nothing changes
    BOOST_TEST(tagger->getOpenCategory() == kBasses);
    BOOST_TEST(desk.text(desk.panelBridge.metaCat) == "Pads:PWM");
    desk.click(tagger, 0, kBasses);
    BOOST_TEST(desk.text(desk.panelBridge.metaCat) == "Basses, Pads:PWM");
    desk.click(tagger, 0, kPads);
    desk.click(tagger, 0, kPads); // deselects Pads and every sub-category of it
    BOOST_TEST(desk.text(desk.panelBridge.metaCat) == "Basses");
    BOOST_TEST(!tagger->getVocabulary()->isSelected(kPads, 7));
}

// The parameter's text replaces the selection (any spelling; unknown items left out and logged);
// the first selected category a draw meets becomes the open one.
BOOST_AUTO_TEST_CASE(the_parameter_text_is_read_back) {
    TaggerDesk desk;
    Tagger* tagger = desk.tagger({0, 0, 300, 208}, desk.panelBridge.metaCat);
    PX_Test::LogCapture log;
    desk.panelBridge.arriveText(desk.panelBridge.metaCat, "Keys:Noisy & Lo-Fi, Nonsense, Bass:Sub");
    const PX_PresetCategories* v = tagger->getVocabulary();
    BOOST_TEST(v->isSelected(3, -1));
    BOOST_TEST(v->isSelected(3, 7)); // "Distorted/Noisy & Lo-Fi"
    BOOST_TEST(v->isSelected(0, 8));
    BOOST_TEST(log.contains("unknown category: Nonsense"));
    BOOST_TEST(tagger->getOpenCategory() == -1);
    StandardKit::TextContext context(300, 208);
    tagger->draw(&context);
    BOOST_TEST(tagger->getOpenCategory() == 0);

    desk.panelBridge.arriveText(desk.panelBridge.metaCat, "Other");
    BOOST_TEST(!v->isSelected(0, -1)); // the whole selection is replaced
    BOOST_TEST(v->isSelected(8, -1));
}

// A selection longer than the parameter holds ends at the last whole item that fits, so reading
// it back meets no broken item ("MetaCat" keeps 127 characters).
BOOST_AUTO_TEST_CASE(a_long_selection_ends_at_a_whole_item) {
    TaggerDesk desk;
    Tagger* tagger = desk.tagger({0, 0, 300, 208}, desk.panelBridge.metaCat);
    desk.panelBridge.arriveText(desk.panelBridge.metaCat,
                                "Keys:Bells, Keys:Bowed, Keys:Chords & 5ths, Keys:Classic, "
                                "Keys:Evolving, Keys:Layered, Keys:Mallets, Keys:Organs");
    desk.click(tagger, 0, 3); // opens Keys
    PX_Test::LogCapture log;
    desk.click(tagger, 1, 7); // Distorted: the selection now needs more than 127 characters
    const std::string written = desk.text(desk.panelBridge.metaCat);
    BOOST_TEST(written ==
               "Keys:Bells, Keys:Bowed, Keys:Chords & 5ths, Keys:Classic, Keys:Evolving, Keys:Layered, "
               "Keys:Mallets, Keys:Distorted");
    BOOST_TEST(log.contains("selection cut to 115 bytes for MetaCat"), log.text());
    // What the parameter holds is what the tagger now shows: Organs did not fit.
    BOOST_TEST(tagger->getVocabulary()->isSelected(3, 7));
    BOOST_TEST(!tagger->getVocabulary()->isSelected(3, 8));
}

// Characters: pairs side by side; selecting one deselects its partner; the unpaired last has none.
BOOST_AUTO_TEST_CASE(characters_select_one_of_each_pair) {
    TaggerDesk desk;
    Tagger* tagger = desk.tagger({0, 0, 200, 160}, desk.panelBridge.metaCha);
    BOOST_TEST(tagger->isCharactersMode());
    BOOST_TEST(!tagger->isTwoLevel());
    const struct {
        int32_t index;
        const char* after;
    } steps[] = {
        {0, "Bright"},
        {1, "Dark"},
        {2, "Dark, Soft"},
        {3, "Dark, Aggressive"},
        {8, "Dark, Aggressive, Vintage"},
        {7, "Dark, Aggressive, Narrow, Vintage"},
        {6, "Dark, Aggressive, Wide, Vintage"},
        {8, "Dark, Aggressive, Wide"},
    };
    for (const auto& step : steps) {
        desk.click(tagger, 0, step.index);
        BOOST_TEST(desk.text(desk.panelBridge.metaCha) == step.after, "after tag " << step.index);
    }
    // Another parameter name keeps the vocabulary but leaves the characters layout.
    SaverTaggerKit::bind(tagger, 0, desk.panelBridge, desk.panelBridge.metaF);
    BOOST_TEST(!tagger->isCharactersMode());
    BOOST_TEST(tagger->getVocabulary()->getNumCategories() == 20);
}

// Cell geometry of each layout, floored to 0.05: rows x n flat tags take n + 1 columns (the last
// one empty); the sub-category column starts after the arrow.
BOOST_AUTO_TEST_CASE(cell_rectangles_of_each_layout) {
    TaggerDesk desk;
    Tagger* flat = desk.tagger({0, 0, 101, 100}, desk.panelBridge.metaF);
    Tagger* pairs = desk.tagger({5, 5, 201, 100}, desk.panelBridge.metaCha);
    Tagger* twoLevel = desk.tagger({10, 10, 301, 208}, desk.panelBridge.metaCat);
    twoLevel->ArrowWidth = 30.0f;
    const struct {
        Tagger* tagger;
        int32_t column, index;
        PX_Rect expected;
    } cases[] = {
        {flat, 0, 0, {0, 0, 33.65f, 10}},        {flat, 0, 13, {33.65f, 30, 33.65f, 10}},
        {flat, 0, 19, {33.65f, 90, 33.65f, 10}}, {pairs, 0, 0, {5, 5, 100.5f, 10}},
        {pairs, 0, 5, {105.5f, 25, 100.5f, 10}}, {pairs, 0, 8, {5, 45, 100.5f, 10}},
        {twoLevel, 0, 2, {10, 42, 135.5f, 16}},  {twoLevel, 1, 12, {175.5f, 202, 135.5f, 16}},
    };
    for (const auto& c : cases) {
        PX_Rect cell;
        c.tagger->getCellRect(&cell, c.column, c.index);
        BOOST_TEST(cell.x == c.expected.x, boost::test_tools::tolerance(1e-4f));
        BOOST_TEST(cell.y == c.expected.y, boost::test_tools::tolerance(1e-4f));
        BOOST_TEST(cell.w == c.expected.w, boost::test_tools::tolerance(1e-4f));
        BOOST_TEST(cell.h == c.expected.h, boost::test_tools::tolerance(1e-4f));
    }
    // Clicks follow the same cells: tag 13 sits at the top of the second column's fourth row.
    desk.click(flat, 0, 13);
    BOOST_TEST(desk.text(desk.panelBridge.metaF) == "Sustained");
    // Rows set to 0 some other way than the skin never divide: one row.
    flat->Rows = 0;
    PX_Rect cell;
    flat->getCellRect(&cell, 0, 3);
    BOOST_TEST(cell.h == 100.0f);
    StandardKit::TextContext context(101, 100);
    flat->draw(&context);
    BOOST_TEST(!flat->mouseDown({50, 50}, 0));
}

// Skin values are held to the inspector ranges ("Rows" 5..20, "ArrowWidth" 5..40), and rows below
// what a two-level vocabulary needs are raised.
BOOST_AUTO_TEST_CASE(skin_values_are_held_to_their_ranges) {
    TaggerDesk desk;
    const std::string skin = "CONTROL type='PresetTagger' name='tags' bounds='10.00 10.00 200.00 100.00' "
                             "parent='root' layerMask='1'\n"
                             "PROPERTY control='tags' name='Rows' id='0' value='0'\n"
                             "PROPERTY control='tags' name='ArrowWidth' id='0' value='500'\n";
    BOOST_TEST_REQUIRE(desk.viewMan->parseSkin(skin.data(), static_cast<int32_t>(skin.size()), true));
    auto* tags = dynamic_cast<PX_View_PresetTagger*>(desk.root->findByName32("tags"));
    BOOST_TEST_REQUIRE(tags);
    BOOST_TEST(tags->Rows == 5);
    BOOST_TEST(tags->ArrowWidth == 40.0f);
    tags->setProperty("Rows", 0, "99");
    tags->setProperty("ArrowWidth", 0, "-3");
    BOOST_TEST(tags->Rows == 20);
    BOOST_TEST(tags->ArrowWidth == 5.0f);
    const std::string written = ContainerKit::written(tags);
    BOOST_TEST(ContainerKit::has(written, "name='Rows' id='0' value='20'"));
    BOOST_TEST(ContainerKit::has(written, "name='ArrowWidth' id='0' value='5.00'"));

    Tagger* twoLevel = desk.tagger({0, 0, 300, 208}, desk.panelBridge.metaCat);
    twoLevel->setProperty("Rows", 0, "6");
    BOOST_TEST(twoLevel->Rows == 13);
}

// The three layouts as a user sees them (looked at: a two-level grid with the arrow at the open
// category, two columns of ten features, character pairs).
BOOST_AUTO_TEST_CASE(pictures_of_the_three_layouts) {
    TaggerDesk desk;
    Tagger* twoLevel = desk.tagger({4, 4, 300, 208}, desk.panelBridge.metaCat);
    Tagger* flat = desk.tagger({4, 4, 300, 160}, desk.panelBridge.metaF);
    Tagger* pairs = desk.tagger({4, 4, 200, 160}, desk.panelBridge.metaCha);
    desk.colour("tag select", 0x2060C0FFu);
    for (Tagger* tagger : {twoLevel, flat, pairs})
        tagger->setColour(desk.viewMan->findColour("tag select"), 3);
    desk.panelBridge.arriveText(desk.panelBridge.metaCat, "Pads:Drones, Pads:PWM, Keys:Organs");
    desk.panelBridge.arriveText(desk.panelBridge.metaF, "Poly, Glide, Unison, Wide");
    desk.panelBridge.arriveText(desk.panelBridge.metaCha, "Dark, Soft, Vintage");
    SaverTaggerKit::picture("tagger_two_level", 308, 216, {twoLevel});
    BOOST_TEST(twoLevel->getOpenCategory() == 1);
    SaverTaggerKit::picture("tagger_flat", 308, 168, {flat});
    SaverTaggerKit::picture("tagger_characters", 208, 168, {pairs});
}

BOOST_AUTO_TEST_SUITE_END()
