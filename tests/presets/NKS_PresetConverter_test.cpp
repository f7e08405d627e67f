#include "Presets/NKS_ChunkProperties.h"
#include "Presets/NKS_Data.h"
#include "Presets/NKS_PresetConverter.h"
#include "Presets/SoundInfoChunk.h"
#include "tests/presets/NKS_TestVocabulary.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace NKS_Test;

namespace {

// A preset text with its header and some state behind it.
constexpr const char kFixture1[] = "/*@meta\n\nAuthor:\n'Lumen Pastiche'\n\nCategories:\n'Bass:Analogue, "
                                   "Keys:Mallets, Drums & Percussive:Toms, "
                                   "Drums & Percussive:Percussion'\n\nFeatures:\n'Mono, Effects, "
                                   "Sustained'\n\nCharacter:\n'Aggressive, Defined "
                                   "& Sparse, Clean, Narrow'\n\n*/\n";
// Blanks kept inside the author's quotes, text outside any quotes, escaped quotes in a category and
// a feature, line breaks around items, an empty last feature, the module state behind the header.
constexpr const char kFixture2[] =
    "/*@meta\n\nAuthor:'  Lumen Pastiche   '\n\nThis should be ignored\n\nDescription:\n'The Description'\n\n"
    "Usage:\n'The Usage'\n\nCategories:\n'Pads:Strings, \nPads : Vocals,\nPad\\'s : neeeh'\n\nFeatures:  ' "
    "\nSlow "
    "Release, \nSustained, \ntesting espace\\' <--here,\n\n'\n\nCharacter:\n'Static, Constant, Soft, Rich & "
    "Phat'\n\n*/\n\n#PX=Orca\n#Vers=10001\n#Endian=little\n#nm=24\n#ms=none\n#ms=ModWhl\n#ms=PitchW\n"
    "#ms=Breath\n#ms=Xpress\n#ms=Gate\n#ms=Velocity\n#ms=Pressure ";

NKS_PresetInfo info(NKS_StringList bankChain = {"Factory"}, std::string deviceType = "INST") {
    return {"TestProject", "NAVO", std::move(deviceType), std::move(bankChain)};
}

// Plays the mapping and the target: answers every mapping call with its canned lists, records
// each call with what it was given, and writes each call on the data as one line.
class RecordingDouble : public NKS_Mapping, public NKS_Data {
public:
    NKS_StringPairList typeAnswer;
    NKS_StringList modeAnswer;

    NKS_StringPairList typeCalls;
    NKS_StringList modeCalls;
    std::vector<NKS_StringList> featuresSeen, charactersSeen;
    std::vector<NKS_StringPairList> pairsSeen;
    NKS_StringList dataCalls;
    std::string state;

    NKS_StringPairList mapTypes(const NKS_StringPair& pair, const NKS_StringList& features,
                                const NKS_StringList& characters) override {
        typeCalls.push_back(pair);
        featuresSeen.push_back(features);
        charactersSeen.push_back(characters);
        return typeAnswer;
    }
    NKS_StringList mapModes(const std::string& feature, const NKS_StringPairList& categoryPairs,
                            const NKS_StringList& characters) override {
        modeCalls.push_back(feature);
        pairsSeen.push_back(categoryPairs);
        charactersSeen.push_back(characters);
        return modeAnswer;
    }
    void setString(const MsgPackKeyValuePairDefinition* key, std::string text) override {
        dataCalls.push_back(key->getName() + "=" + text);
    }
    void addBankChain(std::string text) override { dataCalls.push_back("bank=" + text); }
    void addMode(std::string text) override { dataCalls.push_back("mode=" + text); }
    void addType(std::string type) override { dataCalls.push_back("type=" + type); }
    void addType(std::string type, std::string subType) override {
        dataCalls.push_back("type=" + type + "/" + subType);
    }
    void setPluginState(const void* bytes, int32_t length) override {
        state = length < 0 ? "<negative length>"
                           : std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
        dataCalls.push_back("state");
    }
};

bool convert(RecordingDouble& d, const std::string& text, NKS_PresetInfo presetInfo = info()) {
    return NKS_PresetConverter::convert(&d, std::move(presetInfo), &d, text.data(),
                                        static_cast<int32_t>(text.size()));
}

// The text in a heap block of exactly its size, with no terminator behind it.
std::unique_ptr<char[]> unterminated(const std::string& text) {
    std::unique_ptr<char[]> block(new char[text.size()]);
    std::memcpy(block.get(), text.data(), text.size());
    return block;
}

} // namespace

BOOST_AUTO_TEST_SUITE(NKS_PresetConverter_convert)

BOOST_AUTO_TEST_CASE(fixture_1_a_plain_header) {
    BOOST_REQUIRE_EQUAL(std::strlen(kFixture1), 233u);
    RecordingDouble d;
    d.typeAnswer = {{"Bass", "Digital Bass"}};
    d.modeAnswer = {"Monophonic"};
    BOOST_TEST(convert(d, kFixture1));
    BOOST_TEST(show(d.typeCalls) == show({{"Bass", "Analogue"},
                                          {"Keys", "Mallets"},
                                          {"Drums & Percussive", "Toms"},
                                          {"Drums & Percussive", "Percussion"}}));
    BOOST_TEST(d.modeCalls == NKS_StringList({"Mono", "Effects", "Sustained"}),
               boost::test_tools::per_element());
    for (const NKS_StringList& features : d.featuresSeen)
        BOOST_TEST(features == NKS_StringList({"Mono", "Effects", "Sustained"}),
                   boost::test_tools::per_element());
    for (const NKS_StringList& characters : d.charactersSeen)
        BOOST_TEST(characters == NKS_StringList({"Aggressive", "Defined & Sparse", "Clean", "Narrow"}),
                   boost::test_tools::per_element());
    for (const NKS_StringPairList& pairs : d.pairsSeen) BOOST_TEST(show(pairs) == show(d.typeCalls));
    // Each type and mode once, although every call answered it; no comment without a description.
    BOOST_TEST(d.dataCalls == NKS_StringList({"name=TestProject", "vendor=NAVO", "deviceType=INST",
                                              "bank=Factory", "author=Lumen Pastiche",
                                              "type=Bass/Digital Bass", "mode=Monophonic", "state"}),
               boost::test_tools::per_element());
    BOOST_TEST(d.state == kFixture1);
}

BOOST_AUTO_TEST_CASE(fixture_2_escapes_blanks_and_invalid_answers) {
    BOOST_REQUIRE_EQUAL(std::strlen(kFixture2), 431u);
    RecordingDouble d;
    d.typeAnswer = {{"Bass", "Digital Bass"}, {"Naah", "DoesNotExist"}, {"Bass", ""}};
    d.modeAnswer = {"Monophonic", "DoesNotExist"};
    BOOST_TEST(convert(d, kFixture2, info({"Factory", "Factory"})));
    BOOST_TEST(show(d.typeCalls) == show({{"Pads", "Strings"}, {"Pads", "Vocals"}, {"Pad\\'s", "neeeh"}}));
    const NKS_StringList features = {"Slow Release", "Sustained", "testing espace\\' <--here"};
    BOOST_TEST(d.modeCalls == features, boost::test_tools::per_element());
    for (const NKS_StringList& f : d.featuresSeen)
        BOOST_TEST(f == features, boost::test_tools::per_element());
    for (const NKS_StringList& characters : d.charactersSeen)
        BOOST_TEST(characters == NKS_StringList({"Static", "Constant", "Soft", "Rich & Phat"}),
                   boost::test_tools::per_element());
    // Types sorted, once each, the invalid ones gone; a type alone through the one-text setter.
    BOOST_TEST(d.dataCalls == NKS_StringList({"name=TestProject", "vendor=NAVO", "deviceType=INST",
                                              "bank=Factory", "bank=Factory", "author=  Lumen Pastiche   ",
                                              "comment=The Description\n\nThe Usage", "type=Bass",
                                              "type=Bass/Digital Bass", "mode=Monophonic", "state"}),
               boost::test_tools::per_element());
    BOOST_TEST(d.state == kFixture2);
}

// The converter with the real data and the default mapping of the product vocabularies: the sound
// information it fills writes as a chunk and reads back the same.
BOOST_AUTO_TEST_CASE(a_preset_through_the_default_mapping_into_the_chunk) {
    NKS_DefaultMapping mapping("TestPlugin", kCategories, kFeatures, kCharacters);
    NKS_Data data;
    const std::string text =
        "/*@meta\n\nAuthor:\n'Q'\n\nDescription:\n'Warm pad'\n\nCategories:\n"
        "'Leads:Synth, Leads:Brass, Nowhere:Else'\n\nFeatures:\n'Mono, Glide, Poly, Chord'\n\n*/\n"
        "#PX=Marlo\n";
    BOOST_TEST(NKS_PresetConverter::convert(&data, info({"Marlo", "Tape", ""}), &mapping, text.c_str(),
                                            static_cast<int32_t>(text.size())));
    const SoundInfoChunk& s = data.soundInfo;
    BOOST_TEST(s.getStringProperty(&SoundInfoChunkProperty::COMMENT) == "Warm pad\n\n");
    BOOST_TEST(s.bankChain == NKS_StringList({"Marlo", "Tape"}), boost::test_tools::per_element());
    const std::vector<NKS_StringList> types = {{"Brass", "Synthetic Brass"},
                                               {"Synth Lead", "Classic Mono Lead"},
                                               {"Synth Lead", "Soft Lead"},
                                               {"Synth Misc", "Classic Synth"}};
    BOOST_TEST((s.types == types));
    // "Synthetic" once, however many features are known.
    BOOST_TEST(s.modes == NKS_StringList({"Chord", "Glide/Pitch Mod", "Monophonic", "Synthetic"}),
               boost::test_tools::per_element());
    BOOST_TEST(std::string(data.pluginState.begin(), data.pluginState.end()) == text);

    std::stringstream stream;
    const int32_t written = data.soundInfo.write(stream);
    SoundInfoChunk back;
    BOOST_TEST(back.read(stream, 0, static_cast<std::size_t>(written)));
    BOOST_TEST(back.bankChain == s.bankChain);
    BOOST_TEST(back.modes == s.modes);
    BOOST_TEST(back.getStringProperty(&SoundInfoChunkProperty::AUTHOR) == "Q");
}

BOOST_AUTO_TEST_CASE(without_categories_or_mapping_the_type_is_synth_misc) {
    PX_Test::LogCapture log;
    RecordingDouble d;
    d.typeAnswer = {{"Bass", ""}};
    d.modeAnswer = {"Monophonic"};
    const std::string noCategories = "/*@meta\nFeatures:'Mono'\n*/";
    BOOST_TEST(convert(d, noCategories));
    BOOST_TEST(log.contains("ALERT! NKS Preset Without Categories"));
    BOOST_TEST(d.typeCalls.empty());
    BOOST_TEST(d.modeCalls.size() == 1u);
    BOOST_TEST(std::count(d.dataCalls.begin(), d.dataCalls.end(), "type=Synth Misc") == 1);
    BOOST_TEST(std::count(d.dataCalls.begin(), d.dataCalls.end(), "mode=Monophonic") == 1);

    // Without a mapping, and with one whose vocabularies are empty, the same type and no mode.
    NKS_DefaultMapping empty("NoVocabularies", nullptr, nullptr, nullptr);
    for (NKS_Mapping* mapping : {static_cast<NKS_Mapping*>(nullptr), static_cast<NKS_Mapping*>(&empty)}) {
        RecordingDouble target;
        log.clear();
        BOOST_TEST(NKS_PresetConverter::convert(&target, info(), mapping, kFixture1,
                                                static_cast<int32_t>(std::strlen(kFixture1))));
        BOOST_TEST(!log.contains("ALERT!"));
        BOOST_TEST(target.dataCalls ==
                       NKS_StringList({"name=TestProject", "vendor=NAVO", "deviceType=INST", "bank=Factory",
                                       "author=Lumen Pastiche", "type=Synth Misc", "state"}),
                   boost::test_tools::per_element());
    }
}

BOOST_AUTO_TEST_CASE(an_incomplete_info_leaves_the_data_untouched) {
    struct Case {
        NKS_PresetInfo info;
        bool converts;
        const char* what;
    };
    const Case cases[] = {
        {info(), true, "complete"},
        {info({"Factory"}, "FX"), true, "FX"},
        {info({"A", "B", "C"}), true, "three banks"},
        {info({"Factory"}, "fx"), false, "lower-case device type"},
        {info({"Factory"}, "INST "), false, "device type with a blank"},
        {info({"Factory"}, ""), false, "no device type"},
        {info({}), false, "no bank"},
        {info({"A", "B", "C", "D"}), false, "four banks"},
        {info({"", "B"}), false, "empty first bank"},
        {{"", "NAVO", "INST", {"Factory"}}, false, "no name"},
        {{"TestProject", "", "INST", {"Factory"}}, false, "no vendor"},
    };
    PX_Test::LogCapture log;
    for (const Case& c : cases) {
        NKS_Data data;
        const std::string fresh = data.toString();
        log.clear();
        BOOST_TEST(NKS_PresetConverter::convert(&data, c.info, nullptr, kFixture1,
                                                static_cast<int32_t>(std::strlen(kFixture1))) == c.converts,
                   c.what);
        if (!c.converts) {
            BOOST_TEST(data.toString() == fresh, c.what);
            BOOST_TEST(data.pluginState.empty(), c.what);
            BOOST_TEST(!log.contains("NKS_PresetConverter"), c.what);
        }
    }

    // An empty second entry ends the bank chain after the first.
    RecordingDouble d;
    BOOST_TEST(convert(d, kFixture1, info({"Factory", "", "C"})));
    BOOST_TEST(std::count_if(d.dataCalls.begin(), d.dataCalls.end(),
                             [](const std::string& call) { return call.starts_with("bank="); }) == 1);

    log.clear();
    BOOST_TEST(!NKS_PresetConverter::convert(nullptr, info(), nullptr, kFixture1, 233));
    BOOST_TEST(log.contains("NKS_PresetConverter error, NKS_DATA pointer is NULL)"));
}

// The text is read within its length only: an unterminated block is never read past its end, a NUL
// inside it ends the header search, and the state keeps every byte of the given length.
BOOST_AUTO_TEST_CASE(the_header_is_read_within_the_given_length) {
    const std::string text = "/*@meta Author:'Someone' Categories:'Leads:Synth'";
    const std::unique_ptr<char[]> block = unterminated(text);
    RecordingDouble whole, cut;
    BOOST_TEST(
        NKS_PresetConverter::convert(&whole, info(), &whole, block.get(), static_cast<int32_t>(text.size())));
    BOOST_TEST(show(whole.typeCalls) == "(Leads, Synth)");
    BOOST_TEST(whole.state == text);
    // Cut inside the categories' value: no closing quote within the length.
    BOOST_TEST(
        NKS_PresetConverter::convert(&cut, info(), &cut, block.get(), static_cast<int32_t>(text.size() - 1)));
    BOOST_TEST(cut.typeCalls.empty());
    BOOST_TEST(cut.dataCalls[4] == "author=Someone");
    BOOST_TEST(cut.state == text.substr(0, text.size() - 1));

    const std::string withNul = std::string("/*@meta Author:'A'", 18) + '\0' + "Categories:'Leads:Synth'";
    RecordingDouble nul;
    BOOST_TEST(convert(nul, withNul));
    BOOST_TEST(nul.typeCalls.empty());
    BOOST_TEST(nul.state == withNul);

    for (const int32_t length : {0, -5}) {
        RecordingDouble none;
        BOOST_TEST(NKS_PresetConverter::convert(&none, info(), &none, block.get(), length));
        BOOST_TEST(none.dataCalls.size() == 6u); // name, vendor, device type, bank, type, state
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(NKS_PresetConverter_header)

// Malformed and odd header fields read as the key's value or as nothing, never past the text.
BOOST_AUTO_TEST_CASE(meta_fields_malformed_and_odd) {
    struct Case {
        std::string text;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"/*@meta\nAuthor:\n'Q'", "Author:", "Q"},
        {"/*@meta Author: \t\r\n 'Q'", "Author:", "Q"},     // blanks and line ends before the quote
        {"/*@meta Author:\x01'Q'", "Author:", "Q"},         // any control character
        {"Author:'Q' /*@meta", "Author:", ""},              // only after the marker
        {"/*meta Author:'Q'", "Author:", ""},               // no marker
        {"/*@meta Author 'Q'", "Author:", ""},              // no key
        {"/*@meta Author:", "Author:", ""},                 // the key ends the text
        {"/*@meta Author:   ", "Author:", ""},              // blanks end the text
        {"/*@meta Author: x'Q'", "Author:", ""},            // something else before the quote
        {"/*@meta Author:\xC2\xA0'Q'", "Author:", ""},      // a UTF-8 character is not a blank
        {"/*@meta Author:\"Q\"", "Author:", ""},            // double quotes are not quotes
        {"/*@meta Author:'Q", "Author:", ""},               // no closing quote
        {"/*@meta Author:'Q\\'", "Author:", ""},            // only an escaped one
        {"/*@meta Author:''", "Author:", ""},               // empty value
        {"/*@meta Author:'a\\'b'", "Author:", "a\\'b"},     // the escape stays
        {"/*@meta Author:'a\\\\'b'", "Author:", "a\\\\'b"}, // a quote after any backslash does not close
        {"/*@meta Author:' a \n b '", "Author:", " a \n b "},
        {"/*@meta */ #x Author:'late'", "Author:", "late"},        // anywhere after the marker
        {"/*@meta Author:'A' Author:'B'", "Author:", "A"},         // the first one
        {"/*@meta X:'Author:' Author:'B'", "Author:", " Author:"}, // the first occurrence, even in a value
        {"/*@meta Author:'Q'", "", ""},
        {"", "Author:", ""},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<char[]> block = unterminated(c.text);
        BOOST_TEST(getNKSMetaField(std::string_view(block.get(), c.text.size()), c.key) == c.value,
                   "[" << c.text << "]");
    }
}

BOOST_AUTO_TEST_CASE(lists_split_at_unescaped_separators) {
    struct Case {
        const char* text;
        NKS_StringList items;
    };
    const Case cases[] = {
        {"Mono, Effects,Sustained", {"Mono", "Effects", "Sustained"}},
        {" \nSlow Release, \nSustained, \ntesting espace\\' <--here,\n\n",
         {"Slow Release", "Sustained", "testing espace\\' <--here"}},
        {"a\\,b, c", {"a\\,b", "c"}}, // an escaped comma does not split, its backslash stays
        {"a\\\\,b", {"a\\\\", "b"}},  // two backslashes cancel each other
        {"a\\\\\\,b", {"a\\\\\\,b"}}, // three do not
        {",,a,, ,\t,", {"a"}},        // empty pieces, also after trimming, are dropped
        {"", {}},
        {" \r\n\t", {}},
        {"\xC3\xA9t\xC3\xA9 , x", {"\xC3\xA9t\xC3\xA9", "x"}},
    };
    for (const Case& c : cases) BOOST_TEST(parseNKSList(c.text) == c.items, boost::test_tools::per_element());
    BOOST_TEST(splitNKSList(",a, ,b,", ',') == NKS_StringList({"a", " ", "b"}),
               boost::test_tools::per_element());
    BOOST_TEST(trimNKSText(" \t\r\n a b \n") == "a b");
}

BOOST_AUTO_TEST_CASE(category_pairs) {
    struct Case {
        const char* text;
        NKS_StringPairList pairs;
    };
    const Case cases[] = {
        {"Pads:Strings, \nPads : Vocals,\nPad\\'s : neeeh",
         {{"Pads", "Strings"}, {"Pads", "Vocals"}, {"Pad\\'s", "neeeh"}}},
        {":Lead", {{"Lead", ""}}},            // an empty first piece is dropped
        {"Pads", {{"Pads", ""}}},             // a category alone
        {"Pads:", {{"Pads", ""}}},            //
        {"a: :b", {{"a", ""}}},               // a piece that trims to nothing stays, empty
        {" :x", {{"x", ""}}},                 // trimmed before the split
        {"a:b:c", {{"a", "b"}}},              // further pieces are ignored
        {"a\\:b:c", {{"a\\:b", "c"}}},        // an escaped colon does not split
        {"a, ,:, b", {{"a", ""}, {"b", ""}}}, // items without pieces are skipped
        {"", {}},
    };
    for (const Case& c : cases)
        BOOST_TEST(show(parseNKSCategoryPairs(c.text)) == show(c.pairs), "[" << c.text << "]");
}

BOOST_AUTO_TEST_CASE(line_ends) {
    struct Case {
        const char* text;
        const char* normalised;
    };
    const Case cases[] = {
        {"a\rb", "a\nb"},     // a lone CR
        {"a\r\nb", "a\r\nb"}, // a pair stays
        {"a\n\rb", "a\n\rb"}, // after an LF of the text
        {"a\r\rb", "a\n\nb"}, // an LF this pass made protects nothing
        {"\r", "\n"},         //
        {"\r\r\n", "\n\r\n"}, //
        {"\n\r\r", "\n\r\n"}, //
        {"", ""},             //
        {"Warm pad\n\n", "Warm pad\n\n"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        BOOST_TEST(normalizeLineEnds(text) == text.size());
        BOOST_TEST(text == c.normalised);
    }
    // The comment is normalised, the author is not.
    RecordingDouble d;
    BOOST_TEST(convert(d, "/*@meta Author:'a\rb' Description:'x\ry' Usage:'u\r\n' Categories:'Pads'"));
    BOOST_TEST(d.dataCalls[4] == "author=a\rb");
    BOOST_TEST(d.dataCalls[5] == "comment=x\ny\n\nu\r\n");
}

BOOST_AUTO_TEST_SUITE_END()
