// PX_InterComObject: the module that carries text messages between the audio side and the editor.
// What the other modules use of it: while it delivers a message (message 3 of its broadcast), the
// receivers read the message's subject and body from it. The texts belong to the InterCom module
// and are valid only during the delivery. Same thread as the delivery.
#pragma once

#include "PX_AudioObject.h"

class PX_InterComObject : public PX_AudioObject {
public:
    using PX_AudioObject::PX_AudioObject;

    // The subject and body of the message being delivered.
    virtual const char* getSubject() const = 0;
    virtual const char* getBody() const = 0;
};
