// NKS_PresetConverter::convert over a mock that is both the mapping and the target: it checks
// every call's arguments as they arrive, crosses off what it expected and returns canned
// mapping results; afterwards nothing it expected may be left. Two fixtures, the second mock
// assigned over the first.
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/NKS_Data.h"
#include "Presets/NKS_Mapping.h"
#include "Presets/NKS_PresetConverter.h"
#include "SelfCheck/SelfCheck_Case.h"

#include <algorithm>
#include <string>

namespace {

// Removes the first entry equal to value; true when there was one.
template <typename List, typename Value>
bool crossOff(List& list, const Value& value) {
    // std::find uses operator==, so for pairs both members must match. One call removes one
    // occurrence, so a duplicate needs a duplicate entry.
    const auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

// Takes the list by value and sorts that copy, giving an order-free comparison without touching
// the caller's list.
template <typename List>
List sorted(List list) {
    std::sort(list.begin(), list.end());
    return list;
}

// convert receives this mock twice, as mapping and as target. The in fields are what the mock
// hands to the converter, and the out lists are what it expects to receive and crosses off. The
// Comp lists are sorted references that are never consumed.
class NKS_PresetConverter_Mock : public NKS_PresetConverter, public NKS_Mapping, public NKS_Data {
public:
    // The reference lists are sorted once here, so each call only has to sort its own arguments.
    NKS_PresetConverter_Mock(const char* input, const NKS_PresetInfo& info, const NKS_StringList& modesIn,
                             const NKS_StringList& modesOut, const NKS_StringPairList& typesIn,
                             const NKS_StringPairList& typesOut, const NKS_StringPairList& categories,
                             const NKS_StringList& features, const NKS_StringList& characters,
                             const std::string& author, const std::string& comment)
        : inInput(input), inInfo(info), inModeList(modesIn), inTypeList(typesIn), outModeList(modesOut),
          outTypeList(typesOut), outCategoryList(categories), outFeatureList(features),
          outCategoryComp(sorted(categories)), outFeatureComp(sorted(features)),
          outCharacterComp(sorted(characters)), Author(author), Comment(comment) {}

    //--- the mapping ---------------------------------------------------------------------------
    NKS_StringPairList mapTypes(const NKS_StringPair& categoryPair, const NKS_StringList& features,
                                const NKS_StringList& characters) override {
        const NKS_StringList featureCpy = sorted(features);
        BOOST_CHECK(featureCpy == outFeatureComp);
        const NKS_StringList charCpy = sorted(characters);
        BOOST_CHECK(charCpy == outCharacterComp);
        // Each category pair may be asked for only once, because crossOff removes it; a repeated
        // or unexpected pair fails.
        const bool found = crossOff(outCategoryList, categoryPair);
        BOOST_CHECK(found);
        // The same canned list comes back for every category. In the first fixture that is four
        // calls returning Bass/Digital Bass, yet outTypeList holds it once, so convert must add
        // each type once to pass.
        return inTypeList;
    }

    NKS_StringList mapModes(const std::string& feature, const NKS_StringPairList& categoryPairs,
                            const NKS_StringList& characters) override {
        const NKS_StringPairList catCpy = sorted(categoryPairs);
        BOOST_CHECK(catCpy == outCategoryComp);
        const NKS_StringList charCpy = sorted(characters);
        BOOST_CHECK(charCpy == outCharacterComp);
        const bool found = crossOff(outFeatureList, feature);
        BOOST_CHECK(found);
        // Three features each return the same modes. In the second fixture "DoesNotExist" is
        // returned but not expected, so convert must drop it and add "Monophonic" only once.
        return inModeList;
    }

    //--- the target ----------------------------------------------------------------------------
    void setString(const MsgPackKeyValuePairDefinition* key, std::string value) override {
        // Keys other than these five are accepted unchecked. DEVICETYPE is compared with the
        // literal "INST", not with inInfo.deviceType.
        if (key == &SoundInfoChunkProperty::AUTHOR)
            BOOST_CHECK_EQUAL(value, Author);
        else if (key == &SoundInfoChunkProperty::NAME)
            BOOST_CHECK_EQUAL(value, inInfo.name);
        else if (key == &SoundInfoChunkProperty::COMMENT)
            BOOST_CHECK_EQUAL(value, Comment);
        else if (key == &SoundInfoChunkProperty::VENDOR)
            BOOST_CHECK_EQUAL(value, inInfo.vendor);
        else if (key == &SoundInfoChunkProperty::DEVICETYPE)
            BOOST_CHECK_EQUAL(value, "INST");
    }
    // Only records the bank chain entries.
    void addBankChain(std::string value) override { receivedBankChain.push_back(value); }
    void addMode(std::string mode) override {
        if (!crossOff(outModeList, mode)) BOOST_CHECK(false);
    }
    void addType(std::string type) override {
        // The one-argument form must match an expected pair with an empty sub-type, such as
        // {"Bass", ""} in the second fixture.
        if (!crossOff(outTypeList, NKS_StringPair(type, ""))) BOOST_CHECK(false);
    }
    void addType(std::string type, std::string subType) override {
        if (!crossOff(outTypeList, NKS_StringPair(type, subType))) BOOST_CHECK(false);
    }
    void setPluginState(const void* data, int32_t size) override {
        // Built with the explicit size so every byte is compared. The plugin state must be the
        // whole input, meta block and trailing lines included.
        const std::string inData(static_cast<const char*>(data), static_cast<std::size_t>(size));
        BOOST_CHECK_EQUAL(inData, inInput);
    }

    void checkConversion() {
        // this is passed as the mapping (first argument) and as the target (third), with the
        // input's length narrowed to int32_t.
        NKS_PresetConverter::convert(this, inInfo, this, inInput.c_str(),
                                     static_cast<int32_t>(inInput.size()));
        // Nothing expected may be left over; a remaining entry means convert skipped a category,
        // feature, mode or type.
        BOOST_CHECK_EQUAL(outModeList.size(), 0);
        BOOST_CHECK_EQUAL(outTypeList.size(), 0);
        BOOST_CHECK_EQUAL(outCategoryList.size(), 0);
        BOOST_CHECK_EQUAL(outFeatureList.size(), 0);
    }

    std::string inInput;
    NKS_PresetInfo inInfo;
    NKS_StringList inModeList;
    NKS_StringPairList inTypeList;
    NKS_StringList outModeList;
    NKS_StringPairList outTypeList;
    NKS_StringPairList outCategoryList;
    NKS_StringList outFeatureList;
    NKS_StringPairList outCategoryComp;
    NKS_StringList outFeatureComp;
    NKS_StringList outCharacterComp;
    std::string Author;
    std::string Comment;
    NKS_StringList receivedBankChain;
};

} // namespace

PX_SELFCHECK_CASE(NKS_PresetConverter_convert) {
    // Author in quotes, and four category pairs over three categories. The expected lists below
    // mirror them exactly, and the comment is expected empty.
    const char* input =
        "/*@meta\n\nAuthor:\n'Lumen Pastiche'\n\nCategories:\n'Bass:Analogue, Keys:Mallets, Drums & "
        "Percussive:Toms, Drums & Percussive:Percussion'\n\nFeatures:\n'Mono, Effects, "
        "Sustained'\n\nCharacter:\n'Aggressive, Defined & Sparse, Clean, Narrow'\n\n*/\n";
    NKS_PresetInfo info;
    info.name = "TestProject";
    info.vendor = "NAVO";
    info.deviceType = "INST";
    info.bankChain.push_back("Factory");
    NKS_StringList inModes = {"Monophonic"};
    NKS_StringList outModes = {"Monophonic"};
    NKS_StringPairList inTypes = {{"Bass", "Digital Bass"}};
    NKS_StringPairList outTypes = {{"Bass", "Digital Bass"}};
    NKS_StringPairList categories = {{"Bass", "Analogue"},
                                     {"Keys", "Mallets"},
                                     {"Drums & Percussive", "Toms"},
                                     {"Drums & Percussive", "Percussion"}};
    NKS_StringList features = {"Mono", "Effects", "Sustained"};
    NKS_StringList characters = {"Aggressive", "Defined & Sparse", "Clean", "Narrow"};

    NKS_PresetConverter_Mock mock(input, info, inModes, outModes, inTypes, outTypes, categories, features,
                                  characters, "Lumen Pastiche", "");
    mock.checkConversion();

    // The expected values fix the parse. Author keeps its inner spaces. Text between sections is
    // ignored. Description and Usage join with a blank line into the comment. "Pads : Vocals"
    // yields {"Pads", "Vocals"}, and escaped quotes stay as written, e.g. Pad\'s.
    input = "/*@meta\n\nAuthor:'  Lumen Pastiche   '\n\nThis should be ignored\n\nDescription:\n'The "
            "Description'\n\nUsage:\n'The Usage'\n\nCategories:\n'Pads:Strings, \nPads : Vocals,\nPad\\'s : "
            "neeeh'\n\nFeatures:  ' \nSlow Release, \nSustained, \ntesting espace\\' "
            "<--here,\n\n'\n\nCharacter:\n"
            "'Static, Constant, Soft, Rich & Phat'\n\n*/\n\n#PX=Orca\n#Vers=10001\n#Endian=little\n#nm=24\n"
            "#ms=none\n#ms=ModWhl\n#ms=PitchW\n#ms=Breath\n#ms=Xpress\n#ms=Gate\n#ms=Velocity\n#ms=Pressure ";
    // info now holds "Factory" twice.
    info.bankChain.push_back("Factory");
    inModes = {"Monophonic", "DoesNotExist"};
    outModes = {"Monophonic"};
    // {"Naah", "DoesNotExist"} comes back from mapTypes but is absent from outTypes, so convert
    // must leave it out.
    inTypes = {{"Bass", "Digital Bass"}, {"Naah", "DoesNotExist"}, {"Bass", ""}};
    outTypes = {{"Bass", "Digital Bass"}, {"Bass", ""}};
    categories = {{"Pads", "Strings"}, {"Pads", "Vocals"}, {"Pad\\'s", "neeeh"}};
    features = {"Slow Release", "Sustained", "testing espace\\' <--here"};
    characters = {"Static", "Constant", "Soft", "Rich & Phat"};

    // The fresh mock is assigned over the first. The first's lists were already emptied and
    // checked, so nothing is carried into the second conversion.
    mock = NKS_PresetConverter_Mock(input, info, inModes, outModes, inTypes, outTypes, categories, features,
                                    characters, "  Lumen Pastiche   ", "The Description\n\nThe Usage");
    mock.checkConversion();
}
