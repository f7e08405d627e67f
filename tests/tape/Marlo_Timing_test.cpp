// Where the sound comes out, measured in rendered audio as a user hears it: echoes at their set
// time plus the reported latency, the reported latency true from the first query after a rate
// change and across random rate changes, and every partition of the host's blocks rendering the
// same samples from the first one.
#include "Marlo/PX_Marlo.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/tape/MarloHostKit.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<const char*, float>>;

struct TimingHost : MarloHostKit::Host {
    explicit TimingHost(double rate, bool baseLatency = false) : MarloHostKit::Host(rate) {
        core->setPreference("BaseLatencyBuffer16", baseLatency ? "YES" : "NO");
        core->reset();
    }
    void set(const char* shortName, float value) {
        const ParameterInfo* info = core->findParameterObject("Marlo", shortName);
        BOOST_REQUIRE_MESSAGE(info, "no tape parameter " << shortName);
        core->setParameterValue(info->ParamID, value, false);
    }
    void set(const Settings& settings) {
        for (const auto& [name, value] : settings) set(name, value);
    }
    int32_t reported() { return core->getPluginInfo()->reportedLatency; }
    // Plays `left` and `right` in place in blocks of `length` frames. A last block of another
    // length would switch the core to its base latency (at the next timer tick): callers pass
    // whole blocks when that matters (roundUp).
    void play(std::vector<float>& left, std::vector<float>& right, int32_t length) {
        for (size_t done = 0; done < left.size();) {
            const int32_t n =
                static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(length), left.size() - done));
            block(&left[done], &right[done], n);
            done += static_cast<size_t>(n);
        }
    }
};

// Both EQs "Flat", no wow: the tape's impulse response peaks where its latency says.
const Settings kFlat = {{"eqpre", 0.0f}, {"eqpost", 0.0f}, {"wowfltr", 0.0f}};

size_t roundUp(size_t frames, size_t block) {
    return (frames + block - 1) / block * block;
}

// The frame of the largest magnitude in [from, to).
size_t peakIn(const std::vector<float>& x, size_t from, size_t to) {
    size_t peak = from;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        if (std::fabs(x[i]) > std::fabs(x[peak])) peak = i;
    return peak;
}

// What the design reports: 6, in Flange plus trunc(0.02 × rate), plus 16 with the base latency.
int32_t expectedLatency(int32_t mode, double rate, bool baseLatency) {
    int32_t latency = PX_Marlo::kBaseLatency;
    if (mode == 2) latency += static_cast<int32_t>(rate * 20.0 * 0.001);
    return latency + (baseLatency ? 16 : 0);
}

} // namespace

BOOST_AUTO_TEST_SUITE(Marlo_Timing)

// A one-second echo once sat 48 delay-stage samples short of its target: the head smoothers' float
// steps rounded to nothing before they arrived.
BOOST_AUTO_TEST_CASE(echoes_land_at_their_set_time_plus_the_latency) {
    struct Echo {
        const char* name;
        Settings settings;
        double seconds;
    };
    const Echo echoes[] = {
        {"distance 4 at 120 bpm", {{"dlysync", 1.0f}, {"hdist1", 4.0f}}, 0.5},
        {"distance 8 at 120 bpm", {{"dlysync", 1.0f}, {"hdist1", 8.0f}}, 1.0},
        {"1.5 units at 15 ips", {{"dlysync", 0.0f}, {"hdist1", 1.5f}, {"speed", 15.0f}}, 0.1},
    };
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        for (const Echo& echo : echoes) {
            BOOST_TEST_CONTEXT(echo.name << " at " << rate << " Hz") {
                TimingHost host(rate);
                host.set(kFlat);
                host.set({{"mode", 1.0f}, {"feedbk", 0.0f}, {"mix", 100.0f}, {"hlvl1", 100.0f}});
                host.set(echo.settings);
                // The heads glide to their delays after a reset; the impulse comes once they rest.
                const size_t at = static_cast<size_t>(1.25 * rate);
                const size_t late = static_cast<size_t>(std::lround(echo.seconds * rate));
                std::vector<float> left(roundUp(at + late + static_cast<size_t>(0.05 * rate), 512), 0.0f);
                std::vector<float> right(left);
                left[at] = right[at] = 0.1f;
                host.play(left, right, 512);
                const size_t expected = at + late + static_cast<size_t>(host.reported());
                const size_t peak = peakIn(left, at + late / 2, left.size());
                BOOST_TEST_MESSAGE(echo.name << " at " << rate << " Hz: echo "
                                             << static_cast<int64_t>(peak - at) << ", expected "
                                             << static_cast<int64_t>(expected - at));
                BOOST_TEST(std::llabs(static_cast<int64_t>(peak) - static_cast<int64_t>(expected)) <= 1);
                BOOST_TEST(std::fabs(left[peak]) > 0.001f);
            }
        }
    }
}

// The reset that follows the host's new rate already reports the latency of that rate.
BOOST_AUTO_TEST_CASE(the_first_query_after_a_rate_change_reports_the_new_rate) {
    for (const bool baseLatency : {false, true}) {
        for (const int32_t mode : {0, 1, 2}) {
            TimingHost host(48000.0, baseLatency);
            host.set("mode", static_cast<float>(mode));
            std::vector<float> left(512, 0.0f), right(512, 0.0f);
            host.play(left, right, 512);
            for (const double rate : {44100.0, 96000.0, 192000.0, 48000.0, 88200.0}) {
                BOOST_TEST_CONTEXT("mode " << mode << ", " << rate << " Hz, base latency " << baseLatency) {
                    host.setSampleRate(rate);
                    BOOST_TEST(host.reported() == expectedLatency(mode, rate, baseLatency));
                    host.play(left, right, 512);
                    BOOST_TEST(host.reported() == expectedLatency(mode, rate, baseLatency));
                }
            }
        }
    }
}

// A host may change the rate with or without a reset. Every impulse comes out where the reported
// latency says, whichever rate follows which: 48, 96 and 192 kHz share one oversampled rate, and
// a change between them once kept the old rate's filters, 3 samples late.
BOOST_AUTO_TEST_CASE(impulses_come_out_at_the_reported_latency_across_random_rate_changes) {
    const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};
    std::mt19937 random(20261214u);
    for (const bool baseLatency : {false, true}) {
        TimingHost host(48000.0, baseLatency);
        host.set(kFlat);
        int32_t worst = 0;
        int32_t checked = 0;
        for (int32_t step = 0; step < 300; ++step) {
            const double rate = rates[random() % 4];
            const bool reset = random() % 2 == 0;
            PX_ProcessDescription* pd = host.core->getProcessDescription();
            pd->setSampleRate(rate);
            if (reset) host.core->reset();
            // The tape's filters find their levels after a re-initialisation; the impulse follows.
            const size_t at = roundUp(static_cast<size_t>(0.02 * rate), 256);
            std::vector<float> left(at + 512, 0.0f), right(left);
            left[at] = right[at] = 0.1f;
            host.play(left, right, 256);
            const int32_t late = static_cast<int32_t>(peakIn(left, at, left.size()) - at);
            const int32_t error = std::abs(late - host.reported());
            worst = std::max(worst, error);
            ++checked;
            BOOST_TEST_CONTEXT("step " << step << ": " << rate << " Hz" << (reset ? " with" : " without")
                                       << " reset, base latency " << baseLatency) {
                BOOST_TEST(host.reported() == expectedLatency(0, rate, baseLatency));
                BOOST_TEST(error <= 1, "peak " << late << " late, reported " << host.reported());
            }
        }
        BOOST_TEST_MESSAGE(checked << " rate changes, base latency " << baseLatency
                                   << ": largest distance of "
                                   << "an impulse from the reported latency " << worst);
    }
}

// The tape works on a fixed grid of 16 frames, so any partition of the host's audio renders the
// same samples, from the first block after a reset on.
BOOST_AUTO_TEST_CASE(every_fixed_and_random_partition_renders_the_same_samples) {
    constexpr double kRate = 48000.0;
    const size_t frames = static_cast<size_t>(0.25 * kRate);
    std::vector<float> sourceLeft(frames), sourceRight(frames);
    uint32_t seed = 99u;
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
        const float sine =
            0.3f * static_cast<float>(std::sin(2.0 * M_PI * 330.0 * static_cast<double>(i) / kRate));
        sourceLeft[i] = sine + 0.05f * noise;
        sourceRight[i] = 0.5f * sine - 0.05f * noise;
    }
    // Lengths that are no multiple of 16 take the core's base-latency path; their reference does too.
    const auto render = [&](int32_t mode, int32_t length, bool baseLatency) {
        randomFloatSeed();
        TimingHost host(kRate, baseLatency);
        host.set({{"mode", static_cast<float>(mode)}, {"feedbk", 30.0f}, {"hdist1", 0.3f}});
        std::vector<float> left(sourceLeft), right(sourceRight);
        if (length > 0) {
            host.play(left, right, length);
        } else {
            std::mt19937 lengths(7u);
            for (size_t done = 0; done < frames;) {
                const size_t n = std::min<size_t>(1 + lengths() % 700, frames - done);
                host.block(&left[done], &right[done], static_cast<int32_t>(n));
                done += n;
            }
        }
        left.insert(left.end(), right.begin(), right.end());
        return left;
    };
    for (const int32_t mode : {0, 1, 2}) {
        const std::vector<float> plain = render(mode, 512, false);
        const std::vector<float> carried = render(mode, 512, true);
        for (int32_t length = 0; length <= 64; ++length) {
            const bool baseLatency = length == 0 || length % 16 != 0;
            const std::vector<float> out = render(mode, length, baseLatency);
            const std::vector<float>& reference = baseLatency ? carried : plain;
            size_t differing = 0;
            for (size_t i = 0; i < out.size(); ++i) differing += out[i] != reference[i] ? 1 : 0;
            BOOST_TEST(differing == 0u, "mode " << mode << ", " << (length ? "blocks of " : "random blocks")
                                                << (length ? std::to_string(length) : "") << ": " << differing
                                                << " samples differ");
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
