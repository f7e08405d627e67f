/*
 * Keeps two pools of linked nodes: a 64-node event list of pending note events and a 128-node
 * voice list. Released voice nodes return to the voice list's head, and each new note takes the
 * head node and moves it to the tail. putEvent stores each incoming on or off in a free event
 * node, or folds the off into what is already pending. getNextEvent hands out the earliest due
 * event, binding note-ons to slots and turning note-offs into releases, sustain holds or legato
 * take-overs. Every audio-thread operation first applies the reset and slot-count requests posted
 * through one atomic word, and diagnostics go through a lock-free ring that flushLog prints.
 */
#include "PlexarFrame/midi/note_scheduler.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>
#include <limits>

namespace {

// Bits of the requests word: bit 0 asks for a reset, bit 1 for a new slot count and legato, which
// setQueueSize packs above them.
constexpr uint64_t kResetRequest = 1;
constexpr uint64_t kSizeRequest = 2;

// Frame arithmetic saturates instead of wrapping, so absurd stamps stay ordered.
int32_t addFrames(int64_t a, int64_t b) {
    // Summed in 64 bits and clamped to the int32_t range; for example 2147483600 + 100 gives
    // 2147483647 rather than a negative time.
    const int64_t sum = a + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

// Sets the four data fields only; the links stay as they are, so the node keeps its place in its
// list.
void setNode(note_scheduler::Node* node, int32_t note, int32_t velocity, int32_t time, int32_t slot) {
    node->note = note;
    node->velocity = velocity;
    node->time = time;
    node->slot = slot;
}

} // namespace

//--- Node ---------------------------------------------------------------------------------------

void note_scheduler::Node::clear() {
    // Marks the node free without unlinking it, so resets and releases keep the list order.
    setNode(this, -1, 0, -1, -1);
}

// Bridges the neighbours and detaches this node; the owning list's head and tail are not touched
// here.
void note_scheduler::Node::unlink() {
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    prev = nullptr;
    next = nullptr;
}

bool note_scheduler::Node::insertBefore(Node* other) {
    if (!other || other == this) return false;
    // Unlinking first means a node already next to other reads other's updated prev, so moving it
    // one place leaves no stale link.
    unlink();
    prev = other->prev;
    next = other;
    if (prev) prev->next = this;
    other->prev = this;
    return true;
}

bool note_scheduler::Node::insertAfter(Node* other) {
    if (!other || other == this) return false;
    unlink();
    next = other->next;
    prev = other;
    if (next) next->prev = this;
    other->next = this;
    return true;
}

void note_scheduler::Node::deleteNodeChain() {
    // Nodes own nothing, so the order of deletion does not matter: forwards needs no back links.
    // A chain that leads back to this node ends there.
    Node* rest = next;
    next = nullptr;
    while (rest && rest != this) {
        Node* following = rest->next;
        delete rest;
        rest = following;
    }
}

//--- construction -------------------------------------------------------------------------------

note_scheduler::note_scheduler() {
    // Entries not yet allocated are still null from their initializers, so after a failed
    // allocation deleteNodes frees only what was allocated before the exception goes on.
    try {
        for (auto& node : voiceNodes) node = new Node;
        for (auto& node : eventNodes) node = new Node;
        output = new Node;
    } catch (...) {
        deleteNodes();
        throw;
    }
    // Each pool is linked in allocation order; heads and tails then start at its first and last
    // entries.
    for (int i = 0; i < kVoiceNodes; ++i) {
        voiceNodes[i]->prev = i > 0 ? voiceNodes[i - 1] : nullptr;
        voiceNodes[i]->next = i + 1 < kVoiceNodes ? voiceNodes[i + 1] : nullptr;
    }
    for (int i = 0; i < kEventNodes; ++i) {
        eventNodes[i]->prev = i > 0 ? eventNodes[i - 1] : nullptr;
        eventNodes[i]->next = i + 1 < kEventNodes ? eventNodes[i + 1] : nullptr;
    }
    voiceHead = voiceNodes[0];
    voiceTail = voiceNodes[kVoiceNodes - 1];
    eventHead = eventNodes[0];
    eventTail = eventNodes[kEventNodes - 1];
    resetNow();
}

note_scheduler::~note_scheduler() {
    // Messages kept during the last blocks are printed before the nodes go.
    flushLog();
    deleteNodes();
}

void note_scheduler::deleteNodes() {
    // Deleted from the allocation tables rather than through the links, so a damaged list can
    // neither leak nor free a node twice.
    for (auto& node : voiceNodes) {
        delete node;
        node = nullptr;
    }
    for (auto& node : eventNodes) {
        delete node;
        node = nullptr;
    }
    delete output;
    output = nullptr;
}

//--- requests from any thread -------------------------------------------------------------------

void note_scheduler::setQueueSize(int size, int legatoValue) {
    // A size outside 1 to 24 means 24: 0 gives 24, 8 stays 8. The count fits bits 8-15.
    const uint64_t slots = (size >= 1 && size <= kMaxSlots) ? static_cast<uint64_t>(size) : kMaxSlots;
    // Legato's raw 32 bits fill the top half, so any int comes back unchanged; size 8 with legato
    // 1 packs to 0x100000803.
    const uint64_t legatoBits = static_cast<uint64_t>(static_cast<uint32_t>(legatoValue)) << 32;
    // A size request always includes the reset, so it may replace whatever is pending.
    requests.store(kResetRequest | kSizeRequest | (slots << 8) | legatoBits, std::memory_order_release);
}

void note_scheduler::reset() {
    // An OR rather than a store, so a pending size request survives alongside the reset.
    requests.fetch_or(kResetRequest, std::memory_order_acq_rel);
}

void note_scheduler::takeRequests() {
    // The relaxed load keeps the common no-request case free of a read-modify-write; the exchange
    // then takes and clears every pending bit at once.
    if (requests.load(std::memory_order_relaxed) == 0) return;
    const uint64_t pending = requests.exchange(0, std::memory_order_acq_rel);
    if (pending & kSizeRequest) {
        queueSize = static_cast<int32_t>((pending >> 8) & 0xff);
        legato = static_cast<int32_t>(static_cast<uint32_t>(pending >> 32));
    }
    // Both requests end in the reset, so the lists are rebuilt only here, never during a walk.
    if (pending & (kResetRequest | kSizeRequest)) resetNow();
}

note_scheduler::Node* note_scheduler::cutList(Node* head, int count, int32_t circularLog) {
    Node* node = head;
    // Stops after count nodes or at the list's end; for count 64 the walk ends on the 64th node.
    for (int i = 1; i < count && node->next; ++i) node = node->next;
    // A further link means the list is longer than its pool, so it is logged and cut there, making
    // the returned node the tail.
    if (node->next) {
        keepLog(circularLog);
        node->next = nullptr;
    }
    return node;
}

void note_scheduler::resetNow() {
    // Slot count, legato and lastTimeSlice survive a reset; a size request sets the first two
    // before calling here.
    eventsIdle = false;
    releaseCounter = 0;
    timeOffset = 0;
    std::memset(slotReleaseStamp, 0, sizeof(slotReleaseStamp));
    std::memset(slotSounding, 0, sizeof(slotSounding));
    // Nodes are cleared but keep their current list order; only the end links are nulled and the
    // tails found again.
    for (Node* node : voiceNodes) node->clear();
    for (Node* node : eventNodes) node->clear();
    voiceHead->prev = nullptr;
    voiceTail->next = nullptr;
    eventHead->prev = nullptr;
    eventTail->next = nullptr;
    eventTail = cutList(eventHead, kEventNodes, kLogCircularEvents);
    voiceTail = cutList(voiceHead, kVoiceNodes, kLogCircularVoices);
    for (int32_t& held : heldNote) held = -1;
    sustainMode = 0;
    std::memset(noteCount, 0, sizeof(noteCount));
    std::memset(noteVelocity, 0, sizeof(noteVelocity));
    std::memset(keysDown, 0, sizeof(keysDown));
}

//--- list moves ---------------------------------------------------------------------------------

bool note_scheduler::moveBefore(Node*& head, Node*& tail, Node* node, Node* target) {
    // A node cannot move next to itself; the attempt is logged and nothing changes.
    if (node == target) {
        keepLog(kLogSelfInsertBefore);
        return false;
    }
    // Head and tail step off the node before it is unlinked; the head moves to the node when it
    // lands in front of the old head.
    if (head == node) head = node->next;
    if (tail == node) tail = node->prev;
    node->insertBefore(target);
    if (head == target) head = node;
    return true;
}

bool note_scheduler::moveAfter(Node*& head, Node*& tail, Node* node, Node* target) {
    if (node == target) {
        keepLog(kLogSelfInsertAfter);
        return false;
    }
    // Mirror of moveBefore: the tail moves to the node when it lands behind the old tail.
    if (head == node) head = node->next;
    if (tail == node) tail = node->prev;
    node->insertAfter(target);
    if (tail == target) tail = node;
    return true;
}

void note_scheduler::moveToVoiceHead(Node* node) {
    if (node != voiceHead) moveBefore(voiceHead, voiceTail, node, voiceHead);
}

//--- audio thread -------------------------------------------------------------------------------

void note_scheduler::setSustain(int value) {
    takeRequests();
    // Pedal down sets hold (1); pedal up sets 2, which makes getNextEvent hand out the held
    // note-offs before anything else.
    sustainMode = value != 0 ? 1 : 2;
}

void note_scheduler::setTimeOffset(int frames) {
    takeRequests();
    timeOffset = frames;
}

void note_scheduler::putEvent(int note, int velocity, int timeStamp) {
    takeRequests();
    // Cleared even for a rejected event, so the next getNextEvent walks the nodes again.
    eventsIdle = false;
    if (!validNote(note)) {
        keepLog(kLogNoteOutOfRange, note);
        return;
    }
    // Each getNextEvent sets lastTimeSlice to 0, so this compares stamps within one block only.
    if (static_cast<int32_t>(lastTimeSlice) > timeStamp)
        keepLog(kLogOutOfOrder, static_cast<int32_t>(lastTimeSlice), timeStamp);
    lastTimeSlice = static_cast<uint32_t>(timeStamp);
    // Stamps are shifted by the offset still owed from earlier blocks; stamp 10 with offset 44 is
    // stored as 54.
    int32_t t = addFrames(timeStamp, timeOffset);
    if (t < 0) {
        // A pending event with a negative time would never fall due and would hold its node until
        // the next reset: it plays at the start of the block instead.
        keepLog(kLogEarlyStamp, t);
        t = 0;
    }
    busy = 1;

    // Events handed out by getNextEvent are free again; take the last free node.
    Node* freeNode = nullptr;
    // The scan follows the allocation table, not the list, so freeNode ends as the highest-indexed
    // free node.
    for (Node* event : eventNodes) {
        if (event->slot == 0) event->clear();
        if (event->note == -1) freeNode = event;
    }

    if (velocity != 0) {
        // A note-on only counts the key and queues a pending event; with no free node it is not
        // queued.
        ++keysDown[note];
        if (freeNode) setNode(freeNode, note, velocity, t, -1);
        busy = 0;
        return;
    }

    // Never below 0, so a note-off without a note-on leaves the count alone.
    if (keysDown[note] > 0) --keysDown[note];

    // Voice nodes of this note, and the first of them that waits without a slot.
    int sounding = 0;
    Node* slotless = nullptr;
    int steps = 0;
    // Each walk stops after as many steps as the pool has nodes, so a list that loops back cannot
    // hang the audio thread.
    for (Node* voice = voiceHead; voice && steps < kVoiceNodes; voice = voice->next, ++steps) {
        if (voice->note != note) continue;
        ++sounding;
        if (!slotless && voice->slot == -1) slotless = voice;
    }

    // Pending events of this note up to t; this note-off counts as one of the offs.
    int offs = 1;
    int ons = 0;
    Node* latestOn = nullptr;
    steps = 0;
    for (Node* event = eventHead; event && steps < kEventNodes; event = event->next, ++steps) {
        // Only pending events (slot -1) of this note stamped at or before this note-off count.
        if (event->slot != -1 || event->note != note || event->time > t) continue;
        if (event->velocity == 0) {
            ++offs;
        } else {
            ++ons;
            if (!latestOn || event->time > latestOn->time) latestOn = event;
        }
    }
    // Minimum length: with the latest pending note-on at 100 and this note-off at 150, t becomes
    // 228.
    if (latestOn && t < addFrames(latestOn->time, kMinimumNoteLength))
        t = addFrames(latestOn->time, kMinimumNoteLength);

    // The branches run in order: a slotless voice ends at once; an off with nothing left to end is
    // dropped (a second off while one is pending for the only sounding voice gives offs 2 > 0 +
    // 1); else the off takes a free node, cancels the pending on, overwrites the first pending on
    // of any note, or takes a waiting note's event.
    if (slotless) {
        // The note never sounded (or lost its slot): it ends here, without a note-off.
        slotless->clear();
        moveToVoiceHead(slotless);
        // No note-off is queued for the waiting note, so its count, raised when its note-on was
        // handed out, is lowered here.
        if (noteCount[note] > 0) --noteCount[note];
    } else if (offs > ons + sounding || (sounding == 0 && !latestOn)) {
        // Nothing left to end.
    } else if (freeNode) {
        setNode(freeNode, note, 0, t, -1);
    } else if (latestOn) {
        latestOn->clear(); // the note will not start
    } else {
        // A note that sounds is ended before one that has not started yet.
        Node* firstOn = nullptr;
        steps = 0;
        for (Node* event = eventHead; event && steps < kEventNodes; event = event->next, ++steps) {
            if (event->slot == -1 && event->note >= 0 && event->velocity != 0) {
                firstOn = event;
                break;
            }
        }
        // The overwritten note-on is lost; with no pending note-on at all, a waiting note's event
        // is tried.
        if (firstOn)
            setNode(firstOn, note, 0, t, -1);
        else
            releaseNoteOffLastResort(note, t);
    }
    busy = 0;
}

void note_scheduler::releaseNoteOffLastResort(int note, int32_t time) {
    // The event list holds only pending note-offs. A note that waits without a slot needs no
    // note-off of its own: when one of those is queued, the waiting note ends now and its event
    // node carries this note-off instead.
    int steps = 0;
    for (Node* voice = voiceHead; voice && steps < kVoiceNodes; voice = voice->next, ++steps) {
        // Only voices holding a note without a slot are candidates.
        if (voice->note < 0 || voice->slot != -1) continue;
        const int32_t waiting = voice->note;
        // Handed-out event nodes were cleared by putEvent's scan, so a match is a pending event of
        // the waiting note, which is overwritten.
        for (Node* event : eventNodes) {
            if (event->note != waiting) continue;
            voice->clear();
            moveToVoiceHead(voice);
            if (validNote(waiting) && noteCount[waiting] > 0) --noteCount[waiting];
            setNode(event, note, 0, time, -1);
            return;
        }
    }
    // No waiting note has an event: the note-off is dropped.
    keepLog(kLogPlaySlower);
}

const note_scheduler::Node* note_scheduler::getNextEvent(int limit) {
    takeRequests();
    if (eventsIdle && sustainMode != 2) {
        // What the walk below would find: nothing due, no time to move.
        output->clear();
        lastTimeSlice = 0;
        // The owed offset shrinks by the block length, not below 0: 300 with limit 256 leaves 44,
        // the next block 0.
        const int32_t offset = addFrames(timeOffset, -static_cast<int64_t>(limit));
        timeOffset = offset > 0 ? offset : 0;
        busy = 0;
        return output;
    }
    eventsIdle = false;
    // Each pass takes one due event; a pass that yields nothing to hand out (an off no voice
    // holds, a slotless voice, an off held by the pedal) goes on to the next. Each taken event is
    // marked handed out, so the loop ends within the pool's 64 events.
    for (;;) {
        output->clear();
        lastTimeSlice = 0;
        busy = 2;

        // Notes held by the pedal are released first, one per call, in slot order.
        if (sustainMode == 2) {
            // Each held note comes out as a note-off with time -1 in its slot; once none is left,
            // the mode returns to 0 and normal events follow in the same call.
            for (int slot = 0; slot < kMaxSlots; ++slot) {
                if (heldNote[slot] < 0) continue;
                setNode(output, heldNote[slot], 0, -1, slot);
                heldNote[slot] = -1;
                busy = 0;
                return output;
            }
            sustainMode = 0;
        }

        // The earliest pending event before limit; among equal times the one nearest the tail.
        Node* due = nullptr;
        int steps = 0;
        Node* event = eventTail;
        // Unsigned comparison makes a cleared node's -1 later than any limit; scanning from the
        // tail with a strict less-than keeps the first found among equal times.
        for (; event && steps < kEventNodes; event = event->prev, ++steps) {
            if (event->slot != -1 || event->note < 0) continue;
            if (static_cast<uint32_t>(event->time) >= static_cast<uint32_t>(limit)) continue;
            if (!due || static_cast<uint32_t>(event->time) < static_cast<uint32_t>(due->time)) due = event;
        }
        // A back-link walk still going after 64 nodes means the list loops: everything is reset
        // and the cleared output (note -1) is returned.
        if (event) {
            keepLog(kLogCircularSearch);
            resetNow();
            busy = 0;
            return output;
        }

        if (!due) {
            // Times move only on a call that finds nothing due: every node holding a time,
            // handed-out ones included, moves limit frames earlier, so 300 with limit 256 becomes
            // 44.
            bool timed = false;
            for (Node* node : eventNodes)
                if (node->time >= 0) {
                    node->time = addFrames(node->time, -static_cast<int64_t>(limit));
                    timed = true;
                }
            eventsIdle = !timed;
            const int32_t offset = addFrames(timeOffset, -static_cast<int64_t>(limit));
            timeOffset = offset > 0 ? offset : 0;
            busy = 0;
            return output;
        }

        // Slot 0 in the event list marks the event handed out; putEvent's next scan frees the
        // node.
        due->slot = 0;
        const int32_t note = due->note;
        const int32_t velocity = due->velocity;
        const int32_t time = due->time;

        if (velocity == 0) {
            if (noteCount[note & 127] > 0) --noteCount[note & 127];
            noteVelocity[note & 127] = 0;
            // The first voice from the head holding this note is the one ended.
            Node* voice = voiceHead;
            steps = 0;
            while (voice && steps < kVoiceNodes && voice->note != note) {
                voice = voice->next;
                ++steps;
            }
            // An off for a note no voice holds produces nothing; the next due event is taken.
            if (!voice || voice->note != note) continue;

            if (voice->slot == -1) {
                // The note never got a slot: no note-off, its node joins the free ones.
                if (voice != voiceHead) {
                    Node* firstFree = voiceHead;
                    while (firstFree && firstFree->slot != -1) firstFree = firstFree->next;
                    // The node moves in front of the first node without a slot seen from the head,
                    // where free nodes gather, and is cleared there.
                    if (firstFree && firstFree != voice) moveBefore(voiceHead, voiceTail, voice, firstFree);
                }
                voice->clear();
                continue;
            }

            const int32_t slot = voice->slot;
            // The released voice node is cleared at the head, where the next note-on will take it.
            setNode(output, note, 0, -1, slot);
            moveToVoiceHead(voice);
            voice->clear();

            if (legato) {
                // From the tail, the first node without a slot is the newest waiting note if there
                // is one; note >= 0 tells it from a free node. It takes the freed slot, and the
                // output becomes its note-on instead of the note-off.
                Node* waiting = voiceTail;
                steps = 0;
                while (waiting && steps < kVoiceNodes && waiting->slot != -1) {
                    waiting = waiting->prev;
                    ++steps;
                }
                if (waiting && waiting->slot == -1 && waiting->note >= 0) {
                    waiting->slot = slot;
                    setNode(output, waiting->note, waiting->velocity, -1, slot);
                }
            }

            if (output->velocity == 0 && validSlot(slot)) {
                // Each release stamps its slot with a rising count, so lower stamps mean earlier
                // releases; three releases stamp 1, 2 and 3.
                ++releaseCounter;
                slotReleaseStamp[slot] = releaseCounter;
                slotSounding[slot] = 0;
                // The pedal holds only a released note; a legato take-over above is played.
                if (sustainMode == 1) {
                    // The note-off is kept for this slot and the loop goes on; it comes out when
                    // the pedal is lifted, unless a new note takes the slot first.
                    heldNote[slot] = output->note;
                    continue;
                }
            }
        } else {
            ++noteCount[note & 127];
            noteVelocity[note & 127] = static_cast<uint8_t>(velocity);

            // The oldest of the newest queueSize notes.
            Node* oldest = voiceTail;
            // Walks queueSize - 1 links back from the tail, which holds the newest note; with
            // queueSize 8 this reaches the eighth newest node.
            for (int i = 1; i < queueSize; ++i) {
                if (!oldest->prev) {
                    keepLog(kLogPrevNull);
                    break;
                }
                oldest = oldest->prev;
            }

            int32_t slot = -1;
            if (validSlot(oldest->slot)) {
                // Every slot sounds: the oldest note gives its slot up.
                slot = oldest->slot;
                // With legato the stolen note keeps its node without a slot and can take one back
                // later; otherwise its node is freed.
                if (legato)
                    oldest->slot = -1;
                else
                    oldest->clear();
                releaseCounter = 0;
            } else {
                // The free slot released longest ago; among equal stamps the higher slot.
                for (int s = 0; s < queueSize && s < kMaxSlots; ++s) {
                    // A slot qualifies when not sounding and its stamp is not above the counter;
                    // the lowest stamp wins and <= gives ties to the higher slot. With stamps 3,
                    // 1, 1 in slots 0-2 and counter 3, slot 2 is taken.
                    if (slotSounding[s] || slotReleaseStamp[s] > releaseCounter) continue;
                    if (slot < 0 || slotReleaseStamp[s] <= slotReleaseStamp[slot]) slot = s;
                }
                // No slot qualifies: slot 0 is used.
                if (slot < 0) slot = 0;
            }
            slotReleaseStamp[slot] = 0;
            slotSounding[slot] = 1;
            setNode(output, note, velocity, -1, slot);

            // The head node is moved to the tail to hold the new note; when the head is the only
            // node or the tail it is logged and overwritten in place.
            Node* first = voiceHead;
            if (!first->next)
                keepLog(kLogQueueFault);
            else if (first == voiceTail)
                keepLog(kLogSelfInsertAfter);
            else
                moveAfter(voiceHead, voiceTail, first, voiceTail);
            first->note = note;
            first->velocity = velocity;
            first->slot = slot;
            // A note-off held by the pedal in this slot is discarded, since the slot now plays a
            // new note.
            heldNote[slot] = -1;
        }

        // Hand-outs carry the event's own time; sustain releases carry -1.
        output->time = time;
        busy = 0;
        return output;
    }
}

//--- diagnostics --------------------------------------------------------------------------------

void note_scheduler::keepLog(int32_t kind, int32_t a, int32_t b) {
    const uint32_t written = logWritten.load(std::memory_order_relaxed);
    const uint32_t read = logRead.load(std::memory_order_acquire);
    // The unsigned difference stays right when the counters wrap; with written 40 and read 8 the
    // ring is full and the record is counted as dropped.
    if (written - read >= static_cast<uint32_t>(kLogCapacity)) {
        logDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    logRecords[written % kLogCapacity] = LogRecord{kind, a, b};
    // The release store publishes the record before flushLog can see the new count.
    logWritten.store(written + 1, std::memory_order_release);
}

void note_scheduler::flushLog() {
    uint32_t read = logRead.load(std::memory_order_relaxed);
    const uint32_t written = logWritten.load(std::memory_order_acquire);
    for (; read != written; ++read) {
        // The record is copied before read advances, so keepLog cannot reuse its entry during the
        // copy.
        const LogRecord record = logRecords[read % kLogCapacity];
        logRead.store(read + 1, std::memory_order_release);
        switch (record.kind) {
        case kLogOutOfOrder:
            PX_STD::print("note_scheduler::putEvent lastTimeSlice %d > inTimeStamp %d", record.a, record.b);
            break;
        case kLogPlaySlower:
            PX_STD::print("You have to play slower for me!");
            break;
        case kLogCircularEvents:
            PX_STD::print("circular queue - tweak for thread safety");
            break;
        case kLogCircularVoices:
            PX_STD::print("circular, again! -");
            break;
        case kLogCircularSearch:
            PX_STD::print("circular, this is circular!\n");
            break;
        case kLogPrevNull:
            PX_STD::print("myNoteEvent->prev was NULL!\n");
            break;
        case kLogQueueFault:
            PX_STD::print("Queue Fault, firstMemory == NULL\n");
            break;
        case kLogSelfInsertBefore:
            PX_STD::print("self referencing insert_before...\n");
            break;
        case kLogSelfInsertAfter:
            PX_STD::print("self referencing insert_after...\n");
            break;
        case kLogNoteOutOfRange:
            PX_STD::print("note_scheduler::putEvent ignores note %d outside 0..127\n", record.a);
            break;
        case kLogEarlyStamp:
            PX_STD::print("note_scheduler::putEvent time %d before the block, played at 0\n", record.a);
            break;
        // Unknown kinds print nothing.
        default:
            break;
        }
    }
    // Drops since the last flush are reported once and the count starts again at 0.
    const uint32_t dropped = logDropped.exchange(0, std::memory_order_relaxed);
    if (dropped > 0)
        PX_STD::print("note_scheduler: %d further messages dropped, the log was full\n",
                      static_cast<int32_t>(dropped));
}
