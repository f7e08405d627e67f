#include "tests/core/ParaManTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using ParaManTest::Rig;
namespace PT = ParaManTest;

namespace {

std::string goldenPath(const char* name) {
    return std::string(PX_CORE_GOLDEN_DIR) + "/" + name;
}

std::string stateOf(Rig& rig, const char* header = nullptr) {
    int32_t size = 0;
    const char* text = rig.manager->writeStateInfo(&size, 0, header);
    BOOST_REQUIRE(text);
    return std::string(text, static_cast<std::size_t>(size));
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A core whose extra module "GC1: Group" can be saved as a module preset.
class GroupCore : public PT::Core {
public:
    void createModules() override {
        PT::Core::createModules();
        group = new PT::Module(this, "GC1: Group");
        addModule(group);
    }
    PT::Module* group = nullptr;
};

// Every line the reader does not take, with its number and reason.
struct Refusals : PX_StateReadObserver {
    void lineNotTaken(int32_t lineNumber, const char* reason) override {
        if (lines.size() < 8) lines.push_back("line " + std::to_string(lineNumber) + ": " + reason);
        ++count;
    }
    std::vector<std::string> lines;
    int32_t count = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ParaMan_Writer)

BOOST_AUTO_TEST_CASE(default_state_matches_the_golden_text_byte_for_byte) {
    Rig rig;
    const std::string state = stateOf(rig);
    const std::string path = goldenPath("default_state.pxt");
    if (std::getenv("PX_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << state;
    std::ifstream in(path, std::ios::binary);
    BOOST_REQUIRE_MESSAGE(in, "golden file missing: " + path);
    std::stringstream golden;
    golden << in.rdbuf();
    BOOST_TEST(state == golden.str());
}

BOOST_AUTO_TEST_CASE(write_read_write_gives_the_same_bytes_and_keeps_every_value) {
    Rig rig;
    rig.manager->setParameter(rig.number(PT::kGain), 15.0f, 44100.0f, true);
    rig.manager->setParameter(rig.number(PT::kMode), 7.0f, 44100.0f, true);
    rig.manager->setParameter(rig.number(PT::kMix), 0.25f, 44100.0f, true);
    rig.manager->setParameterValueComplex(rig.number(PT::kName), "tape name", 10);
    const unsigned char blob[8] = {1, 2, 3, 0, 0xFF, 0x80, 7, 9};
    rig.manager->setParameterValueComplex(rig.number(PT::kBlob), blob, 8);
    const std::string first = stateOf(rig);
    BOOST_TEST(has(first, "Gain=15.00\n"));
    BOOST_TEST(has(first, "$$$$"));

    Rig other;
    other.manager->readStateInfo(first.data(), static_cast<int32_t>(first.size()), 1);
    other.block();
    const std::string second = stateOf(other);
    BOOST_TEST(second == first);
    for (int32_t n = 0; n < rig.manager->getTableCount(); ++n) {
        const ParameterInfo* info = rig.manager->getParameterRecord(n, false);
        if (info->getKind() == k_complex || info->getKind() == k_meter || (info->flags & 0x500)) continue;
        BOOST_TEST(other.manager->getValue(n, false) == rig.manager->getValue(n, false), info->shortName);
    }
    BOOST_TEST(std::memcmp(other.tape->getValueCell(PT::kBlob), blob, 8) == 0);
    BOOST_TEST(std::string(static_cast<const char*>(other.tape->getValueCell(PT::kName))) == "tape name");
}

BOOST_AUTO_TEST_CASE(text_layout_header_product_lines_and_padding) {
    Rig rig;
    const std::string state = stateOf(rig, "#pgm=Init");
    BOOST_TEST(state.rfind("#pgm=Init\n#PX=", 0) == 0);
    BOOST_TEST(has(state, "\n#Endian=little\n"));
    BOOST_TEST(has(state, "\n#cm=Tape\n"));
    BOOST_TEST(!has(state, "Level="));  // meters are never written
    BOOST_TEST(!has(state, "Hidden=")); // nor parameters kept out of presets
    // The chunk section ends the string: everything before it is one text without zero bytes.
    BOOST_TEST(state.find('\0') == state.size() - 2);
}

BOOST_AUTO_TEST_CASE(do_not_save_instance_drops_the_instance_settings) {
    Rig rig;
    const std::string with = stateOf(rig);
    for (const char* name : {"ChLay=", "SurrO=", "GScale=", "GFile="})
        BOOST_TEST(has(with, std::string("\n") + name));
    rig.manager->setParameter(rig.manager->fixedNumber(PX_ParaMan::kInstance), 1.0f, 44100.0f, true);
    const std::string without = stateOf(rig);
    for (const char* name : {"ChLay=", "SurrO=", "GScale=", "GFile="})
        BOOST_TEST(!has(without, std::string("\n") + name), name);
}

// Each meta text is written in the form that reads back as the same text: the Author stands as
// it is (its reader decodes nothing), with a quote that would end it turned into U+2019 and a
// blank behind a final backslash; the other texts escape quotes and backslashes, a final
// backslash as a backslash and a blank.
BOOST_AUTO_TEST_CASE(meta_texts_are_written_to_read_back_as_they_were) {
    struct Case {
        const char* author;
        const char* description;
        const char* written; // the meta block as written
        const char* authorRead;
    };
    const Case cases[] = {
        {"AC\\DC", "AC\\DC", "Author:\n'AC\\DC'\n\nDescription:\n'AC\\\\DC'\n\n", "AC\\DC"},
        {"O'Brien", "it's 'quoted'",
         "Author:\n'O\xE2\x80\x99"
         "Brien'\n\nDescription:\n'it\\'s \\'quoted\\''\n\n",
         "O\xE2\x80\x99"
         "Brien"},
        {"it\\'s", "C:\\dir\\", "Author:\n'it\\'s'\n\nDescription:\n'C:\\\\dir\\ '\n\n", "it\\'s"},
        {"back\\", "a\\\\", "Author:\n'back\\ '\n\nDescription:\n'a\\\\\\ '\n\n", "back\\ "},
        {"x", "\\n stays\ttab\r\nline", "Author:\n'x'\n\nDescription:\n'\\\\n stays\ttab\r\nline'\n\n", "x"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.manager->setMetaTextSizes(64, 64, 0, 0, 0, 0);
        std::strcpy(const_cast<char*>(rig.manager->getMetaText(PX_ParaMan::kAuthor)), c.author);
        std::strcpy(const_cast<char*>(rig.manager->getMetaText(PX_ParaMan::kDescription)), c.description);
        const std::string state = stateOf(rig);
        BOOST_TEST(state.rfind(std::string("/*@meta\n\n") + c.written + "*/\n\n#PX=", 0) == 0, c.author);
        Rig other;
        other.manager->readStateInfo(state.data(), static_cast<int32_t>(state.size()), 0);
        BOOST_TEST(std::string(other.manager->getMetaText(PX_ParaMan::kAuthor)) == c.authorRead);
        BOOST_TEST(std::string(other.manager->getMetaText(PX_ParaMan::kDescription)) == c.description);
        BOOST_TEST(other.manager->getValue(other.number(PT::kGain), false) == 0.0f);
        const std::string again = stateOf(other);
        BOOST_TEST(again.substr(0, again.find("#PX=")) == state.substr(0, state.find("#PX=")),
                   "written again as it was: " << c.author);
    }
}

BOOST_AUTO_TEST_CASE(extended_format_writes_comments) {
    Rig rig;
    rig.manager->setParameter(rig.manager->fixedNumber(PX_ParaMan::kPForm), 2.0f, 44100.0f, true);
    const std::string state = stateOf(rig);
    BOOST_TEST(has(state, "\n/*\n\n\tModulator Reference Table\n\n*/\n\n"));
    BOOST_TEST(has(state, "\n/*\n\n\tTape\n\n*/\n\n#cm=Tape\n"));
    BOOST_TEST(has(state, "Gain=0.00\t\t\t// Gain\n"));
    BOOST_TEST(has(state, "Mode=0\t\t\t\t// Mode=m0\n"));
    BOOST_TEST(has(state, "Blob=6\t\t\t\t// binary data for Blob\n"));
}

BOOST_AUTO_TEST_CASE(module_preset_names_its_section_without_the_instance_digits) {
    PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    GroupCore core;
    core.setHostName("Harness");
    core.initialize();
    PX_ParaMan* manager = core.getParameterManager();
    BOOST_REQUIRE(manager);
    manager->setParameter(manager->fixedNumber(PX_ParaMan::kSelMod),
                          static_cast<float>(core.group->getModuleIndex()), 44100.0f, true);
    int32_t size = 0;
    const std::string state(manager->writeStateInfo(&size, 0, nullptr));
    BOOST_TEST(has(state, "\n#cm=GC\n"));
    BOOST_TEST(!has(state, "#cm=Tape"));
}

BOOST_AUTO_TEST_CASE(locked_parameters_get_lock_lines_and_missing_procedure_writes_nothing) {
    Rig rig;
    rig.manager->getParameterRecord(rig.number(PT::kGain), false)->flags |= PX_ParamFlag::Locked;
    BOOST_TEST(has(stateOf(rig), "Gain=0.00\n#lock=Tape:Gain\n"));
    PX_Test::LogCapture log;
    rig.manager->createSetting(nullptr, nullptr);
    BOOST_TEST(log.contains("PX_ParaMan::createSetting: inParamReportProc is NULL!"));
}

BOOST_AUTO_TEST_CASE(binary_section_is_sized_for_data_that_does_not_compress) {
    // A text parameter filled with bytes no table of the text form knows: the encoded section is
    // longer than twice the binary size and must still fit.
    Rig rig;
    std::vector<char> noise(16);
    uint32_t seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(1 + (seed >> 16) % 250);
    }
    noise.back() = 0;
    rig.manager->setParameterValueComplex(rig.number(PT::kName), noise.data(), 16);
    const std::string state = stateOf(rig);
    Rig other;
    other.manager->readStateInfo(state.data(), static_cast<int32_t>(state.size()), 1);
    BOOST_TEST(std::memcmp(other.tape->getValueCell(PT::kName), noise.data(), 16) == 0);
}

// Automation on another thread while states are saved: each value swings between texts of
// different lengths ("0.00" and "100.00"), so a writer that read the values once to size the text
// and again to write it would cut the text. Every save must read back whole.
BOOST_AUTO_TEST_CASE(states_saved_during_automation_read_back_whole) {
    Rig rig;
    const int32_t automated[] = {PT::kGain, PT::kAngle, PT::kMode, PT::kMix, PT::kLocal};
    std::atomic<bool> stop{false};
    std::thread automation([&] {
        for (uint32_t step = 0; !stop.load(); ++step)
            for (const int32_t index : automated) {
                const ParameterInfo* info = rig.manager->getParameterRecord(rig.number(index), false);
                const float value =
                    ((step + static_cast<uint32_t>(index)) & 1) ? info->maxValue : info->minValue;
                rig.manager->setParameter(rig.number(index), value, 44100.0f, false);
            }
    });
    Rig reader;
    Refusals refusals;
    reader.manager->setReadObserver(&refusals);
    int32_t cut = 0;
    for (int32_t save = 0; save < 10000; ++save) {
        const std::string state = stateOf(rig);
        if (state.find("\nLocal=") == std::string::npos) ++cut; // the last line of the text
        reader.manager->readStateInfo(state.data(), static_cast<int32_t>(state.size()), 1);
    }
    stop.store(true);
    automation.join();
    reader.manager->setReadObserver(nullptr);
    BOOST_TEST(cut == 0);
    BOOST_TEST(refusals.count == 0);
    BOOST_TEST(refusals.lines == std::vector<std::string>{}, "taken whole");
}

BOOST_AUTO_TEST_SUITE_END()
