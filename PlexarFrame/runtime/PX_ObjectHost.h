// PX_ObjectHost: registry of objects that broadcast messages reach by type mask.
// Holds {object, type mask at registration} pairs in a tracked, 16-byte aligned array that grows
// in steps of 10 up to 1000, of 1000 up to 10000 and of 10000 up to 100000 pairs. It owns the
// array, never the objects: at its destruction every object still registered is told that its host
// is gone. No locking; one thread at a time (callers that share a host serialise the access).
#pragma once

#include "PlexarFrame/runtime/PX_Object.h"

#include <cstdint>

class PX_ObjectHost {
public:
    struct Entry {
        PX_Object* object;
        uint32_t typeMask; // the object's mask when it registered
    };

    // The growth rule stops here; a registration beyond it is refused with a log line.
    static constexpr int32_t kMaximumCapacity = 100000;

    explicit PX_ObjectHost(int32_t initialCapacity, const char* hostName = "ObjectHost");
    PX_ObjectHost(const PX_ObjectHost&) = delete;
    PX_ObjectHost& operator=(const PX_ObjectHost&) = delete;

    // Tells every registered object, in array order, that the host is gone (message 0 with the
    // host as pointer) and logs it by name; then frees the array.
    virtual ~PX_ObjectHost();

    // Appends {object, its current mask}, growing first when the array is nearly full. Neither
    // checks for duplicates nor writes the object's host field (the object's setHost does).
    virtual void registerObject(PX_Object* object);
    // Moves the last pair into the place of the first pair holding the object; clears the object's
    // host field whether it was found or not.
    virtual void unregisterObject(PX_Object* object);
    // Calls receive on every registered object but the sender, in array order: all of them with
    // mask 0, else those whose registered mask shares a bit with the mask. Objects registered
    // during the broadcast are reached.
    virtual void broadcast(PX_Object* sender, uint32_t mask, int32_t message, intptr_t argument,
                           void* pointer);

    void setName(const char* hostName);
    const char* getName() const { return name; }

    Entry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    char name[32] = {};

private:
    static int32_t nextCapacity(int32_t current);
    void grow();
};
