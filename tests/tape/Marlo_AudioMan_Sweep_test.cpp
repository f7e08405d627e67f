// The whole effect driven as a host drives it: every parameter of the tape module swept over its
// range in each mode while noise and a sine play, and the reported latency checked against the
// design and against where an impulse really comes out.
#include "Marlo/Marlo_AudioMan.h"
#include "Marlo/PX_Marlo.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Timer.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/MarloHostKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using MarloHostKit::kMarloID;
constexpr int32_t kBlock = 512;

struct SweepHost : MarloHostKit::Host {
    using MarloHostKit::Host::Host;

    // The base-latency preference is shared by every instance: each test sets it as it needs it.
    void useBaseLatency(bool on) {
        core->setPreference("BaseLatencyBuffer16", on ? "YES" : "NO");
        core->reset();
    }

    const ParameterInfo* tapeParameter(int32_t index) {
        PX_Marlo* tape = dynamic_cast<PX_Marlo*>(core->findModule("Marlo"));
        if (!tape) return nullptr;
        const ParameterInfo* definition = tape->getParameterInfo(index);
        return definition ? core->findParameterObject("Marlo", definition->shortName) : nullptr;
    }
    void setTape(int32_t index, float value) {
        const ParameterInfo* info = tapeParameter(index);
        BOOST_REQUIRE(info);
        core->setParameterValue(info->ParamID, value, false);
    }

    // `blocks` blocks of noise plus a 440 Hz sine, 0.5 peak together; true when every output
    // sample is finite and within +-16. `worst` keeps the largest magnitude seen.
    bool playNoiseAndSine(int32_t blocks, float& worst) {
        const double rate = core->getProcessDescription()->sampleRateD;
        float left[kBlock], right[kBlock];
        bool sound = true;
        for (int32_t b = 0; b < blocks; ++b) {
            for (int32_t f = 0; f < kBlock; ++f) {
                const float sine =
                    0.25f *
                    static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(frame + f) / rate));
                left[f] = sine + 0.25f * nextNoise();
                right[f] = sine + 0.25f * nextNoise();
            }
            frame += kBlock;
            block(left, right, kBlock);
            for (int32_t f = 0; f < kBlock; ++f)
                for (const float s : {left[f], right[f]}) {
                    if (!std::isfinite(s) || std::fabs(s) > 16.0f) sound = false;
                    if (std::isfinite(s) && std::fabs(s) > worst) worst = std::fabs(s);
                }
        }
        return sound;
    }

    // Uniform in -1..1 from a fixed-seed generator, so every run plays the same noise.
    float nextNoise() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

    uint32_t seed = 12345u;
    int64_t frame = 0;
};

const char* const kModeNames[] = {"Studio", "Delay", "Flange"};

// What the design reports: 6 in Studio and Delay, 6 + trunc(0.02 x rate) in Flange, plus the 16
// frames of the base latency when it is on.
int32_t expectedLatency(int32_t mode, double rate, bool baseLatency) {
    int32_t latency = PX_Marlo::kBaseLatency;
    if (mode == 2) latency += static_cast<int32_t>(rate * 20.0 * 0.001);
    return latency + (baseLatency ? 16 : 0);
}

struct Arrival {
    int32_t reported; // latency reported to the host
    int32_t late;     // samples between the impulse and the output's peak
    float height;     // the peak's magnitude
};

// A 0.1 impulse through Studio with both EQs "Flat" and the given Wow & Flutter, placed half a
// second in, once the tape's bias has faded in.
Arrival impulseArrival(double rate, bool baseLatency, float wowAndFlutter) {
    SweepHost host(rate);
    host.useBaseLatency(baseLatency);
    host.setTape(11, wowAndFlutter);
    host.setTape(30, 0.0f); // Rec EQ "Flat"
    host.setTape(31, 0.0f); // Repro EQ "Flat"
    const int32_t total = static_cast<int32_t>(rate * 0.75) / kBlock * kBlock;
    const int32_t at = static_cast<int32_t>(rate * 0.5);
    std::vector<float> left(static_cast<size_t>(total), 0.0f), right(left);
    left[static_cast<size_t>(at)] = right[static_cast<size_t>(at)] = 0.1f;
    for (int32_t b = 0; b < total; b += kBlock) host.block(&left[b], &right[b], kBlock);
    int32_t peak = at;
    for (int32_t f = at; f < total; ++f)
        if (std::fabs(left[f]) > std::fabs(left[peak])) peak = f;
    return {host.core->getPluginInfo()->reportedLatency, peak - at, std::fabs(left[peak])};
}

} // namespace

BOOST_AUTO_TEST_SUITE(Marlo_AudioMan_Sweep)

BOOST_AUTO_TEST_CASE(every_parameter_swept_in_every_mode_stays_finite_and_bounded) {
    PX_Test::LogCapture log;
    const float steps[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int32_t mode = 0; mode < 3; ++mode) {
        SweepHost host(48000.0);
        host.setTape(PX_Marlo::kIndexMode, static_cast<float>(mode));
        float worst = 0.0f;
        BOOST_TEST_CONTEXT("mode " << kModeNames[mode]) {
            BOOST_TEST(host.playNoiseAndSine(4, worst));
        }
        for (int32_t index = 0; index < PX_Marlo::kNumParameters; ++index) {
            if (index == PX_Marlo::kIndexMode) continue; // the mode stays what the loop chose
            const ParameterInfo* info = host.tapeParameter(index);
            BOOST_TEST_CONTEXT("mode " << kModeNames[mode] << ", parameter " << index << " "
                                       << (info ? info->shortName : "?")) {
                BOOST_REQUIRE(info);
                const float defaultValue = info->defaultValue;
                for (const float step : steps) {
                    float value = info->minValue + step * (info->maxValue - info->minValue);
                    if (info->getKind() != k_float) value = std::round(value);
                    BOOST_TEST_CONTEXT("value " << value) {
                        host.core->setParameterValue(info->ParamID, value, false);
                        if (info->getKind() != k_meter)
                            BOOST_TEST(host.core->getParameterValue(info->ParamID, false) == value);
                        BOOST_TEST(host.playNoiseAndSine(4, worst));
                    }
                }
                if (info->getKind() != k_meter)
                    host.core->setParameterValue(info->ParamID, defaultValue, false);
            }
        }
        BOOST_TEST_MESSAGE(kModeNames[mode] << ": largest output magnitude " << worst);
    }
}

BOOST_AUTO_TEST_CASE(reported_latency_follows_the_mode_and_the_rate) {
    for (const bool baseLatency : {false, true}) {
        for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
            SweepHost host(rate);
            host.useBaseLatency(baseLatency);
            // The tape learns the host rate from its first block and reports the latency again.
            float worst = 0.0f;
            host.playNoiseAndSine(1, worst);
            for (const int32_t mode : {0, 1, 2, 0}) {
                BOOST_TEST_CONTEXT("rate " << rate << ", mode " << kModeNames[mode] << ", base latency "
                                           << baseLatency) {
                    host.setTape(PX_Marlo::kIndexMode, static_cast<float>(mode));
                    BOOST_TEST(host.core->getPluginInfo()->reportedLatency ==
                               expectedLatency(mode, rate, baseLatency));
                }
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_flat_studio_impulse_comes_out_at_the_reported_latency) {
    for (const bool baseLatency : {false, true}) {
        for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
            BOOST_TEST_CONTEXT("rate " << rate << ", base latency " << baseLatency) {
                // Flat: both EQs "Flat" (Repro EQ 1 would be IEC 7.5 ips) and no wow, whose
                // offsets lengthen the Studio head's read by about 0.18 ms at the default 10.
                const Arrival flat = impulseArrival(rate, baseLatency, 0.0f);
                BOOST_TEST(flat.reported == expectedLatency(0, rate, baseLatency));
                BOOST_TEST(std::abs(flat.late - flat.reported) <= 2);
                BOOST_TEST(flat.height > 0.01f);
                const Arrival wow = impulseArrival(rate, baseLatency, 10.0f);
                BOOST_TEST_MESSAGE("rate " << rate << (baseLatency ? " with" : " without")
                                           << " base latency: reported " << flat.reported << ", peak "
                                           << flat.late << " late (flat), " << wow.late
                                           << " late with the default wow");
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
