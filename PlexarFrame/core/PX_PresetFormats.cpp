/*
 * Keeps up to eight extension-to-reader pairs in a fixed table behind one mutex, inside a
 * function-local static built on first use. registerReader fills, replaces or frees slots.
 * hasReader and readState look a reader up under the lock. readState then calls the reader outside
 * the lock and turns any failure or exception into false with an empty state.
 */
#include "PlexarFrame/core/PX_PresetFormats.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>
#include <exception>
#include <mutex>

namespace PX_PresetFormats {

namespace {

constexpr int kMaxKinds = 8;

struct Kind {
    // registerReader refuses extensions of 16 characters or more, so the terminator always fits
    // when Strcpy copies one in.
    char extension[16];
    // A null reader marks the slot free; every scan tests it before comparing the extension, so
    // leftover text in a freed slot never matches.
    Reader reader;
};

struct Registry {
    std::mutex lock;
    Kind kinds[kMaxKinds] = {};
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Caller holds r.lock. Scans all eight slots and returns the first live match, or null.
Reader find(Registry& r, const char* extension) {
    for (const Kind& kind : r.kinds)
        if (kind.reader && std::strcmp(kind.extension, extension) == 0) return kind.reader;
    return nullptr;
}

} // namespace

void registerReader(const char* extension, Reader reader) {
    if (!extension || !*extension || std::strlen(extension) >= sizeof(Kind::extension)) {
        PX_STD::print("PX_PresetFormats: no usable extension to register");
        return;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // One pass both looks for this extension and remembers the first free slot. The free slot is
    // used only when the extension is absent, so an extension never takes two slots.
    Kind* free = nullptr;
    for (Kind& kind : r.kinds) {
        if (kind.reader && std::strcmp(kind.extension, extension) == 0) {
            kind.reader = reader;
            return;
        }
        if (!kind.reader && !free) free = &kind;
    }
    // A null reader for an unregistered extension has nothing to remove and uses no slot.
    if (!reader) return;
    if (!free) {
        PX_STD::print("PX_PresetFormats: no room for the reader of %s", extension);
        return;
    }
    PX_STD::Strcpy(free->extension, extension);
    free->reader = reader;
}

bool hasReader(const char* extension) {
    if (!extension) return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return find(r, extension) != nullptr;
}

bool readState(const char* extension, const char* data, std::size_t size, std::string& state) noexcept {
    state.clear();
    if (!extension) return false;
    Reader reader = nullptr;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> hold(r.lock);
        // The reader is copied out and called after the lock is released, so a slow or throwing
        // reader never holds the registry mutex.
        reader = find(r, extension);
    }
    if (!reader) {
        PX_STD::print("PX_PresetFormats: no reader for %s files", extension);
        return false;
    }
    try {
        if (reader(data, size, state)) return true;
        PX_STD::print("PX_PresetFormats: the %s file holds no state", extension);
    } catch (const char* message) {
        PX_STD::print("PX_PresetFormats: '%s' while reading a %s file", message ? message : "", extension);
    } catch (const std::exception& e) {
        PX_STD::print("PX_PresetFormats: '%s' while reading a %s file", e.what(), extension);
    } catch (...) {
        PX_STD::print("PX_PresetFormats: an unknown exception while reading a %s file", extension);
    }
    // A failing or throwing reader may have left part of its output, so every false answer comes
    // with an empty state.
    state.clear();
    return false;
}

} // namespace PX_PresetFormats
