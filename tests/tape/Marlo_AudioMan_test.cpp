/*
 * Checks the Marlo core as a host sees it: product identity, the module chain and where the
 * reference copy sits, which parameters are hidden or published, how the set-up hook adjusts two
 * parameter definitions and what it logs when modules are missing, audio at several rates, host
 * bypass, two instances living together, and value-formatter registration. A local Host adds play,
 * which feeds a sine block by block and gathers the processed output. childNames walks a module's
 * children in chain order. Most cases build their own host; what instances share, such as the
 * instance count, is what ties them together.
 */
#include "Marlo/Marlo_AudioMan.h"
#include "Marlo/PX_Marlo.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_CircuitObject.h"
#include "PlexarFrame/core/PX_GroupController.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Timer.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/MarloHostKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using MarloHostKit::kMarloID;

// The kit's host, which plays a test tone too.
struct Host : MarloHostKit::Host {
    using MarloHostKit::Host::Host;

    // `seconds` of a 440 Hz sine at -12 dB in blocks of 512 frames; the output, left then right.
    std::vector<float> play(double seconds) {
        const double rate = core->getProcessDescription()->sampleRateD;
        // The loop runs whole 512-frame blocks, so it rounds total up. At 44100 Hz and 1 s, total
        // is 44100, 87 blocks run, and each channel gets 44544 frames.
        const int32_t total = static_cast<int32_t>(seconds * rate);
        std::vector<float> out;
        float left[512], right[512];
        for (int32_t done = 0; done < total; done += 512) {
            for (int32_t f = 0; f < 512; ++f)
                left[f] = right[f] =
                    0.25f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (done + f) / rate));
            block(left, right, 512);
            // The arrays are copied after block returns, so out holds what block left in them.
            // Each block appends its 512 left samples and then its 512 right, so the channels
            // alternate by block.
            out.insert(out.end(), left, left + 512);
            out.insert(out.end(), right, right + 512);
        }
        return out;
    }
};

std::vector<std::string> childNames(PX_AudioObject* parent) {
    std::vector<std::string> names;
    // A null parent gives an empty list.
    for (PX_AudioObject* m = parent ? parent->firstChildModule() : nullptr; m; m = m->nextModule())
        names.push_back(m->getShortName());
    return names;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Marlo_AudioMan_suite)

BOOST_AUTO_TEST_CASE(identity_follows_the_product) {
    Host host;
    PX_PluginInfo* info = host.core->getPluginInfo();
    BOOST_TEST(std::string(info->productName) == "Marlo");
    BOOST_TEST(std::string(info->componentName) == "Marlo");
    BOOST_TEST(std::string(info->makerName) == "navo");
    BOOST_TEST(info->version == 0x00010300u);
    BOOST_TEST(std::string(info->pluginName) == "Marlo 1.3.0");
    BOOST_TEST(std::string(Marlo_AudioMan::getVersionText()) == "1.3.0");
    BOOST_TEST(host.core->getPluginID() == kMarloID);
    BOOST_TEST(std::string(host.core->getHostName()) == "Harness");
    BOOST_TEST(std::string(host.core->getPluginAPI()) == "VST3");
}

BOOST_AUTO_TEST_CASE(the_chain_runs_in_order_and_the_reference_sits_under_the_inspector) {
    Host host;
    const std::vector<std::string> expected = {"PCore", "Midi", "Marlo", "Insp1"};
    // per_element reports each position that differs, not just a mismatch.
    BOOST_TEST(childNames(host.core->mainCircuit) == expected, boost::test_tools::per_element());

    PX_AudioObject* reference = host.core->findModule("MarloTest1");
    BOOST_REQUIRE(reference);
    BOOST_TEST(std::string(reference->getShortName()) == "CMT1");
    BOOST_TEST(std::string(reference->parentModule()->getShortName()) == "Insp1");
    BOOST_TEST(dynamic_cast<PX_Marlo*>(reference)->isReference());
    PX_Marlo* tape = dynamic_cast<PX_Marlo*>(host.core->findModule("Marlo"));
    BOOST_REQUIRE(tape);
    BOOST_TEST(!tape->isReference());
    BOOST_TEST(childNames(host.core->findModule("Insp1")) == std::vector<std::string>{"CMT1"},
               boost::test_tools::per_element());

    // The group controller sits under the parameter manager and takes the parameter writes.
    PX_AudioObject* group = host.core->findModule("GroupCont1");
    BOOST_REQUIRE(group);
    BOOST_TEST(std::string(group->getShortName()) == "GC1");
    BOOST_TEST(std::string(group->parentModule()->getShortName()) == "PCore");
    // Parameter writes go to parameterTarget, so it has to be this same group controller.
    BOOST_TEST(dynamic_cast<PX_GroupController*>(group) == host.core->parameterTarget);
}

BOOST_AUTO_TEST_CASE(the_reference_is_hidden_and_bypass_is_the_host_bypass) {
    Host host;
    const int32_t cmt1 = host.core->findModuleIndex("CMT1");
    const int32_t marlo = host.core->findModuleIndex("Marlo");
    BOOST_REQUIRE(cmt1 >= 0);
    BOOST_REQUIRE(marlo >= 0);
    int32_t hidden = 0, mainPublished = 0;
    // The internal numbering also covers unpublished parameters, such as the reference's. Null
    // entries are skipped.
    for (int32_t n = 0; n < host.core->getNumInternalParameters(); ++n) {
        const ParameterInfo* info = host.core->getParameterInfo(n, false);
        if (!info) continue;
        if (info->moduleID == cmt1) {
            ++hidden;
            BOOST_TEST((info->flags & (PX_ParamFlag::Published | PX_ParamFlag::ListedFloat)) == 0u);
            BOOST_TEST((info->flags & PX_ParamFlag::NotInPreset) != 0u);
        } else if (info->moduleID == marlo && (info->flags & PX_ParamFlag::Published)) {
            ++mainPublished;
        }
    }
    // The reference carries one parameter for each tape parameter, and every one of them must be
    // hidden and left out of presets.
    BOOST_TEST(hidden == PX_Marlo::kNumParameters);
    BOOST_TEST(mainPublished > 0);
    // Every published parameter belongs to another module than the reference.
    for (int32_t n = 0; n < host.core->getNumParameters(true); ++n)
        if (const ParameterInfo* info = host.core->getParameterInfo(n, true))
            BOOST_TEST(info->moduleID != cmt1);

    BOOST_REQUIRE(host.core->bypassParameter);
    BOOST_TEST(std::string(host.core->bypassParameter->shortName) == "bypass");
    BOOST_TEST(host.core->bypassParameter->moduleID == marlo);
    BOOST_TEST(host.core->hasBypassParameter());
}

BOOST_AUTO_TEST_CASE(set_up_adjusts_the_output_and_inspector_mode_definitions) {
    PX_Test::LogCapture log;
    Host host;
    const ParameterInfo* output = host.core->findParameterObject("main", "CcOp");
    BOOST_REQUIRE(output);
    // Set-up clears the output's flags and raises its minimum to its default of 100.
    BOOST_TEST(output->flags == 0u);
    BOOST_TEST(output->minValue == 100.0f);
    BOOST_TEST(output->defaultValue == 100.0f);
    const ParameterInfo* mode = host.core->findParameterObject("Insp1", "Mode");
    BOOST_REQUIRE(mode);
    BOOST_TEST(mode->minValue == 1.0f);
    BOOST_TEST(mode->defaultValue == 1.0f);
    // Neither failure message may appear, so set-up found both parameters and bound the bypass.
    BOOST_TEST(!log.contains("AnalyserAudioMan: Couldn't find"));
    BOOST_TEST(!log.contains("couldn't bypass Plugin for parameter"));
}

BOOST_AUTO_TEST_CASE(set_up_without_the_modules_logs_and_stops) {
    // A core whose chain is missing: the hook runs over an empty table.
    struct Bare : Marlo_AudioMan {
        // The empty createModules leaves the core with no chain, so every module lookup in set-up
        // fails.
        Bare() : Marlo_AudioMan(kMarloID) {}
        void createModules() override {}
    };
    // With the manual driver, timers move only when a test advances them.
    PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    PX_Test::LogCapture log;
    Bare bare;
    bare.initialize();
    BOOST_TEST(log.contains("couldn't bypass Plugin for parameter bypass!"));
    BOOST_TEST(!bare.bypassParameter);
    bare.onIdle(50.0f); // no tape module: skipped
    // Set-up logs the output parameter first. When the core still defines it without modules, the
    // next miss is the inspector mode, so each branch expects the message for the first lookup
    // that fails.
    if (!bare.findParameterObject("main", "CcOp"))
        BOOST_TEST(log.contains("AnalyserAudioMan: Couldn't find Output Parameter"));
    else
        BOOST_TEST(log.contains("AnalyserAudioMan: Couldn't find Inspector Mode Parameter"));
    // Runs with no modules and asserts nothing; only a crash would fail here.
    bare.writeMidiBankCache();
}

BOOST_AUTO_TEST_CASE(a_host_runs_the_whole_effect_and_takes_the_state) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        BOOST_TEST_CONTEXT("rate " << rate) {
            Host host(rate);
            const std::vector<float> out = host.play(1.0);
            double energy = 0.0;
            bool finite = true;
            for (const float s : out) {
                finite = finite && std::isfinite(s) && std::fabs(s) <= 16.0f;
                energy += static_cast<double>(s) * s;
            }
            BOOST_TEST(finite);
            // The input alone carries about 0.25² / 2 × 89088 ≈ 2784 at 44100 Hz, so a threshold
            // of 1 only catches a silent output.
            BOOST_TEST(energy > 1.0); // the tape passes the signal
            host.core->onIdle(50.0f);
            BOOST_TEST(PX_Platform::advanceManualTimers(100) >= 0);

            // getStateInfo with a null second argument still has to return the saved state.
            BOOST_TEST(!host.core->getStateInfo(1, nullptr).empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(host_bypass_sets_the_tape_bypass_and_plays_the_input_delayed) {
    Host host;
    host.play(0.5);
    const int32_t number = host.core->bypassParameter->ParamID;
    host.core->setBypass(true);
    // The host bypass is stored as the tape's bypass parameter set to 1.
    BOOST_TEST(host.core->getParameterValue(number, false) == 1.0f);
    // This is measured only after another half second, so the cross-fade has finished.
    host.play(0.5); // the bypass cross-fade settles

    // An impulse comes out delayed by exactly the reported latency.
    const int32_t latency = host.core->getPluginInfo()->reportedLatency;
    BOOST_TEST_MESSAGE("reported latency " << latency);
    std::vector<float> left(4096, 0.0f), right(4096, 0.0f);
    left[100] = right[100] = 0.5f;
    // 4096 frames is 8 blocks. With the impulse at 100, the check holds only while the latency is
    // under 3996.
    for (int32_t at = 0; at < 4096; at += 512) host.block(&left[at], &right[at], 512);
    int32_t peak = 0;
    for (int32_t f = 0; f < 4096; ++f)
        if (std::fabs(left[f]) > std::fabs(left[peak])) peak = f;
    BOOST_TEST(peak == 100 + latency);
    // In bypass, the impulse keeps its height and is only delayed.
    BOOST_TEST(left[peak] == 0.5f, boost::test_tools::tolerance(1e-4f));

    host.core->setBypass(false);
    BOOST_TEST(host.core->getParameterValue(number, false) == 0.0f);
    // Setting the same value again must leave the parameter as it was.
    host.core->setBypass(false); // unchanged: nothing written
    BOOST_TEST(host.core->getParameterValue(number, false) == 0.0f);
}

BOOST_AUTO_TEST_CASE(two_instances_run_side_by_side_and_shut_down_in_any_order) {
    auto first = std::make_unique<Host>();
    auto second = std::make_unique<Host>(44100.0);
    // The count covers every live instance, so it reads 2 from either host.
    BOOST_TEST(first->core->getInstanceCount() == 2);
    first->play(0.1);
    second->play(0.1);
    // Destroying the first host while the second still plays must not disturb the second's
    // processing or its count.
    first.reset(); // the first one leaves before the second
    const std::vector<float> out = second->play(0.1);
    for (const float s : out) BOOST_TEST_REQUIRE(std::isfinite(s));
    BOOST_TEST(second->core->getInstanceCount() == 1);
}

BOOST_AUTO_TEST_CASE(formatters_register_once_per_registrar) {
    struct Registrar {
        std::set<std::string> names;
        std::vector<std::string> texts;
    } registrar;
    auto add = [](void* r, const Marlo_AudioMan::ValueFormatter& f) {
        auto* reg = static_cast<Registrar*>(r);
        // A name the registrar already holds is refused. The return value counts the accepted
        // formatters: 3 the first time and 0 on repeat.
        if (!reg->names.insert(f.name).second) return false;
        reg->texts.push_back(std::string(f.name) + "|" + f.offText + "|" + f.onText);
        return true;
    };
    BOOST_TEST(Marlo_AudioMan::registerValueToStrings(&registrar, add) == 3);
    BOOST_TEST(Marlo_AudioMan::registerValueToStrings(&registrar, add) == 0);
    const std::vector<std::string> expected = {"vintage_modern|Vintage|Modern", "in_out|In|Out",
                                               "trigger||trigger"};
    BOOST_TEST(registrar.texts == expected, boost::test_tools::per_element());
    // A null callback registers nothing and returns 0.
    BOOST_TEST(Marlo_AudioMan::registerValueToStrings(&registrar, nullptr) == 0);
}

BOOST_AUTO_TEST_SUITE_END()
