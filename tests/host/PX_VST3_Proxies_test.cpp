// The 112 MIDI controller proxies: every kind on every channel keeps a value of its own, edits
// made between blocks reach the core once (the latest) at the next block, and the values the host
// set come back with a saved state.
#include "tests/host/ProcessorKit.h"

#include "PX_VST3/PX_VST3_NavoParameter.h"
#include "PlexarFrame/core/PX_AudioMan.h"

#include <cmath>
#include <string>

using namespace PX_VST3;
using PX_Test::InitializedProcessor;
using PX_Test::TestStream;

namespace {

constexpr PX_VST3::ParamID proxy(int32_t channel, int32_t controller) {
    return kProxyBase + static_cast<PX_VST3::ParamID>(channel * PX_VST3_Processor::kProxyStride + controller);
}

constexpr int32_t kControllers[] = {2, 129, 1, 128, 11, 64, 0}; // list order of the kinds

// The value every proxy gets in a test: distinct for every proxy and every round.
double valueFor(int32_t slot, int32_t round) {
    return static_cast<double>((slot * 7 + round * 31) % 128) / 127.0;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(vst3_proxies, InitializedProcessor)

BOOST_AUTO_TEST_CASE(every_proxy_keeps_its_own_value) {
    // Untouched, the wheels show the core's wheel parameters and the others 0.
    const double wheel = processor->getParamNormalized(proxy(0, 1));
    BOOST_CHECK_EQUAL(processor->getParamNormalized(proxy(5, 1)), wheel);
    BOOST_CHECK_EQUAL(processor->getParamNormalized(proxy(3, 64)), 0.0);

    for (int32_t kind = 0; kind < 7; ++kind)
        for (int32_t channel = 0; channel < 16; ++channel)
            BOOST_REQUIRE_EQUAL(processor->setParamNormalized(proxy(channel, kControllers[kind]),
                                                              valueFor(kind * 16 + channel, 1)),
                                kResultOk);
    for (int32_t kind = 0; kind < 7; ++kind)
        for (int32_t channel = 0; channel < 16; ++channel)
            BOOST_TEST_CONTEXT("controller " << kControllers[kind] << ", channel " << channel + 1) {
                BOOST_CHECK_EQUAL(processor->getParamNormalized(proxy(channel, kControllers[kind])),
                                  valueFor(kind * 16 + channel, 1));
            }
    // Values round to the 127 steps; a controller without a row of its own is the channel's breath.
    processor->setParamNormalized(proxy(2, 11), 0.5);
    BOOST_CHECK_EQUAL(processor->getParamNormalized(proxy(2, 11)), 64.0 / 127.0);
    processor->setParamNormalized(proxy(4, 7), 1.0);
    BOOST_CHECK_EQUAL(processor->getParamNormalized(proxy(4, 2)), 1.0);
    BOOST_CHECK_EQUAL(processor->getParamNormalized(proxy(5, 2)), valueFor(5, 1));
}

BOOST_AUTO_TEST_CASE(edits_between_blocks_reach_the_core_once_at_the_next_block) {
    PX_AudioMan* core = processor->getCore();
    block(64);
    block(64); // whatever the set-up queued is read and gone
    BOOST_REQUIRE_EQUAL(core->midiBuffer.pendingCount(), 0);
    // A host setting a controller every few milliseconds with no audio running.
    for (int32_t i = 0; i < 5000; ++i) processor->setParamNormalized(proxy(0, 11), (i % 128) / 127.0);
    processor->setParamNormalized(proxy(1, 64), 1.0);
    BOOST_CHECK_EQUAL(core->midiBuffer.pendingCount(), 0); // nothing queued in the core yet
    BOOST_CHECK(!log.contains("BAD!"));
    BOOST_CHECK_EQUAL(processor->getParamNormalized(proxy(0, 11)), (4999 % 128) / 127.0);

    block(64);
    // The block read one event per edited proxy: expression of channel 1 with its latest value,
    // and the sustain pedal of channel 2.
    BOOST_REQUIRE_EQUAL(core->midiBuffer.readCount(), 2);
    const PX_MidiEvent* e = core->midiBuffer.readBegin();
    BOOST_CHECK_EQUAL(e[0].type, 1);
    BOOST_CHECK_EQUAL(e[0].id, 0);
    BOOST_CHECK_EQUAL(e[0].field1, 11.0f);
    BOOST_CHECK_CLOSE(e[0].field2, static_cast<float>(4999 % 128) / 127.0f, 0.01);
    BOOST_CHECK_EQUAL(e[1].type, 8); // the pedal
    BOOST_CHECK_EQUAL(e[1].id, 1);
    BOOST_CHECK_EQUAL(e[1].field2, 127.0f);
    block(64);
    BOOST_CHECK_EQUAL(core->midiBuffer.readCount(), 0); // sent once
    // A bank select needs no block: the core takes it at once.
    processor->setParamNormalized(proxy(0, 0), 5.0 / 127.0);
    BOOST_CHECK_EQUAL(core->midiBank, 5);
}

BOOST_AUTO_TEST_CASE(the_values_the_host_set_come_back_with_the_state) {
    // A state with no proxy written is the core's text alone.
    TestStream plain;
    BOOST_REQUIRE_EQUAL(processor->getState(&plain), kResultOk);
    uint32_t length = 0;
    std::memcpy(&length, plain.bytes.data(), 4);
    BOOST_CHECK_EQUAL(plain.bytes.size(), static_cast<std::size_t>(length) + 4);

    // Every other proxy written: the state ends with the tag and one byte per proxy in list order
    // (0xFF for one never written).
    std::string expected = "MIDI";
    for (int32_t slot = 0; slot < PX_VST3_Processor::kProxyCount; ++slot) {
        const bool written = slot % 2 == 0;
        if (written)
            processor->setParamNormalized(proxy(slot % 16, kControllers[slot / 16]), valueFor(slot, 2));
        expected += written ? static_cast<char>(static_cast<uint8_t>((slot * 7 + 62) % 128)) : '\xFF';
    }
    TestStream saved;
    BOOST_REQUIRE_EQUAL(processor->getState(&saved), kResultOk);
    std::memcpy(&length, saved.bytes.data(), 4);
    BOOST_REQUIRE_EQUAL(saved.bytes.size(), static_cast<std::size_t>(length) + 4 + 116);
    BOOST_CHECK(saved.bytes.substr(length + 4) == expected);

    const double wheel = processor->getParamNormalized(proxy(1, 1)); // channel 2's: never written
    for (int32_t slot = 0; slot < PX_VST3_Processor::kProxyCount; ++slot)
        processor->setParamNormalized(proxy(slot % 16, kControllers[slot / 16]), valueFor(slot, 3));
    saved.position = 0;
    BOOST_REQUIRE_EQUAL(processor->setState(&saved), kResultOk);
    for (int32_t slot = 0; slot < PX_VST3_Processor::kProxyCount; ++slot) {
        const int32_t controller = kControllers[slot / 16], channel = slot % 16;
        BOOST_TEST_CONTEXT("controller " << controller << ", channel " << channel + 1) {
            const double forgotten = controller == 1 ? wheel : controller == 129 ? -1.0 : 0.0;
            const double value = processor->getParamNormalized(proxy(channel, controller));
            if (slot % 2 == 0)
                BOOST_CHECK_EQUAL(value, valueFor(slot, 2));
            else if (forgotten >= 0.0)
                BOOST_CHECK_EQUAL(value, forgotten);
        }
    }
    // The restored values reach the core at the next block; a state without proxies forgets them.
    block(64);
    BOOST_CHECK_GT(processor->getCore()->midiBuffer.readCount(), 0);
    plain.position = 0;
    BOOST_REQUIRE_EQUAL(processor->setState(&plain), kResultOk);
    BOOST_CHECK_EQUAL(processor->getParamNormalized(proxy(0, 2)), 0.0);
    TestStream again;
    processor->getState(&again);
    std::memcpy(&length, again.bytes.data(), 4);
    BOOST_CHECK_EQUAL(again.bytes.size(), static_cast<std::size_t>(length) + 4);
}

BOOST_AUTO_TEST_CASE(a_state_followed_by_other_bytes_leaves_them_in_the_stream) {
    TestStream twice;
    processor->getState(&twice);
    processor->getState(&twice);
    twice.position = 0;
    BOOST_REQUIRE_EQUAL(processor->setState(&twice), kResultOk);
    uint32_t length = 0;
    std::memcpy(&length, twice.bytes.data(), 4);
    BOOST_CHECK_EQUAL(twice.position, static_cast<int64_t>(length) + 4);
}

BOOST_AUTO_TEST_SUITE_END()
