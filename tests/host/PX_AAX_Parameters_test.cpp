// The AAX data model under the scripted host: the parameter list, host and core traffic in both
// directions, the bypass packet, latency, the private data and the end of an instance.
#include "tests/host/AaxHostKit.h"

#include "ObjectLibrary/PX_SampleDelay.h"
#include "PX_AAX/PX_AAX_ViewClient.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cmath>
#include <cstring>
#include <thread>

using PX_Test::AaxInstance;

namespace {

// The published number of the core parameter with this short name; -1 when none.
int32_t publishedNumber(PX_AudioMan* core, const char* shortName) {
    // Returns the first published parameter whose short name matches.
    for (int32_t n = 0; n < core->getNumParameters(true); ++n)
        if (std::strcmp(core->getParameterInfo(n, true)->shortName, shortName) == 0) return n;
    return -1;
}

// An editor that records what the data model tells it.
struct RecordingView : PX_AAX_ViewClient {
    void presentPresetChanged() override { ++presets; }
    // Copies the value at the time of the call, so a later change in the core does not alter what
    // was recorded.
    void extern_setParameter(int32_t index, const float* value, bool published) override {
        calls.push_back({index, *value, published});
    }
    struct Call {
        int32_t index;
        float value;
        bool published;
    };
    int presets = 0;
    std::vector<Call> calls;
};

} // namespace

BOOST_AUTO_TEST_SUITE(aax_parameters)

BOOST_AUTO_TEST_CASE(identifiers_are_lower_case_hexadecimal) {
    const struct {
        int32_t number;
        const char* id;
    } cases[] = {{0, "0"}, {9, "9"}, {26, "1a"}, {255, "ff"}, {4096, "1000"}};
    for (const auto& c : cases) {
        ParameterInfo info;
        info.publishedIndex = c.number;
        BOOST_CHECK_EQUAL(PX_AAX_Parameters::makeParameterID(info), c.id);
        BOOST_CHECK_EQUAL(PX_AAX_Parameters::parseHex(c.id), c.number);
    }
    // Parsing also accepts upper case and stops at the first character that is not a hex digit.
    // For example, "1aZ" reads as 0x1a = 26.
    BOOST_CHECK_EQUAL(PX_AAX_Parameters::parseHex("1A"), 26);
    BOOST_CHECK_EQUAL(PX_AAX_Parameters::parseHex("1aZ"), 26);
    // No digits, an empty string and null all give 0, the same as "0".
    BOOST_CHECK_EQUAL(PX_AAX_Parameters::parseHex("zz"), 0);
    BOOST_CHECK_EQUAL(PX_AAX_Parameters::parseHex(""), 0);
    BOOST_CHECK_EQUAL(PX_AAX_Parameters::parseHex(nullptr), 0);
}

BOOST_FIXTURE_TEST_CASE(the_manager_holds_the_bypass_then_every_published_parameter, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    const AAX_CParameterManager& manager = model->ParameterManager();
    const AAX_CParameter* bypass = manager.GetParameter(0);
    BOOST_REQUIRE(bypass);
    // Position 0 is the bypass, ahead of every published parameter.
    BOOST_CHECK_EQUAL(bypass->Identifier(), "MasterBypassID");
    BOOST_CHECK_EQUAL(bypass->Name(), "Master Bypass");
    BOOST_CHECK(bypass->Kind() == AAX_CParameter::ValueKind::Bool);
    BOOST_CHECK_EQUAL(bypass->GetNumberOfSteps(), 2u);
    BOOST_CHECK(bypass->GetType() == AAX_CParameter::Type::Discrete);
    BOOST_CHECK_EQUAL(bypass->GetValueString(), "bypass");
    BOOST_CHECK_EQUAL(bypass->GetDefaultNormalizedValue(), 0.0);

    // Published parameter n sits at position n + 1 (this product publishes no meters).
    BOOST_REQUIRE_EQUAL(manager.NumParameters(), core->getNumParameters(true) + 1);
    for (int32_t n = 0; n < core->getNumParameters(true); ++n) {
        const ParameterInfo* info = core->getParameterInfo(n, true);
        // Published parameter n is looked up at position n + 1, past the bypass.
        const AAX_CParameter* p = manager.GetParameter(n + 1);
        BOOST_TEST_CONTEXT(info->shortName) {
            BOOST_REQUIRE(p);
            BOOST_CHECK_EQUAL(PX_AAX_Parameters::parseHex(p->Identifier()), n);
            BOOST_CHECK_EQUAL(p->Name(), info->longName);
            BOOST_CHECK(p->Automatable());
            const bool isFloat = info->getKind() == k_float;
            BOOST_CHECK(p->Kind() ==
                        (isFloat ? AAX_CParameter::ValueKind::Float : AAX_CParameter::ValueKind::Int32));
            const double range = static_cast<double>(info->maxValue) - info->minValue;
            // A float has 100 steps per unit of range and an integer has one. For example, vuref's
            // 24-wide range gives 2400 and eqpre's 4-wide range gives 4.
            BOOST_CHECK_EQUAL(p->GetNumberOfSteps(), static_cast<uint32_t>(isFloat ? range * 100.0 : range));
            // The default is the core's value when the instance started.
            const auto* taper = static_cast<const AAX_CLinearTaperDelegate*>(p->Taper());
            const float value = core->getParameterValue(n, true);
            // The default, turned back into a real value, equals the core's value at start.
            // Integer values are truncated first.
            BOOST_CHECK_CLOSE(taper->NormalizedToReal(p->GetDefaultNormalizedValue()),
                              isFloat ? value : std::trunc(value), 1e-4);
        }
    }
    // Position 27 is published number 26, whose identifier is "1a".
    const AAX_CParameter* hlvl1 = manager.GetParameter(27);
    BOOST_CHECK_EQUAL(hlvl1->Identifier(), "1a");
    BOOST_CHECK(manager.GetParameterByID("1a") == hlvl1);
    BOOST_CHECK_EQUAL(manager.GetParameterByID("b")->GetNumberOfSteps(), 2400u); // vuref, -24..0
    BOOST_CHECK_EQUAL(manager.GetParameterByID("12")->GetNumberOfSteps(), 4u);   // eqpre, 0..4
    BOOST_CHECK(log.contains("inPlugDef name Marlo sub Marlo"));
    BOOST_CHECK(log.contains("done EffectInit"));
    // Only the bypass is registered for packets, and it goes to field 0.
    BOOST_REQUIRE_EQUAL(model->PacketDispatcher().Registrations().size(), 1u);
    BOOST_CHECK_EQUAL(model->PacketDispatcher().Registrations()[0].identifier, "MasterBypassID");
    BOOST_CHECK_EQUAL(model->PacketDispatcher().Registrations()[0].field, 0);
}

BOOST_FIXTURE_TEST_CASE(host_values_reach_the_core_and_unknown_identifiers_change_nothing, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    const int32_t vuref = publishedNumber(core, "vuref");
    BOOST_REQUIRE_EQUAL(vuref, 0xb);
    // 0.25 across vuref's range -24..0 gives -24 + 0.25 × 24 = -18. One change is counted for the
    // state and one for the host.
    BOOST_CHECK_EQUAL(model->UpdateParameterNormalizedValue("b", 0.25, 0), AAX_SUCCESS);
    BOOST_CHECK_CLOSE(core->getParameterValue(vuref, true), -18.0f, 1e-4);
    BOOST_CHECK_EQUAL(model->getChangesSinceChunk(), 1);
    BOOST_CHECK_EQUAL(model->GetChangeCount(), 1);

    // Identifiers must match exactly as written. "B" is refused although parseHex reads it as 11,
    // and "zz" is refused although it parses to 0.
    for (const char* id : {"zz", "", "44", "MasterBypass", "B"}) {
        BOOST_TEST_CONTEXT(id) {
            BOOST_CHECK_EQUAL(model->UpdateParameterNormalizedValue(id, 0.9, 0),
                              AAX_ERROR_INVALID_PARAMETER_ID);
        }
    }
    BOOST_CHECK_EQUAL(model->UpdateParameterNormalizedValue(nullptr, 0.9, 0), AAX_ERROR_INVALID_PARAMETER_ID);
    // Refused identifiers leave the value and both change counters as they were.
    BOOST_CHECK_CLOSE(core->getParameterValue(vuref, true), -18.0f, 1e-4);
    BOOST_CHECK_EQUAL(model->getChangesSinceChunk(), 1);
    BOOST_CHECK_EQUAL(model->GetChangeCount(), 1);

    // A value a host should never send is kept within the range.
    BOOST_CHECK_EQUAL(model->UpdateParameterNormalizedValue("b", std::nan(""), 0), AAX_SUCCESS);
    BOOST_CHECK(std::isfinite(core->getParameterValue(vuref, true)));
}

BOOST_FIXTURE_TEST_CASE(the_bypass_is_posted_to_field_0_by_the_next_coefficients, AaxInstance) {
    // With no bypass pending, coefficients post nothing.
    BOOST_CHECK_EQUAL(model->GenerateCoefficients(), AAX_SUCCESS);
    BOOST_CHECK(controller.packets.empty());

    // The bypass sets a pending post. It counts as a host change but not as a state change.
    BOOST_CHECK_EQUAL(model->UpdateParameterNormalizedValue("MasterBypassID", 1.0, 0), AAX_SUCCESS);
    BOOST_CHECK(model->isBypassPending());
    BOOST_CHECK_EQUAL(model->getChangesSinceChunk(), 0); // the bypass is no part of the state
    BOOST_CHECK_EQUAL(model->GetChangeCount(), 1);

    // A refused post keeps the bypass pending for the next call.
    controller.refusePosts = true;
    // When the post fails, the error is passed back and the bypass stays pending, so the next call
    // retries it.
    BOOST_CHECK_EQUAL(model->GenerateCoefficients(), AAX_ERROR_NULL_OBJECT);
    BOOST_CHECK(model->isBypassPending());
    controller.refusePosts = false;
    BOOST_CHECK_EQUAL(model->GenerateCoefficients(), AAX_SUCCESS);
    BOOST_CHECK(!model->isBypassPending());
    BOOST_REQUIRE_EQUAL(controller.packets.size(), 1u);
    BOOST_CHECK_EQUAL(controller.packets[0].field, 0);
    // The packet is four bytes, the first of them 1.
    const std::vector<uint8_t> on = {1, 0, 0, 0};
    BOOST_CHECK(controller.packets[0].bytes == on);

    // A normalised 0.2 reads as bypass off, so the next packet is all zeros.
    model->UpdateParameterNormalizedValue("MasterBypassID", 0.2, 0);
    model->GenerateCoefficients();
    const std::vector<uint8_t> off = {0, 0, 0, 0};
    BOOST_CHECK(controller.packets.back().bytes == off);
}

BOOST_FIXTURE_TEST_CASE(a_parameter_that_alters_others_refreshes_every_aax_parameter, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    const int32_t mix = publishedNumber(core, "mix"), hiss = publishedNumber(core, "hiss");
    // A change of "hiss" that the host does not hear of.
    core->setParameterValue(core->getParameterInfo(hiss, true)->ParamID, -60.0f, false);
    double before = 0.0;
    model->GetParameterNormalizedValue("c", &before);
    // The host still sees the default. On a range of -120..-40, -85 normalises to (−85 + 120)/80 =
    // 35/80.
    BOOST_CHECK_CLOSE(before, 35.0 / 80.0, 1e-6); // the default, -85

    model->UpdateParameterNormalizedValue("2b", 0.5, 0);
    // Without the flag, an update refreshes nothing else.
    BOOST_CHECK(!log.contains("PX_AAX_Parameters::UpdateParametersInHost()"));

    ParameterInfo* record = core->getParameterInfo(mix, true);
    // The flag is set on the core's own record only for this one update, then cleared, so the
    // other cases see the record as it was.
    record->flags |= PX_AAX_Parameters::kParameterFlagRefreshesOthers;
    model->UpdateParameterNormalizedValue("2b", 0.7, 0);
    record->flags &= ~PX_AAX_Parameters::kParameterFlagRefreshesOthers;
    BOOST_CHECK(log.contains("PX_AAX_Parameters::UpdateParametersInHost()"));
    double after = 0.0;
    model->GetParameterNormalizedValue("c", &after);
    // After the refresh, the host holds hiss's new value. For example, -60 gives (−60 + 120)/80 =
    // 0.75.
    BOOST_CHECK_CLOSE(after, (core->getParameterValue(hiss, true) + 120.0) / 80.0, 1e-4);
}

BOOST_FIXTURE_TEST_CASE(core_changes_reach_the_host_and_the_registered_editor_at_its_tick, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    RecordingView view;
    // The editor is registered through custom data with the view-interface key.
    BOOST_CHECK_EQUAL(model->SetCustomData(PX_AAX_Parameters::k_ViewInterface, 0, &view), AAX_SUCCESS);
    BOOST_CHECK(model->getRegisteredView() == &view);

    // Published integer and float parameters, by their identifiers.
    const int32_t eqpre = publishedNumber(core, "eqpre"), speed = publishedNumber(core, "speed");
    // Values are set without notification. callHost(1, id) is what tells the data model to read
    // them.
    core->setParameterValue(core->getParameterInfo(eqpre, true)->ParamID, 1.0f, false);
    core->setParameterValue(core->getParameterInfo(speed, true)->ParamID, 7.5f, false);
    core->callHost(1, core->getParameterInfo(eqpre, true)->ParamID);
    core->callHost(1, core->getParameterInfo(speed, true)->ParamID);
    int32_t whole = -1;
    float real = 0.0f;
    BOOST_CHECK(model->ParameterManager().GetParameterByID("12")->GetValueAsInt32(&whole));
    // An integer parameter reads back rounded to the nearest whole number.
    BOOST_CHECK_EQUAL(whole, static_cast<int32_t>(std::floor(core->getParameterValue(eqpre, true) + 0.5f)));
    BOOST_CHECK(model->ParameterManager().GetParameterByID("6")->GetValueAsFloat(&real));
    BOOST_CHECK_CLOSE(real, core->getParameterValue(speed, true), 1e-3);

    // An unpublished parameter goes to the editor only, at the editor's tick, never on the thread
    // that notified (here another one, as an audio thread delivering a group member's write).
    const int32_t pbUp = core->findParameterInfo("PBUp")->ParamID;
    // The notification comes from another thread. Nothing reaches the editor until
    // deliverEditorMarks runs on the test's thread.
    std::thread notifier([&] { core->callHost(1, pbUp); });
    notifier.join();
    BOOST_CHECK(view.calls.empty());
    model->deliverEditorMarks();
    BOOST_REQUIRE_EQUAL(view.calls.size(), 1u);
    BOOST_CHECK_EQUAL(view.calls[0].index, pbUp);
    // The editor gets the unpublished value, flagged as not published.
    BOOST_CHECK_EQUAL(view.calls[0].value, core->getParameterValue(pbUp, false));
    BOOST_CHECK(!view.calls[0].published);
    model->deliverEditorMarks(); // taken once
    BOOST_CHECK_EQUAL(view.calls.size(), 1u);

    // A program change refreshes the host's values and tells the editor at its tick; numbers the
    // core does not have are passed over.
    core->callHost(2, 0);
    BOOST_CHECK_EQUAL(view.presets, 0);
    // -1 and the parameter count fall outside the core, so neither adds a call.
    core->callHost(1, -1);
    core->callHost(1, core->getNumParameters(false));
    model->deliverEditorMarks();
    BOOST_CHECK_EQUAL(view.presets, 1);
    BOOST_CHECK_EQUAL(view.calls.size(), 1u);

    // Without a registered editor the marks wait; a new editor starts without them.
    BOOST_CHECK_EQUAL(model->SetCustomData(PX_AAX_Parameters::k_ViewInterface, 0, nullptr), AAX_SUCCESS);
    core->callHost(1, pbUp);
    model->deliverEditorMarks();
    BOOST_CHECK_EQUAL(model->SetCustomData(PX_AAX_Parameters::k_ViewInterface, 0, &view), AAX_SUCCESS);
    model->deliverEditorMarks();
    BOOST_CHECK_EQUAL(view.calls.size(), 1u);
    // The view is local, so it is unregistered before it goes out of scope.
    BOOST_CHECK_EQUAL(model->SetCustomData(PX_AAX_Parameters::k_ViewInterface, 0, nullptr), AAX_SUCCESS);
}

BOOST_FIXTURE_TEST_CASE(latency_is_reported_whole_while_the_delay_lines_keep_their_mask, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    // The latency was reported to the host when the instance started.
    BOOST_REQUIRE(!controller.latencies.empty());
    BOOST_CHECK_EQUAL(controller.latencies.back(), core->getReportedLatency());
    BOOST_CHECK_EQUAL(model->getSampleDelay(0)->len, core->getReportedLatency());

    // The reported latency is latencySamples plus a fixed extra, so the core is set to 5000 -
    // extra to report exactly 5000.
    const int32_t extra = core->getReportedLatency() - core->latencySamples.load();
    core->setLatencySamples(5000 - extra);
    BOOST_REQUIRE_EQUAL(core->getReportedLatency(), 5000);
    // Code 3 tells the host the new latency.
    core->callHost(3, 5000);
    BOOST_CHECK_EQUAL(controller.latencies.back(), 5000);
    BOOST_CHECK(log.contains("Marlo 1.3.0 AAX telling Pro Tools about 5000 samples latency"));
    // The delay lines keep a 4095 mask, so 5000 is capped at 4095 in both lines while the host is
    // told 5000.
    BOOST_CHECK(log.contains("sampleDelay::set(): inLen (5000) >= mask (4095)"));
    for (int32_t slot = 0; slot < 2; ++slot) {
        BOOST_REQUIRE(model->getSampleDelay(slot));
        BOOST_CHECK_EQUAL(model->getSampleDelay(slot)->len, 4095);
        BOOST_CHECK_EQUAL(model->getSampleDelay(slot)->mask, 4095);
    }
    for (int32_t slot = 2; slot < PX_AAX_Parameters::kNumSampleDelays; ++slot)
        BOOST_CHECK(!model->getSampleDelay(slot));
}

BOOST_FIXTURE_TEST_CASE(private_data_holds_pointers_and_the_host_rate, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    PX_AudioMan* stored = nullptr;
    BOOST_REQUIRE_EQUAL(coreBlock.size(), sizeof(void*));
    // Copied out of the byte block rather than cast, since the block need not be aligned for a
    // pointer.
    std::memcpy(&stored, coreBlock.data(), sizeof stored);
    BOOST_CHECK(stored == core);
    BOOST_CHECK(log.contains("PX_AAX_Parameters::ResetFieldData AudioMen: 1"));
    const PX_ProcessDescription* pd = core->getProcessDescription();
    // The rate comes from the scripted controller, 48 kHz, and is stored in each form the
    // description keeps.
    BOOST_CHECK_EQUAL(pd->sampleRate, 48000.0f);
    BOOST_CHECK_EQUAL(pd->sampleRateD, 48000.0);
    BOOST_CHECK_EQUAL(pd->sampleRateInt, 48000);
    BOOST_CHECK_EQUAL(pd->samplePeriod, 1.0f / 48000.0f);
    BOOST_CHECK_EQUAL(pd->reserved1, pd->reserved0 / 48000.0f);

    // The 16 delay-line slots, pointer-sized.
    BOOST_REQUIRE_EQUAL(delayBlock.size(), 16 * sizeof(void*));
    PX_SampleDelay* slots[16] = {};
    std::memcpy(slots, delayBlock.data(), sizeof slots);
    for (int32_t slot = 0; slot < 16; ++slot) BOOST_CHECK(slots[slot] == model->getSampleDelay(slot));
    // Only the first two slots hold delay lines.
    BOOST_CHECK(slots[0] && slots[1] && !slots[2]);
    // The bypass-delay field is not reset; the entry only logs it.
    BOOST_CHECK_EQUAL(model->ResetFieldData(PX_AAX::kFieldBypassDelays, delayBlock.data(), 8),
                      AAX_ERROR_UNIMPLEMENTED);
    BOOST_CHECK(log.contains("inFieldIndex == eAlgFieldID_BypassDelays"));

    // Two slots in a larger block; a host without a rate gives 1 Hz; other fields are not reset.
    std::vector<uint8_t> twice(2 * sizeof(void*) + 3, 0xAB);
    controller.giveRate = false;
    BOOST_CHECK_EQUAL(
        model->ResetFieldData(PX_AAX::kFieldCore, twice.data(), static_cast<uint32_t>(twice.size())),
        AAX_SUCCESS);
    PX_AudioMan* second = nullptr;
    // Every pointer-sized slot gets the core, and the leftover bytes are zeroed.
    std::memcpy(&second, twice.data() + sizeof(void*), sizeof second);
    BOOST_CHECK(second == core);
    BOOST_CHECK_EQUAL(twice.back(), 0);
    // A host that gives no rate leaves 1 Hz in the description.
    BOOST_CHECK_EQUAL(pd->sampleRate, 1.0f);
    for (const AAX_CFieldIndex field : {0, 1, 5, 9, 11, -1})
        BOOST_CHECK_EQUAL(model->ResetFieldData(field, twice.data(), 8), AAX_ERROR_UNIMPLEMENTED);
    // A null block with a nonzero size still succeeds.
    BOOST_CHECK_EQUAL(model->ResetFieldData(PX_AAX::kFieldCore, nullptr, 8), AAX_SUCCESS);
}

BOOST_FIXTURE_TEST_CASE(uninitialize_ends_the_core_and_the_lines, AaxInstance) {
    // A host that initialises twice keeps its one core and one parameter list.
    PX_AudioMan* core = model->getCore();
    const int32_t parameters = model->ParameterManager().NumParameters();
    // A second Initialize must not build another core or add parameters.
    BOOST_CHECK_EQUAL(model->Initialize(&controller), AAX_SUCCESS);
    BOOST_CHECK(model->getCore() == core);
    BOOST_CHECK_EQUAL(model->ParameterManager().NumParameters(), parameters);

    // Uninitialize drops the core, the delay lines and every parameter, logging its three steps.
    BOOST_CHECK_EQUAL(model->Uninitialize(), AAX_SUCCESS);
    BOOST_CHECK(!model->getCore());
    BOOST_CHECK(!model->getSampleDelay(0));
    BOOST_CHECK_EQUAL(model->ParameterManager().NumParameters(), 0);
    for (const char* line : {"PX_AAX_Parameters::Uninitialize  1 ", "PX_AAX_Parameters::Uninitialize  2 ",
                             "PX_AAX_Parameters::Uninitialize  3 "})
        BOOST_CHECK(log.contains(line));
    // Without a core every operation answers neutrally.
    uint32_t size = 7, written = 7;
    float value = 0.0f;
    BOOST_CHECK_EQUAL(model->GetChunkSize(PX_FourCC("navo"), &size), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(size, 0u);
    BOOST_CHECK_EQUAL(model->GetCustomData(0, 4, &value, &written), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(written, 0u);
    // With no parameters left, every identifier is refused.
    BOOST_CHECK_EQUAL(model->UpdateParameterNormalizedValue("1", 0.5, 0), AAX_ERROR_INVALID_PARAMETER_ID);
}

BOOST_AUTO_TEST_SUITE_END()
