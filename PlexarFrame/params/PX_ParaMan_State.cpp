// The parameter manager's binary state (the form MIDI programs keep), the patch version and the
// buffers the state texts share with it.
//
// Binary state: records {u16 length, u16 number, data}, each record's data padded with zero bytes to
// a multiple of 4, ended by a length of 0. The first record (number 0xFFFF) holds the patch version.
// Words are in the machine's byte order (little-endian here).
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <climits>
#include <cstring>
#include <mutex>

namespace {

// Rounds a data length up to the next multiple of 4, so 5 becomes 8 while 4 and 0 stay as they
// are; the writer and the reader both step from record to record by this amount.
int32_t padded(int32_t length) {
    return (length + 3) & ~3;
}

// Copies the two bytes out instead of casting the pointer, so a word can be read at any offset;
// the result is in machine byte order, as the writer stored it.
uint16_t readWord16(const unsigned char* at) {
    uint16_t v = 0;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

// Advances offset past the padded data but never writes the pad bytes, so these keep what the
// buffer held, which getBinaryState has zeroed. Length and number are cut to 16 bits.
void writeRecord(char* buffer, int32_t& offset, int32_t number, const void* data, int32_t length) {
    const uint16_t header[2] = {static_cast<uint16_t>(length), static_cast<uint16_t>(number)};
    std::memcpy(buffer + offset, header, sizeof(header));
    std::memcpy(buffer + offset + 4, data, static_cast<std::size_t>(length));
    offset += 4 + padded(length);
}

} // namespace

// Grow-only: it allocates four bytes for each unit of needed but records needed as the capacity,
// which callers use as their byte bound. The INT_MAX / 4 limit keeps needed * 4 inside int. A
// request that fits returns the old buffer with its old contents.
char* PX_ParaMan::ensureStateBuffer(int32_t needed) {
    if (needed <= 0) return nullptr;
    if (needed > INT_MAX / 4) {
        PX_STD::print("ALERT! PX_ParaMan: a state buffer of %d bytes refused", needed);
        return nullptr;
    }
    if (stateBufferCapacity < needed) {
        char* buffer = static_cast<char*>(PX_MALLOC_ALIGNED(static_cast<std::size_t>(needed) * 4, 16));
        std::memset(buffer, 0, static_cast<std::size_t>(needed) * 4);
        if (stateBuffer) PX_FREE(stateBuffer);
        stateBuffer = buffer;
        stateBufferCapacity = needed;
    }
    return stateBuffer;
}

// One grow-only buffer per level, sized in bytes. The new buffer is zeroed before the old one is
// freed. A bad level or a size of zero or less gives null.
char* PX_ParaMan::ensureLevelBuffer(int32_t level, int32_t bytes) {
    if (level < 0 || level >= kStateLevels || bytes <= 0) return nullptr;
    if (levelCapacities[level] < bytes) {
        char* buffer = static_cast<char*>(PX_MALLOC_ALIGNED(static_cast<std::size_t>(bytes), 16));
        std::memset(buffer, 0, static_cast<std::size_t>(bytes));
        if (levelBuffers[level]) PX_FREE(levelBuffers[level]);
        levelBuffers[level] = buffer;
        levelCapacities[level] = bytes;
    }
    return levelBuffers[level];
}

void PX_ParaMan::setPatchVersion(int32_t version, bool quiet) {
    PX_ProcessDescription* pd = processDescription;
    // Compared before the write, so the message is sent only when a description exists, its
    // version really changes and quiet is false.
    const bool differs = pd && pd->version != version;
    patchVersion = version;
    if (pd) pd->version = version;
    if (!quiet && differs) broadcast(0, kMessagePatchVersion, version, nullptr);
}

void* PX_ParaMan::getBinaryState(int32_t* size) {
    if (size) *size = 0;
    if (!store) return nullptr;
    // Room for every record that can be written, the terminator and the tail of the size formula.
    int64_t needed = 8 + 2 + 20;
    // Every parameter is counted, even those skipped later, so the sum is an upper bound: three
    // floats and a 10-byte complex give 30 + 24 + 16 = 70.
    for (int32_t n = 0; n < count; ++n) {
        const ParameterInfo& info = params_Info[n];
        needed += 4 + (info.getKind() == k_complex ? padded(static_cast<int32_t>(info.maxValue)) : 4);
    }
    // A total past the int range becomes INT_MAX, which ensureStateBuffer refuses, so the call
    // ends with null and a size of 0.
    char* buffer = ensureStateBuffer(needed > INT_MAX / 4 ? INT_MAX : static_cast<int32_t>(needed));
    if (!buffer) return nullptr;
    const int32_t capacity = stateBufferCapacity;
    // Clearing the buffer supplies the zero pad bytes and the zero length word that ends the
    // records.
    std::memset(buffer, 0, static_cast<std::size_t>(capacity));
    int32_t offset = 0;
    if (capacity > 12) writeRecord(buffer, offset, kBinaryVersionRecord, &patchVersion, 4);
    // INT_MIN forces a module query at the first parameter. Because enabled starts false,
    // parameters are left out until a module can be found.
    int32_t askedModule = INT_MIN;
    bool enabled = false;
    for (int32_t n = 0; n < count; ++n) {
        const ParameterInfo& info = params_Info[n];
        const uint32_t kind = info.getKind();
        if (kind == k_meter || (info.flags & (0x100 | 0x400 | PX_ParamFlag::InstanceSetting))) continue;
        if (info.moduleID != askedModule) {
            askedModule = info.moduleID;
            // A module that cannot be found keeps the previous module's answer.
            if (PX_AudioObject* module = moduleAt(info.moduleID))
                enabled = module->isEnabled(module->getModuleIndex());
        }
        if (!enabled) continue;
        // n only grows, so every later parameter would fail this test too; break drops them all at
        // once.
        if (n >= kBinaryReservedRecords) {
            PX_STD::print("PX_ParaMan::getBinaryState: parameter %d has no record number", n);
            break;
        }
        const void* data = nullptr;
        int32_t length = 4;
        float value = 0.0f;
        if (kind == k_complex) {
            length = static_cast<int32_t>(info.maxValue);
            data = store->valueCells[n];
            if (!data)
                if (PX_AudioObject* module = moduleAt(info.moduleID))
                    data = module->getParameterData(info.indexInModule);
            // The length word has 16 bits, so a complex record needs data and 1 to 65535 bytes.
            if (!data || length <= 0 || length > 0xFFFF) continue;
        } else {
            value = kind == k_integer ? std::atomic_ref<float>(store->values[n]).load() : getValue(n, false);
            data = &value;
        }
        if (offset + 4 + padded(length) + 2 > capacity) continue; // a record that does not fit is left out
        // A complex cell the module shares with other instances is copied under their common lock.
        PX_AudioObject* owner = kind == k_complex ? moduleAt(info.moduleID) : nullptr;
        // The lock is held only for the writeRecord below; for scalar kinds the default lock owns
        // no mutex.
        const std::unique_lock<std::recursive_mutex> shared =
            owner ? owner->lockSharedCells() : std::unique_lock<std::recursive_mutex>();
        writeRecord(buffer, offset, n, data, length);
    }
    // offset is a multiple of 4, so this is offset + 20, the terminator and zero tail that were
    // counted above. A version record plus one float gives offset 16 and size 36.
    if (size) *size = (offset | 3) + 17;
    return buffer;
}

// A size of -1 turns off the bounds checks, so the records must end with a zero length word.
void PX_ParaMan::setBinaryState(const void* state) {
    setBinaryStateSized(state, -1);
}

void PX_ParaMan::setBinaryStateSized(const void* state, int32_t size) {
    if (!state) {
        PX_STD::print("PX_ParaMan::setBinaryState with NULL state");
        return;
    }
    if (!store) return;
    broadcast(0, kMessageStateRead, 0, nullptr);
    // exchange keeps the earlier flag, which is restored at the end, so a nested restore leaves it
    // set.
    const int32_t wasRestoring = binaryRestore.exchange(1);
    std::atomic_ref<int32_t>(store->cancelSmoothing).store(1);
    const unsigned char* bytes = static_cast<const unsigned char*>(state);
    int32_t offset = 0;
    for (;;) {
        // With a known size, first the length word and then the whole padded record must fit.
        // Records already applied stay in effect when this check fails.
        if (size >= 0 && offset + 2 > size) {
            PX_STD::print("ALERT! PX_ParaMan::setBinaryState: records run past %d bytes", size);
            break;
        }
        const int32_t length = readWord16(bytes + offset);
        if (length == 0) break;
        if (size >= 0 && offset + 4 + padded(length) > size) {
            PX_STD::print("ALERT! PX_ParaMan::setBinaryState: records run past %d bytes", size);
            break;
        }
        const int32_t number = readWord16(bytes + offset + 2);
        const unsigned char* data = bytes + offset + 4;
        // The offset moves on before the record is used, so each record skipped below still
        // reaches the next one.
        offset += 4 + padded(length);
        if (number == kBinaryVersionRecord) {
            if (length >= 4) {
                int32_t version = 0;
                std::memcpy(&version, data, sizeof(version));
                setPatchVersion(version, false);
            }
            continue;
        }
        // Reserved numbers are skipped without a message, numbers past count with one, and locked
        // parameters keep their values.
        if (number >= kBinaryReservedRecords) continue;
        if (number >= count) {
            PX_STD::print("PX_ParaMan::setBinaryState: no parameter %d", number);
            continue;
        }
        const ParameterInfo& info = params_Info[number];
        if (info.flags & PX_ParamFlag::Locked) continue;
        const uint32_t kind = info.getKind();
        if (kind == k_integer || kind == k_float || kind == k_floatNoStore || kind == k_paramRef) {
            if (length != 4) {
                PX_STD::print("PX_ParaMan::setBinaryState: record of %d bytes for %s", length, info.longName);
                continue;
            }
            float value = 0.0f;
            std::memcpy(&value, data, sizeof(value));
            setParameter(number, value, kDefaultRate, true);
        } else if (kind == k_complex) {
            // The record's own length, so that a short record is never read past its end.
            setParameterValueComplex(number, data, length);
        }
    }
    // immediate is raised only after every record has been applied.
    std::atomic_ref<int32_t>(store->immediate).store(1);
    binaryRestore.store(wasRestoring);
    broadcast(0, kMessageStateRead, kRevision, nullptr);
}
