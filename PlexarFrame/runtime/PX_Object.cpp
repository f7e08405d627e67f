/*
 * Ties an object to at most one host: construction, setHost and destruction register and
 * unregister it, and receive handles the two messages every object understands.
 */
#include "PlexarFrame/runtime/PX_Object.h"

#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "PlexarFrame/runtime/PX_STD.h"

PX_Object::PX_Object(PX_ObjectHost* newHost) : host(newHost) {
    if (host) host->registerObject(this);
}

PX_Object::~PX_Object() {
    if (host) host->unregisterObject(this);
}

void PX_Object::setHost(PX_ObjectHost* newHost) {
    if (host) host->unregisterObject(this);
    host = newHost;
    if (host) host->registerObject(this);
}

void PX_Object::broadcast(uint32_t mask, int32_t message, intptr_t argument, void* pointer) {
    if (host) host->broadcast(this, mask, message, argument, pointer);
}

void PX_Object::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // The host sends this while it is destroyed; only the pointer is dropped, so the destructor
    // later makes no call on the gone host.
    if (message == kMessageHostGone) {
        host = nullptr;
        return;
    }
    if (message != kMessageCallBack) return;
    if (!sender) {
        PX_STD::print("PX_Object::receive: call back without a sender ignored by %s", getName());
        return;
    }
    // A call back asking for message 26 would make two objects answer each other for ever.
    if (argument == kMessageCallBack) {
        PX_STD::print("PX_Object::receive: call back asking for message 26 ignored by %s", getName());
        return;
    }
    // For example receive(s, 26, 5, p) answers s->receive(this, 5, 26, p); the argument is
    // narrowed to 32 bits to become the message.
    sender->receive(this, static_cast<int32_t>(argument), kMessageCallBack, pointer);
}

const char* PX_Object::getName() const {
    return "Object";
}
