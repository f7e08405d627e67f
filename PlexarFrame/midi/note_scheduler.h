// note_scheduler: turns a module's note events into a time-ordered stream of note-ons and
// note-offs bound to at most 24 slots (voices): it steals the oldest note when every slot sounds,
// lets a stolen note take over the next free slot (legato), holds released notes while the
// sustain pedal is down and keeps every note at least 128 frames long. Times are frames of the
// owner's blocks. Owned by one module (the MIDI front end): fed by its MIDI handler, drained by
// its process function, both on the audio thread. All 193 nodes are allocated at construction.
#pragma once

#include <atomic>
#include <cstdint>

class note_scheduler {
public:
    // One entry of the voice list or the event list. A cleared node holds note -1, velocity 0,
    // time -1 and slot -1. In the voice list slot is the slot the note sounds in (-1 for none); in
    // the event list slot is -1 while the event is pending and 0 once it was handed out.
    struct Node {
        int32_t note = -1;
        int32_t velocity = 0; // 0 for a note-off
        int32_t time = -1;    // frames
        int32_t slot = -1;
        Node* next = nullptr;
        Node* prev = nullptr;

        void clear();
        // Takes this node out of its place and links it in front of (behind) other. Returns false
        // and changes nothing when other is this node or null; the scheduler logs that case as
        // "self referencing insert_before..." ("insert_after"). The list's head and tail are the
        // caller's to update.
        bool insertBefore(Node* other);
        bool insertAfter(Node* other);
        // Deletes every node that follows this one through next; this node's next becomes null.
        void deleteNodeChain();

    private:
        void unlink();
    };

    static constexpr int kMaxSlots = 24;
    static constexpr int kVoiceNodes = 128;
    static constexpr int kEventNodes = 64;
    static constexpr int kMinimumNoteLength = 128; // frames
    static constexpr int kLogCapacity = 32;        // diagnostics kept between two flushLog calls

    // Allocates and links every node, then resets. Not on the audio thread.
    note_scheduler();
    // Writes out the diagnostics still kept and deletes every node it allocated, the output node
    // included: the owner deletes only the scheduler.
    ~note_scheduler();
    note_scheduler(const note_scheduler&) = delete;
    note_scheduler& operator=(const note_scheduler&) = delete;

    //--- from the owner's parameter handling and all-notes-off ---------------------------------
    // Both only record the request; the next audio-thread operation (any of the next group) takes
    // it up before doing its own work, so the lists are never rebuilt while they are walked.
    // any thread, realtime-safe.

    // Slot count = size when it is 1 to 24, else 24; legato when not 0; then a reset.
    void setQueueSize(int size, int legato);
    // Forgets every note, event, held note and counter (all notes off).
    void reset();

    //--- from the owner's MIDI handler and process function: audio thread, realtime-safe -------

    // The sustain pedal's raw controller value: not 0 holds released notes, 0 releases them.
    void setSustain(int value);
    // Frames added to every time stamp putEvent stores; lowered by each block's length.
    void setTimeOffset(int frames);
    // Queues a note-on (velocity not 0) or a note-off (velocity 0) at timeStamp frames into the
    // current block. Notes outside 0 to 127 are ignored.
    void putEvent(int note, int velocity, int timeStamp);
    // The next event due before limit frames, with the slot it applies to, or a node with note -1
    // when none is due; then every pending event moves limit frames earlier. The node stays the
    // scheduler's and is overwritten by the next call.
    const Node* getNextEvent(int limit);

    //--- diagnostics: any thread but the audio thread, one caller at a time ---------------------
    // Writes the messages the audio-thread operations kept to the debug log, oldest first; the
    // owner calls it from its idle or timer work.
    void flushLog();

    //--- inspection: the thread that runs the audio-thread operations ---------------------------
    // Values as of the last audio-thread operation (a pending request is not yet applied).
    int getQueueSize() const { return queueSize; }
    int getLegato() const { return legato; }
    int getSustainMode() const { return sustainMode; } // 0 off, 1 hold, 2 flush held notes
    int getTimeOffset() const { return timeOffset; }
    int getBusy() const { return busy; } // 1 inside putEvent, 2 inside getNextEvent, 0 otherwise
    uint32_t getReleaseCounter() const { return releaseCounter; }
    uint32_t getLastTimeSlice() const { return lastTimeSlice; }
    int getHeldNote(int slot) const { return validSlot(slot) ? heldNote[slot] : -1; }
    bool isSlotSounding(int slot) const { return validSlot(slot) && slotSounding[slot] != 0; }
    int getNoteCount(int note) const { return validNote(note) ? noteCount[note] : 0; }
    int getNoteVelocity(int note) const { return validNote(note) ? noteVelocity[note] : 0; }
    int getKeysDown(int note) const { return validNote(note) ? keysDown[note] : 0; }
    const Node* getVoiceHead() const { return voiceHead; }
    const Node* getVoiceTail() const { return voiceTail; }
    const Node* getEventHead() const { return eventHead; }
    const Node* getEventTail() const { return eventTail; }

private:
    enum LogKind : int32_t {
        kLogOutOfOrder,
        kLogPlaySlower,
        kLogCircularEvents,
        kLogCircularVoices,
        kLogCircularSearch,
        kLogPrevNull,
        kLogQueueFault,
        kLogSelfInsertBefore,
        kLogSelfInsertAfter,
        kLogNoteOutOfRange,
        kLogEarlyStamp,
    };
    struct LogRecord {
        int32_t kind;
        int32_t a;
        int32_t b;
    };

    static bool validSlot(int slot) { return slot >= 0 && slot < kMaxSlots; }
    static bool validNote(int note) { return note >= 0 && note < 128; }

    void takeRequests();
    void resetNow();
    void keepLog(int32_t kind, int32_t a = 0, int32_t b = 0);
    void releaseNoteOffLastResort(int note, int32_t time);
    bool moveBefore(Node*& head, Node*& tail, Node* node, Node* target);
    bool moveAfter(Node*& head, Node*& tail, Node* node, Node* target);
    void moveToVoiceHead(Node* node);
    // Returns the node that ends the list walked from head, cutting the list after count nodes.
    Node* cutList(Node* head, int count, int32_t circularLog);
    void deleteNodes();

    int32_t queueSize = kMaxSlots;
    int32_t legato = 0;
    Node* voiceHead = nullptr;
    Node* voiceTail = nullptr;
    Node* eventHead = nullptr;
    Node* eventTail = nullptr;
    Node* voiceNodes[kVoiceNodes] = {};
    Node* eventNodes[kEventNodes] = {};
    Node* output = nullptr;
    uint32_t releaseCounter = 0;
    uint32_t slotReleaseStamp[kMaxSlots] = {};
    int32_t slotSounding[kMaxSlots] = {};
    int32_t busy = 0;
    // No event node held a time at the last look and none changed since: a getNextEvent that
    // finds nothing due then only moves the time offset, and need not walk the nodes again.
    bool eventsIdle = false;
    int32_t timeOffset = 0;
    int32_t heldNote[kMaxSlots] = {};
    int32_t sustainMode = 0;
    uint8_t noteCount[128] = {};
    uint8_t noteVelocity[128] = {};
    uint8_t keysDown[128] = {};
    uint32_t lastTimeSlice = 0;

    // Requests from other threads: bit 0 reset, bit 1 new slot count (bits 8-15) and legato
    // (bits 32-63). The audio-thread operations take them up with one exchange.
    std::atomic<uint64_t> requests{0};

    // Diagnostics kept by the audio-thread operations (single producer) for flushLog (single
    // consumer); a record that finds the ring full is counted and dropped.
    LogRecord logRecords[kLogCapacity] = {};
    std::atomic<uint32_t> logWritten{0};
    std::atomic<uint32_t> logRead{0};
    std::atomic<uint32_t> logDropped{0};

    static_assert(std::atomic<uint64_t>::is_always_lock_free, "requests must be lock-free");
    static_assert(std::atomic<uint32_t>::is_always_lock_free, "the log ring must be lock-free");
};
