/*
 * Tests PX_AudioObject through the TestModule and Rig helpers: naming, block layout, numbering,
 * parameter enumeration, shared memory, randomizing, enabling, event chains, replication,
 * diagnostics and InterCom delivery. Rig puts modules under a root circuit; build() sizes and sets
 * up the tree, then hands out one allocation with the parameter blocks first and the state blocks
 * after them. Most cases add children before build(), because build() is what gives out blocks,
 * module indices and modulation numbers. Cases that check log text open a PX_Test::LogCapture
 * before the call that writes it.
 */
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/core/ModuleTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <bit>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

using ModuleTest::Rig;
using ModuleTest::StdoutCapture;
using ModuleTest::TestCore;
using ModuleTest::TestModule;

namespace {

// Row name fields are fixed-size and need not end in a terminator; strnlen stops at size, so a
// full 8-byte short name such as "NoColonM" is read as 8 characters and nothing past the field is
// read.
std::string rowText(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

// The address is a multiple of 16 exactly when its low four bits are zero.
bool aligned16(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

// ORs the given bits into the mantissa of 1.0f, so the float stays between 1 and 2 and its low
// bits act as a mask of used rows.
float usageWith(uint32_t bits) {
    return std::bit_cast<float>(0x3f800000u | bits);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AudioObject_suite)

BOOST_AUTO_TEST_CASE(names_and_short_names) {
    TestCore core;
    struct Case {
        const char* given;
        const char* name;
        const char* shortName;
        const char* longName;
    };
    // The name splits at ": ". The short name is capped at 7 characters ("VeryLongShort" gives
    // "VeryLon"). A null or empty name becomes "untitled", and a name ending in a colon has an
    // empty long name.
    const Case cases[] = {
        {"PCore: Core", "PCore: Core", "PCore", "Core"},
        {nullptr, "untitled", "untitle", "untitled"},
        {"", "untitled", "untitle", "untitled"},
        {"Midi: MidiManager", "Midi: MidiManager", "Midi", "MidiManager"},
        {"VeryLongShort: x", "VeryLongShort: x", "VeryLon", "x"},
        {"Edge:", "Edge:", "Edge", ""},
    };
    for (const Case& c : cases) {
        TestModule m(&core, c.given);
        BOOST_TEST(std::string(m.getName()) == c.name);
        BOOST_TEST(std::string(m.getShortName()) == c.shortName);
        BOOST_TEST(std::string(m.getLongName()) == c.longName);
        // With no type argument, each module reports only kTypeAudioObject.
        BOOST_TEST(m.typeMask == PX_Object::kTypeAudioObject);
    }
    PX_Test::LogCapture log;
    // A 36-character name keeps its first 31 characters, and a log line reports the cut.
    TestModule longName(&core, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij");
    BOOST_TEST(std::string(longName.getName()) == "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    BOOST_TEST(log.contains("cut to 31 characters"));
}

// build() writes one row per module in tree order, with the root circuit as row 0.
BOOST_AUTO_TEST_CASE(module_name_rows_split_short_and_long_names) {
    Rig rig;
    rig.root->addChild(new TestModule(&rig.core, "PCore: Core"));
    rig.root->addChild(new TestModule(&rig.core, "NoColonModuleName"));
    rig.root->addChild(new TestModule(&rig.core, "LongShortName: X"));
    auto* edge = new TestModule(&rig.core, "Edge:");
    rig.root->addChild(edge);
    edge->setGroup(3);
    rig.build();
    BOOST_TEST_REQUIRE(rig.rows.size() == 5u);
    struct Row {
        std::string shortName, longName;
    };
    // Rows hold 8 short-name characters, not the 7 that getShortName keeps. When the part before
    // the colon does not fit, the whole name goes to the long name ("LongShortName: X").
    const Row expected[] = {
        {"main", "Main Loop Circuit"},    {"PCore", "Core"}, {"NoColonM", "NoColonModuleName"},
        {"LongShor", "LongShortName: X"}, {"Edge", ""},
    };
    for (int i = 0; i < 5; ++i) {
        BOOST_TEST(rig.rows[i].moduleIndex == i);
        BOOST_TEST(rowText(rig.rows[i].shortName, 8) == expected[i].shortName);
        BOOST_TEST(rowText(rig.rows[i].longName, 24) == expected[i].longName);
    }
    // The group set on a child after it was added still reaches its row. The root, with no group
    // set, reports -1.
    BOOST_TEST(rig.rows[4].group == 3);
    BOOST_TEST(rig.rows[0].group == -1);
}

BOOST_AUTO_TEST_CASE(state_copies_follow_each_other) {
    Rig rig;
    auto* m = new TestModule(&rig.core, "Copies: Copies", 0, 2, 2, 64);
    m->setNumStateCopies(2);
    rig.root->addChild(m);
    rig.build();
    // The second state copy starts right after the first. With 64 bytes per copy, copy 1 is 64
    // bytes past copy 0.
    BOOST_TEST(static_cast<char*>(m->getStateBlock(1)) == static_cast<char*>(m->getStateBlock(0)) + 64);
    // 96 bytes belong to the root circuit; the two 64-byte copies add 128.
    BOOST_TEST(rig.stateBytes == 96 + 128);
}

BOOST_AUTO_TEST_CASE(blocks_are_rounded_to_16_bytes_and_set_up_after_subtree_and_later_siblings) {
    TestModule::setupOrder().clear();
    Rig rig;
    auto* a = new TestModule(&rig.core, "A: A", 0, 2, 2, 20);
    auto* b = new TestModule(&rig.core, "B: B", 0, 2, 3, 64);
    auto* c = new TestModule(&rig.core, "C: C", 0, 2, 1, 1);
    rig.root->addChild(a);
    rig.root->addChild(b);
    b->addChild(c);
    rig.build();
    // State sizes are rounded up to multiples of 16: A's 20 becomes 32, B's 64 stays 64 and C's 1
    // becomes 16, all after the root's 96.
    BOOST_TEST(rig.stateBytes == 96 + 32 + 64 + 16);
    // The root's parameter block is rounded up the same way, and each of the three modules adds a
    // 16-byte block.
    BOOST_TEST(rig.parameterBytes == ((rig.root->getParameterBlockSize() + 15) & ~15) + 16 + 16 + 16);
    BOOST_TEST(rig.parameterEnd == static_cast<char*>(rig.block) + rig.parameterBytes);
    // Parameters come first in the allocation and state follows, so stateEnd sits parameterBytes +
    // stateBytes past the start.
    BOOST_TEST(rig.stateEnd == static_cast<char*>(rig.block) + rig.parameterBytes + rig.stateBytes);
    for (PX_AudioObject* m : {static_cast<PX_AudioObject*>(rig.root), static_cast<PX_AudioObject*>(a),
                              static_cast<PX_AudioObject*>(b), static_cast<PX_AudioObject*>(c)}) {
        BOOST_TEST(aligned16(m->getStateBlock(0)));
        BOOST_TEST(aligned16(m->getParameterBlock()));
    }
    BOOST_TEST(static_cast<char*>(b->getStateBlock(0)) == static_cast<char*>(a->getStateBlock(0)) + 32);
    // C, B's child, is laid out right after B, so a subtree's blocks are contiguous.
    BOOST_TEST(static_cast<char*>(c->getStateBlock(0)) == static_cast<char*>(b->getStateBlock(0)) + 64);
    // Setup runs a module's subtree and its later siblings before the module itself: C, then B,
    // then A.
    BOOST_TEST(TestModule::setupOrder() == (std::vector<std::string>{"C: C", "B: B", "A: A"}),
               boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(set_up_broadcasts_number_sources_rows_modules_and_circuits_from_their_bases) {
    Rig rig;
    auto* midi = new TestModule(&rig.core, "Midi: MidiManager");
    // The first argument counts sources and the second counts buffers, as the numbers below show:
    // midi takes sources 5 to 8 but buffers 5 to 7.
    midi->setSources(4, 3);
    auto* env = new TestModule(&rig.core, "Env: Envelope");
    env->setSources(1, 1);
    auto* inner = new PX_CircuitObject(&rig.core, "sub: Sub Circuit", 2);
    rig.root->addChild(midi);
    rig.root->addChild(inner);
    inner->addChild(env);
    rig.build();
    // Row and source 0 mean none: the root takes 1 to 4.
    BOOST_TEST(rig.root->getFirstModBuffer() == 1);
    // Buffers: root 1 to 4, midi 5 to 7, inner (a circuit, which takes four as the root does) 8 to
    // 11, env 12. That makes 13 counting the unused 0.
    BOOST_TEST(midi->getFirstModBuffer() == 5);
    BOOST_TEST(inner->getFirstModBuffer() == 8);
    BOOST_TEST(env->getFirstModBuffer() == 12);
    BOOST_TEST(rig.numModulationBuffers == 13);
    // Sources: root 1 to 4, midi 5 to 8, inner 9 to 12, env 13, for 14 in all.
    BOOST_TEST(midi->getFirstModSource() == 5);
    BOOST_TEST(env->getFirstModSource() == 13);
    BOOST_TEST(rig.numModulationSources == 14);
    BOOST_TEST(rig.numCircuits == 2);
    // A module that is not a circuit has circuit index -1.
    BOOST_TEST(midi->getCircuitIndex() == -1);
    BOOST_TEST(rig.numModules == 4);
    // Module indices follow tree order: root 0, midi 1, inner 2, env 3.
    BOOST_TEST(rig.moduleTable[2] == inner);
    BOOST_TEST(rig.circuitTable[0] == 0);
    // circuitTable maps a circuit number to that circuit's module index.
    BOOST_TEST(rig.circuitTable[1] == inner->getModuleIndex());

    std::vector<PX_ModSourceInfo> sources(static_cast<std::size_t>(rig.numModulationSources));
    // The broadcast fills one PX_ModSourceInfo per source number. Entry 0 stays unused, which is
    // why the check starts at 1.
    rig.core.broadcast(0, PX_AudioObject::kMessageSourceNames, 0, sources.data());
    const char* names[] = {"",
                           "ModWhl",
                           "PitchW",
                           "Breath",
                           "Xpress",
                           "MidiManager 0",
                           "MidiManager 1",
                           "MidiManager 2",
                           "MidiManager 3",
                           "ModWhl",
                           "PitchW",
                           "Breath",
                           "Xpress",
                           "Envelope"};
    for (int i = 1; i < 14; ++i) {
        BOOST_TEST(std::string(sources[i].name) == names[i]);
        BOOST_TEST(sources[i].rows == 1);
    }
    BOOST_TEST(sources[2].kind == 0x50001u);
    BOOST_TEST(sources[5].kind == 0xa0000u);
}

BOOST_AUTO_TEST_CASE(short_name_matching_ignores_the_last_character_of_an_equal_length_text) {
    TestCore core;
    TestModule m(&core, "Marlo: Marlo");
    struct Case {
        const char* text;
        bool matches;
    };
    // A text matches when it is a prefix of the short name or differs only in the last character
    // of a text of equal length ("Marlx"). A longer text never matches.
    const Case cases[] = {{"Marlo", true},  {"Marlx", true},   {"Mar", true},  {"", true},
                          {"Xarlo", false}, {"Marlo2", false}, {"Mbr", false}, {"MarloXY", false}};
    for (const Case& c : cases) BOOST_TEST(m.matchesShortName(c.text) == c.matches, c.text);
}

BOOST_AUTO_TEST_CASE(parameter_values_by_kind_and_enumeration_over_the_tree) {
    Rig rig;
    auto* a = new TestModule(&rig.core, "A: A");
    auto* b = new TestModule(&rig.core, "B: B");
    auto* c = new TestModule(&rig.core, "C: C");
    rig.root->addChild(a);
    rig.root->addChild(b);
    b->addChild(c);
    // A TestModule has two parameters: cell 0 holds a float and cell 1 an int32_t.
    rig.build();
    *static_cast<int32_t*>(b->getValueCell(1)) = 3;
    *static_cast<float*>(b->getValueCell(0)) = 2.5f;
    // An integer cell is read back as a float, so 3 becomes 3.0f.
    BOOST_TEST(b->getParameterValue(1) == 3.0f);
    BOOST_TEST(b->getParameterValue(0) == 2.5f);
    BOOST_TEST(b->getParameterValue(7) == 0.0f); // no cell

    // root 0..2, A 3..4, B 5..6, C 7..8
    BOOST_TEST(rig.root->getNumParameters(true) == 9);
    // findValueCell takes a tree-wide index. B's first parameter is global 5, after the root's
    // three and A's two.
    BOOST_TEST(rig.root->findValueCell(5) == b->getValueCell(0));
    BOOST_TEST(rig.root->findValueCell(8) == c->getValueCell(1));
    // Indices past the last parameter, or below zero, give nullptr.
    BOOST_TEST(rig.root->findValueCell(9) == nullptr);
    BOOST_TEST(rig.root->findValueCell(-1) == nullptr);
    ParameterInfo info;
    // Global 8 is C's second parameter, so the copied info names C's module index and local index
    // 1.
    BOOST_TEST_REQUIRE(rig.root->copyParameterInfo(8, &info));
    BOOST_TEST(info.moduleID == c->getModuleIndex());
    BOOST_TEST(info.indexInModule == 1);
    BOOST_TEST(std::string(info.shortName) == "Mode");
    BOOST_TEST(rig.root->checkParameterInfo(4) == a->getParameterInfo(1));
    // findParameterInModule maps back from module and local index to the global index. It gives -1
    // for a local index the module lacks.
    BOOST_TEST(rig.core.findParameterInModule(c->getModuleIndex(), 1) == 8);
    BOOST_TEST(rig.core.findParameterInModule(c->getModuleIndex(), 2) == -1);
}

BOOST_AUTO_TEST_CASE(a_module_declaring_more_parameters_than_it_describes_fails_the_enumeration) {
    Rig rig;
    // The module declares three parameters but describes only two, so global index 5 (root's three
    // plus two) is the first with no info.
    rig.root->addChild(new TestModule(&rig.core, "Bad: Bad", 0, 2, 3, 16, 2));
    PX_Test::LogCapture log;
    bool threw = false;
    try {
        // The failure is reported by throwing a const char* that carries the failed condition's
        // text, after a log line names the module.
        rig.root->checkParameterInfo(3 + 2);
    } catch (const char* message) {
        threw = std::string(message).find(
                    "\"Object does not return ParameterInfo for declared numer of parameters\"") !=
                std::string::npos;
    }
    BOOST_TEST(threw);
    BOOST_TEST(log.contains("getParameterInfo ( 2 ) is NULL in Bad: Bad"));
}

BOOST_AUTO_TEST_CASE(shared_memory_is_counted_and_freed_by_the_last_holder) {
    TestCore core;
    PX_Test::LogCapture log;
    auto* a = new TestModule(&core, "A: A");
    auto* b = new TestModule(&core, "B: B");
    auto* c = new TestModule(&core, "C: C");
    // The first request allocates a zeroed buffer and logs its size and owner.
    auto* buffer = static_cast<unsigned char*>(a->getSharedMemory(100));
    BOOST_TEST_REQUIRE(buffer != nullptr);
    BOOST_TEST(buffer[0] == 0);
    BOOST_TEST(buffer[99] == 0);
    BOOST_TEST(log.contains("size: 100 A: A"));
    // Later requests return the same buffer, even for a smaller size.
    BOOST_TEST(a->getSharedMemory(50) == buffer);
    // Handing over the record adds a holder, so both modules now count on one buffer.
    b->setSharedMemory(a->getSharedMemoryRecord());
    BOOST_TEST(a->getSharedMemoryRecord()->referenceCount == 2);
    BOOST_TEST(b->getSharedMemory(100) == buffer);
    c->getSharedMemory(8);
    // A module that already holds a record refuses a second one: it logs the duplicate, keeps its
    // old record and leaves the other record's count at 1.
    b->setSharedMemory(c->getSharedMemoryRecord());
    BOOST_TEST(log.contains("Duplicate Shared Memory Pointer ERROR in B: B"));
    BOOST_TEST(b->getSharedMemoryRecord() == a->getSharedMemoryRecord());
    BOOST_TEST(c->getSharedMemoryRecord()->referenceCount == 1);
    // Passing nullptr changes nothing; the count stays 2.
    b->setSharedMemory(nullptr);
    BOOST_TEST(a->getSharedMemoryRecord()->referenceCount == 2);
    log.clear();
    // Deleting one of two holders must not free the record.
    delete a;
    BOOST_TEST(!log.contains("deletes sharedMemoryRec"));
    BOOST_TEST(static_cast<unsigned char*>(b->getSharedMemory(200)) != nullptr);
    delete b;
    // The last holder frees the record, and the log shows the size of the last request made of it.
    BOOST_TEST(log.contains("B: B deletes sharedMemoryRec of size 200"));
    delete c;
    BOOST_TEST(log.contains("C: C deletes sharedMemoryRec of size 8"));
}

BOOST_AUTO_TEST_CASE(random_float_is_the_process_wide_generator) {
    randomFloatSeed();
    std::set<float> seen;
    bool inRange = true;
    for (int i = 0; i < 100; ++i) {
        // Values stay in [-1, 1), and 100 draws give 100 distinct floats.
        const float x = PX_AudioObject::randomFloat(-1.0f, 1.0f);
        inRange = inRange && x >= -1.0f && x < 1.0f;
        seen.insert(x);
    }
    BOOST_TEST(inRange);
    BOOST_TEST(seen.size() == 100u);
    randomFloatSeed();
    // The free randomFloat and PX_AudioObject::randomFloat share one generator, so reseeding and
    // drawing again repeats the first value.
    const float first = randomFloat(-1.0f, 1.0f);
    randomFloatSeed();
    BOOST_TEST(PX_AudioObject::randomFloat(-1.0f, 1.0f) == first);
    // Equal bounds give the bound itself.
    BOOST_TEST(PX_AudioObject::randomFloat(2.5f, 2.5f) == 2.5f);
}

BOOST_AUTO_TEST_CASE(randomizing_by_0_keeps_floats_and_moves_integers_only_to_their_default) {
    Rig rig;
    auto* m = new TestModule(&rig.core, "R: R");
    rig.root->addChild(m);
    rig.build();
    std::set<int32_t> outcomes;
    for (int i = 0; i < 60; ++i) {
        *static_cast<float*>(m->getValueCell(0)) = 5.0f;
        *static_cast<int32_t*>(m->getValueCell(1)) = 4;
        // At amount 0, floats keep their value, and an integer either stays or moves to its
        // default. Here it ends as 4 or 2.
        m->randomizeParameters(0.0f);
        BOOST_TEST_REQUIRE(m->getParameterValue(0) == 5.0f);
        outcomes.insert(*static_cast<int32_t*>(m->getValueCell(1)));
    }
    BOOST_TEST(outcomes == (std::set<int32_t>{2, 4}), boost::test_tools::per_element());

    bool inRange = true;
    for (int i = 0; i < 60; ++i) {
        // At amount 100, values stay within each parameter's range: gain 0 to 10, mode 0 to 4.
        m->randomizeParameters(100.0f);
        const float gain = m->getParameterValue(0);
        const int32_t mode = *static_cast<int32_t*>(m->getValueCell(1));
        inRange = inRange && gain >= 0.0f && gain <= 10.0f && mode >= 0 && mode <= 4;
    }
    BOOST_TEST(inRange);
    // The circuit's own parameters are not randomized while it has its base parameters.
    *static_cast<float*>(rig.root->getValueCell(0)) = 100.0f;
    rig.root->randomizeParameters(100.0f);
    BOOST_TEST(rig.root->getParameterValue(0) == 100.0f);
}

BOOST_AUTO_TEST_CASE(writing_a_parameter_goes_through_the_core_and_may_tell_the_host) {
    Rig rig;
    auto* m = new TestModule(&rig.core, "W: W");
    rig.root->addChild(m);
    rig.build();
    std::vector<int32_t> numbers;
    rig.core.setHostCallback(
        [](int32_t code, int32_t value, void* data) {
            if (code == 1) static_cast<std::vector<int32_t>*>(data)->push_back(value);
        },
        &numbers);
    rig.core.initState = 2;
    // With initState 2 and the notify flag set, the host callback gets code 1 and the global
    // index. W's parameter 0 is global 3, after the root's three.
    m->setParameterValue(0, 3.5f, true);
    BOOST_TEST(m->readParameterValue(0) == 3.5f);
    BOOST_TEST_REQUIRE(m->changes.size() == 1u);
    BOOST_TEST(m->changes[0].value == 3.5f);
    BOOST_TEST(numbers == (std::vector<int32_t>{3}), boost::test_tools::per_element());
    // Without the notify flag the host is not called.
    m->setParameterValue(1, 2.0f, false);
    BOOST_TEST(numbers.size() == 1u);
}

BOOST_AUTO_TEST_CASE(a_modulation_module_runs_only_while_one_of_its_rows_is_in_use) {
    Rig rig;
    auto* lfo = new TestModule(&rig.core, "LFO: Lfo", PX_AudioObject::kTypeModulation);
    lfo->setSources(2, 2);
    auto* high = new TestModule(&rig.core, "Hi: High", PX_AudioObject::kTypeModulation);
    rig.root->addChild(lfo);
    rig.root->addChild(high);
    rig.build();
    // The root takes rows 1 to 4, so lfo's two buffers are rows 5 and 6.
    BOOST_TEST_REQUIRE(lfo->getFirstModBuffer() == 5); // rows 5 and 6
    BOOST_TEST(!lfo->isEnabled(0));
    BOOST_TEST(high->isEnabled(0));                 // no rows: a modulation module without buffers runs
    // Row r, for rows 1 to 23, is bit r-1 of the first usage value. Bit 5 is row 6 and bit 4 is
    // row 5, while bit 6 (row 7) belongs to neither.
    rig.pd.modulationUsage[0] = usageWith(1u << 5); // row 6
    BOOST_TEST(lfo->isEnabled(0));
    rig.pd.modulationUsage[0] = usageWith(1u << 4); // row 5
    BOOST_TEST(lfo->isEnabled(0));
    rig.pd.modulationUsage[0] = usageWith(1u << 6);
    BOOST_TEST(!lfo->isEnabled(0));
    // Forcing always-enabled makes the module run whatever the usage bits hold.
    lfo->setAlwaysEnabled(true);
    BOOST_TEST(lfo->isEnabled(0));
    lfo->setAlwaysEnabled(false);

    // Rows from 24 on are the bits of the second usage value.
    high->setSources(1, 1);
    int32_t counter = 24;
    // Counting from 24 gives high row 24, which is bit 0 of the second usage value.
    high->receive(nullptr, PX_AudioObject::kMessageCountBuffers, 0, &counter);
    BOOST_TEST(!high->isEnabled(0));
    rig.pd.modulationUsage[1] = usageWith(1u);
    BOOST_TEST(high->isEnabled(0));

    TestCore core;
    // This module was never numbered, so its first buffer stays 0.
    TestModule unnumbered(&core, "U: U", PX_AudioObject::kTypeModulation);
    unnumbered.setSources(1, 1);
    bool threw = false;
    try {
        // Checking a numbered modulation module whose rows were never assigned throws the failed
        // condition as a const char*.
        unnumbered.isEnabled(0);
    } catch (const char* message) {
        threw = std::string(message).find("\"ModBuffer > 0\"") != std::string::npos;
    }
    BOOST_TEST(threw);
}

BOOST_AUTO_TEST_CASE(activity_of_modules_with_children_follows_the_children) {
    TestCore core;
    auto* parent = new TestModule(&core, "P: P");
    auto* child = new TestModule(&core, "C: C");
    parent->addChild(child);
    BOOST_TEST(!parent->isActive());
    // changeActivity returns +1 on turning active and -1 on turning inactive.
    BOOST_TEST(child->changeActivity(true) == 1);
    // A module with children is active exactly while one of its children is.
    BOOST_TEST(parent->isActive());
    BOOST_TEST(child->changeActivity(false) == -1);
    BOOST_TEST(!parent->isActive());
    PX_CircuitObject circuit(&core, "c: C", 2);
    auto* inside = new TestModule(&core, "I: I");
    circuit.addChild(inside);
    inside->changeActivity(true);
    BOOST_TEST(!circuit.isActive()); // a circuit answers for itself only
    delete parent;
}

BOOST_AUTO_TEST_CASE(children_take_the_group_and_must_be_modules) {
    TestCore core;
    TestModule parent(&core, "P: P");
    parent.setGroup(4);
    auto* child = new TestModule(&core, "C: C");
    // An adopted child takes the parent's group.
    BOOST_TEST(parent.adoptChild(child));
    BOOST_TEST(child->getGroup() == 4);
    PX_Test::LogCapture log;
    PX_Tree notAModule;
    // A PX_Tree that is not an audio module is refused and logged.
    BOOST_TEST(!parent.adoptChild(&notAModule));
    BOOST_TEST(log.contains("refuses a child that is not an audio module"));
    BOOST_TEST(parent.findModuleByName("C: C") == child);
    // Lookup needs the full name; the short name alone finds nothing.
    BOOST_TEST(parent.findModuleByName("C") == nullptr);
}

BOOST_AUTO_TEST_CASE(midi_and_event_chains_run_in_tree_order) {
    Rig rig;
    auto* a =
        new TestModule(&rig.core, "A: A", PX_AudioObject::kTypeMidiChain | PX_AudioObject::kTypeEventChain);
    auto* b = new TestModule(&rig.core, "B: B", PX_AudioObject::kTypeEventChain);
    auto* c = new TestModule(&rig.core, "C: C", PX_AudioObject::kTypeMidiChain);
    auto* d = new TestModule(&rig.core, "D: D", PX_AudioObject::kTypeEventChain);
    rig.root->addChild(a);
    rig.root->addChild(b);
    b->addChild(c);
    rig.root->addChild(d);
    rig.build();
    // The root circuit is the first member; then the modules in tree order.
    BOOST_TEST(rig.core.PX_MidiEventChain::next == static_cast<PX_MidiEventChain*>(rig.root));
    BOOST_TEST(rig.root->PX_MidiEventChain::next == static_cast<PX_MidiEventChain*>(a));
    BOOST_TEST(a->PX_MidiEventChain::next == static_cast<PX_MidiEventChain*>(c));
    BOOST_TEST(c->PX_MidiEventChain::next == nullptr);
    // An event sent from the root reaches a and c with its time of 12 intact, and skips b, which
    // is not in the MIDI chain.
    rig.root->receiveAndForward(0, 1, 60.0f, 90.0f, 12);
    BOOST_TEST(a->events.size() == 1u);
    BOOST_TEST(b->events.empty());
    BOOST_TEST_REQUIRE(c->events.size() == 1u);
    BOOST_TEST(c->events[0].time == 12u);

    // The event chain holds a, b and d in tree order, leaving out c.
    BOOST_TEST(rig.pd.eventChainHead == a);
    BOOST_TEST(rig.pd.eventChainHead->sendEvent(3, 0, 0.0f, 0.0f, 0) == 30);
    BOOST_TEST(a->handled.size() == 1u);
    BOOST_TEST(b->handled.size() == 1u);
    BOOST_TEST(d->handled.size() == 1u);
    BOOST_TEST(c->handled.empty());
}

BOOST_AUTO_TEST_CASE(replicate_copies_the_first_state_block_and_reports_the_copies) {
    TestCore core;
    TestModule m(&core, "Rep: Rep", 0, 2, 2, 16);
    alignas(16) char state[64] = {};
    alignas(16) char parameters[16] = {};
    char* stateCursor = state;
    char* parameterCursor = parameters;
    // The size totals are computed before assignBuffers hands out the cursors, as build() does for
    // a Rig.
    m.getStateSizeTotal();
    m.getParameterBlockSizeTotal();
    m.assignBuffers(&stateCursor, &parameterCursor, nullptr);
    std::memcpy(state, "0123456789abcdef", 16);
    // replicate copies state copy 0 (16 bytes) into copies 1 and 2, at offsets 16 and 32. Byte 48
    // lies past the third copy and stays zero.
    m.replicate(3, 16);
    BOOST_TEST(std::string(state + 16, 16) == "0123456789abcdef");
    BOOST_TEST(std::string(state + 32, 16) == "0123456789abcdef");
    BOOST_TEST(state[48] == 0);
}

BOOST_AUTO_TEST_CASE(diagnostics_go_to_the_log) {
    TestCore core;
    TestModule m(&core, "Diag: Diag");
    StdoutCapture standardOutput;
    PX_Test::LogCapture out;
    // With no test value set, NULL is printed.
    m.printTestValue("nowhere");
    float value = 0.0f;
    m.setTestValue(&value);
    // A test value of 0 prints nothing, so no "zero" line appears below.
    m.printTestValue("zero");
    value = 1.5f;
    // A nonzero value is printed with two decimals.
    m.printTestValue("here");
    m.printSideChain(3);
    m.printDataDiagnostics(nullptr);
    const std::string dashes(68, '-');
    // Every diagnostic goes to the log, and the data diagnostics header sits between two lines of
    // 68 dashes.
    BOOST_TEST(out.text() == "#TEST# NULL @ nowhere - (Diag: Diag)\n"
                             "#TEST# 1.50 @ here - (Diag: Diag)\n"
                             "Diag: Diag SideChain: 3\n"
                             "\n" +
                                 dashes + "\nDataDiagnostics Object Diag: Diag:\n" + dashes + "\n\n");
    BOOST_TEST(standardOutput.text().empty());
}

BOOST_AUTO_TEST_CASE(an_intercom_delivery_hands_subject_and_body_to_the_module) {
    class Listener : public TestModule {
    public:
        using TestModule::TestModule;
        // Receives what the InterCom delivery passes and stores it joined as subject|body.
        void receiveInterComMessage(const char* subject, const char* body) override {
            heard = std::string(subject) + "|" + body;
        }
        std::string heard;
    };
    class InterCom : public PX_InterComObject {
    public:
        using PX_InterComObject::PX_InterComObject;
        // Zero sizes give the InterCom stub no blocks of its own.
        int32_t getStateSize() override { return 0; }
        int32_t getParameterBlockSize() override { return 0; }
        const char* getSubject() const override { return "lock Parameter"; }
        const char* getBody() const override { return "7"; }
    };
    TestCore core;
    Listener listener(&core, "L: L");
    InterCom interCom(&core, "iCom");
    // A kMessageInterCom from a PX_InterComObject hands its subject and body to
    // receiveInterComMessage.
    listener.receive(&interCom, PX_AudioObject::kMessageInterCom, 0, nullptr);
    BOOST_TEST(listener.heard == "lock Parameter|7");
    listener.heard.clear();
    TestModule other(&core, "O: O");
    // The same message from any other sender is ignored.
    listener.receive(&other, PX_AudioObject::kMessageInterCom, 0, nullptr); // not the InterCom module
    BOOST_TEST(listener.heard.empty());
}

BOOST_AUTO_TEST_SUITE_END()
