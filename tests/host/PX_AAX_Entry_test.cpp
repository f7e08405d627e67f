// The AAX entry under the scripted host: the effect descriptions, the create procedures, and the
// algorithm callbacks (channels, transport, MIDI, bypass), checked against the core driven
// directly over random blocks.
#include "tests/host/AaxHostKit.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "tests/host/DirectCoreKit.h"
#include "tests/support/CountingAllocator.h"

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <xmmintrin.h>

using PX_Test::AaxInstance;
using PX_Test::ComponentRecord;

BOOST_AUTO_TEST_SUITE(aax_entry)

BOOST_AUTO_TEST_CASE(the_descriptions_of_the_product) {
    // The log collects output for the whole case, so the later contains() checks can find the
    // lines that GetEffectDescriptions writes.
    PX_Test::LogCapture log;
    PX_Test::ScriptedCollection collection;
    // This is a REQUIRE, so a failed description ends the case before collection.packages and
    // collection.effects are indexed.
    BOOST_REQUIRE_EQUAL(GetEffectDescriptions(&collection), AAX_SUCCESS);
    BOOST_CHECK_EQUAL(collection.manufacturer, "navo");
    BOOST_REQUIRE_EQUAL(collection.packages.size(), 1u);
    BOOST_CHECK_EQUAL(collection.packages[0], "PX_PACKAGE_NAME");
    BOOST_CHECK_EQUAL(collection.version, 1u);
    BOOST_REQUIRE_EQUAL(collection.effects.size(), 1u);
    BOOST_CHECK_EQUAL(collection.effects[0].first, "com.navo.Marlo.aax.effect.id");
    BOOST_CHECK(log.contains("0 - com.navo.Marlo.aax.effect.id"));
    BOOST_CHECK(log.contains("GetEffectDescriptions() Done!"));

    // effects holds pairs of the effect's identifier and a pointer to the scripted effect, so the
    // effect is read through second.
    const PX_Test::ScriptedEffect& effect = *collection.effects[0].second;
    BOOST_CHECK(effect.names == std::vector<std::string>{"Marlo"});
    BOOST_CHECK(effect.categories == std::vector<uint32_t>{0u}); // code 9: no category
    // The scripted effect keeps its procedures untyped, so both sides are compared as void
    // pointers. Slot 0 must be the create procedure of row 0.
    BOOST_CHECK(effect.procs.at(0) == reinterpret_cast<void*>(PX_AAX::createProcedureOf(0)));
    BOOST_CHECK(effect.procs.at(1) == reinterpret_cast<void*>(&createEffectGUIProc));

    // Two components, mono then stereo, with the same fields.
    BOOST_REQUIRE_EQUAL(effect.added.size(), 2u);
    const uint32_t marlo = PX_FourCC("nvMR");
    // Expected values for each component, in the order the components were added: mono first, then
    // stereo.
    const struct {
        uint32_t stem;
        AAX_CProcessProc proc;
        std::vector<AAX_CTypeID> meters;
        uint32_t nativeID;
    } components[] = {
        {1, &algorithmProcessMono, {PX_FourCC("Min "), PX_FourCC("MdsO")}, marlo + 8},
        {0x10002,
         &algorithmProcessStereo,
         {PX_FourCC("MinL"), PX_FourCC("MinR"), PX_FourCC("MdsL"), PX_FourCC("MdsR")},
         marlo + 0x80010},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const ComponentRecord& c = effect.added[i];
        const auto& expected = components[i];
        BOOST_TEST_CONTEXT("component " << i) {
            // Indices 0 to 10, with 9 absent. Comparing the whole map fails on any extra, missing
            // or renamed field.
            const std::map<AAX_CFieldIndex, std::string> fields = {
                {0, "data port 4 type 1"},
                {1, "midi"},
                {2, "midi"},
                {3, "midi"},
                {4, "private 0"},
                {5, "audio in"},
                {6, "audio out"},
                {7, "buffer length"},
                {8, "meters"},
                {10, "private 0"},
            };
            BOOST_CHECK(c.fields == fields); // no side chain: the row has one input bus
            BOOST_CHECK(c.meters.at(8) == expected.meters);
            // Fields 1 to 3 each carry one MIDI node, numbered 0 to 2 in the order in, out,
            // transport.
            BOOST_CHECK_EQUAL(c.midiNodes.at(1), "0:Marlo MIDI In:65535");
            BOOST_CHECK_EQUAL(c.midiNodes.at(2), "1:Marlo MIDI Out:65535");
            BOOST_CHECK_EQUAL(c.midiNodes.at(3), "2:Marlo MIDI Transport:65535");
            // Field 4 holds one pointer and field 10 holds 16. These are the same sizes that the
            // parameter tests read back as the core pointer and the delay-line slots.
            BOOST_CHECK_EQUAL(c.privateSizes.at(4), static_cast<int32_t>(sizeof(void*)));
            BOOST_CHECK_EQUAL(c.privateSizes.at(10), static_cast<int32_t>(16 * sizeof(void*)));
            BOOST_CHECK(c.proc == expected.proc);
            // Compared as a whole map, so any property the entry adds beyond these six fails the
            // check.
            const std::map<uint32_t, int32_t> properties = {
                {11, static_cast<int32_t>(PX_FourCC("NVfX"))}, {12, static_cast<int32_t>(marlo)},
                {13, static_cast<int32_t>(expected.nativeID)}, {51, static_cast<int32_t>(expected.stem)},
                {52, static_cast<int32_t>(expected.stem)},     {60, 1},
            };
            BOOST_CHECK(c.properties == properties);
        }
    }
    BOOST_CHECK_NE(effect.added[0].properties.at(13), effect.added[1].properties.at(13));
    // The native ID is logged as a signed decimal, so the expected text converts through int32_t.
    BOOST_CHECK(log.contains("aax NativeID " + std::to_string(static_cast<int32_t>(marlo + 8))));

    // The inputs come first (mono, left, right), then the outputs in the same order.
    const std::vector<std::pair<std::string, std::string>> meters = {
        {"Min ", "Input"},  {"MinL", "LeftIn"},  {"MinR", "RightIn"},
        {"MdsO", "Output"}, {"MdsL", "LeftOut"}, {"MdsR", "RightOut"}};
    BOOST_REQUIRE_EQUAL(effect.meters.size(), meters.size());
    for (std::size_t i = 0; i < meters.size(); ++i) {
        const auto& m = effect.meters[i];
        // Unpacks the four-character code high byte first into a NUL-terminated string, so it can
        // be compared as text.
        char id[5] = {static_cast<char>(m.id >> 24), static_cast<char>(m.id >> 16),
                      static_cast<char>(m.id >> 8), static_cast<char>(m.id), 0};
        BOOST_CHECK_EQUAL(id, meters[i].first);
        BOOST_CHECK_EQUAL(m.name, meters[i].second);
        // The first three meters, the inputs, carry 0 in property 200 and the outputs carry 1.
        // Property 201 is 0 for all six.
        const std::map<uint32_t, int32_t> properties = {{200, i < 3 ? 0 : 1}, {201, 0}};
        BOOST_CHECK(m.properties == properties);
    }
    // A null collection is refused before anything is described.
    BOOST_CHECK_EQUAL(GetEffectDescriptions(nullptr), AAX_ERROR_NULL_OBJECT);
}

BOOST_AUTO_TEST_CASE(categories_and_create_procedures) {
    // The expected bits for codes 0 to 10. Codes 9 and 10 give no bits, and so does -1 below.
    const uint32_t bits[] = {0x800, 0x10, 0x20, 0x08, 0x40, 0x01, 0x02, 0x20, 0x40, 0, 0};
    for (int32_t code = 0; code <= 10; ++code) BOOST_CHECK_EQUAL(PX_AAX::categoryBits(code), bits[code]);
    BOOST_CHECK_EQUAL(PX_AAX::categoryBits(-1), 0u);

    PX_Test::LogCapture log;
    // Index 16 is out of range: it falls back to row 0's procedure and logs the index.
    BOOST_CHECK(PX_AAX::createProcedureOf(16) == PX_AAX::createProcedureOf(0));
    BOOST_CHECK(log.contains("AAX: Invalid indexInPlugDef 16"));
    // 15 is the last valid row, with a procedure of its own.
    BOOST_CHECK(PX_AAX::createProcedureOf(15) != PX_AAX::createProcedureOf(0));
    // Row 3 names no plug-in: its instance has no plug-in ID, and no description mentions it.
    std::unique_ptr<AAX_CEffectParameters> model(PX_AAX::createProcedureOf(3)());
    // Calling a create procedure builds a parameters object and logs its row.
    BOOST_CHECK(log.contains("Create 3"));
    BOOST_CHECK_EQUAL(static_cast<PX_AAX_Parameters*>(model.get())->getPluginID(), 0u);
    PX_Test::ScriptedEffect effect;
    // describeEffect refuses row 3 with the same error it gives for a null effect.
    BOOST_CHECK_EQUAL(describeEffect(&effect, 3), AAX_ERROR_NULL_OBJECT);
    BOOST_CHECK_EQUAL(describeEffect(nullptr, 0), AAX_ERROR_NULL_OBJECT);
}

BOOST_FIXTURE_TEST_CASE(transport_of_the_block, AaxInstance) {
    // Each run below rewrites this description, so it is read after every run.
    PX_ProcessDescription* pd = model->getCore()->getProcessDescription();
    PX_Test::ScriptedTransport& t = transportNode.transport;
    std::vector<float> left(64, 0.0f), right(64, 0.0f);
    float* channels[2] = {left.data(), right.data()};
    // Each case sets the host's transport fields and lists what the description must hold after
    // one block. In "third beat of 6/8", 9600/960 = 10 quarters. The third eighth of the bar lies
    // 2 × 0.5 quarters in, plus 480/960 = 0.5 display ticks, so the bar starts at 10 - 1 - 0.5 =
    // 8.5, and a bar is 6 × 4/8 = 3 quarters.
    const struct {
        const char* what;
        double tempo;
        int64_t ticks;
        uint32_t perQuarter;
        int32_t numerator, denominator, beats;
        int64_t displayTicks;
        double expectedTempo, song, barStart;
        float quartersPerBar;
    } cases[] = {
        {"tempo 0", 0.0, 0, 960, 4, 4, 1, 0, 120.0, 0.0, 0.0, 4.0f},
        {"tempo 9.9", 9.9, 0, 960, 4, 4, 1, 0, 120.0, 0.0, 0.0, 4.0f},
        {"tempo 10", 10.0, 0, 960, 4, 4, 1, 0, 10.0, 0.0, 0.0, 4.0f},
        {"960 ticks at 1920", 90.0, 1920, 960, 4, 4, 1, 0, 90.0, 2.0, 2.0, 4.0f},
        {"third beat of 6/8", 90.0, 9600, 960, 6, 8, 3, 480, 90.0, 10.0, 8.5, 3.0f},
        {"no ticks per quarter", 120.0, 384, 0, 4, 4, 1, 0, 120.0, 2.0, 2.0, 4.0f},
        {"denominator 0", 120.0, 3840, 960, 3, 0, 1, 0, 120.0, 4.0, 4.0, 12.0f},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            t.tempo = c.tempo;
            t.ticks = c.ticks;
            t.ticksPerQuarter = c.perQuarter;
            t.numerator = c.numerator;
            t.denominator = c.denominator;
            t.beats = c.beats;
            t.displayTicks = c.displayTicks;
            // A zero-frame block is enough for the transport to be read.
            run(true, 0, channels, channels);
            BOOST_CHECK_EQUAL(pd->tempo, c.expectedTempo);
            BOOST_CHECK_EQUAL(pd->lastHostPosition, c.song);
            BOOST_CHECK_EQUAL(pd->barStart, c.barStart);
            BOOST_CHECK_EQUAL(pd->quartersPerBar, c.quartersPerBar);
        }
    }
    // A host that gives no transport: 120 beats per minute.
    t.given = false;
    run(true, 64, channels, channels);
    BOOST_CHECK_EQUAL(pd->tempo, 120.0);
    BOOST_CHECK_EQUAL(pd->numSamples, 64);
}

BOOST_FIXTURE_TEST_CASE(channels_midi_and_bypass, AaxInstance) {
    PX_AudioMan* core = model->getCore();
    PX_ProcessDescription* pd = core->getProcessDescription();
    std::vector<float> in(256), out(256, 0.0f), right(256, 0.0f);
    // A ramp of distinct, nonzero values, so a shifted copy identifies the delay exactly.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = 0.001f * static_cast<float>(i + 1);

    // Mono: the one host channel feeds both core inputs and takes both outputs.
    float* inputs[1] = {in.data()};
    float* outputs[1] = {out.data()};
    // A note-on at frame 5 and a note-off at frame 9. Both must come out unchanged.
    midiIn.packets = {{5, 3, {0x90, 60, 100, 0}, 0}, {9, 3, {0x80, 60, 0, 0}, 0}};
    run(false, 256, inputs, outputs);
    // In mono, both core inputs point at the single host buffer, and likewise both outputs.
    BOOST_CHECK(pd->inputs[0] == in.data() && pd->inputs[1] == in.data());
    BOOST_CHECK(pd->outputs[0] == out.data() && pd->outputs[1] == out.data());
    BOOST_CHECK(pd->inputs[2] == nullptr && pd->sideChain[0] == nullptr);
    // MIDI thru, unchanged and in order.
    BOOST_REQUIRE_EQUAL(midiOut.posted.size(), 2u);
    BOOST_CHECK(std::memcmp(&midiOut.posted[0], &midiIn.packets[0], sizeof(AAX_CMidiPacket)) == 0);
    BOOST_CHECK(std::memcmp(&midiOut.posted[1], &midiIn.packets[1], sizeof(AAX_CMidiPacket)) == 0);
    // Received notes raise the core's MIDI activity above 0.
    BOOST_CHECK_GT(core->midiActivity.load(), 0.0f);
    // Cleared so that the following blocks carry no MIDI.
    midiIn.packets.clear();

    // Bypassed: the core's block is not run (its chunk count stands) and the input comes out
    // delayed by the reported latency.
    const int32_t latency = core->getReportedLatency();
    // The latency must fall inside one 256-frame block for the delayed copy to be checked within
    // it.
    BOOST_REQUIRE_GT(latency, 0);
    BOOST_REQUIRE_LT(latency, 256);
    bypassWord = 1;
    // While bypassed, the core's block counter must stay at this value.
    const uint64_t chunks = pd->chunkCounter;
    float* stereoIn[2] = {in.data(), in.data()};
    float* stereoOut[2] = {out.data(), right.data()};
    run(true, 256, stereoIn, stereoOut);
    BOOST_CHECK_EQUAL(pd->chunkCounter, chunks);
    // The second bypassed block starts with the tail of the first in its delay, so every sample
    // from latency on is the input shifted by latency.
    run(true, 256, stereoIn, stereoOut);
    BOOST_CHECK_EQUAL(pd->chunkCounter, chunks);
    for (int32_t i = latency; i < 256; ++i) {
        BOOST_CHECK_EQUAL(out[static_cast<std::size_t>(i)], in[static_cast<std::size_t>(i - latency)]);
        BOOST_CHECK_EQUAL(right[static_cast<std::size_t>(i)], in[static_cast<std::size_t>(i - latency)]);
    }
    // Clearing the bypass runs the core again, so its counter moves.
    bypassWord = 0;
    run(true, 256, stereoIn, stereoOut);
    BOOST_CHECK_GT(pd->chunkCounter, chunks);

    // A context without a core, or without channels, is passed over.
    std::vector<uint8_t> empty(sizeof(void*), 0);
    PX_AAX_AlgorithmContext c = context(nullptr, nullptr);
    c.core = reinterpret_cast<PX_AudioMan* const*>(empty.data());
    // The second instance is null. The callback must skip both entries without touching a core.
    PX_AAX_AlgorithmContext* instances[2] = {&c, nullptr};
    algorithmProcessStereo(instances, instances + 2);
    algorithmProcessStereo(nullptr, nullptr);
    // A run with no host channels leaves the description with no output pointer.
    run(true, 64, nullptr, nullptr);
    BOOST_CHECK(pd->outputs[0] == nullptr);
}

// Random host blocks through the algorithm give the samples of the same blocks given to a core
// directly, and the callback allocates nothing.
BOOST_FIXTURE_TEST_CASE(random_blocks_match_the_core_driven_directly_and_allocate_nothing, AaxInstance) {
    struct Block {
        int32_t frames;
        std::vector<std::pair<int32_t, double>> changes; // published number, normalised value
        std::vector<AAX_CMidiPacket> midi;
    };
    // A fixed seed makes the same 1000 blocks on every run.
    std::mt19937 random(1000);
    PX_AudioMan* core = model->getCore();
    // Only the published numbers that movableFloats returns are changed, each to a value from 0 to
    // 1 in steps of 0.001.
    const std::vector<int32_t> floats = PX_Test::movableFloats(core, 0);
    std::vector<Block> blocks(1000);
    for (Block& b : blocks) {
        // One block in eight has 0 frames; the others have 0 to 2048.
        b.frames = random() % 8 == 0 ? 0 : static_cast<int32_t>(random() % 2049);
        for (int k = static_cast<int>(random() % 3); k > 0; --k)
            b.changes.emplace_back(floats[random() % floats.size()],
                                   static_cast<double>(random() % 1001) / 1000.0);
        if (random() % 4 == 0) {
            // A note-on lands at a frame inside the block, or at 0 for an empty block. Its pitch
            // is 36 to 83.
            const uint32_t at = b.frames > 0 ? static_cast<uint32_t>(random() % b.frames) : 0;
            const auto pitch = static_cast<unsigned char>(36 + random() % 48);
            b.midi.push_back({at, 3, {0x90, pitch, 100, 0}, 0});
        }
    }
    // The seed is reset before each render, so both paths start from the same random state.
    randomFloatSeed();
    int allocations = 0;
    const std::vector<float> viaHost = PX_Test::renderBlocks(
        blocks, [&](const Block& b, std::vector<float>& left, std::vector<float>& right) {
            float* channels[2] = {left.data(), right.data()};
            char id[PX_AAX_Parameters::kIDSize];
            for (const auto& [number, value] : b.changes) {
                PX_AAX_Parameters::writeParameterID(number, id);
                // The host path goes through the textual identifier, while the direct path below
                // uses the number.
                model->UpdateParameterNormalizedValue(id, value, 0);
            }
            midiIn.packets = b.midi;
            midiOut.posted.clear();
            // The counter lives only around run(), so parameter updates and MIDI vector copies
            // outside it are not counted.
            PX_Test::AllocationCounter counter;
            run(true, b.frames, channels, channels);
            allocations += counter.count();
        });
    BOOST_CHECK_EQUAL(allocations, 0);

    PX_Test::DirectCore direct("Pro Tools", "AAX");
    randomFloatSeed();
    const std::vector<float> viaCore = PX_Test::renderBlocks(
        blocks, [&](const Block& b, std::vector<float>& left, std::vector<float>& right) {
            for (const auto& [number, value] : b.changes)
                direct.core.setParameterValueNormalized(number, static_cast<float>(value), true);
            for (const AAX_CMidiPacket& p : b.midi) direct.core.receiveMidiBytes(p.mData, p.mTimestamp);
            direct.block(left.data(), right.data(), b.frames);
        });
    BOOST_CHECK_EQUAL(viaHost.size(), viaCore.size());
    // No sample may differ between the two renders.
    BOOST_CHECK_EQUAL(PX_Test::differingWords(viaHost, viaCore), 0u);
}

BOOST_AUTO_TEST_SUITE_END()
