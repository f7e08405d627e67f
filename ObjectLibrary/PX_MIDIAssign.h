// PX_MIDIAssign: MIDI controller assignments. A MidiAssignMap holds up to 1023 assignments of a
// controller to a parameter (1024 slots) and up to 127 pages that group them. Each process keeps
// two maps per product: the audio side's (owned by PX_PreferencesAudio, used by the MIDI dispatch)
// and the editor's (owned by PX_PreferencesView). Both read the text file
// "/support/com.<maker>.<product>.midiassign.txt"; only the audio side writes it, replacing it
// atomically, and every completed write counts up a process-wide change counter.
// Locks: each map's own mutex while its table changes; one process-wide mutex around every read
// and write of an assignment file, taken before a map's lock or the counter's lock. The MIDI
// dispatch, the lookups and the writer read the table without the map's lock.
#pragma once

#include <cstdint>
#include <mutex>

class PX_Filesystem;
class PX_IParameterProvider;

// One assignment.
struct MidiAssignEntry {
    uint8_t channel;    // 1 to 16, 0 for any channel
    uint8_t controller; // 0 to 127
    int32_t parameter;  // the parameter's ParamID, -1 for none
    uint8_t mode;       // index into the mode names
    uint8_t page;       // 0 for none
    uint8_t type;       // index into the controller type names
    uint8_t fromText;   // 1 when made from a text line, 0 by MIDI learn
    uint8_t pageBound;  // 1: acts only while its page is current; 0: moving it selects its page
};

// One page of assignments and its neighbours for the page-navigation modes.
struct MidiAssignPage {
    static constexpr int32_t kNameSize = 24;

    char name[kNameSize]; // at most 23 characters
    uint8_t id;
    uint8_t left, right, up, down;
};

class MidiAssignMap {
public:
    static constexpr int32_t kSlots = 1024;
    static constexpr int32_t kMaxEntries = 1023;
    static constexpr int32_t kPageSlots = 128;
    static constexpr int32_t kMaxPages = 127;
    static constexpr int32_t kHeaderSize = 128;

    static constexpr int32_t kNumModes = 15;
    static constexpr int32_t kNumTextModes = 8; // "none" to "fineSelected": what a line may set
    static constexpr int32_t kModeSelected = 6;
    static constexpr int32_t kModeFineSelected = 7;
    static constexpr int32_t kNumTypes = 4;
    static constexpr int32_t kNameFieldSize = 32;

    // Mode names by mode ("none", "normal", ... "pageDown") and controller type names by type.
    static const char kModeNames[kNumModes][kNameFieldSize];
    static const char kTypeNames[kNumTypes][kNameFieldSize];

    MidiAssignMap();
    ~MidiAssignMap();
    MidiAssignMap(const MidiAssignMap&) = delete;
    MidiAssignMap& operator=(const MidiAssignMap&) = delete;

    int32_t getNumberOfMIDIassigns() const { return numEntries; }
    // n below 1024 becomes the number of entries; anything above is logged and 1023 taken.
    void setNumberOfMIDIassigns(int32_t n);
    // Handed out directly to the MIDI dispatch and the editor's table.
    MidiAssignEntry* getEntries() { return entries; }
    MidiAssignPage* getPages() { return pages; }
    int32_t getNumberOfPages() const { return numPages; }
    // n up to 127 becomes the number of pages; anything above is logged and 127 taken.
    void setNumberOfPages(int32_t n);

    // The first entry of that channel and controller (of that parameter) whose mode is neither
    // "selected" nor "fineSelected"; null when none.
    MidiAssignEntry* findAssign(int32_t channel, int32_t controller);
    MidiAssignEntry* findAssignForParameter(int32_t parameter);
    // Appends a copy unless the map holds more than 1022 entries (logged). The caller holds the
    // map's lock while other threads may read.
    void addAssign(const MidiAssignEntry& entry);
    // Removes the entry (a pointer into this map's table): later entries move up one place and the
    // vacated last slot is cleared. Takes the map's lock; a pointer outside the table is logged.
    void removeAssign(MidiAssignEntry* entry);
    // Removes every entry of the parameter. Takes the map's lock.
    void removeAssignsOfParameter(int32_t parameter);

    // The count of completed assignment-file writes in the process. any thread, may lock.
    static int32_t getChangeCount();

    // The map's own lock (non-recursive): held while the table changes.
    std::mutex& getLock() { return lock; }

    // The file's first lines; built on the first read or write.
    const char* getHeader() const { return header; }
    void buildHeaderIfNeeded();

private:
    friend bool readMidiAssignFile(PX_Filesystem*, const char*, MidiAssignMap*, PX_IParameterProvider*);
    void removeAt(int32_t index); // the lock is held by the caller

    std::mutex lock;
    MidiAssignEntry* entries = nullptr; // kSlots, zeroed, owned
    int32_t numEntries = 0;
    MidiAssignPage* pages = nullptr; // kPageSlots, zeroed, owned
    int32_t numPages = 0;
    char header[kHeaderSize] = {};
    int32_t headerLength = 0;
};

// Size of the buffer getMidiAssignFilePath fills, terminator included.
constexpr int32_t kMidiAssignPathSize = 128;
// Size of a buffer that holds any line writeAssignLine writes, terminator included.
constexpr int32_t kMidiAssignLineSize = 256;

// "/support/com.<maker>.<product>.midiassign.txt".
void getMidiAssignFilePath(char* path, int32_t size, const char* product, const char* maker);

// One line of the file, "\n" included, into out (size bytes). With a parameter the provider names
// it by group and short name; a parameter the provider cannot name, or whose names would not
// read back as written, gives no line (false, logged).
bool writeAssignLine(char* out, int32_t size, const MidiAssignEntry& entry, PX_IParameterProvider* provider);
// Reads one line into entry (only the fields the line sets); false when it does not parse or
// names a parameter the provider does not have.
bool parseAssignLine(const char* line, MidiAssignEntry& entry, PX_IParameterProvider* provider);
// Reads the file into the map: true when it existed and was read. A null file system or map is
// logged and answers false.
bool readMidiAssignFile(PX_Filesystem* filesystem, const char* path, MidiAssignMap* map,
                        PX_IParameterProvider* provider);
// Replaces the file with the header, the page lines and the entry lines; true when written, and
// then the change counter has counted up. On failure the old file stays as it was.
bool writeMidiAssignFile(PX_Filesystem* filesystem, const char* path, MidiAssignMap* map,
                         PX_IParameterProvider* provider);

// The editor's controls that follow the map ("MidiLearnPane", "MidiAssignMenu") get
// "MIDI_ASSIGN_MAP_CHANGED" with the change count: true when the body holds a count other than
// lastSeen, which then takes it (the control reloads the map); a body that is not a number logs
// "format error.. will not do anything" and answers false.
bool midiAssignMapChangeNeedsReload(const char* body, int32_t& lastSeen);
