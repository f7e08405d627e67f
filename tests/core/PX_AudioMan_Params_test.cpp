/*
 * Checks the core's parameter provider on a ParaManTest::Rig, which builds a core with a Tape
 * module, a manager and a listener. It covers how published and internal numbers map, how host
 * writes are rounded and refused, value texts, modulation source names, and edits to definitions
 * during and after set-up. It also covers complex parameters and preset names, saving and
 * restoring state text, and bypass. For restores, ReadWatcher waits for message 77 with argument
 * 0, which the reader sends at its start, and runs code there. presetNameOf fills the PFile
 * complex parameter and reads back the name the core makes of it.
 */
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "tests/core/ParaManTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

using ParaManTest::Rig;
namespace PT = ParaManTest;

namespace {

// Runs `inside` once, on the first message 77 of a state read (the reader's start).
class ReadWatcher : public PX_Object {
public:
    ReadWatcher(PX_AudioMan& watched, void (*what)(ReadWatcher&)) : core(watched), inside(what) {
        // Joining the core's host lets the watcher receive the reader's broadcasts.
        setHost(watched.host);
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        // ran limits the hook to the first start message, so the nested restore inside it does not
        // run it again.
        if (message == 77 && argument == 0 && inside && !ran) {
            ran = true;
            inside(*this);
        }
        // Base handling runs on every message, hooked or not.
        PX_Object::receive(sender, message, argument, pointer);
    }
    PX_AudioMan& core;
    void (*inside)(ReadWatcher&);
    bool ran = false;
    // Filled inside the hook: the restore counter's value and whether another thread could take
    // the render lock.
    uint32_t countInside = 0;
    bool lockFree = true;
};

// The name goes in as a 64-byte PFile value. size is the buffer given to getPresetName, and a null
// answer comes back as the text "(null)".
std::string presetNameOf(PX_AudioMan& core, const char* fileName, int32_t size = 64) {
    const ParameterInfo* info = core.findParameterObject("PCore", "PFile");
    char text[64] = {};
    std::strncpy(text, fileName, sizeof(text) - 1);
    core.setComplexParameterValue(info->ParamID, text, 64);
    char name[64] = {};
    const char* answer = core.getPresetName(name, size);
    return answer ? answer : "(null)";
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AudioMan_Params)

//--- the provider and the host's writes --------------------------------------------------------------

BOOST_AUTO_TEST_CASE(the_provider_answers_from_the_parameter_manager) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    BOOST_TEST(core.getNumInternalParameters() == rig.manager->getTableCount());
    // Five parameters are published. Published number 2 is Mode, and Angle has no published
    // number.
    BOOST_TEST(core.getNumParameters(true) == 5);
    BOOST_TEST(core.getParameterInfo(2, true) == core.getParameterInfo(rig.number(PT::kMode), false));
    BOOST_TEST(core.getPublishedIndex(rig.number(PT::kMode)) == 2);
    BOOST_TEST(core.getInternalIndex(2) == rig.number(PT::kMode));
    BOOST_TEST(core.getPublishedIndex(rig.number(PT::kAngle)) == -1);
    BOOST_TEST(core.getInternalIndex(99) == -1);
    // Published number 4 is Mix, which reads 0.5 at the start.
    BOOST_TEST(core.getParameterValue(4, true) == 0.5f); // Mix
    PX_Test::LogCapture log;
    // An unknown number logs and gives null; a write to an unknown number, internal or published,
    // only logs.
    BOOST_TEST(core.getParameterInfo(99999, false) == nullptr);
    BOOST_TEST(log.contains("PX_AudioMan::getParameterInfo: no parameter 99999"));
    core.setParameterValue(99999, 1.0f, false);
    BOOST_TEST(log.contains("PX_AudioMan::setParameterValue: no parameter 99999"));
    core.setParameterValue(-1, 1.0f, true);
    BOOST_TEST(log.contains("PX_AudioMan::setParameterValue: no parameter -1"));
    // Groups are the module name rows.
    BOOST_TEST(core.getNumParameterGroups() == core.numParameterGroups);
    // Group names must match exactly, so neither a prefix nor a longer name is found.
    BOOST_TEST(core.findParameterGroup("Tape") == core.getParameterGroup(rig.tape->getModuleIndex()));
    BOOST_TEST(core.findParameterGroup("Tap") == nullptr);
    BOOST_TEST(core.findParameterGroup("TapeX") == nullptr);
    BOOST_TEST(core.getParameterGroup(-1) == nullptr);
    BOOST_TEST(core.getParameterGroup(core.numParameterGroups) == nullptr);
    BOOST_TEST(core.findModuleIndex("Src") == rig.core->sources->getModuleIndex());
    BOOST_TEST(core.findModuleIndex("Nope") == -1);
}

BOOST_AUTO_TEST_CASE(host_writes_are_rounded_checked_and_dropped_when_unchanged) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    const int32_t mode = rig.number(PT::kMode);
    struct Case {
        float written, stored;
    };
    // Halves round upward: 2.5 gives 3 and -2.5 gives -2, so the results match floor(x + 0.5).
    for (const Case& c : {Case{2.6f, 3.0f}, Case{2.5f, 3.0f}, Case{-2.5f, -2.0f}}) {
        core.setParameterValue(2, c.written, true); // published number of Mode
        BOOST_TEST(core.getParameterValue(mode, false) == c.stored);
        BOOST_TEST(rig.tape->cellInt(PT::kMode) == static_cast<int32_t>(c.stored));
        BOOST_TEST(core.lastParameterSet == mode);
    }
    // A write reaches the module only when the value changes.
    const int32_t noCell = rig.number(PT::kNoCell);
    // NoCell has no value cell, but writes to it still show up in the module's changes.
    rig.tape->changes.clear();
    core.setParameterValue(noCell, 4.0f, false);
    core.setParameterValue(noCell, 4.0f, false);
    // The second write of the same value is dropped, so only one change arrives.
    BOOST_TEST(rig.tape->changes.size() == 1u);
    // Meters are refused.
    PX_Test::LogCapture log;
    *static_cast<float*>(rig.tape->getValueCell(PT::kLevel)) = 0.3f;
    core.setParameterValue(rig.number(PT::kLevel), 0.9f, false);
    BOOST_TEST(log.contains("type = k_meter!"));
    BOOST_TEST(core.getParameterValue(rig.number(PT::kLevel), false) == 0.3f);
    // Normalized writes span the range.
    core.setParameterValueNormalized(mode, 0.5f, false);
    // Mode spans -5 to 10, a range of 15 wide.
    BOOST_TEST(core.getParameterValue(mode, false) == 3.0f); // -5 + 15 x 0.5 = 2.5, rounded
    core.setParameterValueNormalized(rig.number(PT::kMix), 0.25f, false);
    // Mix spans 0 to 1, so the normalized value comes back as it was written.
    BOOST_TEST(core.getParameterValue(rig.number(PT::kMix), false) == 0.25f);
}

//--- value texts ----------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(value_texts_by_value_and_values_by_text) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    const int32_t mode = rig.number(PT::kMode);
    core.setParameterValue(mode, -5.0f, false);
    BOOST_TEST(std::string(core.getParameterValueText(mode, false)) ==
               "m-5"); // the first text at the minimum
    core.setParameterValue(mode, 4.0f, false);
    // With the published flag, 2 is Mode again.
    BOOST_TEST(std::string(core.getParameterValueText(2, true)) == "m4");
    BOOST_TEST(std::string(core.getParameterValueText(rig.number(PT::kMix), false)) == "n/a");
    const char* const* list = nullptr;
    // Mode has 16 texts, one for each whole value from -5 to 10, so list[15] is the text for 10.
    BOOST_TEST(core.getValueStrings(2, &list, true) == 16);
    BOOST_TEST(std::string(list[15]) == "m10");
    // A parameter without texts answers 0 and sets list to null.
    BOOST_TEST(core.getValueStrings(rig.number(PT::kGain), &list, false) == 0);
    BOOST_TEST(list == nullptr);

    PX_Test::LogCapture log;
    BOOST_TEST(core.getValueForValueString(mode, "m3", false) == 3);
    BOOST_TEST(core.getValueForValueString(mode, "m-4", false) == -4);
    // An unknown text gives 0 and an alert naming the text; a parameter with no texts alerts as
    // well.
    BOOST_TEST(core.getValueForValueString(mode, "loud", false) == 0);
    BOOST_TEST(log.contains("ALERT: PX_AudioMan::getValueForValueString Param " + std::to_string(mode) +
                            " has no value loud"));
    BOOST_TEST(core.getValueForValueString(rig.number(PT::kGain), "x", false) == 0);
    BOOST_TEST(log.contains("ALERT: PX_AudioMan::getValueForValueString Param " +
                            std::to_string(rig.number(PT::kGain)) + " has no value strings"));
}

BOOST_AUTO_TEST_CASE(modulation_sources_are_found_by_name_and_by_their_renames) {
    // The last argument is the list of source names the Rig creates, in order from
    // getFirstModSource.
    Rig rig(0, 0, 0, "Harness", nullptr, {"ADSR2", "Pressure", "KeyFol", "Env4"});
    PX_AudioMan& core = *rig.core;
    const int32_t first = rig.core->sources->getFirstModSource();
    struct Case {
        const char* name;
        int32_t index;
    };
    // Each listed name is found, and so is another name for the same source, such as Env2 for
    // ADSR2 or ATouch for Pressure; "none" and an unknown name both give 0.
    for (const Case& c :
         {Case{"ADSR2", first}, Case{"Env2", first}, Case{"ATouch", first + 1}, Case{"KeyFollow", first + 2},
          Case{"ADSR4", first + 3}, Case{"none", 0}, Case{"Sources 4", first + 4}, Case{"Unknown", 0}})
        BOOST_TEST(core.getModSourceIndex(c.name) == c.index, c.name);
    // The default becomes the source's index, as a float.
    core.setParameterDefaultSource("Tape", "SelA", "Env2");
    BOOST_TEST(core.findParameterObject("Tape", "SelA")->defaultValue == static_cast<float>(first));

    PX_Test::LogCapture log;
    // A core that was never initialised has no sources yet, so it answers 0 and logs.
    PT::Core bare; // never initialised: no source list yet
    BOOST_TEST(bare.getModSourceIndex("Env2") == 0);
    BOOST_TEST(log.contains("can't not find modSource Env2 yet"));
}

//--- lookups and definition edits ------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(lookups_by_module_and_parameter_name) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    // Lookup by parameter name alone, across all modules.
    BOOST_TEST(core.findParameterInfo("Mix") == core.getParameterInfo(rig.number(PT::kMix), false));
    BOOST_TEST(core.findParameterInfo("PAGE") != nullptr);
    BOOST_TEST(core.findParameterInfo("Nothing") == nullptr);
    BOOST_TEST(core.findParameterByName("Tape", "Angle") == rig.number(PT::kAngle));
    PX_Test::LogCapture log;
    BOOST_TEST(core.findParameterByName("Tape", "Nope") == -1);
    BOOST_TEST(log.contains("ALERT: can't find param Tape Nope"));
    // Lookup by module index and position within the module.
    BOOST_TEST(core.findParameterInModule(rig.tape->getModuleIndex(), PT::kRouting) ==
               rig.number(PT::kRouting));
}

BOOST_AUTO_TEST_CASE(definition_edits_change_the_records_in_place) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    PX_Test::LogCapture log;
    core.hideParameter("Tape", "Gain");
    const ParameterInfo* gain = core.findParameterObject("Tape", "Gain");
    // Within the mask 0x10C, hiding sets 0x100 and clears 0x4 and 0x8. 0x4 is the bit that
    // publishing sets, below.
    BOOST_TEST((gain->flags & 0x10Cu) == 0x100u);
    core.hideParameter("Tape", "Nope");
    BOOST_TEST(log.contains("couldn't hide Tape Nope"));
    core.setParameterRange("Tape", "Mix", -1.0f, 2.0f, 1.5f);
    const ParameterInfo* mix = core.findParameterObject("Tape", "Mix");
    BOOST_TEST(mix->minValue == -1.0f);
    BOOST_TEST(mix->maxValue == 2.0f);
    BOOST_TEST(mix->defaultValue == 1.5f);
    // An unknown module only logs.
    core.setParameterRange("Nope", "Mix", 0, 1, 0);
    BOOST_TEST(log.contains("couldn't hide Nope Mix"));
    core.publishParameter("Tape", "Angle", 77);
    const ParameterInfo* angle = core.findParameterObject("Tape", "Angle");
    BOOST_TEST((angle->flags & 0x4u) == 0x4u);
    // Publishing sets bit 0x4 and stores the given order.
    BOOST_TEST(angle->publishOrder == 77);
    core.publishParameter("Tape", "Nope", 1);
    BOOST_TEST(log.contains("Couldn't find param object Tape Nope"));
    core.extendParameterMaximum("Tape", "Mode", 5);
    // Mode's maximum of 10 is raised by 5, to 15.
    BOOST_TEST(core.findParameterObject("Tape", "Mode")->maxValue == 15.0f);
    core.setParameterDefault("Tape", "Mode", 7.0f);
    BOOST_TEST(core.findParameterObject("Tape", "Mode")->defaultValue == 7.0f);
    log.clear();
    core.setParameterDefault("Tape", "Nope", 7.0f);
    BOOST_TEST(log.contains("Couldn't find param object"));
    // Every parameter of the module gets the hidden flags, as the loop checks.
    core.hideModuleParameters("Tape");
    for (int32_t i = 0; i < PT::kNumModuleParameters; ++i)
        BOOST_TEST((core.getParameterInfo(rig.number(i), false)->flags & 0x10Cu) == 0x100u);
    core.hideModuleParameters("Nope"); // changes nothing
}

// The product's set-up runs once the table exists and before the numbering and the defaults, so
// hidden parameters get no published number and edited defaults apply.
BOOST_AUTO_TEST_CASE(the_products_set_up_shapes_numbering_and_defaults) {
    // The fifth argument is the product's set-up. It runs after the table is built and before
    // numbering and defaults.
    Rig rig(0, 0, 0, "Harness", [](PT::Core& c) {
        c.hideModuleParameters("Tape");
        c.setParameterRange("Tape", "Mix", 0.2f, 0.8f, 0.7f);
        c.setBypassParameter("NoCell");
    });
    PX_AudioMan& core = *rig.core;
    BOOST_TEST(rig.core->analyserSetUps == 1);
    // Every Tape parameter is hidden, so only one published parameter is left.
    BOOST_TEST(core.getNumParameters(true) == 1); // the circuit's "Output" only
    BOOST_TEST(core.getPublishedIndex(rig.number(PT::kGain)) == -1);
    // The edited default 0.7 has already reached the module's cell.
    BOOST_TEST(rig.tape->cellFloat(PT::kMix) == 0.7f);
    BOOST_TEST(core.hasBypassParameter());
}

//--- complex parameters and preset names --------------------------------------------------------------

BOOST_AUTO_TEST_CASE(complex_data_comes_from_the_cell_or_the_module) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    const int32_t name = rig.number(PT::kName);
    // The size, 6, includes the terminating zero.
    core.setComplexParameterValue(name, "hello", 6);
    BOOST_TEST(std::string(static_cast<char*>(core.getComplexParameterData(name))) == "hello");
    // A parameter without complex data, or a number that does not exist, gives null.
    BOOST_TEST(core.getComplexParameterData(rig.number(PT::kMix)) == nullptr);
    BOOST_TEST(core.getComplexParameterData(99999) == nullptr);
    // "iMSGt" has no cell: the InterCom module hands out its next queued message.
    core.sendInterComMessage("ViewMan", "SUBJ", "body");
    const int32_t transmit = core.findParameterByName("iCom", "iMSGt");
    // The message comes back as one text holding the target, the subject and the body.
    BOOST_TEST(std::string(static_cast<char*>(core.getComplexParameterData(transmit))) ==
               "\\@ViewMan\\#SUBJ\\+body");
}

BOOST_AUTO_TEST_CASE(preset_names_lose_their_extension) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    struct Case {
        const char* file;
        const char* name;
    };
    // Each case pairs a file name with the name read back. Some endings are cut at the last dot
    // and ".txt" is kept. Names that are empty or start with a dot give "initialize", except
    // ".ab", which is kept as it is.
    for (const Case& c :
         {Case{"Init.fxp", "Init"}, Case{"Warm Tape.pxt", "Warm Tape"}, Case{"a.b.nksf", "a.b"},
          Case{"Keep.txt", "Keep.txt"}, Case{"", "initialize"}, Case{"..", "initialize"},
          Case{"..hidden", "initialize"}, Case{".a", "initialize"}, Case{".ab", ".ab"}})
        BOOST_TEST(presetNameOf(core, c.file) == c.name, c.file);
    // A buffer of 5 holds four characters and the zero.
    BOOST_TEST(presetNameOf(core, "Longer Name.pxt", 5) == "Long");
    BOOST_TEST(presetNameOf(core, "x.pxt", 1) == ""); // no room for a single character
    // The name is stored without its ending, both as the preset name and in PFile.
    core.setPresetByName("My Song.vstpreset");
    char name[64] = {};
    BOOST_TEST(std::string(core.getPresetName(name, 64)) == "My Song");
    BOOST_TEST(std::string(static_cast<char*>(core.getComplexParameterData(
                   core.findParameterObject("PCore", "PFile")->ParamID))) == "My Song");
    // A buffer of size 0 gives null.
    BOOST_TEST(core.getPresetName(name, 0) == nullptr);
}

//--- state --------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(the_state_cache_is_prepared_then_fetched) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    {
        PX_Test::LogCapture log;
        int32_t length = 7;
        // A fetch before any prepare gives null, sets the length to 0 and logs both the wrong
        // phase and the empty cache.
        BOOST_TEST(core.fetchStateInfo(&length) == nullptr);
        BOOST_TEST(length == 0);
        BOOST_TEST(log.contains("stateInfoCachePhase not 1 during fetch"));
        BOOST_TEST(log.contains("stateInfoCache was empty during fetchStateInfo"));
    }
    PX_Test::LogCapture log;
    // Prepare returns the size and moves the phase from 0 to 1. A second prepare logs the wrong
    // phase but still replaces the text, so the fetch sees "#pgm=Two".
    const int32_t prepared = core.prepareStateInfo("#pgm=One");
    BOOST_TEST(prepared > 0);
    BOOST_TEST(!log.contains("stateInfoCachePhase"));
    core.prepareStateInfo("#pgm=Two");
    BOOST_TEST(log.contains("stateInfoCachePhase not 0 during prepare"));
    int32_t length = 0;
    const char* text = core.fetchStateInfo(&length);
    BOOST_REQUIRE(text);
    BOOST_TEST(length == core.stateCacheSize);
    BOOST_TEST(std::string(text).rfind("#pgm=Two\n", 0) == 0u);
    // The cached text has a zero just past its length.
    BOOST_TEST(text[length] == 0);
    log.clear();
    // Fetch does not return the phase to 0, so a repeat logs and hands out the same buffer again.
    BOOST_TEST(core.fetchStateInfo(&length) == text); // the cache outlives a fetch
    BOOST_TEST(log.contains("stateInfoCachePhase not 1 during fetch"));
    // getStateInfo with the same header produces exactly the cached bytes.
    const std::vector<char> written = core.getStateInfo(0, "#pgm=Two");
    BOOST_TEST(static_cast<int32_t>(written.size()) == length);
    BOOST_TEST(std::memcmp(written.data(), text, static_cast<std::size_t>(length)) == 0);
}

BOOST_AUTO_TEST_CASE(a_restore_holds_the_render_lock_and_resets_afterwards) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    PX_ProcessDescription* pd = core.getProcessDescription();
    // Filling the work buffers with ones shows whether the reset after the restore clears them.
    for (int32_t i = 0; i < 16 * 64; ++i) pd->workBuffers[i] = 1.0f;
    ReadWatcher watcher(core, [](ReadWatcher& w) {
        // The restore counter is odd for as long as a restore is in progress.
        w.countInside = w.core.stateRestoreCount.load();
        // Another thread cannot take the render lock while the restore runs.
        w.lockFree = std::async(std::launch::async, [&] {
                         const bool taken = w.core.renderLock.try_lock();
                         if (taken) w.core.renderLock.unlock();
                         return taken;
                     }).get();
        // The nested call logs that it interrupts, and it leaves the outer restore to finish.
        w.core.setStateInfo("", 0, 0); // a restore inside the restore, on the same thread
    });
    PX_Test::LogCapture log;
    const uint32_t before = core.stateRestoreCount.load();
    const char text[] = "#PX=x\n#cm=Tape\nGain=1\n";
    BOOST_TEST(core.setStateInfo(text, sizeof text - 1, 0x101)); // the reader gets the low byte: mode 1
    BOOST_TEST(watcher.ran);
    BOOST_TEST(!watcher.lockFree);
    BOOST_TEST((watcher.countInside & 1u) == 1u);
    BOOST_TEST(log.contains("ALERT: setStateInfo interrupts setStateInfo"));
    // Over the whole restore the counter rises by 2, and afterwards restoringState is back to 0.
    BOOST_TEST(core.stateRestoreCount.load() == before + 2);
    BOOST_TEST(core.restoringState.load() == 0);
    BOOST_TEST(log.contains("PX_AudioMan::reset()"));
    // The reset after a successful restore zeroes the first and the last work buffer samples.
    BOOST_TEST(pd->workBuffers[0] == 0.0f);
    BOOST_TEST(pd->workBuffers[16 * 64 - 1] == 0.0f);
    const auto& messages = rig.core->listener->messages;
    BOOST_REQUIRE(!messages.empty());
    BOOST_TEST(messages.back().message == 77);
    BOOST_TEST(messages.back().mode == 1);
}

// Texts with nothing of a state: answered false, no value, no provenance text, no work buffer
// touched and no reset; a text with one line the reader takes is read (and reset after).
BOOST_AUTO_TEST_CASE(a_restore_that_reads_nothing_says_so_and_leaves_the_instance) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    PX_ProcessDescription* pd = core.getProcessDescription();
    core.setParameterValue(rig.number(PT::kMode), 7.0f, false);
    // Mode is set to 7 first, so an unchanged state text shows that no failed restore reset the
    // instance.
    const std::vector<char> before = core.getStateInfo(1, nullptr);
    const std::string nothing[] = {"",
                                   "#pgm=",
                                   "#pgm=Song\n",
                                   "#PX=Marlo\n#Vers=1\n#Endian=little\n",
                                   "#cm=NoSuchModule\nGain=3\n",
                                   std::string(4096, 'x'),
                                   "Gain=3\nMode=2\n",
                                   std::string("\0#cm=Tape\nMode=2\n", 18)};
    for (const std::string& text : nothing) {
        for (int32_t i = 0; i < 16 * 64; ++i) pd->workBuffers[i] = 1.0f;
        PX_Test::LogCapture log;
        // Each text returns false, with no reset, the buffers still at 1 and the saved state
        // unchanged.
        BOOST_TEST(!core.setStateInfo(text.data(), static_cast<int32_t>(text.size()), 1), text.substr(0, 40));
        BOOST_TEST(!log.contains("PX_AudioMan::reset()"));
        BOOST_TEST(pd->workBuffers[0] == 1.0f);
        BOOST_TEST(core.getStateInfo(1, nullptr) == before);
    }
    // A null text fails even with a nonzero length.
    BOOST_TEST(!core.setStateInfo(nullptr, 10, 1));
    PX_Test::LogCapture log;
    const std::string one = "#cm=Tape\nMode=2\n";
    // A single line the reader accepts is enough to make the restore succeed, and the reset
    // follows it.
    BOOST_TEST(core.setStateInfo(one.data(), static_cast<int32_t>(one.size()), 1));
    BOOST_TEST(log.contains("PX_AudioMan::reset()"));
    BOOST_TEST(rig.tape->cellInt(PT::kMode) == 2);
    // A text that asks for the defaults alone is read: every parameter takes its default.
    const std::string defaults = "#defaults=yes\n";
    BOOST_TEST(core.setStateInfo(defaults.data(), static_cast<int32_t>(defaults.size()), 1));
    // Mode's default is 0.
    BOOST_TEST(rig.tape->cellInt(PT::kMode) == 0);
}

// Two savers at once (a host's chunk, the editor's undo snapshot): each gets a whole text of its
// own, led by its own header, that no other save overwrites.
BOOST_AUTO_TEST_CASE(two_threads_saving_at_once_each_get_their_own_whole_text) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    // The texts each saver expects, made one at a time beforehand with different first arguments
    // and headers.
    const std::vector<char> expected[2] = {core.getStateInfo(1, "#pgm=First"),
                                           core.getStateInfo(0, "#pgm=Second, a longer name")};
    // Each saver compares 2000 of its own texts with the expected one and counts the ones that
    // differ.
    auto save = [&](int32_t which) {
        int32_t torn = 0;
        for (int32_t i = 0; i < 2000; ++i) {
            const std::vector<char> text = core.getStateInfo(
                which == 0 ? 1 : 0, which == 0 ? "#pgm=First" : "#pgm=Second, a longer name");
            // Yielding lets the other saver run between saves, so the two calls overlap.
            std::this_thread::yield(); // the other saver runs meanwhile
            if (text != expected[which]) ++torn;
        }
        return torn;
    };
    auto other = std::async(std::launch::async, save, 1);
    BOOST_TEST(save(0) == 0);
    BOOST_TEST(other.get() == 0);
    // The size-first cache of the other hosts keeps its own copy too.
    BOOST_TEST(core.prepareStateInfo("#pgm=First") == static_cast<int32_t>(expected[0].size()));
    (void)core.getStateInfo(0, "#pgm=Second, a longer name");
    int32_t length = 0;
    const char* cached = core.fetchStateInfo(&length);
    BOOST_REQUIRE(cached);
    BOOST_TEST(std::string(cached, static_cast<std::size_t>(length)) ==
               std::string(expected[0].begin(), expected[0].end()));
}

BOOST_AUTO_TEST_CASE(reload_state_reads_its_own_text_as_a_host_state) {
    Rig rig;
    rig.core->listener->messages.clear();
    PX_Test::LogCapture log;
    rig.core->reloadState();
    const auto& messages = rig.core->listener->messages;
    // Messages arrive in this order: 76 before and after writing, then 77 before and after
    // reading.
    BOOST_REQUIRE(messages.size() == 4u); // 76 before and after writing, 77 before and after reading
    BOOST_TEST(messages[0].message == 76);
    BOOST_TEST(messages[1].message == 76);
    BOOST_TEST(messages[3].message == 77);
    BOOST_TEST(messages[3].argument == 4596);
    BOOST_TEST(log.contains("PX_AudioMan::reset()"));
    // The old entry point only logs that it is deprecated.
    rig.core->importStateInfo(nullptr, 0, 0);
    BOOST_TEST(log.contains("Call to deprecated method PX_AudioMan::importStateInfo()"));
}

//--- bypass ---------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(bypass_writes_the_bypass_parameter_once_per_change) {
    Rig rig;
    PX_AudioMan& core = *rig.core;
    // Without a bypass parameter, setBypass only records the request.
    BOOST_TEST(!core.hasBypassParameter());
    core.setBypass(true);
    BOOST_TEST(core.bypassRequested == 1);
    core.setBypass(false);
    BOOST_TEST(core.bypassRequested == 0);

    PX_Test::LogCapture log;
    // An unknown name only logs, and the core still has no bypass parameter.
    core.setBypassParameter("Nope");
    BOOST_TEST(log.contains("couldn't bypass Plugin for parameter Nope!"));
    core.setBypassParameter("NoCell");
    BOOST_TEST(core.hasBypassParameter());
    rig.tape->changes.clear();
    core.setBypass(true);
    // Setting the same bypass state twice writes the parameter once.
    core.setBypass(true);
    BOOST_REQUIRE(rig.tape->changes.size() == 1u);
    BOOST_TEST(rig.tape->changes[0].value == 0.0f); // an "active" switch: off while bypassed
    core.setBypass(false);
    BOOST_REQUIRE(rig.tape->changes.size() == 2u);
    // Leaving bypass writes 1, and bypassRequested is 0 again.
    BOOST_TEST(rig.tape->changes[1].value == 1.0f);
    BOOST_TEST(core.bypassRequested == 0);
}

BOOST_AUTO_TEST_SUITE_END()
