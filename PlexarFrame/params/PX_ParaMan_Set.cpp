// Parameter writes and the block function: setParam, complex writes, the hand-over of smoothed
// changes to the audio thread, the smoothing ramps and the XY meta modulation.
//
// Hand-over: any thread may write parameters while the audio thread runs the block function. A
// smoothed change is never applied by the writer: it publishes the target with a sequence number in
// its slot's request word and sets the slot's pending bit; the block function takes the pending bits
// at its start, computes the ramp from the value it holds itself, and alone touches the queue, the
// increments and the ramp's values. Immediate writes store the value and the cell at once and hand
// the same target over, so the block function also stops a ramp that was running. Shared words are
// accessed through std::atomic_ref; the audio thread takes no lock.
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

template <typename T>
T load(T& word) {
    return std::atomic_ref<T>(word).load(std::memory_order_acquire);
}
template <typename T>
void save(T& word, T value) {
    std::atomic_ref<T>(word).store(value, std::memory_order_release);
}

// The request word: the target's bits low, then the immediate bit, then a 31-bit sequence.
constexpr uint32_t kImmediateBit = 1;
// The low 32 bits of the request word hold the float's bit pattern, and bit_cast gives back
// exactly the value that was published.
float requestValue(uint64_t request) {
    return std::bit_cast<float>(static_cast<uint32_t>(request));
}
// The sequence sits in bits 33 to 63, so shifting by 33 leaves the 31-bit count.
uint32_t requestSequence(uint64_t request) {
    return static_cast<uint32_t>(request >> 33);
}
// Bit 32 of the request word is the immediate bit.
bool requestImmediate(uint64_t request) {
    return (static_cast<uint32_t>(request >> 32) & kImmediateBit) != 0;
}

// The audio thread uses these words as well, so both kinds of atomic_ref must be lock-free and can
// never fall back to a lock.
static_assert(std::atomic_ref<uint64_t>::is_always_lock_free, "the request word is handed over lock-free");
static_assert(std::atomic_ref<float>::is_always_lock_free, "values are handed over lock-free");

} // namespace

// Masking drops the bits above the kind. Integer and reference kinds are rounded half up through
// floor(v + 0.5), so 2.5 becomes 3 and -2.5 becomes -2. Float kinds pass through unchanged.
float PX_ParaMan::roundForKind(uint32_t kind, float value) {
    kind &= ParameterInfo::kKindMask;
    return kind == k_integer || kind == k_paramRef ? std::floor(value + 0.5f) : value;
}

// A null cell is skipped. Integer and reference kinds use the same rounding as roundForKind, then
// go into the cell as int32 with a release store, so a reader with load sees a whole value.
void PX_ParaMan::writeCell(void* cell, uint32_t kind, float value) {
    if (!cell) return;
    switch (kind & ParameterInfo::kKindMask) {
    case k_float:
        save(*static_cast<float*>(cell), value);
        break;
    case k_integer:
    case k_paramRef:
        save(*static_cast<int32_t*>(cell), static_cast<int32_t>(std::floor(value + 0.5f)));
        break;
    default:
        break; // XY axes keep their value in the table; meters and complex data are not written here
    }
}

//--- writes ---------------------------------------------------------------------------------------

void PX_ParaMan::setParameter(int32_t number, float value, float rate, bool immediate) {
    setParam(number, value, rate, immediate);
}

// The compare-exchange loop builds the new word from the sequence it actually replaced. Two
// concurrent writers therefore always get distinct sequences, and a failed exchange refreshes old
// and rebuilds next.
void PX_ParaMan::postSmoothing(int32_t slot, float value, bool immediate) {
    SmoothingSlot& s = store->slots[slot];
    std::atomic_ref<uint64_t> request(s.request);
    uint64_t old = request.load(std::memory_order_acquire);
    uint64_t next = 0;
    do {
        // The sequence wraps within 31 bits and skips 0, so 0x7FFFFFFF is followed by 1.
        uint32_t sequence = (requestSequence(old) + 1) & 0x7FFFFFFFu;
        if (sequence == 0) sequence = 1;
        // With sequence 5 and the immediate flag set, high is 11 and the word is 11 << 32 | the
        // value's bits, which puts 5 at bit 33 and the flag at bit 32.
        const uint64_t high = (static_cast<uint64_t>(sequence) << 1) | (immediate ? kImmediateBit : 0);
        next = (high << 32) | std::bit_cast<uint32_t>(value);
    } while (!request.compare_exchange_weak(old, next, std::memory_order_acq_rel));
    // The pending bit is set only after the request word is stored, and with release order, so the
    // block function that takes the bit reads the new request. Slot 70 sets bit 6 of word 1.
    std::atomic_ref<uint64_t>(store->pendingBits[slot / 64])
        .fetch_or(uint64_t(1) << (slot % 64), std::memory_order_release);
}

void PX_ParaMan::setParam(int32_t number, float value, float rate, bool immediate) {
    // During state info, a binary restore, or while the store's immediate flag is up, every write
    // is forced to be immediate. The store test short-circuits when there is no store.
    if (stateInfoLevel.load() > 0 || binaryRestore.load() || (store && load(store->immediate)))
        immediate = true;
    if (!store || number < 0 || number >= count) {
        PX_STD::print("Can't set Parmeter with ID %d\n", number);
        return;
    }
    ParameterInfo& info = params_Info[number];
    const uint32_t kind = info.getKind();
    // Complex parameters go through setParameterValueComplex, and meters are only logged, so
    // neither has a value stored here.
    if (kind == k_complex) return;
    if (kind == k_meter) {
        PX_STD::print("PX_ParaMan::setParam k_meter %d %s\n", number, info.longName);
        return;
    }
    // NaN is rejected before clamping because both comparisons with NaN are false, so it would
    // pass the bounds untouched.
    if (std::isnan(value)) {
        PX_STD::print("PX_ParaMan::setParam: NaN for %d %s ignored", number, info.longName);
        return;
    }
    if (value > info.maxValue) {
        PX_STD::print("value > params_Info[ id ].maxValue id=%d value=%f, %s", number, value, info.longName);
        value = info.maxValue;
    } else if (value < info.minValue) {
        if (std::strcmp(info.longName, "Revision") == 0)
            PX_STD::print("Preset for rev %d loaded into rev %d, %s", static_cast<int32_t>(value),
                          static_cast<int32_t>(info.minValue), info.longName);
        else
            PX_STD::print("value < params_Info[ id ].minValue %s %f < %f", info.longName, value,
                          info.minValue);
        value = info.minValue;
    }
    void* cell = store->valueCells[number];
    const int32_t slot = store->slotMap[number];
    bool stored = true;
    // Only a parameter flagged Smoothed and mapped to a slot takes the hand-over path. Every other
    // write falls through to the direct store below.
    if ((info.flags & PX_ParamFlag::Smoothed) && slot >= 0) {
        SmoothingSlot& s = store->slots[slot];
        const bool pending = (load(store->pendingBits[slot / 64]) >> (slot % 64)) & 1;
        // A set pending bit counts as running, because the block function has not yet taken the
        // handed-over target.
        const bool running = load(s.stepsLeft) > 0 || pending;
        // The target is the last value published in the request word, whether or not the block
        // function has applied it yet.
        const float target = requestValue(load(s.request));
        // A smoothed write of the value already held, with no ramp and nothing pending, is turned
        // into an immediate write and marks the store dirty. The value is then stored, and the
        // cell is rewritten, which also drops any meta offset left in it.
        if (!immediate && !running && value == load(store->values[number])) {
            save(store->dirty, 1);
            immediate = true;
        }
        // An immediate write hands over the rounded target with the immediate bit set, so the
        // block function stops any running ramp. Because stored stays true, the value and the cell
        // are also written here.
        if (immediate) {
            if (running)
                PX_STD::print("Param %d - %s already queued in slot %d", number, info.longName, slot);
            value = roundForKind(kind, value);
            postSmoothing(slot, value, true);
        } else {
            stored = false;
            // A write of the target a ramp is already heading for changes nothing.
            if (!(running && target == value)) postSmoothing(slot, value, false);
        }
    }
    if (stored) {
        value = roundForKind(kind, value);
        save(store->values[number], value);
        writeCell(cell, kind, value);
        // A change to a modulation source selector recounts source use, but only when its module
        // exists and is enabled.
        if ((kind == k_integer || kind == k_paramRef) && (info.flags & PX_ParamFlag::ModSourceSelector)) {
            PX_AudioObject* module = moduleAt(info.moduleID);
            if (module && module->isEnabled(module->getModuleIndex())) recountModSourceUse(false);
        }
    }
    // Listeners are notified on every accepted write. For a smoothed write they get the target,
    // not the value the ramp is currently at.
    notifyChange(number, value, rate);
}

// The module hears the change only when the parameter has no cell or is flagged AlwaysNotify. It
// may rewrite the index, value and rate it is passed.
void PX_ParaMan::notifyChange(int32_t number, float value, float rate) {
    const ParameterInfo& info = params_Info[number];
    PX_AudioObject* module = moduleAt(info.moduleID);
    if (!module) return;
    if (!store->valueCells[number] || (info.flags & PX_ParamFlag::AlwaysNotify)) {
        int32_t index = info.indexInModule;
        float told = value;
        float toldRate = rate;
        module->parameterChanged(&index, &told, &toldRate);
        // If the module answers 7 with -1, then -1 is stored in the table and written to the cell.
        if (info.getKind() == k_paramRef && told != value) {
            // The module answered a different reference (an invalid target becomes -1).
            const float kept = roundForKind(k_paramRef, told);
            save(store->values[number], kept);
            writeCell(store->valueCells[number], k_paramRef, kept);
        }
    }
    // Broadcast runs independently of the notify test above, whenever the BroadcastChange flag is
    // set and the module exists.
    if (info.flags & PX_ParamFlag::BroadcastChange)
        broadcast(0, kMessageParameterBlockChanged, info.moduleID, module->getParameterBlock());
}

void PX_ParaMan::setParameterValueComplex(int32_t number, const void* data, int32_t length) {
    if (!data) {
        PX_STD::print("PX_ParaMan::setParameterValueComplex with NULL data");
        return;
    }
    if (!store || number < 0 || number >= count) {
        PX_STD::print("WTF? PX_ParaMan::setParameterValueComplex Param %d is NULL", number);
        return;
    }
    const ParameterInfo& info = params_Info[number];
    if (info.getKind() != k_complex) return;
    // For complex parameters, maxValue holds the capacity in bytes.
    const int32_t capacity = static_cast<int32_t>(info.maxValue);
    if (length > capacity || length < 0) {
        PX_STD::print("COMPLEX PARAM TOO BIG");
        return;
    }
    // A length of 0 means the whole capacity is copied.
    if (length == 0) length = capacity;
    // For this type the data must contain a zero byte within length, or the write is refused.
    if (info.type == 0x604 && !std::memchr(data, 0, static_cast<std::size_t>(length))) {
        PX_STD::print("ALERT! PX_AudioMan::setParameterValueComplex text too long for %s (%d)", info.longName,
                      length);
        return;
    }
    void* cell = store->valueCells[number];
    PX_AudioObject* module = moduleAt(info.moduleID);
    if (cell) {
        // A cell the module shares with other instances is written under their common lock.
        const std::unique_lock<std::recursive_mutex> shared =
            module ? module->lockSharedCells() : std::unique_lock<std::recursive_mutex>();
        std::memmove(cell, data, static_cast<std::size_t>(length));
    }
    if (!module) return;
    int32_t index = info.indexInModule;
    // complexParameterChanged is called when there is no cell or the parameter is flagged
    // AlwaysNotify. AlwaysNotify also sends parameterChanged with a value and rate of 0.
    if ((info.flags & PX_ParamFlag::AlwaysNotify) || !cell)
        module->complexParameterChanged(&index, static_cast<const char*>(data), length);
    if (info.flags & PX_ParamFlag::AlwaysNotify) {
        float zero = 0.0f, rate = 0.0f;
        module->parameterChanged(&index, &zero, &rate);
    }
}

//--- reads -----------------------------------------------------------------------------------------

float PX_ParaMan::getValue(int32_t number, bool published) {
    if (!store || !params_Info) return 0.0f;
    const int32_t asked = number;
    // A published number is first translated, and the error message reports the number as it was
    // asked for.
    if (published) number = getInternalNumber(number);
    if (number < 0 || number >= count) {
        PX_STD::print("PX_ParaMan::getValue: no parameter %d", asked);
        return 0.0f;
    }
    const ParameterInfo& info = params_Info[number];
    const int32_t slot = store->slotMap[number];
    // Smoothed parameters report the latest requested target, so a reader sees the last write even
    // while a ramp is still moving toward it.
    if (slot >= 0 && (info.sharedFlags() & PX_ParamFlag::Smoothed))
        return requestValue(load(store->slots[slot].request));
    void* cell = store->valueCells[number];
    // Meters and integers with a cell are read from the cell itself. Everything else comes from
    // the value table.
    if (cell && info.getKind() == k_meter) return load(*static_cast<float*>(cell));
    if (cell && info.getKind() == k_integer) return static_cast<float>(load(*static_cast<int32_t*>(cell)));
    return load(store->values[number]);
}

void* PX_ParaMan::getValuePointer(int32_t number) {
    if (!store || number < 0 || number >= count) return nullptr;
    return store->valueCells[number];
}

// The number is bounds-checked by getValuePointer before params_Info is indexed. With maxValue 256
// and capacity 64, 64 bytes are copied. A non-complex cell gives at most 4 bytes.
int32_t PX_ParaMan::copyValueCell(int32_t number, void* destination, int32_t capacity) {
    void* cell = getValuePointer(number);
    if (!cell || !destination || capacity <= 0 || !params_Info) return 0;
    const ParameterInfo& info = params_Info[number];
    const int32_t size = info.getKind() == k_complex ? static_cast<int32_t>(info.maxValue) : 4;
    const int32_t bytes = size < capacity ? size : capacity;
    if (bytes <= 0) return 0;
    PX_AudioObject* module = moduleAt(info.moduleID);
    const std::unique_lock<std::recursive_mutex> shared =
        module ? module->lockSharedCells() : std::unique_lock<std::recursive_mutex>();
    std::memcpy(destination, cell, static_cast<std::size_t>(bytes));
    return bytes;
}

// Only the pointer is replaced; nothing is written into the new cell and nobody is notified.
void PX_ParaMan::setValuePointer(int32_t number, void* cell) {
    if (!store || number < 0 || number >= count) {
        PX_STD::print("PX_ParaMan::setValuePointer: no parameter %d", number);
        return;
    }
    store->valueCells[number] = cell;
}

//--- the block function -------------------------------------------------------------------------

PX_ProcessFunction PX_ParaMan::getProcessFunction(PX_ProcessDescription*) {
    return &PX_ParaMan::processParameters;
}

// The record's stateBlock is the ParamStore that this block works on.
void PX_ParaMan::processParameters(int32_t*, int32_t*, PX_ModuleRecord* record, PX_ProcessDescription*) {
    if (record) processStore(static_cast<ParamStore*>(record->stateBlock));
}

namespace {

// Notes a parameter whose value the block changed, once per block.
void note(PX_ParaMan::ParamStore* s, int32_t& noted, int32_t n) {
    if (s->marks[n] != -1) return;
    s->marks[n] = noted;
    s->stepped[noted++] = n;
}

// A stepsLeft of -1 marks the slot idle. Removal swaps the last queue entry into the freed place,
// so the queue order is not kept.
void stopSlot(PX_ParaMan::ParamStore* s, int32_t slot) {
    PX_ParaMan::SmoothingSlot& r = s->slots[slot];
    save(r.stepsLeft, -1);
    r.increment = 0.0f;
    if (!r.inQueue) return;
    r.inQueue = 0;
    for (int32_t i = 0; i < s->queueLength; ++i) {
        if (s->queue[i] != slot) continue;
        s->queue[i] = s->queue[--s->queueLength];
        break;
    }
}

} // namespace

void PX_ParaMan::processStore(ParamStore* s) {
    if (!s || !s->info) return;
    // The immediate flag is cleared at the start of every block, so the forcing in setParam lasts
    // until the next block runs.
    if (load(s->immediate)) save(s->immediate, 0);
    int32_t noted = 0;

    // A state restore ends every running ramp at its target. The words below are looked at before
    // they are exchanged: an exchange locks the bus, and they are nearly always 0.
    if (load(s->cancelSmoothing) != 0 &&
        std::atomic_ref<int32_t>(s->cancelSmoothing).exchange(0, std::memory_order_acq_rel)) {
        // stopSlot removes queue[0] each time, so the loop ends once the queue is empty. Each
        // value jumps straight to its target.
        while (s->queueLength > 0) {
            const int32_t slot = s->queue[0];
            const int32_t n = s->slots[slot].parameter;
            save(s->values[n], s->slots[slot].target);
            note(s, noted, n);
            stopSlot(s, slot);
        }
    }

    // Changes handed over since the last block.
    for (int32_t w = 0; w < s->pendingWords; ++w) {
        if (load(s->pendingBits[w]) == 0) continue;
        // The exchange takes every bit of the word at once. Bits set by writers after this point
        // stay set for the next block.
        uint64_t bits = std::atomic_ref<uint64_t>(s->pendingBits[w]).exchange(0, std::memory_order_acq_rel);
        while (bits) {
            // Bits 0b1010 in word 1 give slot 65 first, then 67. Clearing the lowest set bit moves
            // on to the next one.
            const int32_t slot = w * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            SmoothingSlot& r = s->slots[slot];
            const uint64_t request = load(r.request);
            const uint32_t sequence = requestSequence(request);
            // A pending bit whose sequence was already applied repeats a request that has been
            // handled, so it is skipped.
            if (sequence == r.appliedSequence) continue;
            r.appliedSequence = sequence;
            const int32_t n = r.parameter;
            const ParameterInfo& info = s->info[n];
            const float v = requestValue(request);
            r.target = v;
            float delta = v - load(s->values[n]);
            if (info.flags & PX_ParamFlag::WrapAround) {
                // With maxValue 360, a value of 350 and a target of 10, delta is -340 and other is
                // 20. The shorter way, 20, is kept.
                const float other = delta < 0.0f ? delta + info.maxValue : delta - info.maxValue;
                if (std::fabs(other) < std::fabs(delta)) delta = other;
            }
            // An immediate request or a zero delta ends any ramp and sets the value right away.
            if (requestImmediate(request) || delta == 0.0f) {
                stopSlot(s, slot);
                save(s->values[n], v);
                note(s, noted, n);
                continue;
            }
            // A new target restarts the ramp with the full step count, measured from wherever the
            // value is now.
            r.increment = delta * (1.0f / kSmoothingSteps);
            save(r.stepsLeft, kSmoothingSteps);
            if (!r.inQueue) {
                r.inQueue = 1;
                s->queue[s->queueLength++] = slot;
            }
        }
    }

    // One step of every running ramp; the last one lands exactly on the target.
    for (int32_t i = 0; i < s->queueLength;) {
        const int32_t slot = s->queue[i];
        SmoothingSlot& r = s->slots[slot];
        const int32_t n = r.parameter;
        // The ramp starts with kSmoothingSteps and moves through kSmoothingSteps − 1 increments of
        // delta / kSmoothingSteps. The next block then sets the target exactly, so no rounding
        // error is left behind.
        const int32_t steps = load(r.stepsLeft) - 1;
        if (steps > 0) {
            save(r.stepsLeft, steps);
            const ParameterInfo& info = s->info[n];
            float v = load(s->values[n]) + r.increment;
            if (info.flags & PX_ParamFlag::WrapAround) {
                // During the ramp, wrapping uses the full range from min to max, while choosing
                // the direction above uses maxValue alone.
                const float range = info.maxValue - info.minValue;
                if (v > info.maxValue)
                    v -= range;
                else if (v < info.minValue)
                    v += range;
            }
            save(s->values[n], v);
            note(s, noted, n);
            ++i;
        } else {
            save(r.stepsLeft, -1);
            save(s->values[n], r.target);
            note(s, noted, n);
            r.inQueue = 0;
            s->queue[i] = s->queue[--s->queueLength];
        }
    }
    // Each noted parameter's cell is written once from its table value, and its mark goes back to
    // -1 so that note and stepMetaModulation find clean marks next time.
    for (int32_t k = noted - 1; k >= 0; --k) {
        const int32_t n = s->stepped[k];
        writeCell(s->valueCells[n], s->info[n].type, load(s->values[n]));
        s->marks[n] = -1;
    }

    if (s->manager) {
        PX_ParaMan* manager = s->manager;
        // Meta modulation runs after the cells are written, because it adds its offsets on top of
        // those cell values.
        manager->stepMetaModulation(s);
        if (manager->audioMan)
            save(manager->midiLed, manager->audioMan->midiActivity.load(std::memory_order_relaxed));
    }
    save(s->dirty, 0);
}

//--- XY meta modulation --------------------------------------------------------------------------

float PX_ParaMan::computeOffset(MetaTarget& target, float axisValue) const {
    const float up = load(target.up);
    const float down = load(target.down);
    return axisValue > 0.0f ? axisValue * 0.01f * up : axisValue * -0.01f * down;
}

// A mark of -3 means the target already received an offset in this block. The first offset starts
// from the table value, which drops last block's offset, and any later offsets add to it. Targets
// beyond kMaxModulated are not written.
void PX_ParaMan::stepMetaModulation(ParamStore* s) {
    s->numModulated = 0;
    for (int32_t a = 0; a < s->numAxes; ++a) {
        const int32_t axis = s->axisParams[a];
        // A negative axis parameter ends the list of axes.
        if (axis < 0) break;
        const float d = load(s->values[axis]);
        for (int32_t t = 0; t < s->targetsPerAxis; ++t) {
            MetaTarget& m = s->metaTargets[a * s->targetsPerAxis + t];
            const int32_t target = load(m.target);
            if (target < 0 || target >= s->count) continue;
            const float offset = computeOffset(m, d);
            save(m.offset, offset);
            float* cell = static_cast<float*>(s->valueCells[target]);
            if (!cell) continue;
            if (s->marks[target] == -3) {
                save(*cell, load(*cell) + offset);
            } else if (s->numModulated < kMaxModulated) {
                save(*cell, load(s->values[target]) + offset);
                s->marks[target] = -3;
                s->modulated[s->numModulated++] = target;
            }
        }
    }
    // Each modulated cell is clamped to its parameter's bounds, and its mark is returned to -1.
    for (int32_t k = 0; k < s->numModulated; ++k) {
        const int32_t target = s->modulated[k];
        const ParameterInfo& info = s->info[target];
        float* cell = static_cast<float*>(s->valueCells[target]);
        const float v = load(*cell);
        if (v > info.maxValue)
            save(*cell, info.maxValue);
        else if (v < info.minValue)
            save(*cell, info.minValue);
        s->marks[target] = -1;
    }
}

void PX_ParaMan::assignMetaTarget(int32_t axis, int32_t slot, int32_t target) {
    if (!store || axis < 0 || axis >= numAxes || slot < 0 || slot >= targetsPerAxis) {
        PX_STD::print("PX_ParaMan::assignMetaTarget: no slot %d of axis %d", slot, axis);
        return;
    }
    // A meta target of -1 clears the slot and -2 keeps the current target. Any target at or beyond
    // count becomes -1. In every case the offset is recomputed and the axis value handed over
    // again.
    save(store->dirty, 1);
    MetaTarget& m = store->metaTargets[axis * targetsPerAxis + slot];
    const int32_t axisNumber = store->axisParams[axis];
    const float d = axisNumber >= 0 ? getValue(axisNumber, false) : 0.0f;
    if (target >= count) target = -1;
    if (target >= 0) {
        // Re-posting the target's own value usually takes the equal-value path in setParam, which
        // rewrites its cell from the table.
        setParam(target, getValue(target, false), kMetaRate, false);
        const float range = params_Info[target].maxValue - params_Info[target].minValue;
        const int32_t group = axis * targetsPerAxis + slot;
        for (int32_t part = 1; part <= 2; ++part) {
            // Each group owns three parameters placed after the axes, and parts 1 and 2 are its up
            // and down ranges. With numAxes 2 and group 1, they are firstParameterIndex + 6 and +
            // 7.
            const int32_t number = firstParameterIndex + numAxes + 3 * group + part;
            ParameterInfo& rangeInfo = params_Info[number];
            rangeInfo.minValue = -range;
            rangeInfo.maxValue = range;
            float& cell = part == 1 ? m.up : m.down;
            float v = load(cell);
            // The up and down amounts are clamped into the new range of plus or minus the target's
            // span, and the clamped value is stored in both the meta target and the value table.
            v = v < -range ? -range : v > range ? range : v;
            save(cell, v);
            save(store->values[number], v);
        }
    }
    if (target != -2) {
        const int32_t old = load(m.target);
        const int32_t next = target < 0 ? -1 : target;
        if (old != next) {
            // The released target's value is re-posted, so its cell is rewritten from the table
            // and loses the offset.
            if (old >= 0) setParam(old, getValue(old, false), kMetaRate, false);
            save(m.target, next);
        }
    }
    save(m.offset, computeOffset(m, d));
    if (axisNumber >= 0) setParam(axisNumber, d, kMetaRate, false);
}

// Each field is read with its own atomic load. An axis or slot out of range returns a
// default-constructed MetaTarget.
PX_ParaMan::MetaTarget PX_ParaMan::getMetaTarget(int32_t axis, int32_t slot) {
    MetaTarget copy;
    if (!store || axis < 0 || axis >= numAxes || slot < 0 || slot >= targetsPerAxis) return copy;
    MetaTarget& m = store->metaTargets[axis * targetsPerAxis + slot];
    copy.target = load(m.target);
    copy.down = load(m.down);
    copy.up = load(m.up);
    copy.offset = load(m.offset);
    return copy;
}

// Every slot of every axis is released through assignMetaTarget, which also re-posts each former
// target's value.
void PX_ParaMan::clearMetaTargets() {
    for (int32_t a = 0; a < numAxes; ++a)
        for (int32_t t = 0; t < targetsPerAxis; ++t) assignMetaTarget(a, t, -1);
}
