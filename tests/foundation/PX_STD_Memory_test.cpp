/*
 * Tests PX_STD's tracked allocator. Malloc, Calloc and Free take a file and line that become a tag
 * in a header read through PX_MemoryRecord. Zero sizes, null frees and bad alignments are logged,
 * and running out of memory is raised as a failed assertion. Large blocks are mapped through a
 * page source that a test can swap to record every map and unmap. PX_MemoryRecord's report lists
 * tracked live blocks, later frees are logged as late, and a forked child shows the report running
 * when the process exits. Live counts are compared with a value read at the start of each test,
 * since other blocks may be live.
 */
#include "PlexarFrame/runtime/PX_MemoryRecord.h"
#include "PlexarFrame/runtime/PX_PageSource.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_Platform.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Formats an address in uppercase hex with %X, matching the form the record's report uses for
// addresses.
std::string hexOf(const void* p) {
    char text[32];
    PX_STD::Sprintf(text, "%X", p);
    return text;
}

// True when the address is a multiple of the alignment.
bool alignedTo(const void* p, uintptr_t alignment) {
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_STD_Memory)

BOOST_AUTO_TEST_CASE(blocks_carry_tag_size_and_alignment) {
    // Baseline: blocks from other code may already be live.
    const int live = PX_STD::getLiveBlocks();
    struct Case {
        const char* file;
        int line;
        std::size_t alignment;
        const char* tag;
    };
    // The tag is the part of the file name after its last '/' or '\\', then '-', then the line, so
    // line -1 gives "plain.cpp--1".
    const Case cases[] = {
        {"/work/src/F.cpp", 212, 16, "F.cpp-212"},
        {"C:\\src\\Win.cpp", 3, 64, "Win.cpp-3"},
        {"plain.cpp", -1, 4096, "plain.cpp--1"},
        {"/lead", 5, 32, "/lead-5"}, // a separator at position 0 is not searched
    };
    for (const Case& c : cases) {
        char* p = static_cast<char*>(PX_STD::Malloc(100, c.alignment, c.file, c.line));
        BOOST_REQUIRE(p);
        BOOST_TEST(alignedTo(p, c.alignment));
        // Writing all 100 bytes shows the header lies outside the usable size.
        for (int i = 0; i < 100; ++i) p[i] = 'x'; // the whole size is usable
        BOOST_TEST(std::string(PX_MemoryRecord::tagOf(p)) == c.tag);
        BOOST_TEST(PX_MemoryRecord::headerOf(p)->size == 100u);
        // A line of -1 marks the block as untracked, and no other line does.
        BOOST_TEST(PX_MemoryRecord::headerOf(p)->untracked == (c.line == -1 ? 1u : 0u));
        BOOST_TEST(PX_STD::getLiveBlocks() == live + 1);
        PX_STD::Free(p, c.file, c.line);
        BOOST_TEST(PX_STD::getLiveBlocks() == live);
    }
    // The macro supplies this file's name and line itself.
    void* macro = PX_MALLOC(10);
    BOOST_TEST(std::string(PX_MemoryRecord::tagOf(macro)).rfind("PX_STD_Memory_test.cpp-", 0) == 0u);
    PX_FREE(macro);
}

// Calloc: Malloc's block with every byte zero, whether the memory is fresh from the system or
// a block just freed with other bytes in it, at the small alignments calloc serves and the large
// ones it does not.
BOOST_AUTO_TEST_CASE(calloc_blocks_are_zero_and_tracked) {
    const int live = PX_STD::getLiveBlocks();
    // 1 << 22 is 4 MiB, tested at each of three alignments.
    for (const std::size_t size : {std::size_t{100}, std::size_t{1} << 22})
        for (const std::size_t alignment : {std::size_t{16}, std::size_t{64}, std::size_t{4096}}) {
            // The block is filled with 'x' and freed, so the following Calloc may receive those
            // same dirty bytes. The zero check then shows that Calloc clears them.
            char* used = static_cast<char*>(PX_STD::Malloc(size, alignment, "used.cpp", 1));
            for (std::size_t i = 0; i < size; ++i) used[i] = 'x';
            PX_STD::Free(used, "used.cpp", 2);
            const char* p = static_cast<const char*>(PX_STD::Calloc(size, alignment, "/src/zero.cpp", 7));
            BOOST_REQUIRE(p);
            BOOST_TEST(alignedTo(p, alignment));
            BOOST_TEST(std::string(PX_MemoryRecord::tagOf(p)) == "zero.cpp-7");
            BOOST_TEST(PX_MemoryRecord::headerOf(p)->size == size);
            BOOST_TEST(PX_STD::getLiveBlocks() == live + 1);
            std::size_t nonZero = 0;
            for (std::size_t i = 0; i < size; ++i) nonZero += p[i] != 0;
            BOOST_TEST(nonZero == 0u, "size " << size << " alignment " << alignment);
            PX_STD::Free(const_cast<char*>(p), "/src/zero.cpp", 8);
        }
    BOOST_TEST(PX_STD::getLiveBlocks() == live);
    PX_Test::LogCapture log;
    // A zero-size Calloc returns null and logs the same line as Malloc.
    BOOST_TEST(PX_STD::Calloc(0, 16, "zero.cpp", 3) == nullptr);
    BOOST_TEST(log.text() == "Allocating 0 bytes in zero.cpp - 3\n");
}

BOOST_AUTO_TEST_CASE(zero_size_null_pointer_and_bad_alignment_are_logged) {
    PX_Test::LogCapture log;
    BOOST_TEST(PX_STD::Malloc(0, 16, "dir/zero.cpp", 42) == nullptr);
    BOOST_TEST(log.text() == "Allocating 0 bytes in dir/zero.cpp - 42\n");
    log.clear();
    PX_STD::Free(nullptr, "free.cpp", 9);
    BOOST_TEST(log.text() == "freeing NULL in free.cpp 9\n");
    log.clear();
    // 24 is not a power of two, so the block is aligned to 16 and a note is logged.
    void* p = PX_STD::Malloc(8, 24, "odd.cpp", 1);
    BOOST_TEST(alignedTo(p, 16));
    BOOST_TEST(log.contains("PX_STD::Malloc alignment 24 is not a power of two; 16 used"));
    PX_STD::Free(p, "odd.cpp", 2);
}

BOOST_AUTO_TEST_CASE(out_of_memory_is_a_failed_assertion) {
    PX_Test::LogCapture log;
    const int live = PX_STD::getLiveBlocks();
    std::string message;
    try {
        // SIZE_MAX - 8 cannot be served, so Malloc throws the assertion text instead of returning
        // null.
        PX_STD::Malloc(SIZE_MAX - 8, 16, "huge.cpp", 1);
    } catch (const char* thrown) {
        message = thrown;
    }
    BOOST_TEST(message.find("Assert failed at ") == 0u);
    BOOST_TEST(message.find(": \"Out of Memory?\"") != std::string::npos);
    BOOST_TEST(log.contains(message));
    // The failed request leaves no live block behind.
    BOOST_TEST(PX_STD::getLiveBlocks() == live);
}

// Large blocks are mappings of their own: what Free gives back goes to the system whole (the
// same start and length the allocation mapped), so that the memory leaves the process, and the
// pages are zero even where a freed block lay before. Small blocks stay on the C heap.
namespace {
// Every start and length mapped and unmapped, in call order.
struct PageLog {
    std::vector<std::pair<void*, std::size_t>> maps, unmaps;
};
// The page source gets free functions, which reach this log only through the global.
PageLog pageLog;
// Maps through the system source, then records the mapping.
void* loggedMap(std::size_t bytes) {
    void* start = PX_STD::systemPageSource().map(bytes);
    pageLog.maps.emplace_back(start, bytes);
    return start;
}
// Records the mapping before handing it back to the system.
void loggedUnmap(void* start, std::size_t bytes) {
    pageLog.unmaps.emplace_back(start, bytes);
    PX_STD::systemPageSource().unmap(start, bytes);
}
} // namespace

BOOST_AUTO_TEST_CASE(large_blocks_go_back_to_the_system) {
    pageLog = {};
    // The previous source is kept so the system source can be restored at the end.
    const PX_STD::PageSource previous = PX_STD::setPageSource({&loggedMap, &loggedUnmap});
    // 1000 bytes is small enough to come from the heap, so nothing is mapped.
    void* small = PX_STD::Calloc(1000, 16, "small.cpp", 1);
    BOOST_TEST(pageLog.maps.empty());
    PX_STD::Free(small, "small.cpp", 2);
    BOOST_TEST(pageLog.unmaps.empty());

    // 3u << 20 is 3 MiB. 8192 is larger than a common page size, so the block may start deep
    // inside its mapping.
    for (const std::size_t alignment : {16u, 64u, 8192u}) {
        auto* block = static_cast<unsigned char*>(PX_STD::Calloc(3u << 20, alignment, "big.cpp", 3));
        BOOST_TEST_REQUIRE(pageLog.maps.size() == 1u);
        const auto [start, bytes] = pageLog.maps[0];
        BOOST_TEST(alignedTo(block, alignment));
        // The block starts strictly after the mapping's start, leaving room for its header, and
        // its 3 MiB end within the mapping.
        BOOST_TEST((block > start && block + (3u << 20) <= static_cast<unsigned char*>(start) + bytes));
        BOOST_TEST(bytes % static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) == 0u);
        std::size_t nonZero = 0;
        // Sampling every 997th byte checks zeros across all pages without reading each byte.
        for (std::size_t i = 0; i < (3u << 20); i += 997) nonZero += block[i] != 0;
        BOOST_TEST(nonZero == 0u);
        // Filling with 0xA5 before the free means the next iteration's zero check cannot pass on
        // leftover zeros.
        std::memset(block, 0xA5, 3u << 20);
        PX_STD::Free(block, "big.cpp", 4);
        BOOST_TEST_REQUIRE(pageLog.unmaps.size() == 1u);
        // The unmap gives back exactly the start and length that were mapped.
        BOOST_TEST((pageLog.unmaps[0] == pageLog.maps[0]));
        // Gone from the process: the system knows no page of it any more.
        unsigned char resident = 0;
        // mincore fails with ENOMEM once the range is no longer mapped.
        BOOST_TEST(mincore(start, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), &resident) == -1);
        BOOST_TEST(errno == ENOMEM);
        pageLog = {};
    }
    // A system that refuses the mapping is out of memory, as the heap is.
    const int live = PX_STD::getLiveBlocks();
    // A source whose map returns null makes a 1 MiB request throw, as the heap does when it fails.
    PX_STD::setPageSource({[](std::size_t) -> void* { return nullptr; }, &loggedUnmap});
    PX_Test::LogCapture log;
    BOOST_CHECK_THROW(PX_STD::Malloc(1u << 20, 16, "refused.cpp", 5), const char*);
    BOOST_TEST(PX_STD::getLiveBlocks() == live);
    // Restores the system source for the tests that follow.
    PX_STD::setPageSource(previous);
}

BOOST_AUTO_TEST_CASE(a_block_the_record_does_not_hold_is_logged_and_freed) {
    void* p = PX_STD::Malloc(16, 16, "x/unrecorded.cpp", 3);
    // Removing the block leaves the record without it while the block itself stays allocated.
    PX_MemoryRecord::global().remove(p, "test"); // as if the record had been full
    PX_Test::LogCapture log;
    PX_STD::Free(p, "x/unrecorded.cpp", 4);
    // Free still releases the block after logging it.
    BOOST_TEST(log.text() == "free on non-existant memory block x/unrecorded.cpp\n");
}

BOOST_AUTO_TEST_CASE(after_the_report_frees_are_logged_as_late) {
    PX_MemoryRecord& record = PX_MemoryRecord::global();
    void* tracked = PX_STD::Malloc(40, 16, "/src/late.cpp", 11);
    void* untracked = PX_STD::Malloc(8, 16, "/src/quiet.cpp", -1);
    {
        PX_Test::LogCapture log;
        // The report lists tracked blocks with size, address and tag, skips untracked ones, and
        // leaves the record inactive.
        record.report();
        BOOST_TEST(log.contains("awaiting 40 bytes to be freed " + hexOf(tracked) + " late.cpp-11\n"));
        BOOST_TEST(!log.contains("quiet.cpp"));
    }
    BOOST_TEST(!record.isActive());
    PX_Test::LogCapture log;
    const int live = PX_STD::getLiveBlocks();
    PX_STD::Free(tracked, "f", 1);
    char expected[128];
    // A late free logs the live count left after it, the address and the tag.
    PX_STD::Sprintf(expected, "%d late free %X - late.cpp-11\n", live - 1, tracked);
    BOOST_TEST(log.text() == expected);
    log.clear();
    PX_STD::Free(untracked, "f", 2);
    // An untracked free logs its count only below 100 or at multiples of 100, and the expectation
    // follows that rule.
    if (live - 2 < 100 || (live - 2) % 100 == 0) {
        PX_STD::Sprintf(expected, "%d alloCounter\n", live - 2);
        BOOST_TEST(log.text() == expected);
    } else {
        BOOST_TEST(log.text().empty());
    }

    // The next allocation clears the record and makes it active again.
    void* fresh = PX_STD::Malloc(8, 16, "again.cpp", 1);
    BOOST_TEST(record.isActive());
    // The new allocation starts the count again from 1.
    BOOST_TEST(record.allocCount() == 1);
    PX_STD::Free(fresh, "again.cpp", 2);
    BOOST_TEST(record.liveCount() == 0);
}

BOOST_AUTO_TEST_CASE(the_report_runs_at_unload) {
    // A child process allocates a block it never frees and exits; its unload report names it. The
    // child's debug sink writes into a file the test reads.
    std::FILE* output = std::tmpfile();
    // Flushing before fork keeps buffered text from being written by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    BOOST_REQUIRE(child >= 0);
    if (child == 0) {
        // Each piece is flushed at once, because the report is written while the child is exiting.
        PX_Platform::setDebugOutputHook(
            [](const char* piece, void* file) {
                std::fputs(piece, static_cast<std::FILE*>(file));
                std::fflush(static_cast<std::FILE*>(file));
            },
            output);
        PX_STD::Malloc(24, 16, "/src/unload.cpp", 5);
        // std::exit runs the exit-time teardown, where the report names the unfreed 24-byte block.
        std::exit(0);
    }
    int status = 0;
    // Waiting ensures the child's whole report is in the file before it is read.
    waitpid(child, &status, 0);
    std::string text;
    // After fork the child shares the file's offset, so the parent rewinds before reading.
    std::rewind(output);
    for (int c; (c = std::fgetc(output)) != EOF;) text += static_cast<char>(c);
    std::fclose(output);
    BOOST_TEST(text.find("PX_MemoryRecord closing down with ") != std::string::npos);
    BOOST_TEST(text.find("awaiting 24 bytes to be freed ") != std::string::npos);
    BOOST_TEST(text.find(" unload.cpp-5\n") != std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
