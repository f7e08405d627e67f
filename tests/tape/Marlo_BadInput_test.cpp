// What a faulty host or a plug-in before ours may send: NaN, infinities, huge values and denormals
// in the audio, nonsense in parameters, tempo and sample rate. The tape passes none of it on and
// recovers at once: its output and meters stay finite, and shortly after the bad input ends the
// sound is what it would have been.
#include "Marlo/PX_Marlo.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/tape/MarloHostKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBlock = 512;

struct BadHost : MarloHostKit::Host {
    explicit BadHost(double rate, int32_t mode) : MarloHostKit::Host(rate) {
        core->setPreference("BaseLatencyBuffer16", "NO");
        core->reset();
        set("mode", static_cast<float>(mode));
    }
    void set(const char* shortName, float value) {
        const ParameterInfo* info = core->findParameterObject("Marlo", shortName);
        BOOST_REQUIRE_MESSAGE(info, "no tape parameter " << shortName);
        core->setParameterValue(info->ParamID, value, false);
    }
    const PX_MarloParams& values() {
        return *static_cast<const PX_MarloParams*>(core->findModule("Marlo")->getParameterBlock());
    }
    bool metersFinite() {
        for (const float m : values().meters)
            if (!std::isfinite(m)) return false;
        return true;
    }
};

// A 1 kHz tone at 0.3 in both channels, `seconds` long, whole blocks.
std::vector<float> tone(double rate, double seconds) {
    const size_t frames = static_cast<size_t>(seconds * rate) / kBlock * kBlock;
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
        x[i] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / rate));
    return x;
}

struct Render {
    std::vector<float> left, right;
    bool finite = true;
    bool metersFinite = true;
};

// Plays `left` and `right` in 512-frame blocks from a fixed random seed.
Render play(double rate, int32_t mode, std::vector<float> left, std::vector<float> right) {
    randomFloatSeed();
    BadHost host(rate, mode);
    Render r;
    for (size_t done = 0; done < left.size(); done += kBlock) {
        host.block(&left[done], &right[done], kBlock);
        r.metersFinite = r.metersFinite && host.metersFinite();
    }
    for (size_t i = 0; i < left.size(); ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) r.finite = false;
    r.left = std::move(left);
    r.right = std::move(right);
    return r;
}

double rmsDb(const std::vector<float>& x, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(x[i]) * x[i];
    return 10.0 * std::log10(sum / static_cast<double>(count) + 1e-30);
}

} // namespace

BOOST_AUTO_TEST_SUITE(Marlo_BadInput)

// One bad sample once put the compander's detector and the filters out of action for seconds.
BOOST_AUTO_TEST_CASE(bad_samples_never_spoil_the_sound) {
    constexpr float kDenormal = 1e-40f;
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float value;
    } bad[] = {{"NaN", std::numeric_limits<float>::quiet_NaN()},
               {"+inf", inf},
               {"-inf", -inf},
               {"1e30", 1e30f},
               {"-1e30", -1e30f},
               {"denormals", kDenormal}};
    const char* const modes[] = {"Studio", "Delay", "Flange"};
    for (const double rate : {44100.0, 96000.0}) {
        const std::vector<float> clean = tone(rate, 0.5);
        const size_t at = static_cast<size_t>(0.2 * rate);
        for (int32_t mode = 0; mode < 3; ++mode) {
            const Render reference = play(rate, mode, clean, clean);
            BOOST_REQUIRE(reference.finite);
            for (const auto& b : bad) {
                for (const size_t burst : {size_t{1}, size_t{512}}) {
                    BOOST_TEST_CONTEXT(modes[mode] << " at " << rate << " Hz, " << b.name << " × " << burst) {
                        std::vector<float> left(clean), right(clean);
                        for (size_t i = at; i < at + burst; ++i) {
                            // a run of denormals alternates its sign, as a decaying filter's would
                            left[i] = (i & 1) ? -b.value : b.value;
                            right[i] = b.value;
                        }
                        const Render r = play(rate, mode, left, right);
                        BOOST_TEST(r.finite);
                        BOOST_TEST(r.metersFinite);
                        const size_t from = at + burst + static_cast<size_t>(0.05 * rate);
                        const size_t count = static_cast<size_t>(0.1 * rate);
                        const double moved = rmsDb(r.left, from, count) - rmsDb(reference.left, from, count);
                        const double movedRight =
                            rmsDb(r.right, from, count) - rmsDb(reference.right, from, count);
                        BOOST_TEST(std::fabs(moved) < 0.1, "left moved " << moved << " dB");
                        BOOST_TEST(std::fabs(movedRight) < 0.1, "right moved " << movedRight << " dB");
                    }
                }
            }
        }
    }
}

// Hosts, presets and the script bridge write parameters through the core, which refuses NaN and
// limits infinities to the range; a host's tempo and rate are read with the same care.
BOOST_AUTO_TEST_CASE(bad_numbers_on_the_other_ways_in_leave_the_tape_sound) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t mode = 0; mode < 3; ++mode) {
        BOOST_TEST_CONTEXT("mode " << mode) {
            randomFloatSeed();
            BadHost host(48000.0, mode);
            host.set("dlysync", 1.0f);
            host.set("hdist1", 2.0f);
            PX_Marlo* tape = dynamic_cast<PX_Marlo*>(host.core->findModule("Marlo"));
            BOOST_REQUIRE(tape);
            // Every tape parameter but the mode, by its internal number and by its published one.
            for (int32_t i = 0; i < PX_Marlo::kNumParameters; ++i) {
                const ParameterInfo* definition = tape->getParameterInfo(i);
                if (definition->getKind() == k_meter || std::strcmp(definition->shortName, "mode") == 0)
                    continue;
                const ParameterInfo* info = host.core->findParameterObject("Marlo", definition->shortName);
                BOOST_REQUIRE(info);
                for (const float v : {nan, inf, -inf, nan})
                    host.core->setParameterValue(info->ParamID, v, false);
                for (const float v : {nan, inf, -inf})
                    host.core->setParameterValueNormalized(info->ParamID, v, false);
                const float value = host.core->getParameterValue(info->ParamID, false);
                BOOST_TEST((value >= info->minValue && value <= info->maxValue),
                           definition->shortName << " = " << value);
            }
            // A state text with numbers no writer makes.
            const std::vector<char> text = host.core->getStateInfo(1, nullptr);
            BOOST_REQUIRE(!text.empty());
            std::string state(text.data(), strnlen(text.data(), text.size()));
            for (const char* key : {"\nspeed=", "\nhdist1=", "\ningain="}) {
                const size_t at = state.find(key);
                BOOST_REQUIRE(at != std::string::npos);
                const size_t end = state.find('\n', at + 1);
                state.replace(at, end - at,
                              std::string(key) + (key[1] == 's'   ? "nan"
                                                  : key[1] == 'h' ? "inf"
                                                                  : "-1e39"));
            }
            host.core->setStateInfo(state.c_str(), static_cast<int32_t>(state.size()), 1);
            for (const char* key : {"speed", "hdist1", "ingain"}) {
                const ParameterInfo* info = host.core->findParameterObject("Marlo", key);
                const float value = host.core->getParameterValue(info->ParamID, false);
                BOOST_TEST((value >= info->minValue && value <= info->maxValue), key << " = " << value);
            }
            // Tempo and rate as a faulty host reports them, block after block.
            PX_ProcessDescription* pd = host.core->getProcessDescription();
            std::vector<float> left = tone(48000.0, 0.3), right(left);
            bool finite = true;
            const double tempos[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 0.0, -120.0, 1e300, 1e-300};
            size_t t = 0;
            for (size_t done = 0; done < left.size(); done += kBlock) {
                PX_ProcessDescription* d = host.core->getProcessDescription();
                d->numSamples = kBlock;
                for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
                    d->inputs[c] = c == 0 ? &left[done] : c == 1 ? &right[done] : nullptr;
                    d->outputs[c] = d->inputs[c];
                }
                d->tempo = tempos[t++ % std::size(tempos)];
                if (done == 8 * kBlock) pd->sampleRate = std::numeric_limits<float>::quiet_NaN();
                if (done == 9 * kBlock) pd->sampleRate = 1e30f;
                if (done == 10 * kBlock) pd->sampleRate = 48000.0f;
                host.core->process();
                finite = finite && host.metersFinite();
            }
            for (size_t i = 0; i < left.size(); ++i)
                if (!std::isfinite(left[i]) || !std::isfinite(right[i])) finite = false;
            BOOST_TEST(finite);
            BOOST_TEST(host.core->getPluginInfo()->reportedLatency >= 0);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
