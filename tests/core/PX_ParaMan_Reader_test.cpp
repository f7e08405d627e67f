#include "PX_Files/PX_FilePath.h"
#include "PX_Files/PX_Filesystem.h"
#include "tests/core/ParaManTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

using ParaManTest::Rig;
namespace PT = ParaManTest;

namespace {

// The size counts the terminating zero, so the reader gets the whole C string; rig.block() follows
// every read, before any value is checked.
void read(Rig& rig, const std::string& text, int32_t mode = 0) {
    rig.manager->readStateInfo(text.c_str(), static_cast<int32_t>(text.size()) + 1, mode);
    rig.block();
}

// Maps the kit's parameter index to the manager's number before reading the value.
float value(Rig& rig, int32_t index) {
    return rig.manager->getValue(rig.number(index), false);
}

std::string stateOf(Rig& rig) {
    int32_t size = 0;
    // The returned text is copied by its reported size, so any zero bytes inside it survive.
    const char* text = rig.manager->writeStateInfo(&size, 0, nullptr);
    return std::string(text, static_cast<std::size_t>(size));
}

const std::string kHead = "#PX=Marlo\n#Vers=1\n#Endian=little\n";

// What the reader reports it did not take, line by line.
struct LinesHeard : PX_StateReadObserver {
    // Records each refused line as "line N: reason" so it can be compared exactly.
    void lineNotTaken(int32_t lineNumber, const char* reason) override {
        lines.push_back("line " + std::to_string(lineNumber) + ": " + reason);
    }
    std::vector<std::string> lines;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ParaMan_Reader)

BOOST_AUTO_TEST_CASE(the_observer_hears_each_line_not_taken_and_nothing_of_a_written_state) {
    Rig rig;
    LinesHeard heard;
    rig.manager->setReadObserver(&heard);
    // A state the rig wrote itself, read back in both modes, must raise no refusal, and so must a
    // text with comments, blanks, a comma decimal, a quoted value text and Mode at its lowest
    // value of -5.
    for (const int32_t mode : {0, 1}) read(rig, stateOf(rig), mode);
    read(rig,
         kHead + "#cm=Tape\nGain = 15 // a comment\n/* block\n comment */Mix=0,25\nMode='m3'\nMode=-5\n");
    BOOST_TEST(heard.lines == std::vector<std::string>{}, "taken whole");

    const struct {
        std::string text;
        const char* heard;
    } cases[] = {
        {kHead + "#cm=Tape\nGain=loud\n", "line 5: value 'loud' of 'Tape/Gain' is not a number"},
        {kHead + "#cm=Tape\nGain=15dB\n", "line 5: value '15dB' of 'Tape/Gain' is not a number"},
        {kHead + "#cm=Tape\nGain=101\n", "line 5: value '101' of 'Tape/Gain' is outside 0 to 100"},
        {kHead + "#cm=Tape\nMode=2.5\n", "line 5: value '2.5' of 'Tape/Mode' is not a whole number"},
        {kHead + "#cm=Tape\nMode=m3\n", "line 5: value 'm3' of 'Tape/Mode' is not a whole number"},
        {kHead + "#cm=Tape\nMode=11\n", "line 5: value '11' of 'Tape/Mode' is outside -5 to 10"},
        {kHead + "#cm=Tape\nMode='m11'\n",
         "line 5: value 'm11' of 'Tape/Mode' is not one of 'm-5', 'm-4', 'm-3', 'm-2', 'm-1', 'm0'"},
        {kHead + "#cm=Nope\nGain=1\n", "line 4: unknown module 'Nope'"},
        {kHead + "#cm=Tape\n\nNope=1\n", "line 6: unknown parameter 'Nope' of module 'Tape'"},
        {kHead + "Gain=1\n", "line 4: parameter 'Gain' before any #cm= line"},
        {kHead + "#cm=Tape\nGain 1\n", "line 5: expected NAME=VALUE, got 'Gain1'"},
        {kHead + "#cm=Tape\nGain=\n", "line 5: expected NAME=VALUE, got 'Gain='"},
        {kHead + "#cm=Tape\n!Switch=1\n", "line 5: switch '!Switch' ignored"},
        {kHead + "#cm=Tape\n<? this is no script ?>\n", "line 5: the script does not compile"},
        {kHead + "#cm=Tape\nBlob=x\n", "line 5: 'Blob' names no binary block ('x')"},
        {kHead + "#cm=Tape\nBlob=0\n$$$$12\nbroken\n",
         "line 5: binary block 0 of 'Blob' is missing or broken"},
        {kHead + "#cm=Tape\n" + std::string(260, 'x') + "\n", "line 5: longer than 251 characters"},
        // Lines count from the start of the text, the meta block before the settings included.
        {"/*@meta\nAuthor:\n'someone'\n*/\n" + kHead + "#cm=Tape\nGain=loud\n",
         "line 9: value 'loud' of 'Tape/Gain' is not a number"},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.text) {
            heard.lines.clear();
            read(rig, c.text);
            BOOST_TEST_REQUIRE(!heard.lines.empty());
            // Only the first report is checked, and only as a prefix, so longer reasons such as
            // the list of value texts match on their start.
            BOOST_TEST(heard.lines[0].rfind(c.heard, 0) == 0u, heard.lines[0]);
        }
    }
    // Detached before heard goes out of scope, since heard is destroyed before rig.
    rig.manager->setReadObserver(nullptr);
}

BOOST_AUTO_TEST_CASE(lines_read_with_comments_blanks_and_quotes) {
    Rig rig;
    // "0,25" reads as 0.25, and the quoted 'm3' is looked up among Mode's value texts, giving 3.
    read(rig, kHead + "#cm=Tape\nGain = 15 // a comment\n/* block\n comment */Mix=0,25\nMode='m3'\n");
    BOOST_TEST(value(rig, PT::kGain) == 15.0f);
    BOOST_TEST(value(rig, PT::kMix) == 0.25f);
    BOOST_TEST(value(rig, PT::kMode) == 3.0f);
}

BOOST_AUTO_TEST_CASE(defaults_apply_from_the_first_section_unless_switched_off) {
    Rig rig;
    rig.manager->setParameter(rig.number(PT::kGain), 40.0f, 44100.0f, true);
    rig.manager->setParameter(rig.number(PT::kMix), 0.75f, 44100.0f, true);
    // A parameter line before any #cm= section is refused, so Gain stays at 40.
    read(rig, kHead + "Gain=1\n"); // no section: nothing changes
    BOOST_TEST(value(rig, PT::kGain) == 40.0f);
    // #defaults=no leaves alone the parameters the text does not name, so Mix stays at 0.75.
    read(rig, kHead + "#defaults=no\n#cm=Tape\nGain=20\n");
    BOOST_TEST(value(rig, PT::kGain) == 20.0f);
    BOOST_TEST(value(rig, PT::kMix) == 0.75f);
    // Without that line, Mix, which the text does not name, goes back to its default of 0.5 while
    // Gain takes 30.
    read(rig, kHead + "#cm=Tape\nGain=30\n");
    BOOST_TEST(value(rig, PT::kGain) == 30.0f);
    BOOST_TEST(value(rig, PT::kMix) == 0.5f); // reset to its default
}

BOOST_AUTO_TEST_CASE(lock_lines_and_instance_settings_only_in_host_state) {
    const std::string text = kHead + "#cm=Tape\nLocal=1\nMix=0.5\n#lock=Tape:Mix\n";
    Rig preset;
    // In mode 0 the #lock line and Local=1 are passed over; in mode 1 both take effect.
    read(preset, text, 0);
    BOOST_TEST(
        !(preset.manager->getParameterRecord(preset.number(PT::kMix), false)->flags & PX_ParamFlag::Locked));
    BOOST_TEST(value(preset, PT::kLocal) == 0.0f);
    Rig host;
    read(host, text, 1);
    BOOST_TEST(
        (host.manager->getParameterRecord(host.number(PT::kMix), false)->flags & PX_ParamFlag::Locked) != 0u);
    BOOST_TEST(value(host, PT::kLocal) == 1.0f);
}

BOOST_AUTO_TEST_CASE(long_lines_split_and_dollars_end_the_text) {
    Rig rig;
    PX_Test::LogCapture log;
    // "$$" ends the text in the middle of the Mix line: Mix=0.1 is still taken, but Mode=4 after
    // it is never read and stays 0.
    read(rig, kHead + "#cm=Tape\n" + std::string(251, 'x') + "YGain=12\nGain=13\nMix=0.1$$ab\nMode=4\n");
    BOOST_TEST(value(rig, PT::kGain) == 13.0f); // "Gain=12" lost its first character to the split
    BOOST_TEST(value(rig, PT::kMix) == 0.1f);
    BOOST_TEST(value(rig, PT::kMode) == 0.0f);
}

BOOST_AUTO_TEST_CASE(switches_from_a_preset_are_ignored) {
    Rig rig;
    PX_Test::LogCapture log;
    // A line starting with "!" is a switch; read in mode 0, it is logged and dropped.
    read(rig, kHead + "#cm=Tape\n!PRINT_BINARY_STATE=YES\n");
    BOOST_TEST(log.contains("switch '!PRINT_BINARY_STATE' ignored"));
}

BOOST_AUTO_TEST_CASE(source_maps_follow_names_and_renames) {
    Rig rig(0, 0, 0, "Harness", nullptr, {"Env1", "Velocity", "Key Follow"});
    // File sources: none, ADSR1 (-> Env1), Velocity, Unknown.
    read(rig, kHead + "#nm=4\n#ms=none\n#ms=ADSR1\n#ms=Velocity\n#ms=Unknown\n#cm=Tape\nSelA=1\nSelB=2\n");
    const char* const* names = nullptr;
    rig.manager->getValueTexts(rig.number(PT::kSelectA), &names);
    BOOST_REQUIRE(names);
    // The stored value, cast to an int, picks the entry in the rig's value texts.
    BOOST_TEST(std::string(names[static_cast<int32_t>(value(rig, PT::kSelectA))]) == "Env1");
    BOOST_TEST(std::string(names[static_cast<int32_t>(value(rig, PT::kSelectB))]) == "Velocity");
}

BOOST_AUTO_TEST_CASE(byte_swapped_raw_chunks_are_converted_in_a_copy) {
    Rig rig;
    std::string text = kHead + "#cm=Tape\nBlob=0\n";
    // A zero ends the text, then padding brings the chunk to a 4-byte boundary.
    text.push_back('\0');
    while (text.size() % 4) text.push_back('\0');
    const unsigned char chunk[24] = {'P', 'X', 'b', 'c', 0, 0, 0, 8, 0, 0, 0, 0,
                                     0,   0,   0,   0,   1, 2, 3, 4, 5, 6, 7, 8};
    text.append(reinterpret_cast<const char*>(chunk), sizeof(chunk));
    const std::string original = text;
    // The size already includes the zero and the padding, so no +1 is added here.
    rig.manager->readStateInfo(text.data(), static_cast<int32_t>(text.size()), 0);
    BOOST_TEST(text == original); // the caller's buffer is untouched
    // Each 4-byte group of the payload comes back reversed: 1, 2, 3, 4 becomes 4, 3, 2, 1.
    const unsigned char expected[8] = {4, 3, 2, 1, 8, 7, 6, 5};
    BOOST_TEST(std::memcmp(rig.tape->getValueCell(PT::kBlob), expected, 8) == 0);
}

// Labels count only outside the quoted texts and before the block's "*/": a description that
// holds "Character: " is no character text, and what the writer made of it reads back the same.
BOOST_AUTO_TEST_CASE(meta_labels_inside_texts_are_text) {
    // Each case pairs a raw text with the three meta texts it must yield; an empty string means
    // the label is absent.
    struct Case {
        std::string text;
        std::string description, usage, character;
    };
    const std::vector<Case> cases = {
        {"/*@meta\n\nDescription:\n'warm\nCharacter: x'\n\nCharacter:\n'soft'\n\n*/\n", "warm\nCharacter: x",
         "", "soft"},
        {"/*@meta\n\nDescription:\n'Usage: \\'x\\''\n\nUsage:\n'y'\n\n*/\n", "Usage: 'x'", "y", ""},
        {"/*@meta\n\nUsage:\n'u'\n\n*/\n#cm=Tape\n// Character: 'not meta'\n", "", "u", ""},
    };
    // A null meta text is taken as empty.
    auto meta = [](Rig& rig, int32_t which) {
        const char* text = rig.manager->getMetaText(which);
        return std::string(text ? text : "");
    };
    for (const Case& c : cases) {
        Rig rig;
        read(rig, c.text + kHead);
        BOOST_TEST(meta(rig, PX_ParaMan::kDescription) == c.description, c.text);
        BOOST_TEST(meta(rig, PX_ParaMan::kUsage) == c.usage, c.text);
        BOOST_TEST(meta(rig, PX_ParaMan::kCharacter) == c.character, c.text);
        // The state written from what was read must read back and write out to the same bytes.
        const std::string written = stateOf(rig);
        Rig again;
        read(again, written);
        BOOST_TEST(stateOf(again) == written, c.text);
    }
}

// Texts as the older writer wrote them, meta texts unescaped: a value ends at the first quote
// that has no backslash directly before it, the Author is taken as it stands and the other texts
// decode their backslash escapes (a backslash before any other character keeps the backslash and
// loses the character).
BOOST_AUTO_TEST_CASE(older_meta_texts_read_as_they_always_did) {
    struct Case {
        std::string value; // as it stands between the quotes
        std::string author, description;
    };
    // Example: the value AC\DC stays AC\DC as the Author, while as the Description the backslash
    // before D keeps itself and drops the D, giving AC\C; a backslash followed by n becomes CR LF.
    const std::vector<Case> cases = {
        {"AC\\DC", "AC\\DC", "AC\\C"},
        {"it\\'s", "it\\'s", "it's"},
        {"x\\\\'y", "x\\\\'y", "x\\'y"}, // a quote after a backslash never ends the value
        {"C:\\\\srv\\\\x", "C:\\\\srv\\\\x", "C:\\srv\\x"},
        {"one\\ntwo\\tx", "one\\ntwo\\tx", "one\r\ntwo\tx"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        Rig rig;
        // The same raw value goes under both labels, and Gain=12 after the block checks that the
        // settings still read.
        read(rig, "/*@meta\n\nAuthor:\n'" + c.value + "'\n\nDescription:\n'" + c.value + "'\n\n*/\n" + kHead +
                      "#cm=Tape\nGain=12\n");
        BOOST_TEST(std::string(rig.manager->getMetaText(PX_ParaMan::kAuthor)) == c.author, c.value);
        BOOST_TEST(std::string(rig.manager->getMetaText(PX_ParaMan::kDescription)) == c.description, c.value);
        BOOST_TEST(value(rig, PT::kGain) == 12.0f, c.value);
    }
}

BOOST_AUTO_TEST_CASE(malformed_texts_and_chunks_never_crash) {
    Rig source;
    // Size 4 includes the terminating zero, so the good state carries a text parameter.
    source.manager->setParameterValueComplex(source.number(PT::kName), "abc", 4);
    const std::string good = stateOf(source);
    const std::vector<std::string> table = {
        "",
        "#",
        "=",
        "/*@meta\n\nAuthor:\n'unterminated",
        "/*@meta\n\nAuthor:\n'x'\n",
        kHead + "$$$$",
        kHead + "#cm=Tape\nBlob=0\n$$$$0\n",
        kHead + "#cm=Tape\nBlob=0\n$$$$99999999999999999999\n?!",
        kHead + "#cm=Tape\nBlob=0\n$$$$1000001\n",
        kHead + "#cm=Tape\nBlob=0\n$$$$4\nzzzz",
        kHead + "#cm=Tape\nBlob=7\nName=x\n",
        kHead + "#nm=999999999\n#ms=a\n#nv=-4\n#mv=b\n#cm=Tape\nSelA=99999\n",
        kHead + "#cm=Tape\n/* never closed",
        kHead + "#cm=Tape\nGain='",
        kHead + "#lock=\n#lock=::::::::::::\n#cm=\n",
        kHead + "#cm=Tape\nRoute=none:assigned\n<? unknown.path.here = 1; ?>\nGain=3\n",
    };
    for (const std::string& text : table) {
        Rig rig;
        // Each text is read in both modes on a fresh rig and passed without a terminating zero.
        rig.manager->readStateInfo(text.data(), static_cast<int32_t>(text.size()), 1);
        rig.manager->readStateInfo(text.data(), static_cast<int32_t>(text.size()), 0);
    }
    // Every truncation, and a bit flipped at every 7th byte, of a real state text.
    Rig rig;
    // Truncations at every third byte, the zero-length one included.
    for (std::size_t cut = 0; cut <= good.size(); cut += 3)
        rig.manager->readStateInfo(good.data(), static_cast<int32_t>(cut), 1);
    uint32_t seed = 99;
    for (std::size_t i = 0; i < good.size(); i += 7) {
        std::string flipped = good;
        // A linear congruential step; seed >> 29 leaves 0 to 7, so exactly one bit of the byte is
        // flipped.
        seed = seed * 1664525u + 1013904223u;
        flipped[i] = static_cast<char>(flipped[i] ^ (1 << (seed >> 29)));
        rig.manager->readStateInfo(flipped.data(), static_cast<int32_t>(flipped.size()), 1);
    }
    // A short fuzz run of random bytes led by real lines.
    for (int32_t round = 0; round < 200; ++round) {
        std::string noise = kHead + "#cm=Tape\n";
        for (int32_t k = 0; k < 300; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const char alphabet[] = "$#=/*<?>'\n\r :!0123456789cbXPGain.-";
            // The alphabet is made of the reader's syntax characters so the noise keeps hitting
            // its parsing paths; sizeof minus one leaves the closing zero out of the pick.
            noise.push_back(alphabet[(seed >> 24) % (sizeof(alphabet) - 1)]);
        }
        // round % 3 cycles through modes 0, 1 and 2.
        rig.manager->readStateInfo(noise.data(), static_cast<int32_t>(noise.size()), round % 3);
    }
    // After every read has returned, the manager's state-info level must be back at 0.
    BOOST_TEST(rig.manager->getStateInfoLevel() == 0);
}

BOOST_AUTO_TEST_CASE(revision_is_reported_with_the_end_message) {
    Rig rig;
    read(rig, kHead + "#cm=Tape\nGain=1\n");
    const auto& messages = rig.core->listener->messages;
    bool seen = false;
    for (const auto& m : messages)
        if (m.message == 77 && m.argument == PX_ParaMan::kRevision && m.mode == 0) seen = true;
    BOOST_TEST(seen);
}

BOOST_AUTO_TEST_CASE(revision_of_the_text_goes_with_the_end_message) {
    Rig rig;
    // A Rev line in the PCore section sets the argument that goes with message 77.
    read(rig, kHead + "#cm=PCore\nRev=3000\n");
    bool seen = false;
    for (const auto& m : rig.core->listener->messages)
        if (m.message == 77 && m.argument == 3000) seen = true;
    BOOST_TEST(seen);
}

BOOST_AUTO_TEST_CASE(module_preset_ends_at_another_modules_section) {
    Rig rig;
    const std::string text = "#cm=Tape\nGain=5\n#cm=PCore\nSwing=3\n#cm=Tape\nMix=0.1\n";
    // The text is handed in as a module preset for Tape; reading stops at the #cm=PCore section,
    // so Gain=5 is taken but the later Mix=0.1 is not, and Mix keeps its default of 0.5.
    rig.manager->receive(nullptr, PX_ParaMan::kMessageModulePreset, rig.tape->getModuleIndex(),
                         const_cast<char*>(text.c_str()));
    rig.block();
    BOOST_TEST(value(rig, PT::kGain) == 5.0f);
    BOOST_TEST(value(rig, PT::kMix) == 0.5f);
}

BOOST_AUTO_TEST_CASE(load_preset_reads_pxt_and_fxp_files) {
    Rig rig;
    {
        PX_Test::LogCapture log;
        BOOST_TEST(!rig.core->loadPreset("/patches/t.pxt")); // no file system yet: refused, nothing thrown
        BOOST_TEST(log.contains("Plugin must call createFilesystem() in it's constructor!"));
    }
    rig.core->createFilesystem();
    const std::string text = kHead + "#cm=Tape\nGain=21\n";
    // The file holds the text together with its terminating zero.
    BOOST_REQUIRE(rig.core->filesystem->replaceFile(PX_FilePath("/patches/t.pxt"), text.c_str(),
                                                    static_cast<int64_t>(text.size()) + 1));
    BOOST_TEST(rig.core->loadPreset("/patches/t.pxt"));
    rig.block();
    BOOST_TEST(value(rig, PT::kGain) == 21.0f);
    // An .fxp file: its first 60 bytes are a header the reader never sees.
    std::string fxp(60, '#');
    fxp += kHead + "#cm=Tape\nGain=22\n";
    BOOST_REQUIRE(rig.core->filesystem->replaceFile(PX_FilePath("/patches/t.fxp"), fxp.c_str(),
                                                    static_cast<int64_t>(fxp.size()) + 1));
    BOOST_TEST(rig.core->loadPreset("/patches/t.fxp"));
    rig.block();
    BOOST_TEST(value(rig, PT::kGain) == 22.0f);
    const std::string tiny = "short";
    BOOST_REQUIRE(rig.core->filesystem->replaceFile(PX_FilePath("/patches/s.fxp"), tiny.c_str(), 5));
    // Five bytes cannot hold the 60-byte header, so this .fxp is refused, like a file that does
    // not exist.
    BOOST_TEST(!rig.core->loadPreset("/patches/s.fxp"));
    BOOST_TEST(!rig.core->loadPreset("/patches/missing.pxt"));
}

BOOST_AUTO_TEST_SUITE_END()
