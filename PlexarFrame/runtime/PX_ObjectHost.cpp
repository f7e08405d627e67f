/*
 * Keeps registrations in a flat array. registerObject appends, growing by the nextCapacity steps,
 * and unregisterObject fills the gap with the last pair. broadcast walks the array and filters by
 * the registered masks.
 */
#include "PlexarFrame/runtime/PX_ObjectHost.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstdio>
#include <cstring>

PX_ObjectHost::PX_ObjectHost(int32_t initialCapacity, const char* hostName) {
    setName(hostName);
    // A host made with capacity 0 keeps entries null until the first registration grows it to 10.
    if (initialCapacity < 0) {
        PX_STD::print("PX_ObjectHost %s: capacity %d taken as 0", name, initialCapacity);
        initialCapacity = 0;
    }
    if (initialCapacity > kMaximumCapacity) initialCapacity = kMaximumCapacity;
    capacity = initialCapacity;
    if (capacity > 0) {
        const std::size_t bytes = sizeof(Entry) * static_cast<std::size_t>(capacity);
        entries = static_cast<Entry*>(PX_MALLOC(bytes));
        std::memset(entries, 0, bytes);
    }
}

PX_ObjectHost::~PX_ObjectHost() {
    for (int32_t i = 0; i < count; ++i) {
        PX_Object* object = entries[i].object;
        if (!object) continue;
        // The base PX_Object::receive clears the object's host pointer without unregistering, so
        // count stays fixed over this loop and a later object destructor makes no call on this
        // host.
        object->receive(nullptr, PX_Object::kMessageHostGone, 0, this);
        PX_STD::print("Object still alive while shutting down: %s", object->getName());
    }
    if (entries) PX_FREE(entries);
    entries = nullptr;
    count = 0;
}

void PX_ObjectHost::setName(const char* hostName) {
    std::strncpy(name, hostName ? hostName : "", sizeof(name) - 1);
    name[sizeof(name) - 1] = 0;
}

// Steps of 10 up to 1000, then 1000 up to 10000, then 10000 up to the bound: a host made for 100
// grows to 110, 120, ... 1000, 2000, ... 10000, 20000, ... 100000.
int32_t PX_ObjectHost::nextCapacity(int32_t current) {
    if (current < 1000) return current + 10;
    if (current < 10000) return current + 1000;
    if (current < kMaximumCapacity) return current + 10000;
    return current;
}

void PX_ObjectHost::grow() {
    const int32_t newCapacity = nextCapacity(capacity);
    if (newCapacity == capacity) return;
    const std::size_t bytes = sizeof(Entry) * static_cast<std::size_t>(newCapacity);
    Entry* grown = static_cast<Entry*>(PX_MALLOC(bytes));
    std::memset(grown, 0, bytes);
    if (count > 0) std::memcpy(grown, entries, sizeof(Entry) * static_cast<std::size_t>(count));
    if (entries) PX_FREE(entries);
    entries = grown;
    capacity = newCapacity;
}

void PX_ObjectHost::registerObject(PX_Object* object) {
    if (!object) {
        PX_STD::print("PX_ObjectHost %s: registerObject without an object", name);
        return;
    }
    // Grows while one slot is still free: with capacity 100 the 100th object (count 99) triggers
    // growth to 110. At 100000 growth does nothing, so the last slot is still used and only the
    // next registration is refused.
    if (count >= capacity - 1) {
        PX_STD::print("Number of Objects exceeded %d. Please increase initial size in PX_Host!", capacity);
        grow();
    }
    if (count >= capacity) {
        PX_STD::print("PX_ObjectHost %s is full (%d objects), %s not registered", name, capacity,
                      object->getName());
        return;
    }
    entries[count].object = object;
    // The mask is taken once here; a later change of the object's typeMask does not change which
    // broadcasts reach it.
    entries[count].typeMask = object->typeMask;
    ++count;
}

void PX_ObjectHost::unregisterObject(PX_Object* object) {
    if (!object) return;
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].object != object) continue;
        entries[i] = entries[count - 1];
        entries[count - 1] = Entry{nullptr, 0};
        --count;
        break;
    }
    // Cleared even when the object was not found, so an object unregistered twice ends with no
    // host either way.
    object->host = nullptr;
}

void PX_ObjectHost::broadcast(PX_Object* sender, uint32_t mask, int32_t message, intptr_t argument,
                              void* pointer) {
    // count and entries are read afresh at every step: receivers may register or unregister.
    for (int32_t i = 0; i < count; ++i) {
        const Entry entry = entries[i];
        if (!entry.object || entry.object == sender) continue;
        // With mask 0x400, an entry registered with 0x401 is reached and one with 0x800 is not.
        if (mask != 0 && (entry.typeMask & mask) == 0) continue;
        entry.object->receive(sender, message, argument, pointer);
    }
}
