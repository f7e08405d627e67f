// PX_AudioMan: controller messages (MIDI learn, assignments and their modes, pages, bank select),
// program changes recalling stored MIDI programs, the program list of "/patches/MIDI Programs" and
// the MIDI bank cache. The controller dispatch runs on whatever thread delivers MIDI, the audio
// thread included: it reads a copy of the assignment map that the 50 ms timer renews and swaps in,
// and it leaves everything that logs, locks or writes files about MIDI learn to the timer.
#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "PX_Files/PX_FileService.h"
#include "PX_Files/PX_Filesystem.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioMan_Memory.h"
#include "PlexarFrame/core/PX_InstanceRecs.h"
#include "PlexarFrame/params/PX_ParameterInterface.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr float kControllerScale = 0.007874016f; // 1 / 127
constexpr const char* kNoFilesystem = "Plugin must call createFilesystem() in it's constructor!";
constexpr const char* kProgramsFolder = "/patches/MIDI Programs";
constexpr const char* kBankCachePath = "/patches/MIDI Programs/Midi.Bank.Cache.txt";
// createMidiBank cuts program names to this many characters and then adds the terminator.
constexpr int32_t kProgramNameLength = 62;

// The page-navigation modes, numbered as the mode names of the assignment map number them.
constexpr int32_t kModePageLeft = 11;
constexpr int32_t kModePageRight = 12;
constexpr int32_t kModePageUp = 13;
constexpr int32_t kModePageDown = 14;

// The controller types of an assignment.
constexpr uint8_t kTypeEncoder127 = 0;
constexpr uint8_t kTypeEncoder64 = 1;
constexpr uint8_t kTypeContinuous7bit = 2;
constexpr uint8_t kTypeContinuous14bit = 3;

// Compares every field of two assignments. It keeps a duplicate out of the shared map in the timer
// and out of the fresh list in the dispatch.
bool sameAssignment(const MidiAssignEntry& a, const MidiAssignEntry& b) {
    return a.parameter == b.parameter && a.page == b.page && a.channel == b.channel && a.mode == b.mode &&
           a.controller == b.controller && a.pageBound == b.pageBound && a.type == b.type &&
           a.fromText == b.fromText;
}

// Gives the text after the last '/', the file or folder name, or the whole path when there is no
// slash.
std::string lastSegment(const PX_FilePath& path) {
    std::string text = path.c_str('/');
    const std::size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

} // namespace

// What the dispatch reads instead of the shared map, and what it leaves for the timer.
struct PX_AudioMan::MidiDispatchState {
    // A plain copy of the assignment map's entries and pages, so the dispatch can read it without
    // the map's lock.
    struct Snapshot {
        int32_t numEntries = 0;
        MidiAssignEntry entries[MidiAssignMap::kSlots] = {};
        int32_t numPages = 0;
        MidiAssignPage pages[MidiAssignMap::kPageSlots] = {};
    };
    // One controller message that met waiting learn targets: what the timer needs to log and add.
    struct Learned {
        int32_t channel = 0, controller = 0, page = 0;
        int32_t numTargets = 0;
        int32_t targets[kMaxMidiLearnTargets] = {};
        bool hasMode = false, hasType = false;
        int32_t mode = 0, type = 0;
    };
    // Size of the ring that carries learned controllers from the dispatch to the timer. While
    // every slot still waits, further learns are dropped and counted.
    static constexpr uint32_t kLearnSlots = 16;

    // Two copies used in turn. The dispatch reads the one current points at, while the timer fills
    // the other and then switches current to it.
    Snapshot snapshots[2];
    // The copy the dispatch reads; null until the timer made the first one.
    std::atomic<Snapshot*> current{nullptr};
    // Dispatches reading a copy right now: the timer overwrites the spare copy only while this is 0.
    std::atomic<int32_t> readers{0};
    // The step remainders of the encoder assignments, by the entry's place in the copy.
    int32_t accumulators[MidiAssignMap::kSlots] = {};
    // Remainder for the freshly learned assignments of one message. It is reset before each of
    // them, so nothing carries over.
    int32_t learnedAccumulator = 0;

    // Written by the dispatch and read by the timer. learnedReady[i] is 1 while slot i holds an
    // entry the timer has not yet taken.
    Learned learned[kLearnSlots];
    std::atomic<uint8_t> learnedReady[kLearnSlots] = {};
    // Advanced by the dispatch only after a slot was filled, so the timer's learnedRead follows it
    // slot by slot.
    std::atomic<uint32_t> learnedWrite{0};
    uint32_t learnedRead = 0; // the timer's
    // Counts learns lost to a full ring; the timer reports it and resets it to 0.
    std::atomic<int32_t> learnedDropped{0};
};

// Static, so it is shared by all instances. It counts setMidiProgram calls running right now, and
// createMidiPrograms waits for 0 before freeing a program list.
std::atomic<int32_t> PX_AudioMan::programChangesInProgress{0};

std::shared_ptr<PX_AudioMan::MidiDispatchState> PX_AudioMan::makeMidiDispatchState() {
    return std::make_shared<MidiDispatchState>();
}

//--- controller messages ---------------------------------------------------------------------------

namespace {

// Counts a dispatch as a reader of the copies for as long as it lives.
struct ReadingCopy {
    // Counts up on construction and down on destruction, so the count falls back whether the
    // dispatch leaves by return or by exception.
    explicit ReadingCopy(std::atomic<int32_t>& counter) : readers(counter) { readers.fetch_add(1); }
    ~ReadingCopy() { readers.fetch_sub(1); }
    ReadingCopy(const ReadingCopy&) = delete;
    ReadingCopy& operator=(const ReadingCopy&) = delete;
    std::atomic<int32_t>& readers;
};

// The dispatch's view of the core, so that one assignment can be worked out without the class's
// private parts; everything here is lock-free and allocates nothing.
struct Dispatch {
    PX_AudioMan& core;
    bool quiet; // inside a block nothing is logged

    template <typename... A>
    void log(const char* format, A... args) {
        if (!quiet) PX_STD::print(format, args...);
    }

    // Linear search of the copy's pages by id; null without a copy or when no page has that id.
    const MidiAssignPage* findPage(const PX_AudioMan::MidiDispatchState::Snapshot* copy, int32_t page) {
        if (!copy) return nullptr;
        for (int32_t i = 0; i < copy->numPages; ++i)
            if (copy->pages[i].id == page) return &copy->pages[i];
        return nullptr;
    }

    // Moves to the neighbour of the current page in direction m. An unknown current page, or a
    // neighbour of 0, sends it to page 1.
    void navigate(const PX_AudioMan::MidiDispatchState::Snapshot* copy, int32_t m) {
        const MidiAssignPage* here = findPage(copy, core.getPage());
        int32_t neighbour = 0;
        if (here) {
            // Only left and right are logged. The default case serves page down, the one mode left
            // once apply has filtered m.
            switch (m) {
            case kModePageLeft:
                neighbour = here->left;
                log("we are at page '%s' going LEFT to %d", here->name, neighbour);
                break;
            case kModePageRight:
                neighbour = here->right;
                log("we are at page '%s' going RIGHT to %d", here->name, neighbour);
                break;
            case kModePageUp:
                neighbour = here->up;
                break;
            default:
                neighbour = here->down;
                break;
            }
        }
        core.setPage(neighbour != 0 ? neighbour : 1);
    }

    // Steps 4 to 8 of one assignment with effective mode m on parameter p.
    void apply(const MidiAssignEntry& entry, int32_t& accumulator, int32_t m, int32_t p, int32_t value,
               const PX_AudioMan::MidiDispatchState::Snapshot* copy) {
        // Modes 0, 8 to 10 and anything above 14 do nothing. Modes 11 to 14 move between pages,
        // and only for a nonzero value, so a value of 0 never navigates.
        if (m == 0 || (m >= 8 && m <= 10) || m > kModePageDown) return;
        if (m >= kModePageLeft) {
            if (value > 0) navigate(copy, m);
            return;
        }
        ParameterInfo* info = core.getParameterInfo(p, false);
        if (!info) return;
        const float old = core.getParameterValue(p, false);
        const float minimum = info->minValue;
        const float maximum = info->maxValue;
        const float range = maximum - minimum;
        float result = old;

        // Modes 3, 4 and 5 use units of 0.01, 12 and 0.1. Every other mode keeps 1 and takes the
        // step-remainder path for encoders.
        float unit = 1.0f;
        if (m == 3) unit = 0.01f;
        if (m == 4) unit = 12.0f;
        if (m == 5) unit = 0.1f;
        // Encoder ticks per whole step shrink as the range grows. A range of 1 gives 128, clamped
        // to 10; a range of 24 gives 5; a range of 127 or more gives 1.
        int32_t steps = static_cast<int32_t>(128.0f / std::max(range, 1.0f));
        steps = std::clamp(steps, 1, 10);

        switch (entry.type) {
        case kTypeEncoder127:
        case kTypeEncoder64: {
            // Type 1 encoders send 64 plus the change, so 66 means +2. Type 0 sends a 7-bit two's
            // complement, so 1 is +1 and 127 is -1.
            int32_t delta = value - 64;
            if (entry.type == kTypeEncoder127) delta = value < 64 ? value : value - 128;
            if (unit == 1.0f) {
                // Ticks add up, and only whole steps move the value while the rest stays in the
                // accumulator. With 5 steps, +3 moves nothing and keeps 3; another +3 makes 6,
                // moves by 1 and keeps 1. Division truncates towards zero, so negative ticks keep
                // a negative remainder.
                accumulator += delta;
                result = old + static_cast<float>(accumulator / steps);
                accumulator %= steps;
            } else {
                result = old + static_cast<float>(delta) * unit;
            }
            break;
        }
        case kTypeContinuous7bit:
        case kTypeContinuous14bit: {
            // The current value becomes a 14-bit controller position: normalized 0 gives 0 and 1
            // gives 16128, clamped to 0..16383.
            int32_t c = static_cast<int32_t>(std::floor(info->normalize(old) * 16128.0f + 0.5f));
            c = std::clamp(c, 0, 16383);
            // In LSB mode the message replaces the low 7 bits and keeps bits 7 to 13. Otherwise
            // the value sets the high 7 bits; a 14-bit assignment keeps the old low bits, and a
            // 7-bit one clears them.
            if (m == 3)
                c = value | (c & 0x3f80);
            else
                c = entry.type == kTypeContinuous14bit ? (value * 128) | (c & 127) : value * 128;
            // Scales back to the parameter range, 6.200397e-05 being about 1/16128. Value 0 gives
            // minimum; 64 gives 8192, about 0.508 of the range; 127 gives 16256, just past
            // maximum, and is cut to maximum.
            result = std::min(static_cast<float>(c) * range * 6.200397e-05f + minimum, maximum);
            break;
        }
        default:
            break;
        }

        // Mode 2 rounds the change to a whole number, e.g. old 3 and result 4.6 give 5.
        if (m == 2) {
            result = old + std::floor(result - old + 0.5f);
        } else if (m == 4) {
            result =
                old + 12.0f * (std::floor((result + 120.0f) / 12.0f) - std::floor((old + 120.0f) / 12.0f));
            if (result > maximum || result < minimum) result = old;
        } else if (m == 5 && entry.type != kTypeEncoder127) {
            result = 12.0f * std::floor((old + 126.0f) / 12.0f) - 126.0f +
                     static_cast<float>(static_cast<int32_t>(value * 118.0f / 127.0f) + 1) * 0.1f;
            result = std::max(std::min(result, maximum), minimum);
        }

        // Final clamp and NaN guard. An unchanged value returns without touching the parameter or
        // the host.
        result = std::max(std::min(result, maximum), minimum);
        if (std::isnan(result)) result = minimum;
        if (result == old) return;
        core.setParameterValue(p, result, false);
        // The host is told which parameter changed; without a callback there is only a log line.
        if (PX_HostCallback callback = core.hostCallback.load())
            callback(1, p, core.hostCallbackData.load());
        else
            log("No Host-Callback!");
    }

    // Step 2 and 3: page and effective mode of one entry, then apply.
    void dispatch(const MidiAssignEntry& entry, int32_t& accumulator, int32_t controller, int32_t value,
                  const PX_AudioMan::MidiDispatchState::Snapshot* copy) {
        // Page 0 means no page. A page-bound entry acts only while its page is shown. An unbound
        // entry with a page switches to that page first and then acts.
        if (entry.pageBound && entry.page != 0) {
            log("if page %d selected - it is %d", entry.page, core.getPage());
            if (core.getPage() != entry.page) return;
        } else if (!entry.pageBound && entry.page != 0) {
            core.setPage(entry.page);
        }
        int32_t m = entry.mode;
        int32_t p = entry.parameter;
        // Controllers 32 to 63 of a 14-bit assignment carry the low half and are applied to the
        // entry's parameter in LSB mode 3.
        if (entry.type == kTypeContinuous14bit && controller >= 32 && controller <= 63) {
            log("rewriting CC to LSB");
            m = 3;
            core.lastAssignedParameter = p;
        } else if (entry.mode == MidiAssignMap::kModeSelected ||
                   entry.mode == MidiAssignMap::kModeFineSelected) {
            p = core.lastAssignedParameter;
            if (p == 0) return;
            const ParameterInfo* info = core.getParameterInfo(p, false);
            if (info && info->getKind() == k_integer)
                m = 2;
            else
                m = entry.mode == MidiAssignMap::kModeFineSelected ? 3 : 2;
        } else {
            core.lastAssignedParameter = p;
        }
        apply(entry, accumulator, m, p, value, copy);
    }
};

} // namespace

void PX_AudioMan::handleMidiEvent(int32_t channel, int32_t controller, int32_t value, uint32_t timeStamp) {
    try {
        // Values outside MIDI's ranges are dropped, and the log line is left out while rendering.
        if (channel < 0 || channel > 15 || controller < 0 || controller > 127 || value < 0 || value > 127) {
            if (!rendering.load())
                PX_STD::print("handleMidiEvent: ignored channel %d, controller %d, value %d", channel,
                              controller, value);
            return;
        }
        Dispatch d{*this, rendering.load() != 0};
        const float v = static_cast<float>(value) * kControllerScale;
        const auto cf = static_cast<float>(controller);
        const auto vf = static_cast<float>(value);
        switch (controller) {
        // Bank select only records the bank for the next program change and ends here. Controllers
        // 64 and 123 go out as events of their own and skip the assignment map.
        case 0:
            midiBank = value;
            d.log("MidiBankSelect %d", value);
            return;
        case 64:
            receiveEvent(8, channel, 64.0f, vf, timeStamp);
            return;
        case 123:
            receiveEvent(6, channel, 123.0f, vf, timeStamp);
            return;
        // Controller 1 also goes out as its own event and then continues as a general controller.
        case 1:
            receiveEvent(3, channel, 1.0f, v, timeStamp);
            break;
        default:
            break;
        }
        // Every remaining controller is sent as a general event with its number and the value
        // scaled to 0..1, before any assignment runs.
        receiveEvent(1, channel, cf, v, timeStamp);

        MidiDispatchState& state = *midiDispatch;
        // The reader count is raised before the copy is loaded. The timer checks the count first,
        // so it leaves this copy alone while it is read.
        ReadingCopy reading(state.readers);
        const MidiDispatchState::Snapshot* copy = state.current.load();

        MidiAssignEntry fresh[kMaxMidiLearnTargets];
        int32_t numFresh = 0;

        // MIDI learn: the assignment is worked out here from what the parameters say now; the timer
        // logs it, adds it to the shared map and writes the files.
        if (numMidiLearnTargets > 0) {
            MidiDispatchState::Learned learned;
            learned.channel = channel;
            learned.controller = controller;
            const int32_t current = getPage();
            // The learned page is the current page only when the copy has pages. Otherwise it is
            // 0, which makes the assignment unbound.
            learned.page = current < 0 || !copy || copy->numPages == 0 ? 0 : current;
            // Mode and type come from the core's own MidiL and MidiT parameters; the type is
            // looked up only when the mode parameter exists.
            if (ParameterInfo* modeInfo = findParameterObject("PCore", "MidiL")) {
                learned.hasMode = true;
                learned.mode = static_cast<int32_t>(getParameterValue(modeInfo->ParamID, false));
                if (ParameterInfo* typeInfo = findParameterObject("PCore", "MidiT")) {
                    learned.hasType = true;
                    learned.type = static_cast<int32_t>(getParameterValue(typeInfo->ParamID, false));
                }
            }
            // All waiting targets are taken and cleared, so one controller message ends learning;
            // negative slots are skipped.
            const int32_t count = std::min(numMidiLearnTargets, kMaxMidiLearnTargets);
            for (int32_t i = 0; i < count; ++i) {
                if (midiLearnTargets[i] < 0) continue;
                learned.targets[learned.numTargets++] = midiLearnTargets[i];
                midiLearnTargets[i] = -1;
            }
            numMidiLearnTargets = 0;

            // The same movement acts through the new assignments too, after the map's own ones
            // (where they will be appended), unless the map or this learn step has them already.
            if (learned.hasType && learned.mode != 0) {
                for (int32_t i = 0; i < learned.numTargets; ++i) {
                    MidiAssignEntry entry{};
                    // Channels are stored one higher, because 0 in an entry means any channel in
                    // the matching loop below.
                    entry.channel = static_cast<uint8_t>(channel + 1);
                    entry.controller = static_cast<uint8_t>(controller);
                    entry.parameter = learned.targets[i];
                    entry.mode = static_cast<uint8_t>(learned.mode);
                    entry.page = static_cast<uint8_t>(learned.page);
                    entry.type = static_cast<uint8_t>(learned.type);
                    entry.pageBound = learned.page > 0 ? 1 : 0;
                    bool known = false;
                    for (int32_t k = 0; copy && k < copy->numEntries && !known; ++k)
                        known = sameAssignment(copy->entries[k], entry);
                    for (int32_t k = 0; k < numFresh && !known; ++k) known = sameAssignment(fresh[k], entry);
                    if (!known) fresh[numFresh++] = entry;
                }
            }

            // The slot is filled before its ready flag is set and the write index moved. If the
            // timer has not emptied the slot yet, the ring is full and this learn is counted as
            // dropped.
            const uint32_t slot = state.learnedWrite.load() % MidiDispatchState::kLearnSlots;
            if (learned.numTargets > 0) {
                if (state.learnedReady[slot].load() == 0) {
                    state.learned[slot] = learned;
                    state.learnedReady[slot].store(1);
                    state.learnedWrite.fetch_add(1);
                } else {
                    state.learnedDropped.fetch_add(1);
                }
            }
        }

        for (int32_t i = 0; copy && i < copy->numEntries; ++i) {
            const MidiAssignEntry& entry = copy->entries[i];
            // Entries match on controller and on channel+1, or on channel 0 for any channel. Each
            // keeps its remainder by its position in the copy.
            if (entry.controller != controller || (entry.channel != channel + 1 && entry.channel != 0))
                continue;
            d.dispatch(entry, state.accumulators[i], controller, value, copy);
        }
        for (int32_t i = 0; i < numFresh; ++i) {
            state.learnedAccumulator = 0;
            d.dispatch(fresh[i], state.learnedAccumulator, controller, value, copy);
        }
    } catch (...) {
        if (!rendering.load())
            PX_STD::print("ALERT: PX_AudioMan::handleMidiEvent failed on controller %d", controller);
    }
}

//--- the timer's share -----------------------------------------------------------------------------

void PX_AudioMan::runMidiTimerWork() {
    try {
        MidiDispatchState& state = *midiDispatch;
        MidiAssignMap* map = sharedPreferences ? sharedPreferences->getMidiAssignMap() : nullptr;

        // Reports and clears the drop count first. It then drains learned slots in order until it
        // meets one that is not ready.
        if (const int32_t dropped = state.learnedDropped.exchange(0))
            PX_STD::print("Midi Learning: %d learned controllers dropped, too many waiting", dropped);
        for (;;) {
            const uint32_t slot = state.learnedRead % MidiDispatchState::kLearnSlots;
            if (state.learnedReady[slot].load() == 0) break;
            // The entry is copied before its flag is cleared, because clearing lets the dispatch
            // reuse the slot.
            const MidiDispatchState::Learned learned = state.learned[slot];
            state.learnedReady[slot].store(0);
            ++state.learnedRead;
            for (int32_t i = 0; i < learned.numTargets; ++i) {
                const int32_t target = learned.targets[i];
                if (map) {
                    // The map is changed only while its lock is held, one target at a time.
                    std::lock_guard<std::mutex> guard(map->getLock());
                    PX_STD::print("Midi Learning %d", target);
                    if (learned.hasMode) {
                        PX_STD::print("mode %d", learned.mode);
                        if (learned.mode != 0 && learned.hasType) {
                            PX_STD::print("ch %d, cc %d, page %d, mode %d, type %d, parameter %d",
                                          learned.channel, learned.controller, learned.page, learned.mode,
                                          learned.type, target);
                            MidiAssignEntry entry{};
                            entry.channel = static_cast<uint8_t>(learned.channel + 1);
                            entry.controller = static_cast<uint8_t>(learned.controller);
                            entry.parameter = target;
                            entry.mode = static_cast<uint8_t>(learned.mode);
                            entry.page = static_cast<uint8_t>(learned.page);
                            entry.type = static_cast<uint8_t>(learned.type);
                            entry.fromText = 0;
                            entry.pageBound = learned.page > 0 ? 1 : 0;
                            bool known = false;
                            const MidiAssignEntry* entries = map->getEntries();
                            for (int32_t k = 0; k < map->getNumberOfMIDIassigns() && !known; ++k)
                                known = sameAssignment(entries[k], entry);
                            // Duplicates are not added again, and the count is then cut back to
                            // kMaxEntries should addAssign have gone past it.
                            if (!known) map->addAssign(entry);
                            if (map->getNumberOfMIDIassigns() > MidiAssignMap::kMaxEntries)
                                map->setNumberOfMIDIassigns(MidiAssignMap::kMaxEntries);
                        }
                    }
                } else {
                    PX_STD::print("Midi Learning %d: no MIDI assignment map", target);
                }
                // Runs once per target, with or without a map, so the assignment file and bank
                // cache are rewritten after each learned parameter.
                writeMidiBankCache();
            }
        }

        // A new copy for the dispatch when the map changed; the spare copy is written only while no
        // dispatch reads any copy, since one that began before the last swap may still read it.
        if (!map || state.readers.load() != 0) return;
        // The spare is whichever copy current does not point at; before the first copy that is
        // snapshots[0].
        MidiDispatchState::Snapshot* current = state.current.load();
        MidiDispatchState::Snapshot* spare =
            current == &state.snapshots[0] ? &state.snapshots[1] : &state.snapshots[0];
        std::lock_guard<std::mutex> guard(map->getLock());
        // Counts are clamped to the map's limits before anything is compared or copied.
        const int32_t entries = std::clamp(map->getNumberOfMIDIassigns(), 0, MidiAssignMap::kMaxEntries);
        const int32_t pages = std::clamp(map->getNumberOfPages(), 0, MidiAssignMap::kMaxPages);
        // An unchanged map leaves current and the remainders as they are.
        if (current && current->numEntries == entries && current->numPages == pages &&
            std::memcmp(current->entries, map->getEntries(), sizeof(MidiAssignEntry) * entries) == 0 &&
            std::memcmp(current->pages, map->getPages(), sizeof(MidiAssignPage) * pages) == 0)
            return;
        spare->numEntries = entries;
        std::memcpy(spare->entries, map->getEntries(), sizeof(MidiAssignEntry) * entries);
        spare->numPages = pages;
        std::memcpy(spare->pages, map->getPages(), sizeof(MidiAssignPage) * pages);
        // Remainders follow their entries only while the table is unchanged up to them.
        for (int32_t i = 0; i < MidiAssignMap::kSlots; ++i)
            if (!current || i >= current->numEntries || i >= entries ||
                !sameAssignment(current->entries[i], spare->entries[i]))
                state.accumulators[i] = 0;
        // Once published, the spare is read from the dispatch's next message on, and the old copy
        // becomes the spare of the next refresh.
        state.current.store(spare);
    } catch (...) {
        PX_STD::print("ALERT: PX_AudioMan::runMidiTimerWork failed");
    }
}

//--- program changes -------------------------------------------------------------------------------

bool PX_AudioMan::setMidiProgram(int32_t program, char* nameOut) {
    if (!rendering.load()) PX_STD::print("PX_AudioMan::setMidiProgram( int inProgram, char* outText )");
    // Counted as in progress for the whole call, so createMidiPrograms does not free the list
    // being searched.
    programChangesInProgress.fetch_add(1);
    midiActivity.store(1.0f);
    bool applied = false;
    try {
        PX_InstanceRecord* record = getInstanceRecord();
        if (record && record->midiPrograms && !record->midiPrograms->empty()) {
            for (const PX_MidiProgram& entry : *record->midiPrograms) {
                // The bank is the one set by the last controller 0, and the first program in list
                // order with that bank and number wins.
                if (entry.bank != midiBank || entry.program != program) continue;
                if (nameOut) PX_STD::Sprintf(nameOut, PX_MidiProgram::kNameSize, "%s", entry.name);
                if (parameterTarget && entry.data) {
                    // A recalled program writes a whole state: never in the middle of a block.
                    std::lock_guard<std::recursive_mutex> render(renderLock);
                    parameterTarget->setBinaryState(entry.data);
                }
                // Counts as applied whenever an entry matched, even with no data or no parameter
                // target to take it.
                applied = true;
                break;
            }
        }
    } catch (...) {
        if (!rendering.load())
            PX_STD::print("ALERT: PX_AudioMan::setMidiProgram failed for program %d", program);
        applied = false;
    }
    programChangesInProgress.fetch_sub(1);
    return applied;
}

void PX_AudioMan::createMidiPrograms() {
    PX_STD::print("void PX_AudioMan::createMidiPrograms()");
    // Building the banks loads every preset into the plug-in, so the current state is kept aside.
    // It is put back afterwards, even when building threw.
    char* kept = nullptr;
    int32_t keptLength = 0;
    try {
        if (const std::vector<char> text = getStateInfo(0, nullptr); !text.empty()) {
            keptLength = static_cast<int32_t>(text.size());
            kept = static_cast<char*>(PX_CORE_MALLOC(static_cast<size_t>(keptLength) + 1));
            std::memcpy(kept, text.data(), static_cast<size_t>(keptLength));
            kept[keptLength] = 0;
        }
        if (PX_InstanceRecord* record = getInstanceRecord()) {
            auto* list = new PX_MidiProgramList();
            if (!filesystem) PX_STD::assertFailed(kNoFilesystem);
            const PX_FilePath folder(kProgramsFolder);
            if (filesystem->exists(folder)) {
                record->midiBankFolders = filesystem->list(folder);
                const std::vector<PX_FilePath>& listing = record->midiBankFolders;
                // Programs are built only when the folder holds more than one entry, or its single
                // entry is a folder. Files at the top form bank 0, and each subfolder, in listing
                // order, becomes bank 1, 2 and so on.
                if (listing.size() > 1 || (listing.size() == 1 && filesystem->isDirectory(listing[0]))) {
                    createMidiBank(listing, 0, list);
                    int32_t bank = 1;
                    for (const PX_FilePath& entry : listing) {
                        if (!filesystem->isDirectory(entry)) continue;
                        createMidiBank(filesystem->list(entry), bank++, list);
                    }
                }
            }
            if (PX_MidiProgramList* old = record->midiPrograms) {
                while (programChangesInProgress.load() != 0) std::this_thread::yield();
                for (PX_MidiProgram& entry : *old)
                    if (entry.data) PX_CORE_FREE(entry.data);
                delete old;
            }
            record->midiPrograms = list;
        }
    } catch (...) {
        PX_STD::print("ALERT: PX_AudioMan::createMidiPrograms failed");
    }
    if (kept) {
        setStateInfo(kept, keptLength, 0);
        PX_CORE_FREE(kept);
    }
}

// Loads each .pxt or .fxp file in turn, reads back the plug-in's binary state and stores a copy of
// it as one program of the bank. Folders and other files are skipped.
void PX_AudioMan::createMidiBank(const std::vector<PX_FilePath>& paths, int32_t bank,
                                 PX_MidiProgramList* list) {
    PX_STD::print("void PX_AudioMan::createMidiBank()");
    if (!filesystem) PX_STD::assertFailed(kNoFilesystem);
    if (!list) return;
    int32_t program = 0;
    for (const PX_FilePath& path : paths) {
        if (filesystem->isDirectory(path)) continue;
        const std::string extension = path.extension().c_str('/');
        // The extension compare is case-sensitive.
        if (extension != "pxt" && extension != "fxp") continue;
        const std::string file = path.c_str('/');
        loadPreset(file.c_str());
        char text[512];
        // The preset is named 'bank:program filename', e.g. '1:3 Lead.pxt'. The stored program
        // name is that text without the extension, '1:3 Lead'.
        PX_STD::Sprintf(text, "%d:%d %s", bank, program, lastSegment(path).c_str());
        setPresetByName(text);
        PX_STD::removeExtension(text, "pxt,aupreset,vstpreset,fxp,fxb,nksf");
        int32_t size = 0;
        void* state = parameterTarget ? parameterTarget->getBinaryState(&size) : nullptr;
        if (state && size > 0) {
            PX_MidiProgram entry;
            entry.path = path;
            const std::size_t length = std::min<std::size_t>(std::strlen(text), kProgramNameLength);
            std::memcpy(entry.name, text, length);
            entry.name[length] = 0;
            entry.bank = bank;
            entry.program = program;
            // Four zeroed bytes follow the copied state. The list entry owns this block until
            // createMidiPrograms frees it.
            entry.dataSize = size + 4;
            entry.data = PX_CORE_MALLOC(static_cast<size_t>(entry.dataSize));
            std::memset(entry.data, 0, static_cast<size_t>(entry.dataSize));
            std::memcpy(entry.data, state, static_cast<size_t>(size));
            list->push_back(entry);
        }
        // The number advances for every preset file, so a file whose state came back empty leaves
        // a gap in the numbering.
        ++program;
    }
}

//--- files -----------------------------------------------------------------------------------------

void PX_AudioMan::getMidiAssignPath(char* path, int32_t size) {
    if (!path || size <= 0) return;
    getMidiAssignFilePath(path, size, pluginInfo.productName, pluginInfo.makerName);
}

void PX_AudioMan::writeMidiBankCache() {
    try {
        // Nothing is written for a plug-in whose product name is PX_Plugin.
        if (std::strcmp(pluginInfo.productName, "PX_Plugin") == 0) return;
        if (!filesystem) PX_STD::assertFailed(kNoFilesystem);
        if (sharedPreferences) {
            char path[kMidiAssignPathSize];
            getMidiAssignPath(path, sizeof path);
            // The assignment map is written to its file and a change notice goes out through
            // interCom before the bank cache is written.
            writeMidiAssignFile(filesystem.get(), path, sharedPreferences->getMidiAssignMap(), this);
            sharedPreferences->sendMidiAssignMapChanged(interCom);
        } else {
            PX_STD::print("writeMidiBankCache: no MIDI assignment map to write");
        }

        std::string text = "// Cache file that speeds up loading of MIDI Banks\n\n\n#Banks: up to date\n";
        PX_InstanceRecord* record = getInstanceRecord();
        int32_t n = 0;
        // Writes one line per bank folder that is still a directory, numbered from 0 in listing
        // order, with its entry count, e.g. 'Bank 0: Leads (12)'.
        for (std::size_t i = 0; record && i < record->midiBankFolders.size(); ++i) {
            const PX_FilePath& folder = record->midiBankFolders[i];
            if (!filesystem->isDirectory(folder)) continue;
            const int32_t count = static_cast<int32_t>(filesystem->list(folder).size());
            char line[512];
            PX_STD::Sprintf(line, "Bank %d: %s (%d)\n", n++, lastSegment(folder).c_str(), count);
            text += line;
        }
        // Replaced as a whole, so that a failed write leaves the cache that was there.
        if (!filesystem->replaceFile(kBankCachePath, text.data(), static_cast<int64_t>(text.size()))) {
            PX_STD::print("Can't open midiBankCacheFile for writing");
            return;
        }
        PX_STD::print("WRITING midiBankCache");
    } catch (...) {
        PX_STD::print("ALERT: PX_AudioMan::writeMidiBankCache failed");
    }
}
