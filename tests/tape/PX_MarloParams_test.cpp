/*
 * Pins the tape module's value block to a fixed layout of 32-bit words. It also checks which
 * working words resetWorkingWords returns to rest and which it leaves alone. The layout test reads
 * field offsets with offsetof, so a field that is added, removed or resized shows up as a failed
 * row that names the field.
 */
#include "Marlo/PX_MarloParams.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstddef>

BOOST_AUTO_TEST_SUITE(PX_MarloParams_suite)

// The word of every group of the value block, in 32-bit words from the start: the module hands
// these out as parameter addresses and the inspector copies whole blocks between instances.
BOOST_AUTO_TEST_CASE(word_layout) {
    // One expected placement: the byte offset of a field, the 32-bit word it must start at, and a
    // label for the failure message.
    struct Row {
        size_t offset;
        int word;
        const char* name;
    };
    // The bypass meter has no field of its own: it is the meters array plus kMeterBypassBlink
    // floats, so with meters at word 56 and m_byp at word 69 that index must be 13.
    const Row rows[] = {
        {offsetof(PX_MarloParams, ingain), 0, "ingain"},
        {offsetof(PX_MarloParams, wowfltr), 10, "wowfltr"},
        {offsetof(PX_MarloParams, hdist), 11, "hdist1"},
        {offsetof(PX_MarloParams, hlvl), 15, "hlvl1"},
        {offsetof(PX_MarloParams, hpan), 19, "hpan1"},
        {offsetof(PX_MarloParams, hmrate), 23, "hmrate1"},
        {offsetof(PX_MarloParams, hmamt), 27, "hmamt1"},
        {offsetof(PX_MarloParams, feedbk), 31, "feedbk"},
        {offsetof(PX_MarloParams, azimuth), 38, "azimuth"},
        {offsetof(PX_MarloParams, bypass), 39, "bypass"},
        {offsetof(PX_MarloParams, tptype), 48, "tptype"},
        {offsetof(PX_MarloParams, mode), 49, "mode"},
        {offsetof(PX_MarloParams, nheads), 55, "nheads"},
        {offsetof(PX_MarloParams, meters), 56, "m_vu1"},
        {offsetof(PX_MarloParams, meters) + 4 * kMeterBypassBlink, 69, "m_byp"},
        {offsetof(PX_MarloParams, mtrsrc), 70, "mtrsrc"},
        {offsetof(PX_MarloParams, frange), 72, "frange"},
        {offsetof(PX_MarloParams, flangeDepth), 73, "flanger depth"},
        {offsetof(PX_MarloParams, flangeDirection), 76, "flanger direction"},
        {offsetof(PX_MarloParams, ffinmul), 77, "ffinmul"},
        {offsetof(PX_MarloParams, fshpout), 80, "fshpout"},
        {offsetof(PX_MarloParams, flangePosition), 81, "envelope position"},
        {offsetof(PX_MarloParams, fmanual), 82, "fmanual"},
        {offsetof(PX_MarloParams, triggerPending), 84, "trigger pending"},
        {offsetof(PX_MarloParams, ftrig), 85, "ftrig"},
        {offsetof(PX_MarloParams, flangeState), 87, "flanger state"},
        {offsetof(PX_MarloParams, finvert), 90, "finvert"},
        {offsetof(PX_MarloParams, invertLatch), 91, "invert latch"},
    };
    // A word is four bytes, so word 31 must sit at byte 124.
    for (const Row& r : rows) BOOST_TEST(r.offset == static_cast<size_t>(r.word) * 4, r.name);
    // 92 words in all, so invertLatch at word 91 is the last one and nothing follows it, not even
    // padding.
    BOOST_TEST(sizeof(PX_MarloParams) == 92u * 4u);
}

BOOST_AUTO_TEST_CASE(working_word_reset) {
    // Value-initialised, so every field not set below starts at zero.
    PX_MarloParams p{};
    p.flangeDepth = 3.0f;
    p.flangeHeldDepth = 2.0f;
    p.flangeCentre = 0.9f;
    p.flangeDirection = -1.0f;
    p.flangePosition = 0.4f;
    p.lastManual = 0.3f;
    p.triggerPending = 1;
    p.ftrig = 1;
    p.manualMoved = 1;
    p.flangeState = kFlangeManual;
    p.invertLatch = 1;
    p.fmanual = 0.6f;
    // A value away from rest in every meter, so the check below sees each one reset.
    for (float& m : p.meters) m = 0.8f;
    p.resetWorkingWords();
    BOOST_TEST(p.flangeDepth == 0.0f);
    BOOST_TEST(p.flangeHeldDepth == 0.0f);
    // The centre comes back to 0.5, not to zero.
    BOOST_TEST(p.flangeCentre == 0.5f);
    BOOST_TEST(p.flangePosition == 0.0f);
    BOOST_TEST(p.lastManual == 0.0f);
    BOOST_TEST(p.triggerPending == 0);
    BOOST_TEST(p.ftrig == 0);
    BOOST_TEST(p.flangeState == kFlangeIdle);
    // Meters rest at 1e-10 rather than at zero.
    for (float m : p.meters) BOOST_TEST(m == 1e-10f);
    // Kept: direction, the manual-moved flag, the invert latch, and the parameter itself.
    BOOST_TEST(p.flangeDirection == -1.0f);
    BOOST_TEST(p.manualMoved == 1);
    BOOST_TEST(p.invertLatch == 1);
    BOOST_TEST(p.fmanual == 0.6f);
}

BOOST_AUTO_TEST_SUITE_END()
