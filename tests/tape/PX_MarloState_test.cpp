/*
 * Checks the state block's rate bookkeeping and its reset. computeRates and oversamplingFactor map
 * a host rate and a block length to the oversampled, middle, delay-stage and block rates, and
 * updateRates reports when a change of rate calls for reinitialisation. prepare returns every
 * buffer, counter and follower to rest and links each one-pole record to its own coefficient.
 * setMeterFollowers and setIdleMeterFollowers set the meter time constants. Each test builds a
 * fresh StateBlock and reaches the state through its arrow operator.
 */
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/TapeTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>

using TapeTest::StateBlock;

namespace {

// Every OnePole record of the state and its tape engine, for the link check.
template <typename F>
void forEachOnePole(PX_MarloState& s, F&& f) {
    // The state's own per-channel filters, each called once for left and once for right.
    for (int ch = 0; ch < 2; ++ch) {
        f(s.feedbackHighpass[ch], "feedback high-pass");
        f(s.feedbackLowpass[ch], "feedback lowpass");
        f(s.rmsDetector[ch], "rms detector");
        f(s.limiterEnvelope[ch], "limiter envelope");
    }
    for (OnePole& p : s.smoothers) f(p, "smoother");
    f(s.flangerFade, "flanger fade");
    f(s.flangerDepth, "flanger depth");
    PX_MarloTape& t = s.tape;
    // Each name is a two-element array that decays to a pointer to its first record, so pair[0]
    // and pair[1] are the two channels; a filter that is not listed here escapes the link check.
    for (OnePole* pair : {t.hissLowpass,
                          t.inputHighpass,
                          t.outputHighpass,
                          t.driveLowpass,
                          t.outputLowpass,
                          t.recEq1,
                          t.recEq2,
                          t.reproShelf,
                          t.reproHighpass,
                          t.preEmphasis1,
                          t.preEmphasis2,
                          t.hysteresisHighpass,
                          t.saturationLowpass,
                          t.bumpLowpass1,
                          t.bumpLowpass2,
                          t.gapLowpass,
                          t.playbackHighpass,
                          t.playbackIntegrator,
                          t.asperityHighpass,
                          t.asperityLowpass,
                          t.biasHighpass,
                          t.biasFadeIn,
                          t.hissDetector,
                          t.wowSmoother})
        for (int ch = 0; ch < 2; ++ch) f(pair[ch], "tape");
    for (auto& pair : t.headSmoother)
        for (OnePole& p : pair) f(p, "head smoother");
    PX_MarloCompander& c = t.compander;
    for (OnePole* pair :
         {c.encInputHighpass, c.encFilter1, c.encFilter2, c.encShelfHighpass, c.encShelfLowpass, c.decFilter1,
          c.decFilter2, c.decShelfHighpass, c.decShelfLowpass, c.encGainSmoother, c.decGainSmoother})
        for (int ch = 0; ch < 2; ++ch) f(pair[ch], "compander");
    // Addresses, so that groups of one array type fit a single initializer list; each group holds
    // per-channel pairs of records.
    for (auto* group : {&c.encSideHighpass, &c.encSideLowpass, &c.decSideHighpass, &c.decSideLowpass})
        for (auto& pair : *group)
            for (OnePole& p : pair) f(p, "compander side chain");
    // Envelopes nest three deep: by side, by band, and by channel.
    for (auto& side : c.aEnvelope)
        for (auto& band : side)
            for (OnePole& p : band) f(p, "compander envelope");
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MarloState_suite)

BOOST_AUTO_TEST_CASE(oversampling_factor_and_block_rates) {
    struct Row {
        float rate;
        int32_t factor, delayFrames;
        float midRate;
    };
    // The factor is 8 up to 48 kHz, 4 up to 96 kHz and 2 above. The middle rate is half the
    // oversampled rate (44100 × 8 / 2 = 176400). The delay stage gets 4 frames per host frame at
    // factors 4 and 8 but 2 at factor 2, so 256 or 128 frames for 64-frame blocks.
    for (const Row& row : {Row{44100, 8, 256, 176400}, Row{48000, 8, 256, 192000}, Row{48001, 4, 256, 96002},
                           Row{88200, 4, 256, 176400}, Row{96000, 4, 256, 192000}, Row{96001, 2, 128, 96001},
                           Row{192000, 2, 128, 192000}}) {
        const PX_MarloRates r = PX_MarloState::computeRates(row.rate, 64);
        BOOST_TEST(r.factor == row.factor, "rate " << row.rate);
        BOOST_TEST(PX_MarloState::oversamplingFactor(row.rate) == row.factor);
        BOOST_TEST(r.osRate == row.rate * row.factor);
        BOOST_TEST(r.midRate == row.midRate);
        BOOST_TEST(r.osFrames == 64 * row.factor);
        BOOST_TEST(r.delayFrames == row.delayFrames);
        // The block rate is blocks per second: 44100 / 64 ≈ 689.
        BOOST_TEST(r.blockRate == row.rate / 64.0f);
    }
    BOOST_TEST(PX_MarloState::computeRates(48000.0f, 16).blockRate == 3000.0f);
    // A block length of zero gives the host rate, as a length of one would.
    BOOST_TEST(PX_MarloState::computeRates(48000.0f, 0).blockRate == 48000.0f);
    // A NaN rate falls into none of the ranges and gets the lowest factor.
    BOOST_TEST(PX_MarloState::oversamplingFactor(std::nanf("")) == 2);
}

BOOST_AUTO_TEST_CASE(rate_change_of_more_than_one_oversampled_hertz_reinitialises) {
    StateBlock s;
    s->osRate = 44100.0f; // what the module's set-up stores: no real rate gives it
    // The stored oversampled rate is far more than 1 Hz from 44100 × 8, so a reinitialisation is
    // reported; reinitRequest is then cleared by hand so the later checks start clean.
    BOOST_TEST(s->updateRates(PX_MarloState::computeRates(44100.0f, 64)));
    s->reinitRequest = 0;
    BOOST_TEST(!s->updateRates(PX_MarloState::computeRates(44100.0f, 64)));
    // The host rate is still stored when the change is too small to report.
    BOOST_TEST(!s->updateRates(PX_MarloState::computeRates(44100.1f, 64))); // 0.8 Hz at 8x
    BOOST_TEST(s->hostRate == 44100.1f);
    // The distance is measured from the last stored rate, 44100.1 × 8, not from the last rate that
    // was reported.
    BOOST_TEST(s->updateRates(PX_MarloState::computeRates(44100.6f, 64))); // 4 Hz from 44100.1
    BOOST_TEST(s->osRate == 44100.6f * 8.0f);
    s->reinitRequest = 0;
    s->osRate = 44100.0f * 8.0f;
    // From 352800 to 352804 is 4 oversampled hertz, so the change is reported again.
    BOOST_TEST(s->updateRates(PX_MarloState::computeRates(44100.5f, 64)));
}

BOOST_AUTO_TEST_CASE(prepare_brings_everything_to_rest) {
    StateBlock s;
    // The tape is reset and flagged beforehand, so prepare must not reset it again; the live-block
    // count below checks that nothing is allocated.
    s->tape.reset();
    s->tapeResetDone = 1;
    const int blocks = PX_STD::getLiveBlocks();
    s->processed = 1;
    s->blinkPhase = 1.0f;
    s->blinkTicks = 3;
    s->stalledTicks = 2;
    // One dirty value in each buffer, counter and follower that prepare must clear, several of
    // them at the last index of their arrays.
    s->feedbackRing[1][10] = 0.5f;
    s->dryInput[0][63] = 0.5f;
    s->latencyRing[1][65535] = 0.5f;
    s->limiterGain[1].value = 0.5f;
    s->meters[12].value = 0.5f;
    s->bypassBlink.value = 0.5f;
    s->feedbackWrite = 5;
    s->latencyRead = 9;
    s->reinitRequest = 1;
    s->tape.core.headSum[0] = 0.5f;
    s->prepare();
    BOOST_TEST(PX_STD::getLiveBlocks() == blocks); // the tape reset was done: no allocation
    BOOST_TEST(s->processed == 0);
    BOOST_TEST(s->meterCoefPending == 1);
    BOOST_TEST(s->meterCoefReady == 1);
    BOOST_TEST(s->blinkPhase == 0.0f);
    BOOST_TEST(s->blinkTicks == 0);
    BOOST_TEST(s->stalledTicks == 0);
    BOOST_TEST(s->feedbackRing[1][10] == 0.0f);
    BOOST_TEST(s->dryInput[0][63] == 0.0f);
    BOOST_TEST(s->latencyRing[1][65535] == 0.0f);
    // Followers come to rest at 1e-10, not at zero.
    BOOST_TEST(s->limiterGain[1].value == 1e-10f);
    BOOST_TEST(s->meters[12].value == 1e-10f);
    BOOST_TEST(s->bypassBlink.value == 1e-10f);
    BOOST_TEST(s->feedbackWrite == 0);
    BOOST_TEST(s->latencyRead == 0);
    BOOST_TEST(s->lastMode == -1);
    BOOST_TEST(s->prepared == 1);
    BOOST_TEST(s->reinitRequest == 0);
    BOOST_TEST(s->tapeResetDone == 1);
    BOOST_TEST(s->tape.core.headSum[0] == 0.0f);
    // Every filter record is linked to its own coefficient and rests at 1e-10, including those
    // that only get a coefficient later in the block (the feedback filters and limiter envelopes).
    int unlinked = 0;
    // A record counts as linked when its coefficient pointer holds the address of its own a field;
    // the message names the group of any record that is not.
    forEachOnePole(*s, [&](OnePole& p, const char* what) {
        if (p.coefficient != &p.a) {
            ++unlinked;
            BOOST_TEST_MESSAGE("not linked: " << what);
        }
    });
    BOOST_TEST(unlinked == 0);
    // Filter states rest at 1e-10 as well.
    BOOST_TEST(s->feedbackLowpass[1].state == 1e-10f);
}

BOOST_AUTO_TEST_CASE(prepare_resets_the_tape_when_not_done) {
    StateBlock s;
    // A fresh block has no tape delay memory until prepare resets the tape, which sets the line's
    // max to 2097152.
    BOOST_TEST(s->tape.tapeDelay[0].data == nullptr);
    s->prepare();
    BOOST_TEST(s->tape.tapeDelay[0].max == 2097152);
    BOOST_TEST(s->tapeResetDone == 1);
}

// The meter followers reach 1 % of a step in their table time.
BOOST_AUTO_TEST_CASE(meter_followers_at_48k_with_64_frame_blocks) {
    StateBlock s;
    s->hostRate = 48000.0f;
    s->setMeterFollowers(false, 64);
    // A copy, so stepping it leaves the state's follower untouched.
    EnvelopeFollower vu = s->meters[kMeterVu1];
    vu.value = 0.0f;
    int rising = 0;
    while (vu.step(1.0f) < 0.99f) ++rising;
    vu.value = 1.0f;
    int falling = 0;
    while (vu.step(0.0f) > 0.01f) ++falling;
    BOOST_TEST_MESSAGE("VU follower at 48 kHz: 1 % after " << rising + 1 << " samples rising, " << falling + 1
                                                           << " falling");
    // 14400 samples at 48 kHz is 300 ms rising; 72000 samples is 1.5 s falling.
    BOOST_TEST(std::abs(rising + 1 - 14400) <= 2);
    BOOST_TEST(std::abs(falling + 1 - 72000) <= 10);
    // Head-modulation meters step at 750 blocks per second: 0.75 steps, so at once.
    for (int m = kMeterHead1Mod; m <= kMeterHead4Mod; ++m) {
        BOOST_TEST(s->meters[m].attack < 0.01f);
        BOOST_TEST(std::fabs(s->meters[m].attackReciprocal - 1.0f / 0.75f) < 1e-5f);
        // 225 steps at 750 blocks per second is a 300 ms release.
        BOOST_TEST(std::fabs(s->meters[m].releaseReciprocal - 1.0f / 225.0f) < 1e-7f);
    }
    // Peaks: 0.01 ms is under a sample: within 1 % at once.
    BOOST_TEST(s->meters[kMeterPeak2].attack < 0.01f);
    // 96000 samples at 48 kHz is a 2 s peak release.
    BOOST_TEST(std::fabs(s->meters[kMeterPeak2].releaseReciprocal - 1.0f / 96000.0f) < 1e-10f);
    // The bypass blink follower is not touched by the process set-up.
    BOOST_TEST(s->bypassBlink.attack == 0.0f);
}

BOOST_AUTO_TEST_CASE(meter_followers_follow_the_rate) {
    StateBlock s;
    for (float rate : TapeTest::kRates) {
        s->hostRate = rate;
        s->setMeterFollowers(false, 32);
        for (int m = 0; m < kNumProcessMeters; ++m) {
            const PX_MarloState::MeterTime& t = PX_MarloState::kMeterTimes[m];
            // Per-sample meters step at the host rate; the others step once per block of 32
            // frames.
            const float pace = t.perSample ? rate : rate / 32.0f;
            const float steps = t.releaseMs * 0.001f * pace + 1e-10f;
            // The test demands exact equality, so the state must compute its step count the same
            // way, with the 1e-10 included.
            BOOST_TEST(s->meters[m].release == PX_MarloDsp::followerCoefficient(steps),
                       "meter " << m << " at " << rate);
        }
    }
}

BOOST_AUTO_TEST_CASE(idle_followers) {
    StateBlock s;
    // The blink follower is set once per state block: two ticks to 1 %.
    s->setMeterFollowers(true, 64);
    // The flag records that the blink follower has been set, so later calls leave it alone.
    BOOST_TEST(s->blinkFollowerReady == 1);
    BOOST_TEST(std::fabs(s->bypassBlink.attack - 0.1f) < 1e-4f);
    BOOST_TEST(s->bypassBlink.releaseReciprocal == 0.49999997f);
    s->bypassBlink.attack = 0.7f;
    s->setMeterFollowers(true, 64);
    // The changed attack survives the second call, so the set-up ran only once.
    BOOST_TEST(s->bypassBlink.attack == 0.7f);
    BOOST_TEST(s->meters[0].attack == 0.0f); // the idle switch touches nothing else
    // At the idle pace (50 ms per step) a VU meter falls to 1 % in 30 steps.
    s->setIdleMeterFollowers();
    EnvelopeFollower vu = s->meters[kMeterVu2];
    vu.value = 1.0f;
    int falling = 0;
    while (vu.step(1e-10f) > 0.01f) ++falling;
    // 30 steps of 50 ms is 1.5 s, the same fall as the per-sample VU follower at 48 kHz.
    BOOST_TEST(std::abs(falling + 1 - 30) <= 1);
}

BOOST_AUTO_TEST_SUITE_END()
