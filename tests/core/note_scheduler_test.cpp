#include "PlexarFrame/midi/note_scheduler.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <climits>
#include <cstdint>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Node = note_scheduler::Node;

struct Ev {
    int note, velocity, time, slot;
    bool operator==(const Ev& o) const {
        return note == o.note && velocity == o.velocity && time == o.time && slot == o.slot;
    }
};

std::ostream& operator<<(std::ostream& os, const Ev& e) {
    return os << "{" << e.note << "," << e.velocity << "," << e.time << "," << e.slot << "}";
}

// Every event due before limit, as the owner's process function collects them.
std::vector<Ev> drain(note_scheduler& s, int limit) {
    std::vector<Ev> out;
    for (int i = 0; i < 1000; ++i) {
        const Node* e = s.getNextEvent(limit);
        if (e->note == -1) return out;
        out.push_back({e->note, e->velocity, e->time, e->slot});
    }
    BOOST_FAIL("getNextEvent never ran dry");
    return out;
}

Ev on(int note, int velocity, int time, int slot) {
    return {note, velocity, time, slot};
}
Ev off(int note, int time, int slot) {
    return {note, 0, time, slot};
}

// Starts a note and hands it out at once; returns its slot.
int start(note_scheduler& s, int note) {
    s.putEvent(note, 100, 0);
    const std::vector<Ev> got = drain(s, 1);
    BOOST_REQUIRE_EQUAL(got.size(), 1u);
    BOOST_REQUIRE_EQUAL(got[0].note, note);
    return got[0].slot;
}

// What is wrong with one list (empty when it holds all its nodes, linked both ways from head to
// tail).
std::string listFault(const Node* head, const Node* tail, int expected) {
    if (!head || head->prev) return "head";
    std::set<const Node*> seen;
    const Node* last = nullptr;
    for (const Node* n = head; n; last = n, n = n->next) {
        if (!seen.insert(n).second) return "circular";
        if (n->prev != last) return "back link";
    }
    if (last != tail) return "tail";
    if (static_cast<int>(seen.size()) != expected) return "count " + std::to_string(seen.size());
    return "";
}

// Both lists are whole, no slot is held by two voice nodes and a slot sounds exactly while a voice
// node holds it.
std::string schedulerFault(const note_scheduler& s) {
    const std::string voices = listFault(s.getVoiceHead(), s.getVoiceTail(), note_scheduler::kVoiceNodes);
    if (!voices.empty()) return "voice list: " + voices;
    const std::string events = listFault(s.getEventHead(), s.getEventTail(), note_scheduler::kEventNodes);
    if (!events.empty()) return "event list: " + events;
    int holders[note_scheduler::kMaxSlots] = {};
    for (const Node* n = s.getVoiceHead(); n; n = n->next)
        if (n->slot >= 0) ++holders[n->slot];
    for (int slot = 0; slot < note_scheduler::kMaxSlots; ++slot)
        if (holders[slot] != (s.isSlotSounding(slot) ? 1 : 0))
            return "slot " + std::to_string(slot) + " held by " + std::to_string(holders[slot]) +
                   " voice nodes";
    return "";
}

void checkLists(const note_scheduler& s) {
    const std::string fault = schedulerFault(s);
    BOOST_REQUIRE_MESSAGE(fault.empty(), fault);
}

} // namespace

BOOST_AUTO_TEST_SUITE(note_scheduler_suite)

BOOST_AUTO_TEST_CASE(fresh_scheduler_is_empty_and_linked) {
    note_scheduler s;
    checkLists(s);
    BOOST_TEST(s.getQueueSize() == 24);
    BOOST_TEST(s.getLegato() == 0);
    for (int slot = 0; slot < note_scheduler::kMaxSlots; ++slot) BOOST_TEST(s.getHeldNote(slot) == -1);
    for (const Node* n = s.getVoiceHead(); n; n = n->next) BOOST_TEST((n->note == -1 && n->slot == -1));
    BOOST_TEST(s.getNextEvent(64)->note == -1);
}

// Size, slots expected: every slot is handed out once, then the next note steals the first one's.
BOOST_AUTO_TEST_CASE(queue_size_clamps_and_sets_the_slot_count) {
    const struct {
        int size, slots;
    } cases[] = {{0, 24}, {25, 24}, {-3, 24}, {1000, 24}, {1, 1}, {2, 2}, {7, 7}, {24, 24}};
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("size " << c.size) {
            note_scheduler s;
            s.setQueueSize(c.size, 0);
            std::set<int> used;
            int firstSlot = -1;
            for (int i = 0; i < c.slots; ++i) {
                const int slot = start(s, 40 + i);
                if (i == 0) firstSlot = slot;
                BOOST_TEST((slot >= 0 && slot < c.slots));
                used.insert(slot);
            }
            BOOST_TEST(s.getQueueSize() == c.slots);
            BOOST_TEST(static_cast<int>(used.size()) == c.slots);
            // The next note steals the oldest note's slot; no note-off comes out for it.
            s.putEvent(100, 90, 0);
            BOOST_TEST(drain(s, 1) == std::vector<Ev>{on(100, 90, 0, firstSlot)});
            checkLists(s);
        }
    }
}

BOOST_AUTO_TEST_CASE(one_slot_every_new_note_steals_it) {
    note_scheduler s;
    s.setQueueSize(1, 0);
    s.putEvent(60, 100, 0);
    s.putEvent(62, 100, 4);
    s.putEvent(64, 100, 8);
    BOOST_TEST(drain(s, 16) == (std::vector<Ev>{on(60, 100, 0, 0), on(62, 100, 4, 0), on(64, 100, 8, 0)}));
    // The stolen notes end silently; only the one that sounds gets its note-off.
    s.putEvent(60, 0, 0);
    s.putEvent(62, 0, 0);
    s.putEvent(64, 0, 200);
    BOOST_TEST(drain(s, 1000) == std::vector<Ev>{off(64, 200, 0)});
}

BOOST_AUTO_TEST_CASE(free_slot_is_the_one_released_longest_ago) {
    note_scheduler s;
    s.setQueueSize(3, 0);
    BOOST_TEST(start(s, 60) == 2); // equal stamps: the higher slot first
    BOOST_TEST(start(s, 61) == 1);
    BOOST_TEST(start(s, 62) == 0);
    s.putEvent(61, 0, 0);
    s.putEvent(60, 0, 1);
    BOOST_TEST(drain(s, 64) == (std::vector<Ev>{off(61, 0, 1), off(60, 1, 2)}));
    BOOST_TEST(!s.isSlotSounding(1));
    BOOST_TEST(start(s, 63) == 1);
    BOOST_TEST(start(s, 64) == 2);
}

// Note-on stamp, note-off stamp, whether the note-on was handed out in between, and the time the
// note-off comes out at when everything is drained with one large limit.
BOOST_AUTO_TEST_CASE(note_off_waits_for_the_minimum_note_length) {
    const struct {
        int onStamp, offStamp;
        bool handedOut;
        int offTime;
    } cases[] = {
        {0, 10, false, 128},  {50, 60, false, 178}, {0, 127, false, 128},
        {0, 128, false, 128}, {0, 200, false, 200}, {0, 10, true, 10},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("on " << c.onStamp << " off " << c.offStamp << " handed out " << c.handedOut) {
            note_scheduler s;
            s.putEvent(60, 100, c.onStamp);
            std::vector<Ev> got;
            if (c.handedOut) got = drain(s, c.onStamp + 1);
            s.putEvent(60, 0, c.offStamp);
            const std::vector<Ev> rest = drain(s, 100000);
            got.insert(got.end(), rest.begin(), rest.end());
            BOOST_TEST(got == (std::vector<Ev>{on(60, 100, c.onStamp, 23), off(60, c.offTime, 23)}));
        }
    }
}

BOOST_AUTO_TEST_CASE(minimum_note_length_across_blocks) {
    note_scheduler s;
    s.putEvent(60, 100, 0);
    s.putEvent(60, 0, 10); // stored at 128
    BOOST_TEST(drain(s, 64) == std::vector<Ev>{on(60, 100, 0, 23)});
    BOOST_TEST(drain(s, 64).empty());
    BOOST_TEST(drain(s, 64) == std::vector<Ev>{off(60, 0, 23)});
}

BOOST_AUTO_TEST_CASE(pending_events_move_back_by_the_limit) {
    note_scheduler s;
    s.putEvent(60, 100, 100);
    BOOST_TEST(s.getNextEvent(64)->note == -1);
    BOOST_TEST(s.getNextEvent(36)->note == -1); // now at 36: not before 36
    s.putEvent(61, 100, 70);                    // a later note stays behind the earlier one
    BOOST_TEST(drain(s, 37) == std::vector<Ev>{on(60, 100, 0, 23)});
}

BOOST_AUTO_TEST_CASE(event_at_100_is_at_36_after_a_64_frame_block) {
    note_scheduler s;
    s.putEvent(60, 100, 100);
    BOOST_TEST(s.getNextEvent(64)->note == -1);
    BOOST_TEST(drain(s, 37) == std::vector<Ev>{on(60, 100, 36, 23)});
}

BOOST_AUTO_TEST_CASE(time_offset_is_added_and_worn_off) {
    note_scheduler s;
    s.setTimeOffset(8);
    s.putEvent(60, 100, 4);
    BOOST_TEST(drain(s, 16) == std::vector<Ev>{on(60, 100, 12, 23)});
    BOOST_TEST(s.getTimeOffset() == 0); // 8 - 16, not below 0
    s.setTimeOffset(40);
    BOOST_TEST(s.getNextEvent(16)->note == -1);
    BOOST_TEST(s.getTimeOffset() == 24);
}

// With nothing pending a call only wears the offset off, call after call; an event put in after
// such calls, and the notes the pedal held, still come out when due.
BOOST_AUTO_TEST_CASE(an_idle_scheduler_wears_off_its_offset_and_takes_events_again) {
    note_scheduler s;
    s.setSustain(127);
    BOOST_TEST(start(s, 60) == 23);
    s.putEvent(60, 0, 0);
    for (int i = 0; i < 4; ++i) {
        s.setTimeOffset(40);
        BOOST_TEST(s.getNextEvent(16)->note == -1);
        BOOST_TEST(s.getTimeOffset() == 24);
        BOOST_TEST(s.getBusy() == 0);
    }
    BOOST_TEST(s.getHeldNote(23) == 60);
    s.putEvent(62, 100, 4); // at 4 + 24
    BOOST_TEST(s.getNextEvent(16)->note == -1);
    BOOST_TEST(s.getTimeOffset() == 8);
    BOOST_TEST(drain(s, 16) == std::vector<Ev>{on(62, 100, 12, 22)});
    for (int i = 0; i < 3; ++i) BOOST_TEST(s.getNextEvent(16)->note == -1);
    s.setSustain(0);
    const Node* held = s.getNextEvent(16);
    BOOST_TEST((held->note == 60 && held->velocity == 0 && held->slot == 23));
    BOOST_TEST(s.getNextEvent(16)->note == -1);
}

BOOST_AUTO_TEST_CASE(equal_times_come_out_in_queue_order) {
    note_scheduler s;
    s.putEvent(60, 100, 5);
    s.putEvent(61, 100, 5);
    s.putEvent(62, 100, 3);
    const std::vector<Ev> got = drain(s, 16);
    BOOST_REQUIRE_EQUAL(got.size(), 3u);
    BOOST_TEST(got[0].note == 62);
    BOOST_TEST(got[1].note == 60);
    BOOST_TEST(got[2].note == 61);
}

// With two slots and three notes the third steals the first note's slot; releasing the third gives
// the slot back to the first note only with legato.
BOOST_AUTO_TEST_CASE(stealing_with_and_without_legato) {
    const struct {
        int legato;
        std::vector<Ev> afterReleasingThird, afterReleasingRest;
    } cases[] = {
        {0, {off(64, 0, 1)}, {off(62, 1, 0)}},
        {1, {on(60, 100, 0, 1)}, {off(62, 1, 0), off(60, 2, 1)}},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("legato " << c.legato) {
            note_scheduler s;
            s.setQueueSize(2, c.legato);
            BOOST_TEST(start(s, 60) == 1);
            BOOST_TEST(start(s, 62) == 0);
            BOOST_TEST(start(s, 64) == 1);
            s.putEvent(64, 0, 0);
            BOOST_TEST(drain(s, 64) == c.afterReleasingThird);
            s.putEvent(62, 0, 1);
            s.putEvent(60, 0, 2);
            BOOST_TEST(drain(s, 64) == c.afterReleasingRest);
            checkLists(s);
        }
    }
}

BOOST_AUTO_TEST_CASE(releasing_a_waiting_legato_note_gives_nothing) {
    note_scheduler s;
    s.setQueueSize(1, 1);
    start(s, 60);
    start(s, 62); // 60 waits without a slot
    s.putEvent(60, 0, 0);
    BOOST_TEST(drain(s, 64).empty());
    BOOST_TEST(s.getNoteCount(60) == 0);
    s.putEvent(62, 0, 0);
    BOOST_TEST(drain(s, 64) == std::vector<Ev>{off(62, 0, 0)}); // nothing left to take over
}

BOOST_AUTO_TEST_CASE(sustain_holds_released_notes_and_flushes_them_in_slot_order) {
    note_scheduler s;
    s.setSustain(127);
    BOOST_TEST(s.getSustainMode() == 1);
    BOOST_TEST(start(s, 60) == 23);
    BOOST_TEST(start(s, 64) == 22);
    s.putEvent(60, 0, 0);
    s.putEvent(64, 0, 1);
    BOOST_TEST(drain(s, 64).empty());
    BOOST_TEST(s.getHeldNote(23) == 60);
    BOOST_TEST(s.getHeldNote(22) == 64);
    s.setSustain(0);
    BOOST_TEST(s.getSustainMode() == 2);
    const Node* first = s.getNextEvent(64);
    BOOST_TEST((first->note == 64 && first->velocity == 0 && first->slot == 22));
    const Node* second = s.getNextEvent(64);
    BOOST_TEST((second->note == 60 && second->velocity == 0 && second->slot == 23));
    BOOST_TEST(s.getNextEvent(64)->note == -1);
    BOOST_TEST(s.getSustainMode() == 0);
}

BOOST_AUTO_TEST_CASE(new_note_in_a_held_slot_drops_the_held_note) {
    note_scheduler s;
    s.setQueueSize(1, 0);
    s.setSustain(1);
    start(s, 60);
    s.putEvent(60, 0, 0);
    BOOST_TEST(drain(s, 64).empty());
    BOOST_TEST(start(s, 62) == 0); // the new note replaces the held one in its slot
    s.setSustain(0);
    BOOST_TEST(drain(s, 64).empty());
}

// Legato under the pedal: the released note's slot goes to the waiting note, and that note-on is
// played instead of being taken for a held note-off.
BOOST_AUTO_TEST_CASE(legato_take_over_is_played_while_sustain_holds) {
    note_scheduler s;
    s.setQueueSize(1, 1);
    start(s, 60);
    start(s, 62); // 60 waits
    s.setSustain(127);
    s.putEvent(62, 0, 0);
    BOOST_TEST(drain(s, 64) == std::vector<Ev>{on(60, 100, 0, 0)});
    BOOST_TEST(s.getHeldNote(0) == -1);
    s.setSustain(0);
    BOOST_TEST(drain(s, 64).empty());
    s.putEvent(60, 0, 3);
    BOOST_TEST(drain(s, 64) == std::vector<Ev>{off(60, 3, 0)});
}

BOOST_AUTO_TEST_CASE(full_queue_loses_note_ons_and_their_note_offs) {
    note_scheduler s;
    for (int note = 0; note < 64; ++note) s.putEvent(note, 100, 10);
    s.putEvent(100, 100, 10); // no room: lost
    s.putEvent(100, 0, 20);   // nothing to end
    BOOST_TEST(s.getKeysDown(100) == 0);
    const std::vector<Ev> got = drain(s, 64);
    BOOST_TEST(got.size() == 64u);
    for (const Ev& e : got) BOOST_TEST((e.note != 100 && e.velocity == 100));
    BOOST_TEST(drain(s, 100000).empty());
}

BOOST_AUTO_TEST_CASE(full_queue_note_off_cancels_its_pending_note_on) {
    note_scheduler s;
    for (int note = 0; note < 64; ++note) s.putEvent(note, 100, 0);
    s.putEvent(5, 0, 10);
    const std::vector<Ev> got = drain(s, 100000);
    BOOST_TEST(got.size() == 63u);
    for (const Ev& e : got) BOOST_TEST(e.note != 5);
}

BOOST_AUTO_TEST_CASE(full_queue_note_off_of_a_sounding_note_replaces_the_first_pending_note_on) {
    note_scheduler s;
    BOOST_TEST(start(s, 70) == 23);
    // The free node taken is the last free one, so the head ends up holding the last note-on.
    for (int note = 0; note < 64; ++note) s.putEvent(note, 100, 50);
    s.putEvent(70, 0, 5); // before the note-ons, so 70 still has its slot when it ends
    const std::vector<Ev> got = drain(s, 100000);
    BOOST_REQUIRE_EQUAL(got.size(), 64u);
    BOOST_TEST(got[0] == off(70, 5, 23));
    for (std::size_t i = 1; i < got.size(); ++i) BOOST_TEST((got[i].note != 63 && got[i].velocity == 100));
}

// Note-offs of one sounding note with falling stamps are all kept (each later one is not counted
// against the earlier), which fills the queue with note-offs only.
BOOST_AUTO_TEST_CASE(full_queue_of_note_offs_asks_to_play_slower) {
    note_scheduler s;
    start(s, 70);
    for (int i = 0; i < 64; ++i) s.putEvent(70, 0, 1000 - i);
    s.flushLog();
    PX_Test::LogCapture log;
    s.putEvent(70, 0, 10);
    BOOST_TEST(log.text().empty());
    s.flushLog();
    BOOST_TEST(log.contains("You have to play slower for me!"));
    BOOST_TEST(drain(s, 100000) == std::vector<Ev>{off(70, 937, 23)});
}

// The last resort: a waiting legato note whose note-off is queued ends at once and lends its event
// node to the new note-off.
BOOST_AUTO_TEST_CASE(full_queue_of_note_offs_reuses_the_note_off_of_a_waiting_note) {
    note_scheduler s;
    s.setQueueSize(2, 1);
    BOOST_TEST(start(s, 60) == 1);
    s.putEvent(60, 0, 5000); // queued while 60 sounds
    BOOST_TEST(start(s, 61) == 0);
    BOOST_TEST(start(s, 62) == 1); // steals from 60, which now waits
    for (int i = 0; i < 63; ++i) s.putEvent(61, 0, 4000 - i);
    s.flushLog();
    PX_Test::LogCapture log;
    s.putEvent(62, 0, 0);
    s.flushLog();
    BOOST_TEST(!log.contains("play slower"));
    BOOST_TEST(drain(s, 100000) == (std::vector<Ev>{off(62, 0, 1), off(61, 3938, 0)}));
    checkLists(s);
}

BOOST_AUTO_TEST_CASE(notes_outside_the_midi_range_are_ignored) {
    const int notes[] = {-1, 128, 300, INT_MIN, INT_MAX};
    for (int note : notes) {
        BOOST_TEST_CONTEXT("note " << note) {
            note_scheduler s;
            PX_Test::LogCapture log;
            s.putEvent(note, 100, 0);
            s.putEvent(note, 0, 10);
            BOOST_TEST(s.getLastTimeSlice() == 0u);
            BOOST_TEST(drain(s, 100000).empty());
            BOOST_TEST(log.text().empty()); // nothing is logged on the audio path
            s.flushLog();
            BOOST_TEST(log.contains("note_scheduler::putEvent ignores note " + std::to_string(note)));
            checkLists(s);
        }
    }
}

BOOST_AUTO_TEST_CASE(edge_notes_0_and_127_are_played) {
    note_scheduler s;
    s.putEvent(0, 1, 0);
    s.putEvent(127, 127, 1);
    BOOST_TEST(drain(s, 16) == (std::vector<Ev>{on(0, 1, 0, 23), on(127, 127, 1, 22)}));
    BOOST_TEST(s.getNoteVelocity(127) == 127);
    BOOST_TEST(s.getNoteCount(0) == 1);
}

BOOST_AUTO_TEST_CASE(out_of_order_stamps_are_logged_later_and_accepted) {
    note_scheduler s;
    PX_Test::LogCapture log;
    s.putEvent(60, 100, 50);
    s.putEvent(61, 100, 10);
    BOOST_TEST(log.text().empty());
    s.flushLog();
    BOOST_TEST(log.contains("note_scheduler::putEvent lastTimeSlice 50 > inTimeStamp 10"));
    BOOST_TEST(drain(s, 64).size() == 2u);
    BOOST_TEST(s.getLastTimeSlice() == 0u);
}

BOOST_AUTO_TEST_CASE(log_keeps_32_messages_and_counts_the_rest) {
    note_scheduler s;
    for (int i = 0; i < 40; ++i) s.putEvent(200, 100, 0);
    PX_Test::LogCapture log;
    s.flushLog();
    const std::string text = log.text();
    std::size_t count = 0;
    for (std::size_t at = text.find("ignores note 200"); at != std::string::npos;
         at = text.find("ignores note 200", at + 1))
        ++count;
    BOOST_TEST(count == 32u);
    BOOST_TEST(log.contains("8 further messages dropped"));
    log.clear();
    s.flushLog();
    BOOST_TEST(log.text().empty());
}

BOOST_AUTO_TEST_CASE(stamp_before_the_block_plays_at_its_start) {
    note_scheduler s;
    PX_Test::LogCapture log;
    s.putEvent(60, 100, -20);
    BOOST_TEST(drain(s, 16) == std::vector<Ev>{on(60, 100, 0, 23)});
    s.flushLog();
    BOOST_TEST(log.contains("before the block"));
}

BOOST_AUTO_TEST_CASE(counters_follow_keys_and_handed_out_notes) {
    note_scheduler s;
    s.putEvent(60, 90, 0);
    s.putEvent(60, 80, 1);
    BOOST_TEST(s.getKeysDown(60) == 2);
    drain(s, 16);
    BOOST_TEST(s.getNoteCount(60) == 2);
    BOOST_TEST(s.getNoteVelocity(60) == 80);
    s.putEvent(60, 0, 200);
    s.putEvent(60, 0, 300);
    s.putEvent(60, 0, 400); // a key more up than down stays at 0
    BOOST_TEST(s.getKeysDown(60) == 0);
    const std::vector<Ev> got = drain(s, 1000);
    BOOST_TEST(got.size() == 2u);
    BOOST_TEST(s.getNoteCount(60) == 0);
    BOOST_TEST(s.getNoteVelocity(60) == 0);
}

BOOST_AUTO_TEST_CASE(reset_forgets_everything_at_the_next_operation) {
    note_scheduler s;
    s.setQueueSize(4, 1);
    s.setSustain(1);
    start(s, 60);
    s.putEvent(61, 100, 30);
    s.reset();
    BOOST_TEST(s.getKeysDown(61) == 1); // only recorded so far
    s.putEvent(60, 0, 0);               // takes the reset up first: 60 is unknown now
    BOOST_TEST(drain(s, 100000).empty());
    BOOST_TEST(s.getKeysDown(61) == 0);
    BOOST_TEST(s.getSustainMode() == 0);
    BOOST_TEST(s.getQueueSize() == 4);
    BOOST_TEST(s.getLegato() == 1);
    checkLists(s);
}

BOOST_AUTO_TEST_CASE(queue_size_from_another_thread_never_breaks_the_lists) {
    PX_Test::LogCapture quiet; // the scheduler's destructor writes out what it kept
    note_scheduler s;
    std::atomic<bool> stop{false};
    std::thread parameters([&] {
        for (int i = 0; !stop.load(); ++i) {
            s.setQueueSize(i % 26, i & 1);
            if (i % 3 == 0) s.reset();
        }
    });
    std::mt19937 random(7);
    for (int block = 0; block < 20000; ++block) {
        const int note = static_cast<int>(random() % 128);
        s.putEvent(note, (random() & 1) ? 100 : 0, static_cast<int>(random() % 64));
        drain(s, 64);
    }
    stop = true;
    parameters.join();
    s.putEvent(60, 100, 0); // takes the last request up
    checkLists(s);
}

// Random streams under every slot count and legato setting: the lists stay whole, no slot is held
// twice and every event comes out in a slot of the current count.
BOOST_AUTO_TEST_CASE(random_streams_keep_the_lists_consistent) {
    const int sizes[] = {1, 2, 3, 8, 24};
    for (int size : sizes) {
        for (int legato = 0; legato < 2; ++legato) {
            BOOST_TEST_CONTEXT("size " << size << " legato " << legato) {
                PX_Test::LogCapture quiet;
                note_scheduler s;
                s.setQueueSize(size, legato);
                std::mt19937 random(static_cast<unsigned>(size * 2 + legato));
                for (int step = 0; step < 4000; ++step) {
                    const unsigned what = random() % 20;
                    if (what == 0)
                        s.setSustain(static_cast<int>(random() % 2) * 127);
                    else if (what < 12)
                        s.putEvent(static_cast<int>(random() % 24 + 48), (what & 1) ? 100 : 0,
                                   static_cast<int>(random() % 64));
                    else
                        for (const Ev& e : drain(s, 16 * static_cast<int>(random() % 4 + 1)))
                            if (e.slot < 0 || e.slot >= size)
                                BOOST_FAIL("event " << e << " outside the slots");
                    const std::string fault = schedulerFault(s);
                    if (!fault.empty()) BOOST_FAIL("step " << step << ": " << fault);
                }
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(note_scheduler_node)

BOOST_AUTO_TEST_CASE(insert_moves_a_node_and_refuses_itself) {
    Node a, b, c;
    a.next = &b;
    b.prev = &a;
    b.next = &c;
    c.prev = &b;
    BOOST_TEST(!b.insertBefore(&b));
    BOOST_TEST(!b.insertAfter(&b));
    BOOST_TEST(!b.insertBefore(nullptr));
    BOOST_TEST((a.next == &b && b.next == &c && c.prev == &b && b.prev == &a));
    BOOST_TEST(c.insertBefore(&a)); // c a b
    BOOST_TEST((c.prev == nullptr && c.next == &a && a.prev == &c && a.next == &b && b.next == nullptr));
    BOOST_TEST(c.insertAfter(&b)); // a b c
    BOOST_TEST((a.prev == nullptr && a.next == &b && b.next == &c && c.prev == &b && c.next == nullptr));
    c.clear();
    BOOST_TEST((c.note == -1 && c.velocity == 0 && c.time == -1 && c.slot == -1));
}

BOOST_AUTO_TEST_CASE(delete_node_chain_frees_every_following_node) {
    Node* head = new Node;
    Node* last = head;
    for (int i = 0; i < 5; ++i) {
        Node* n = new Node;
        n->prev = last;
        last->next = n;
        last = n;
    }
    head->deleteNodeChain(); // the leak check of the sanitised build sees any survivor
    BOOST_TEST(head->next == nullptr);
    delete head;
}

BOOST_AUTO_TEST_SUITE_END()
