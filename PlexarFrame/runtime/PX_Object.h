// PX_Object: root of every long-lived framework object.
// An object carries a type mask of kind bits and may be registered with one PX_ObjectHost, which
// delivers broadcast messages to the registered objects whose mask matches. The object does not
// own its host and the host does not own its objects. No locking: a host and its objects are
// used from one thread at a time (callers that share them serialise the access).
#pragma once

#include <cstdint>

class PX_ObjectHost;

class PX_Object {
public:
    // Message numbers every object understands; the others belong to the subsystems using them.
    static constexpr int32_t kMessageHostGone = 0;
    static constexpr int32_t kMessageCallBack = 26;

    // Kind bits of the type mask, as the classes that own them set them.
    static constexpr uint32_t kTypeAudioMan = 0x1;
    static constexpr uint32_t kTypeAudioObject = 0x2;
    static constexpr uint32_t kTypeCircuit = 0x4;
    static constexpr uint32_t kTypeCoreModule = 0x8;
    static constexpr uint32_t kTypeViewMan = 0x200;
    static constexpr uint32_t kTypeGuiObject = 0x400;
    static constexpr uint32_t kTypeViewControl = 0x800;
    static constexpr uint32_t kTypeGraphic = 0x1000;
    static constexpr uint32_t kTypeColour = 0x2000;
    static constexpr uint32_t kTypeStateFlagA = 0x100000;
    static constexpr uint32_t kTypeImmutable = 0x200000;
    static constexpr uint32_t kTypeShape = 0x400000;

    PX_Object() = default;
    // Registers at once with a non-null host; the host therefore records the mask 0.
    explicit PX_Object(PX_ObjectHost* host);
    PX_Object(const PX_Object&) = delete;
    PX_Object& operator=(const PX_Object&) = delete;

    // Unregisters from the host, if any.
    virtual ~PX_Object();

    // Leaves the current host (if any) and registers with the new one when it is not null.
    virtual void setHost(PX_ObjectHost* newHost);
    // Asks the host to deliver the message to every matching registered object but this one;
    // nothing happens without a host. The argument and the pointer are pointer-sized.
    virtual void broadcast(uint32_t mask, int32_t message, intptr_t argument, void* pointer);
    // Message 0: the host is gone (forgotten without a call back). Message 26: answers the sender
    // at once with (this, argument as the message, 26, pointer). Others are ignored here.
    virtual void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer);
    virtual const char* getName() const;

    uint32_t typeMask = 0;
    PX_ObjectHost* host = nullptr;
};
