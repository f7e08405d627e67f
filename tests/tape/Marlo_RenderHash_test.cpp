// The sound of the whole effect pinned bit for bit: a fixed signal through a configured instance,
// the output samples' bits hashed and compared with the hashes this engine has always given. A
// change of speed work that moves a single bit of any sample fails here; a change meant to alter
// the sound updates the table on purpose.
#include "Marlo/PX_Marlo.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/runtime/PX_Isa.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/tape/MarloHostKit.h"

#include <boost/test/unit_test.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kBlock = 512;

struct Setting {
    const char* name;
    double rate;
    std::vector<std::pair<const char*, float>> values; // tape parameters by short name
    uint64_t hash;
};

// FNV-1a over the bits of every output sample, left then right, frame by frame.
struct SampleHash {
    uint64_t value = 14695981039346656037ull;
    void add(float sample) {
        uint32_t bits = std::bit_cast<uint32_t>(sample);
        for (int byte = 0; byte < 4; ++byte) {
            value = (value ^ (bits & 0xffu)) * 1099511628211ull;
            bits >>= 8;
        }
    }
};

// A parameter of the tape set to a value before block `block` of a render.
struct Move {
    int32_t block;
    const char* shortName;
    float value;
};

// Half a second of a 440 Hz sine with noise from a fixed seed, in 512-frame blocks; `moves` are
// made between blocks as they come due.
uint64_t render(const Setting& setting, const std::vector<Move>& moves = {}) {
    MarloHostKit::Host host(setting.rate);
    host.core->setPreference("BaseLatencyBuffer16", "NO");
    host.core->reset();
    for (const auto& [shortName, value] : setting.values) {
        const ParameterInfo* info = host.core->findParameterObject("Marlo", shortName);
        BOOST_REQUIRE_MESSAGE(info, "no tape parameter " << shortName);
        host.core->setParameterValue(info->ParamID, value, false);
    }
    randomFloatSeed();
    SampleHash hash;
    uint32_t seed = 4242u;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
    };
    float left[kBlock], right[kBlock];
    const int32_t blocks = static_cast<int32_t>(setting.rate * 0.5) / kBlock;
    for (int32_t b = 0; b < blocks; ++b) {
        for (const Move& move : moves) {
            if (move.block != b) continue;
            const ParameterInfo* info = host.core->findParameterObject("Marlo", move.shortName);
            BOOST_REQUIRE_MESSAGE(info, "no tape parameter " << move.shortName);
            host.core->setParameterValue(info->ParamID, move.value, false);
        }
        for (int32_t f = 0; f < kBlock; ++f) {
            const double t = static_cast<double>(b * kBlock + f) / setting.rate;
            const float sine = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * t));
            left[f] = sine + 0.1f * noise();
            right[f] = 0.5f * sine + 0.1f * noise();
        }
        host.block(left, right, kBlock);
        for (int32_t f = 0; f < kBlock; ++f) {
            hash.add(left[f]);
            hash.add(right[f]);
        }
    }
    return hash.value;
}

// The renders and the hashes of their bits.
const Setting kSettings[] = {
    {"Studio", 48000.0, {}, 0x772fa41d9dbea2db},
    {"Studio 44.1 kHz, hot, slow tape, wow",
     44100.0,
     {{"ingain", 12.0f}, {"speed", 7.5f}, {"wowfltr", 60.0f}, {"xtalk", -25.0f}, {"azimuth", 1.0f}},
     0xc1f14cf67df5c876},
    {"Studio 96 kHz, hiss auto mute, vintage tape",
     96000.0,
     {{"hssmute", 1.0f}, {"hiss", -50.0f}, {"tptype", 0.0f}, {"eqpost", 1.0f}},
     0x9537f4c697d07bb1},
    {"Studio, compander", 48000.0, {{"cm_pre", 4.0f}, {"bias", 2.0f}}, 0x2b4958ae22d90641},
    {"Delay, 4 heads, cross feedback",
     48000.0,
     {{"mode", 1.0f},
      {"nheads", 1.0f},
      {"hlvl2", 70.0f},
      {"hdist2", 3.0f},
      {"hlvl3", 50.0f},
      {"hdist3", 5.0f},
      {"hmamt1", 40.0f},
      {"feedbk", 60.0f},
      {"dlymode", 2.0f},
      {"mix", 50.0f}},
     0xf3d45f15a4309288},
    {"Flange", 48000.0, {{"mode", 2.0f}, {"fmanual", 0.6f}, {"frange", 12.0f}}, 0x916d65ab009eb8cd},
    {"Studio, tape bypassed, out clip",
     48000.0,
     {{"bptape", 1.0f}, {"outclp", 1.0f}, {"ogain", 9.0f}},
     0x46577cbb6a583b89},
};

} // namespace

BOOST_AUTO_TEST_SUITE(Marlo_RenderHash_suite)

BOOST_AUTO_TEST_CASE(renders_the_same_bits_as_always) {
    for (const Setting& setting : kSettings) {
        BOOST_TEST_CONTEXT(setting.name) {
            const uint64_t hash = render(setting);
            BOOST_TEST_MESSAGE(setting.name << ": 0x" << std::hex << hash);
            BOOST_TEST(hash == setting.hash);
        }
    }
}

// The signal path's loops are compiled for SSE2, AVX2 and AVX-512 and run at the highest level the
// processor has (PX_Isa): every level this processor runs renders the same bits.
BOOST_AUTO_TEST_CASE(every_instruction_set_renders_the_same_bits) {
    const PX_Isa fastest = PX_IsaSelect::fastest();
    for (const PX_Isa level : {PX_Isa::Sse2, PX_Isa::Avx2, PX_Isa::Avx512}) {
        if (static_cast<int32_t>(level) > static_cast<int32_t>(fastest)) continue;
        PX_IsaSelect::use(level);
        BOOST_TEST((PX_IsaSelect::current() == level));
        for (const Setting& setting : kSettings) {
            BOOST_TEST_CONTEXT(setting.name << ", instruction set " << static_cast<int32_t>(level)) {
                BOOST_TEST(render(setting) == setting.hash);
            }
        }
    }
    PX_IsaSelect::use(PX_Isa::Avx512);
    BOOST_TEST((PX_IsaSelect::current() == fastest));
}

// A bypass in the middle of a render, with parameters moved while it lasts, then the tape again:
// the bits are those of the same render with the 0 VU reference (a meter's word, which no sample
// depends on) moved at every bypassed block, which makes the tape work out its block values and
// step its smoothers at every one of them. Twice bypassed with moves of the tape type there and
// back, the headroom and the input gain, the manual flange, the speed, the mode; and bypassed with
// the smoothers at rest, the manual flange position moved alone in Studio mode (the smoothers must
// follow it), then Flange mode, which plays on after the bypass.
BOOST_AUTO_TEST_CASE(a_bypass_with_moves_in_it_renders_as_if_every_block_worked_its_values_out) {
    const std::vector<std::vector<Move>> renders = {
        {
            {10, "bypass", 1.0f},
            {12, "tptype", 0.0f},
            {14, "cheadr", 6.0f},
            {15, "tptype", 1.0f},
            {16, "ingain", 6.0f},
            {18, "fmanual", 0.7f},
            {20, "speed", 7.5f},
            {22, "bypass", 0.0f},
            {30, "bypass", 1.0f},
            {31, "mode", 1.0f},
            {33, "feedbk", 50.0f},
            {35, "bypass", 0.0f},
        },
        {{2, "bypass", 1.0f}, {4, "fmanual", 0.2f}, {8, "mode", 2.0f}, {12, "bypass", 0.0f}},
    };
    const Setting studio = {"Studio, bypassed", 48000.0, {}, 0};
    for (const std::vector<Move>& moves : renders) {
        std::vector<Move> everyBlock = moves;
        bool bypassed = false;
        for (int32_t b = 0; b < 46; ++b) {
            for (const Move& move : moves)
                if (move.block == b && std::string(move.shortName) == "bypass") bypassed = move.value != 0.0f;
            if (bypassed) everyBlock.push_back({b, "vuref", b % 2 ? -11.0f : -12.0f});
        }
        const uint64_t skipping = render(studio, moves);
        BOOST_TEST(skipping == render(studio, everyBlock));
        BOOST_TEST(skipping != render(studio, {})); // the moves are heard
    }
}

BOOST_AUTO_TEST_SUITE_END()
