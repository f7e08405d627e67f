/*
 * Turns MIDI notes, pressure and sustain into four modulation rows (gate, key, velocity, pressure)
 * covering up to four 16-frame chunks per sub-block, then runs the circuit's child modules over
 * those chunks. receiveEvent queues notes in the note_scheduler and marks held keys. processMidi
 * drains the scheduler and renders the chunks before the last event's chunk with the old note
 * state. It then calls applyNote and renders the remaining chunks with the new state.
 * processInputKey instead derives the key from a chosen modulation row. Both paths end in
 * finishChunks, which publishes each row's last value, applies routings, runs the children in
 * run-list order and restores modulation.
 */
#include "Marlo/PX_Midi4FX.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/midi/PX_MidiEvent.h"
#include "PlexarFrame/midi/note_scheduler.h"
#include "PlexarFrame/params/PX_ModulationRecord.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cmath>
#include <cstring>

namespace {

// Length of renderChunks' local key buffer, which it fills with 4 values per rendered chunk.
constexpr int kRow = PX_ProcessDescription::kModulationRowFloats;
// Bounds the drain loop in processMidi, so a scheduler that keeps returning events cannot hold the
// audio thread indefinitely.
constexpr int32_t kMaxFetches = 1024; // far more events than one sub-block can hold

// Built once on first call as a function-local static. Entry order must follow the Own enum,
// because the index is the parameter index minus the circuit's parameter count.
const ParameterInfo* ownRecords() {
    static const ParameterInfo records[PX_Midi4FX::kOwnParameters] = {
        ParameterInfo("Mode", "Mode", k_integer, 0.0f, 1.0f, 0.0f).withFlags(0xa0).checked(),
        ParameterInfo("Porta", "Portamento", k_float, 0.0f, 100.0f, 0.0f).withFlags(0xb).checked(),
        ParameterInfo("PBUp", "PitchBendUp", k_integer, 1.0f, 12.0f, 2.0f).checked(),
        ParameterInfo("PBDn", "PitchBendDown", k_integer, 1.0f, 12.0f, 2.0f).checked(),
        ParameterInfo("MTunS", "TuningMode", k_integer, 0.0f, 1.0f, 0.0f).checked(),
        ParameterInfo("MTunN", "Tuning", 1540, 0.0f, 64.0f, 0.0f).withFlags(0x8000080).checked(),
        ParameterInfo("MTunT", "TuningTable", 260, 0.0f, 512.0f, 1.0f).withFlags(0x80).checked(),
        ParameterInfo("Trsp", "Transpose", k_integer, -24.0f, 24.0f, -12.0f).checked(),
        ParameterInfo("FTun", "FineTuneCents", k_float, -50.0f, 50.0f, 0.0f).checked(),
        ParameterInfo("PortRg", "PortaRange", k_float, 0.0f, 100.0f, 100.0f).checked(),
        ParameterInfo("Note", "Note", k_meter, 0.0f, 127.0f, 0.0f).checked(),
        ParameterInfo("Vel", "Velocity", k_meter, 0.0f, 127.0f, 0.0f).checked(),
        ParameterInfo("RNote", "InternalNote", k_integer, 0.0f, 127.0f, 0.0f).withFlags(0x4).checked(),
        ParameterInfo("RVel", "InternalVel", k_integer, 0.0f, 127.0f, 0.0f).withFlags(0x84).checked(),
        ParameterInfo("KeyP", "KeyPressed", 260, 0.0f, 16.0f, 1.0f).withFlags(0x400).checked(),
        ParameterInfo("PSrc", "PitchSource", k_integer, 0.0f, 0.0f, 0.0f).withFlags(0xb0110).checked(),
        ParameterInfo("TSrc", "TransSource", k_integer, 0.0f, 0.0f, 0.0f).withFlags(0xd0110).checked(),
        ParameterInfo("KeySrc", "KeySource", k_integer, 0.0f, 2.0f, 0.0f).withFlags(0xa0).checked(),
    };
    return records;
}

// Returned by getChoiceList for kMode and kKeySource; the counts returned there (2 and 3) must
// match these arrays.
const char* const kModeChoices[] = {"retrigger", "legato"};
const char* const kKeySourceChoices[] = {"MIDI", "Input", "In Qtz"};

struct SourceRow {
    const char* name;
    uint32_t kind;
};
// Reported by getModSourceName for sources 0..3, in the same order as the rows firstSourceRow +
// 0..3 that the render paths write.
constexpr SourceRow kSources[4] = {
    {"Gate", 0x410000},
    {"KeyFol", 0x20001},
    {"Velocity", 0x30000},
    {"ATouch", 0x40000},
};

// A modulation buffer row of the record, or null without a record or without that row.
float* modulationRow(PX_ProcessDescription* pd, int32_t row) {
    return pd ? pd->modulationRow(row) : nullptr;
}

// A float event value as a MIDI key, or -1 when it names no key (out of range or not a number).
int32_t keyOf(float value) {
    // Rounds to nearest: 60.4 gives floor(60.9) = 60, and -0.5 gives 0. A NaN fails both
    // comparisons and yields -1.
    if (!(value >= -0.5f && value < 127.5f)) return -1;
    return static_cast<int32_t>(std::floor(value + 0.5f));
}

// A float truncated to an integer in [lo, hi]; not-a-number gives lo.
int32_t truncated(float value, int32_t lo, int32_t hi) {
    // The negated comparison sends NaN to lo. With lo 0 and hi 127, 3.7 gives 3 and 127.9 gives
    // 127.
    if (!(value >= static_cast<float>(lo))) return lo;
    if (value >= static_cast<float>(hi)) return hi;
    return static_cast<int32_t>(value);
}

int32_t clampKey(int32_t key) {
    return key < 0 ? 0 : (key > 127 ? 127 : key);
}

// Maps key 64 to 0, 0 to -1 and 128 to 1; key 76 gives 0.1875.
float keyValue(float pitch) {
    return (pitch - 64.0f) / 64.0f;
}

} // namespace

PX_Midi4FX::PX_Midi4FX(PX_AudioMan* core, const char* text, int32_t channels, int32_t first)
    : PX_CircuitObject(core, text, channels, first) {
    // Appends the own parameters after the circuit's. The scheduler's pointer is copied into the
    // value block at set-up.
    configure(kTypeBits, numParameters + kOwnParameters, channels, 4, 4);
    scheduler = new note_scheduler();
}

PX_Midi4FX::~PX_Midi4FX() {
    // The scheduler frees its own nodes, its output node included.
    delete scheduler;
    scheduler = nullptr;
}

//--- the module tree -------------------------------------------------------------------------------

void PX_Midi4FX::addChild(PX_Tree* node) {
    auto* module = dynamic_cast<PX_AudioObject*>(node);
    // Checked before the circuit adds the node, so an oversized module never joins the tree.
    if (module && module->getNumChannels() > numChannels) {
        PX_STD::print("CIRCUIT ERROR: AudioObject %s needs more Channels than available!\n",
                      module->getName());
        return;
    }
    PX_CircuitObject::addChild(node);
    // Counted only when the node is an audio object that the circuit actually adopted, that is,
    // its parent is now this circuit.
    if (!module || node->parent != this) return;
    if (module->typeMask & 0x50)
        ++eventChildren;
    else
        ++otherChildren;
}

int32_t PX_Midi4FX::getStateSize() {
    // The circuit's state occupies the first kOwnStateOffset bytes; the own state follows it.
    return kOwnStateOffset + static_cast<int32_t>(sizeof(PX_Midi4FXState));
}

int32_t PX_Midi4FX::ownValuesOffset() {
    // The circuit's records hold pointers: the own words start on the next 16-byte boundary.
    return (PX_CircuitObject::getParameterBlockSize() + 15) & ~15;
}

int32_t PX_Midi4FX::getParameterBlockSize() {
    return ownValuesOffset() + static_cast<int32_t>(sizeof(PX_Midi4FXValues));
}

PX_Midi4FXState* PX_Midi4FX::ownState() const {
    // Null until the core assigns the state block; every caller checks or relies on set-up having
    // run.
    if (!stateBlock) return nullptr;
    return reinterpret_cast<PX_Midi4FXState*>(static_cast<char*>(stateBlock) + kOwnStateOffset);
}

PX_Midi4FXValues* PX_Midi4FX::ownValues() const {
    if (!parameterBlock) return nullptr;
    // ownValuesOffset is not const but only reads sizes, so the cast does not modify anything.
    const int32_t offset = const_cast<PX_Midi4FX*>(this)->ownValuesOffset();
    return reinterpret_cast<PX_Midi4FXValues*>(static_cast<char*>(parameterBlock) + offset);
}

void PX_Midi4FX::setup(PX_ProcessDescription* pd) {
    // Runs first because the blocks that ownState and ownValues point into must exist before they
    // are filled.
    PX_CircuitObject::setup(pd);
    PX_Midi4FXState* s = ownState();
    PX_Midi4FXValues* v = ownValues();
    if (!s || !v) {
        PX_STD::print("PX_Midi4FX: %s has no blocks at set-up", name);
        return;
    }
    // Pitch and glideStart start equal, so the key rows stay constant until the first note.
    s->pitch = 69.0f;
    s->velocity = 0.0f;
    s->glideProgress = 0.0f;
    s->glideStart = 69.0f;
    s->gate = 0.0f;
    s->currentAftertouch = 0.0f;
    s->lastKey = 0;
    s->lastVelocity = 0;
    for (float& a : s->aftertouch) a = 0.0f;
    // The identity table makes tuning mode 1 behave like mode 0 until a table is loaded.
    for (int32_t k = 0; k < 128; ++k) v->tuningTable[k] = static_cast<float>(k);
    // Zero-fills the whole name buffer, so the bytes after the default text are zero.
    std::memset(v->tuningName, 0, sizeof(v->tuningName));
    PX_STD::Sprintf(v->tuningName, "%s", "default scale");
    v->scheduler = scheduler;
    // The same single-slot queue and reset that a "Mode" or "KeySource" change applies.
    scheduler->setQueueSize(1, 1);
    scheduler->reset();
    // Remembers the first of the four consecutive rows written by both render paths.
    v->firstSourceRow = firstModBuffer;
}

void PX_Midi4FX::printDataDiagnostics(void* argument) {
    PX_AudioObject::printDataDiagnostics(argument);
}

void PX_Midi4FX::flushLog() {
    scheduler->flushLog();
}

//--- parameters ------------------------------------------------------------------------------------

const ParameterInfo* PX_Midi4FX::getParameterInfo(int32_t index) {
    const int32_t circuitCount = circuitParameterCount();
    // Circuit parameters come first. An own index at or beyond kOwnParameters gets null.
    if (index < circuitCount) return PX_CircuitObject::getParameterInfo(index);
    const int32_t own = index - circuitCount;
    return own < kOwnParameters ? &ownRecords()[own] : nullptr;
}

int32_t PX_Midi4FX::getChoiceList(int32_t index, const char* const** firstChoiceOut) {
    const int32_t circuitCount = circuitParameterCount();
    if (index < circuitCount) return PX_CircuitObject::getChoiceList(index, firstChoiceOut);
    // Set to null first, so own parameters without choices report 0 and no list.
    if (firstChoiceOut) *firstChoiceOut = nullptr;
    switch (index - circuitCount) {
    case kMode:
        if (firstChoiceOut) *firstChoiceOut = kModeChoices;
        return 2;
    case kKeySource:
        if (firstChoiceOut) *firstChoiceOut = kKeySourceChoices;
        return 3;
    default:
        return 0;
    }
}

// Meters and the key bitmap live in the state block, written on the audio thread. Every other own
// parameter lives in the value block. A missing block yields null.
void* PX_Midi4FX::getValueCell(int32_t index) {
    const int32_t circuitCount = circuitParameterCount();
    if (index < circuitCount) return PX_CircuitObject::getValueCell(index);
    PX_Midi4FXValues* v = ownValues();
    PX_Midi4FXState* s = ownState();
    switch (index - circuitCount) {
    case kMode:
        return v ? &v->mode : nullptr;
    case kPorta:
        return v ? &v->portamento : nullptr;
    case kPitchBendUp:
        return v ? &v->pitchBendUp : nullptr;
    case kPitchBendDown:
        return v ? &v->pitchBendDown : nullptr;
    case kTuningMode:
        return v ? &v->tuningMode : nullptr;
    case kTuningName:
        return v ? v->tuningName : nullptr;
    case kTuningTable:
        return v ? v->tuningTable : nullptr;
    case kTranspose:
        return v ? &v->transpose : nullptr;
    case kFineTune:
        return v ? &v->fineTune : nullptr;
    case kPortaRange:
        return v ? &v->portaRange : nullptr;
    case kNoteMeter:
        return s ? &s->noteMeter : nullptr;
    case kVelocityMeter:
        return s ? &s->velocityMeter : nullptr;
    case kInternalNote:
        return v ? &v->internalNote : nullptr;
    case kInternalVelocity:
        return v ? &v->internalVelocity : nullptr;
    case kKeyPressed:
        return s ? s->keyPressed : nullptr;
    case kPitchSource:
        return v ? &v->pitchSource : nullptr;
    case kTransSource:
        return v ? &v->transSource : nullptr;
    case kKeySource:
        return v ? &v->keySource : nullptr;
    default:
        return nullptr;
    }
}

void* PX_Midi4FX::getParameterData(int32_t index) {
    const int32_t own = index - circuitParameterCount();
    // These three are arrays, so the cell itself is the data. For circuit indexes, own is negative
    // and nothing here matches.
    if (own == kTuningName || own == kTuningTable || own == kKeyPressed) return getValueCell(index);
    return PX_CircuitObject::getParameterData(index);
}

void PX_Midi4FX::parameterChanged(int32_t* indexPointer, float* valuePointer, float* rate) {
    if (!indexPointer) return;
    const int32_t circuitCount = circuitParameterCount();
    if (*indexPointer < circuitCount) {
        PX_CircuitObject::parameterChanged(indexPointer, valuePointer, rate);
        return;
    }
    switch (*indexPointer - circuitCount) {
    case kMode:
    case kKeySource:
        // Drops queued notes so the scheduler restarts from one slot under the new mode or key
        // source.
        scheduler->setQueueSize(1, 1);
        scheduler->reset();
        break;
    // A velocity of 0 plays a note-off for the internal key. receiveEvent drops it unless
    // "KeySource" is MIDI.
    case kInternalVelocity: {
        const PX_Midi4FXValues* v = ownValues();
        if (!v) return;
        // Relaxed loads, because the audio thread reads the same words.
        const float key = static_cast<float>(PX_Relaxed::load(v->internalNote));
        const float velocity = static_cast<float>(PX_Relaxed::load(v->internalVelocity));
        // The scheduler belongs to the audio thread, and a parameter can change on any thread: the
        // note goes through the core's MIDI queue, which hands it to receiveEvent on the audio
        // thread at the next block.
        if (audioMan)
            audioMan->receiveEvent(PX_MidiEvent::kNote, 0, key, velocity, 0);
        else
            receiveEvent(PX_MidiEvent::kNote, 0, key, velocity, 0);
        break;
    }
    default:
        break;
    }
}

void PX_Midi4FX::getModSourceName(int32_t i, PX_ModSourceInfo* out) {
    if (!out) return;
    // Sources 0..3 take their fixed names and kinds. Any other index gets "<module name> <index>"
    // with the other kind. Every source reports one row.
    if (i >= 0 && i < 4) {
        PX_STD::Sprintf(out->name, "%s", kSources[i].name);
        out->kind = kSources[i].kind;
    } else {
        PX_STD::Sprintf(out->name, "%s %d", name, i);
        out->kind = PX_ModSourceInfo::kKindOther;
    }
    out->rows = 1;
}

//--- events ----------------------------------------------------------------------------------------

void PX_Midi4FX::setKeyHeld(PX_Midi4FXState* s, int32_t key, bool held) {
    // Callers pass keys 0..127. Key 61 sets bit 5 of byte 7.
    const uint8_t bit = static_cast<uint8_t>(1u << (key & 7));
    if (held)
        s->keyPressed[key >> 3] |= bit;
    else
        s->keyPressed[key >> 3] &= static_cast<uint8_t>(~bit);
}

bool PX_Midi4FX::isKeyHeld(int32_t key) const {
    const PX_Midi4FXState* s = ownState();
    // Keys outside 0..127 and a missing state block both report not held.
    if (!s || key < 0 || key > 127) return false;
    return (s->keyPressed[key >> 3] >> (key & 7)) & 1u;
}

void PX_Midi4FX::receiveEvent(int32_t type, int32_t, float value1, float value2, uint32_t timeStamp) {
    PX_Midi4FXState* s = ownState();
    const PX_Midi4FXValues* v = ownValues();
    if (!s || !v) return;
    switch (type) {
    case PX_MidiEvent::kNote: {
        // With a non-MIDI key source, processInputKey ignores the scheduler, so notes are not
        // queued.
        if (PX_Relaxed::load(v->keySource) != 0) return;
        const int32_t key = keyOf(value1);
        if (key < 0) return;
        const int32_t velocity = truncated(value2, 0, 127);
        // Clamps timestamps above the int32 maximum instead of letting them wrap negative.
        const int32_t time = timeStamp > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(timeStamp);
        scheduler->putEvent(key, velocity, time);
        // A zero velocity releases the key in the bitmap as well as queueing the note-off.
        setKeyHeld(s, key, velocity != 0);
        break;
    }
    case PX_MidiEvent::kPressure:
        if (!std::isfinite(value2)) return;
        // A negative key means channel pressure and sets every key's value.
        if (value1 < 0.0f) {
            for (float& a : s->aftertouch) a = value2;
        } else if (const int32_t key = keyOf(value1); key >= 0) {
            s->aftertouch[key] = value2;
        }
        break;
    case PX_MidiEvent::kAllNotesOff:
        scheduler->reset();
        std::memset(s->keyPressed, 0, sizeof(s->keyPressed));
        break;
    case PX_MidiEvent::kSustain:
        // Sustain is passed as an integer; NaN becomes the lower bound.
        scheduler->setSustain(truncated(value2, -0x7fffffff, 0x7fffffff));
        break;
    default:
        break;
    }
}

int32_t PX_Midi4FX::handleEvent(int32_t, int32_t gate, float, float, uint32_t) {
    // Counts overlapping gates: on, on, off, off sends message 70 once and 71 once. An off with
    // the count at zero is ignored.
    if (gate == 1) {
        if (++gateCount == 1) sendGateMessage(kMessageGateOn);
    } else if (gateCount > 0) {
        if (--gateCount == 0) sendGateMessage(kMessageGateOff);
    }
    return 0;
}

void PX_Midi4FX::sendGateMessage(int32_t message) {
    broadcast(0, message, 0, nullptr);
}

void PX_Midi4FX::reset() {
    scheduler->reset();
}

//--- processing ------------------------------------------------------------------------------------

PX_ProcessFunction PX_Midi4FX::getProcessFunction(PX_ProcessDescription*) {
    const PX_Midi4FXValues* v = ownValues();
    // The choice is fixed at the time of this call: key source 0 uses the scheduler path, any
    // other value the input-key path.
    return v && PX_Relaxed::load(v->keySource) != 0 ? &PX_Midi4FX::processInputKey : &PX_Midi4FX::processMidi;
}

float PX_Midi4FX::pitchBend(PX_ProcessDescription* pd) {
    const PX_Midi4FXValues* v = ownValues();
    const float* row = modulationRow(pd, kPitchWheelRow);
    // Without a pitch-wheel row or value block, there is no bend.
    if (!row || !v) return 0.0f;
    const float bend = row[0];
    const int32_t range = bend < 0.0f ? PX_Relaxed::load(v->pitchBendDown) : PX_Relaxed::load(v->pitchBendUp);
    // A negative wheel uses the down range. A row value of 32 with "PBUp" 2 gives 32 / 64 * 2 = 1.
    return bend * (1.0f / 64.0f) * static_cast<float>(range);
}

void PX_Midi4FX::processMidi(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                             PX_ProcessDescription* pd) {
    if (!startChunk || !numChunks || !record || !record->module) return;
    auto* self = static_cast<PX_Midi4FX*>(record->module);
    PX_Midi4FXState* s = self->ownState();
    if (!s) return;
    // A negative start becomes 0, and the chunk count is cut to the four-chunk sub-block. Start 3
    // with 4 chunks renders 1.
    const int32_t start = *startChunk < 0 ? 0 : *startChunk;
    int32_t n = *numChunks;
    if (n > 4 - start) n = 4 - start;
    if (n <= 0) return;

    note_scheduler* scheduler = self->scheduler;
    scheduler->setTimeOffset(kSchedulerOffset);
    // Stays 4 when no event is fetched, which sends the whole range through one renderChunks call.
    int32_t k = 4;
    for (int32_t fetched = 0; fetched < kMaxFetches; ++fetched) {
        // Events are requested within the frames of the n chunks (16 frames each).
        const note_scheduler::Node* event = scheduler->getNextEvent(16 * n);
        // Each later event overwrites the note, meters and k, so only the last fetched event is
        // applied.
        if (!event || event->note < 0) break;
        PX_Relaxed::store(s->noteMeter, static_cast<float>(event->note)); // meter cells
        PX_Relaxed::store(s->velocityMeter, static_cast<float>(event->velocity));
        s->lastKey = event->note;
        s->lastVelocity = event->velocity;
        // Released and taken-over notes come without a time (-1): they apply at the start.
        k = event->time > 0 ? event->time / 16 : 0;
    }
    // With no event, or a chunk index not below n, all n chunks render with the current state and
    // applyNote is not called.
    if (k >= n) {
        self->renderChunks(start, n, record, pd);
        return;
    }
    // The chunks before the event keep the old note state; renderChunks returns at once when k is
    // 0.
    self->renderChunks(start, k, record, pd);
    self->applyNote(pd);
    self->renderChunks(start + k, n - k, record, pd);
}

void PX_Midi4FX::applyNote(PX_ProcessDescription* pd) {
    PX_Midi4FXState* s = ownState();
    const PX_Midi4FXValues* v = ownValues();
    // Example: last key 60 with transpose -12 gives key 48. In tuning mode 1, the key is clamped
    // to 0..127 and the table gives the base.
    int32_t key = s->lastKey + PX_Relaxed::load(v->transpose);
    float base = static_cast<float>(key);
    if (PX_Relaxed::load(v->tuningMode) == 1) {
        key = clampKey(key);
        base = v->tuningTable[key];
    }
    // Adds 12 semitones and fine tune scaled by 0.02; key 48 with fine tune 0 gives pitch 60.
    const float pitch = PX_Relaxed::load(v->fineTune) * 0.02f + 12.0f + base;
    // Scales by about 1/127, so velocity 127 gives 1.0 and velocity 0 takes the note-off branch.
    const float velocity = static_cast<float>(s->lastVelocity) * 0.007874016f;
    if (velocity > 0.0f) {
        // The pitch the current glide has reached, computed before pitch is overwritten by the new
        // note.
        const float glidePitch = (s->pitch - s->glideStart) * s->glideProgress + s->glideStart;
        s->velocity = velocity;
        s->noteInUse = key;
        s->pitch = pitch;
        s->currentAftertouch = s->aftertouch[clampKey(key)];
        s->gate = 1.0f;
        // With portamento, the glide starts between where the old glide stood and the new pitch.
        // "PortaRange" 100 starts at the old position, and 0 starts at the new pitch.
        if (PX_Relaxed::load(v->portamento) * 0.01f > 0.0f) {
            s->glideStart =
                (1.0f - PX_Relaxed::load(v->portaRange) * 0.01f) * (pitch - glidePitch) + glidePitch;
            s->glideProgress = 0.0f;
        } else {
            s->glideStart = pitch;
            s->glideProgress = 1.0f;
        }
        sendGateMessage(kMessageGateOn);
        // Passes velocity and pitch as a gate-on event down the core's event chain.
        if (pd && pd->eventChainHead) pd->eventChainHead->sendEvent(0, 1, velocity, pitch, 0);
    } else {
        s->velocity = 0.0f;
        s->gate = 0.0f;
        // The note-off keeps pitch and the note in use, so the key rows hold their value after
        // release.
        if (pd && pd->eventChainHead) pd->eventChainHead->sendEvent(0, 0, 0.0f, s->pitch, 0);
    }
}

void PX_Midi4FX::slewAftertouch(PX_Midi4FXState* s, float* row, int32_t first, int32_t count) {
    const float target = s->aftertouch[clampKey(s->noteInUse)];
    // Example: from 0 toward 1 over 16 values, the raw step 0.0625 is limited to 0.0003, ending at
    // 0.0048.
    float step = (target - s->currentAftertouch) / static_cast<float>(count);
    if (step > 0.0003f) step = 0.0003f;
    if (step < -0.0003f) step = -0.0003f;
    // Held in a local: a row is no part of the state, and a store through it would otherwise
    // make every step reload the value.
    float value = s->currentAftertouch;
    for (int32_t i = 0; i < count; ++i) {
        value += step;
        // A missing row still advances the slewed value, so the next block continues from it.
        if (row) row[first + i] = value;
    }
    s->currentAftertouch = value;
}

void PX_Midi4FX::renderChunks(int32_t start, int32_t c, PX_ModuleRecord* record, PX_ProcessDescription* pd) {
    if (c <= 0) return;
    PX_Midi4FXState* s = ownState();
    const PX_Midi4FXValues* v = ownValues();
    // Four values per chunk, starting at value index 4 * start of each row.
    const int32_t count = 4 * c;
    const int32_t first = 4 * start;

    // The key values: a glide moves them evenly from where the last block left off towards the
    // point the new progress reaches.
    float keys[kRow];
    const float target = keyValue(s->pitch);
    if (s->glideProgress < 1.0f) {
        const float g = keyValue(s->glideStart);
        const float from = g + (target - g) * s->glideProgress;
        const float p = PX_Relaxed::load(v->portamento) * 0.01f;
        // Progress grows by the sample period times c squared, divided by the cube of portamento /
        // 100. Portamento 50 divides by 0.125; portamento 0 jumps straight to the end.
        const float advance = pd ? pd->samplePeriod * static_cast<float>(c * c) : 0.0f;
        s->glideProgress = p > 0.0f ? s->glideProgress + advance / (p * p * p) : 1.0f;
        if (s->glideProgress > 1.0f) s->glideProgress = 1.0f;
        const float to = g + (target - g) * s->glideProgress;
        const float step = (to - from) / static_cast<float>(count);
        // Ramps linearly so the last value lands exactly on `to`, and the next block starts from
        // there.
        for (int32_t i = 0; i < count; ++i) keys[i] = from + step * static_cast<float>(i + 1);
    } else {
        for (int32_t i = 0; i < count; ++i) keys[i] = target;
    }
    // The bend is added unscaled to each key value.
    const float bend = pitchBend(pd);

    const int32_t row0 = v->firstSourceRow;
    float* gateRow = modulationRow(pd, row0);
    float* keyRow = modulationRow(pd, row0 + 1);
    float* velocityRow = modulationRow(pd, row0 + 2);
    float* pressureRow = modulationRow(pd, row0 + 3);
    const float gate = s->gate;
    const float velocity = s->velocity;
    for (int32_t i = 0; i < count; ++i) {
        if (gateRow) gateRow[first + i] = gate;
        if (keyRow) keyRow[first + i] = keys[i] + bend;
        if (velocityRow) velocityRow[first + i] = velocity;
    }
    slewAftertouch(s, pressureRow, first, count);

    // Reported as the note in use plus 12, and velocity back on 0..127.
    s->reportedNote = s->noteInUse + 12;
    s->reportedVelocity = static_cast<int32_t>(s->velocity * 127.0f);
    finishChunks(start, c, record, pd);
}

void PX_Midi4FX::processInputKey(int32_t* startChunk, int32_t* numChunks, PX_ModuleRecord* record,
                                 PX_ProcessDescription* pd) {
    if (!startChunk || !numChunks || !record || !record->module) return;
    auto* self = static_cast<PX_Midi4FX*>(record->module);
    PX_Midi4FXState* s = self->ownState();
    const PX_Midi4FXValues* v = self->ownValues();
    if (!s || !v) return;
    const int32_t start = *startChunk < 0 ? 0 : *startChunk;
    int32_t n = *numChunks;
    if (n > 4 - start) n = 4 - start;
    if (n <= 0) return;

    // "PitchSource" names the modulation row that supplies the key.
    const float* source = modulationRow(pd, PX_Relaxed::load(v->pitchSource));
    // Turns the row's first value back into a key: 0 gives 64, 1 gives 127, and -1 gives 0.
    const int32_t note = truncated((source ? source[0] : 0.0f) * 64.0f + 64.5f, 0, 127);
    s->noteInUse = note;
    // Clears every key, so only the derived note shows as held.
    std::memset(s->keyPressed, 0, sizeof(s->keyPressed));
    self->setKeyHeld(s, note, true);
    const float bend = self->pitchBend(pd);

    const int32_t count = 4 * n;
    const int32_t first = 4 * start;
    const int32_t row0 = v->firstSourceRow;
    float* gateRow = modulationRow(pd, row0);
    float* keyRow = modulationRow(pd, row0 + 1);
    float* velocityRow = modulationRow(pd, row0 + 2);
    float* pressureRow = modulationRow(pd, row0 + 3);
    // Key source 1 passes the row's values through unquantised; any other value uses the rounded
    // note.
    const bool quantised = PX_Relaxed::load(v->keySource) != 1;
    const float noteKey = keyValue(static_cast<float>(note));
    for (int32_t i = 0; i < count; ++i) {
        // The gate is read from the state and is never changed on this path.
        if (gateRow) gateRow[first + i] = s->gate;
        if (keyRow) {
            const float own = quantised ? noteKey : (source ? source[first + i] : 0.0f);
            keyRow[first + i] = own + bend;
        }
        // Velocity is fixed at full scale on this path.
        if (velocityRow) velocityRow[first + i] = 1.0f;
    }
    self->slewAftertouch(s, pressureRow, first, count);

    s->reportedNote = note + 12;
    s->reportedVelocity = 127;
    self->finishChunks(start, n, record, pd);
}

void PX_Midi4FX::finishChunks(int32_t start, int32_t c, PX_ModuleRecord* record, PX_ProcessDescription* pd) {
    const PX_Midi4FXValues* v = ownValues();
    // Index of the last value written in this range, which is the value published and used for
    // routing.
    const int32_t last = 4 * (start + c) - 1;
    if (pd) {
        for (int32_t j = 0; j < 4; ++j) {
            const int32_t row = v->firstSourceRow + j;
            const float* values = modulationRow(pd, row);
            // Each source row's last value is copied into the description's value table, where its
            // index fits.
            if (values && row < PX_ProcessDescription::kMaxModulationValues)
                pd->modulationValues[row] = values[last];
        }
    }

    PX_CircuitParameters* params = parameters();
    // Without records or a run list, nothing is routed, run or restored.
    if (!params || !params->records || !params->runList) return;
    if (PX_CircuitState* circuitState = state()) {
        circuitState->startChunk = start;
        circuitState->numChunks = c;
    }
    applyRoutings(start, c, pd);
    // The run length is bounded by the record count, and out-of-range entries are skipped.
    const int32_t runLength =
        params->runLength < params->recordCount ? params->runLength : params->recordCount;
    for (int32_t i = 0; i < runLength; ++i) {
        const int32_t r = params->runList[i];
        if (r < 0 || r >= params->recordCount) continue;
        PX_ModuleRecord* child = &params->records[r];
        // Children inherit this record's render pass, or 0 without a record.
        child->renderPass = record ? record->renderPass : 0;
        runModule(start, c, child, pd);
    }
    // Undoes the routed values after all children have run.
    restoreModulation(pd);
}

// The routings that the list build gave this circuit (those whose targets lie among its children).
// Records of other circuits are theirs to apply and restore: applying one here as well would save
// the other circuit's modulated value as the base and leave it in the cell after its restore.
void PX_Midi4FX::applyRoutings(int32_t start, int32_t c, PX_ProcessDescription* pd) {
    applyRoutedValues(
        4 * (start + c) - 1, pd, [](const PX_ModulationRecord& m, float source, float via, float viaValue) {
            // Via 0 applies the full depth, and via 1 scales it by the via value. Saved 0.5, range
            // factor 1, depth 0.2, via 0 and source 1 give 0.7.
            return m.savedValue + m.rangeFactor * m.depth * (1.0f - via + via * viaValue) * source;
        });
}
