/*
 * Drives the allocation record's ring of slots through adds and removes. It checks where the ring
 * index rests, the live, allocation and free counts, the messages for bad frees, and the closing
 * report. The ring cases use the fake addresses from fake(). The report case uses real blocks from
 * PX_STD::Malloc, so sizes and origins can be printed. Each record is activated before use, and
 * report leaves it inactive.
 */
#include "PlexarFrame/runtime/PX_MemoryRecord.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Distinct fake addresses: the ring logic never reads through them.
void* fake(int i) {
    // Spaced 16 apart from 0x10000, so distinct i give distinct addresses and none is null.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(0x10000 + 16 * i));
}

std::string hexOf(const void* p) {
    char text[32];
    // Formats the pointer with the library's own Sprintf and %X, so the expected report line
    // matches its digits.
    PX_STD::Sprintf(text, "%X", p);
    return text;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MemoryRecord_suite)

BOOST_AUTO_TEST_CASE(ring_index_finds_recent_blocks_at_once) {
    auto record = std::make_unique<PX_MemoryRecord>();
    record->activate();
    record->add(fake(1));
    record->add(fake(2));
    record->add(fake(3));
    BOOST_TEST(record->ringIndex() == 3);
    BOOST_TEST(record->liveCount() == 3);
    record->remove(fake(3), "f");
    BOOST_TEST(record->ringIndex() == 3); // found where the search starts
    record->remove(fake(1), "f");
    BOOST_TEST(record->ringIndex() == 1); // stays on the slot it emptied
    record->add(fake(4));                 // the next empty slot after the ring index
    BOOST_TEST(record->ringIndex() == 3);
    // Four adds and two removes give 4 allocations, 2 frees and 2 live blocks.
    BOOST_TEST(record->liveCount() == 2);
    BOOST_TEST(record->allocCount() == 4);
    BOOST_TEST(record->freeCount() == 2);

    PX_Test::LogCapture log;
    // An address that was never added is reported with the caller's file text, and the ring index
    // returns to where the search began.
    record->remove(fake(99), "missing.cpp");
    BOOST_TEST(log.text() == "free on non-existant memory block missing.cpp\n");
    BOOST_TEST(record->ringIndex() == 3); // back where the search started
    log.clear();
    record->remove(nullptr, "null.cpp");
    BOOST_TEST(log.text() == "Trying to free a NULL pointer null.cpp\n");
    // Both failed frees are still counted, taking the free count from 2 to 4.
    BOOST_TEST(record->freeCount() == 4);
}

BOOST_AUTO_TEST_CASE(a_full_record_stops_recording_silently) {
    auto record = std::make_unique<PX_MemoryRecord>();
    record->activate();
    for (int i = 0; i < PX_MemoryRecord::kSlots; ++i) record->add(fake(i));
    PX_Test::LogCapture log;
    // Once all kSlots slots are taken, a further add is not stored and logs nothing, yet the
    // allocation count still grows.
    record->add(fake(PX_MemoryRecord::kSlots));
    BOOST_TEST(log.pieces().empty());
    BOOST_TEST(record->liveCount() == PX_MemoryRecord::kSlots);
    BOOST_TEST(record->allocCount() == PX_MemoryRecord::kSlots + 1);
    // The block that found no slot is unknown to remove.
    record->remove(fake(PX_MemoryRecord::kSlots), "late.cpp");
    BOOST_TEST(log.text() == "free on non-existant memory block late.cpp\n");
    record->remove(fake(0), "first.cpp"); // searched from the newest back over the whole ring
    BOOST_TEST(record->liveCount() == PX_MemoryRecord::kSlots - 1);
}

BOOST_AUTO_TEST_CASE(report_names_every_tracked_block_never_freed) {
    void* leaked = PX_STD::Malloc(24, 16, "src/leak.cpp", 7);
    // Allocated with line -1; this block is added to the record but is not listed in the report.
    void* untracked = PX_STD::Malloc(8, 16, "src/quiet.cpp", -1);
    auto record = std::make_unique<PX_MemoryRecord>();
    record->activate();
    record->add(leaked);
    record->add(untracked);
    record->add(fake(1));
    record->remove(fake(1), "gone.cpp");

    PX_Test::LogCapture log;
    record->report();
    // Three adds against one remove give the counts; only leaked is listed, with its 24 bytes, its
    // address, and its file name without directories followed by its line.
    BOOST_TEST(log.text() == "PX_MemoryRecord closing down with 3 allocations vs 1 freed\n"
                             "awaiting 24 bytes to be freed " +
                                 hexOf(leaked) + " leak.cpp-7\n");
    BOOST_TEST(!record->isActive());
    PX_STD::Free(leaked, "test", 1);
    PX_STD::Free(untracked, "test", 2);
}

BOOST_AUTO_TEST_SUITE_END()
