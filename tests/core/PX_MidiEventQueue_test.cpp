/*
 * Checks PX_MidiEventQueue, a two-half event buffer: push writes into one half, and swap makes
 * that half the read half and empties the other. dispatch then hands a window of the read half to
 * a chain. Recorder stands in for the chain and keeps each receiveEvent call as a Received record,
 * so tests can compare types, ids and times. carry and sortReadRange work on the read half between
 * swap and dispatch. A test sees pushed events only after a swap.
 */
#include "PlexarFrame/midi/PX_MidiEventChain.h"
#include "PlexarFrame/midi/PX_MidiEventQueue.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <thread>
#include <vector>

namespace {

// One delivered event, with its fields in the order of receiveEvent's arguments.
struct Received {
    int32_t type, id;
    float field1, field2;
    uint32_t time;
};

class Recorder : public PX_MidiEventChain {
public:
    void receiveEvent(int32_t type, int32_t id, float field1, float field2, uint32_t time) override {
        events.push_back({type, id, field1, field2, time});
    }
    std::vector<Received> events;
};

// The queue is 200 KB: tests keep it on the heap.
std::unique_ptr<PX_MidiEventQueue> makeQueue() {
    return std::make_unique<PX_MidiEventQueue>();
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MidiEventQueue_suite)

BOOST_AUTO_TEST_CASE(starts_with_nothing_to_read) {
    auto queue = makeQueue();
    BOOST_TEST(queue->readCount() == 0);
    Recorder chain;
    // The widest possible window on an empty read half must reach the chain with nothing.
    queue->dispatch(&chain, 0, 0xFFFFFFFFu);
    BOOST_TEST(chain.events.empty());
}

BOOST_AUTO_TEST_CASE(dispatch_delivers_the_sub_block_window_relative_to_its_start) {
    auto queue = makeQueue();
    for (uint32_t stamp : {10u, 63u, 64u, 100u, 127u, 128u, 200u}) queue->push(0, 1, 60.0f, 100.0f, stamp);
    queue->swap();
    Recorder chain;
    // Only stamps from 64 up to, but not including, 128 fall in the window, so 64, 100 and 127
    // arrive as 0, 36 and 63, while 63 and 128 are left out.
    queue->dispatch(&chain, 64, 128);
    BOOST_TEST_REQUIRE(chain.events.size() == 3u);
    BOOST_TEST(chain.events[0].time == 0u);
    BOOST_TEST(chain.events[1].time == 36u); // stamped at frame 100 of the sub-block starting at 64
    BOOST_TEST(chain.events[2].time == 63u);
    queue->dispatch(nullptr, 0, 1000); // no chain member: nothing to do
}

BOOST_AUTO_TEST_CASE(events_beyond_the_block_are_carried_into_the_next) {
    auto queue = makeQueue();
    queue->push(0, 1, 60.0f, 100.0f, 20);
    queue->push(3, 2, 1.0f, 0.5f, 150);
    queue->push(8, 3, 64.0f, 127.0f, 128);
    queue->swap();
    // Events stamped at or after 128 (here 150 and 128) move to the next block with 128 taken off,
    // becoming 22 and 0, ahead of what the host pushes next; the event at 20 is gone after the
    // next swap.
    queue->carry(128);                 // the block had 128 frames
    queue->push(1, 4, 7.0f, 0.25f, 5); // pushed by the host for the next block
    queue->swap();
    Recorder chain;
    queue->dispatch(&chain, 0, 128);
    // Carried events keep arrival order rather than time order, since dispatch delivers them
    // unsorted: 22 comes before 0.
    BOOST_TEST_REQUIRE(chain.events.size() == 3u);
    BOOST_TEST(chain.events[0].type == 3);
    BOOST_TEST(chain.events[0].time == 22u);
    BOOST_TEST(chain.events[1].type == 8);
    BOOST_TEST(chain.events[1].time == 0u);
    BOOST_TEST(chain.events[2].type == 1);
}

BOOST_AUTO_TEST_CASE(swap_drops_what_was_not_read_and_leaves_later_pushes_for_the_next_block) {
    auto queue = makeQueue();
    queue->push(0, 0, 60.0f, 1.0f, 0);
    queue->swap();
    queue->push(0, 0, 61.0f, 1.0f, 0);
    // The event pushed after the first swap sits in the write half, so the read half still holds
    // only the 60.
    BOOST_TEST(queue->readCount() == 1);
    BOOST_TEST(queue->readBegin()->field1 == 60.0f);
    queue->swap();
    BOOST_TEST(queue->readCount() == 1);
    BOOST_TEST(queue->readBegin()->field1 == 61.0f);
    // A swap with nothing pushed since the last one leaves an empty read half.
    queue->swap();
    BOOST_TEST(queue->readCount() == 0);
}

BOOST_AUTO_TEST_CASE(the_3073rd_event_of_a_half_is_refused_until_the_swap_and_logged_once) {
    auto queue = makeQueue();
    for (int round = 0; round < 2; ++round) {
        BOOST_TEST_CONTEXT("round " << round) {
            for (int i = 0; i < PX_MidiEventQueue::kEventsPerHalf; ++i)
                BOOST_TEST_REQUIRE(queue->push(1, 0, 7.0f, 0.5f, i));
            PX_Test::LogCapture log;
            // The first refused push returns false and logs two pieces: the pointer message and
            // the event it dropped.
            BOOST_TEST(!queue->push(0, 1, 60.0f, 100.0f, 5));
            BOOST_TEST(log.contains("BAD! difference between write and after-write pointer -1"));
            BOOST_TEST(
                log.contains("PX_MidiEvent( type 0, id 1, field1 60.00, field2 100.00, timestamp 5 ) "));
            // A full half refuses the rest quietly: one log line pair however many follow.
            const std::size_t logged = log.pieces().size();
            for (int i = 0; i < 1000; ++i) BOOST_TEST_REQUIRE(!queue->push(0, 1, 61.0f, 100.0f, 6));
            BOOST_TEST(log.pieces().size() == logged);
            // The swap makes the full half readable and resets the write half, so pushes succeed
            // again and the next round sees the first refusal logged once more.
            queue->swap();
            BOOST_TEST(queue->readCount() == PX_MidiEventQueue::kEventsPerHalf);
            BOOST_TEST(queue->push(0, 1, 62.0f, 100.0f, 7));
            queue->swap(); // the next round starts from an empty write half
        }
    }
}

BOOST_AUTO_TEST_CASE(sorting_orders_by_time_and_keeps_equal_stamps_in_arrival_order) {
    auto queue = makeQueue();
    // Sorting is stable by stamp: times 0, 1, 1, 5, 5, 9 give ids 3, 1, 4, 0, 2, 5, with the two
    // 1s and the two 5s kept in push order.
    const uint32_t stamps[] = {5, 1, 5, 0, 1, 9};
    for (int i = 0; i < 6; ++i) queue->push(0, i, 0.0f, 0.0f, stamps[i]);
    queue->swap();
    queue->sortReadRange();
    std::vector<int32_t> ids;
    for (const PX_MidiEvent* e = queue->readBegin(); e < queue->readEnd(); ++e) ids.push_back(e->id);
    BOOST_TEST(ids == (std::vector<int32_t>{3, 1, 4, 0, 2, 5}), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(pushes_from_several_threads_lose_nothing) {
    auto queue = makeQueue();
    constexpr int kThreads = 4;
    constexpr int kEach = 700;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&queue, t] {
            // Each thread pushes its own id, with field1 counting from 0 to 699; 4 × 700 = 2800
            // events must all fit in one half.
            for (int i = 0; i < kEach; ++i) queue->push(0, t, static_cast<float>(i), 1.0f, 0);
        });
    for (auto& thread : threads) thread.join();
    queue->swap();
    BOOST_TEST_REQUIRE(queue->readCount() == kThreads * kEach);
    // Each thread's events arrive complete and in its own order.
    std::vector<int> nextOf(kThreads, 0);
    bool ordered = true;
    for (const PX_MidiEvent* e = queue->readBegin(); e < queue->readEnd(); ++e) {
        // For each thread, field1 must equal the number of that thread's events already seen, so
        // any loss or reordering within a thread fails the check.
        if (e->field1 != static_cast<float>(nextOf[e->id])) ordered = false;
        ++nextOf[e->id];
    }
    BOOST_TEST(ordered);
}

BOOST_AUTO_TEST_SUITE_END()
