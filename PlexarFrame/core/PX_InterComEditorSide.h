// PX_InterComEditorSide: the editor's half of the InterCom. Sending encodes a message and writes
// it into "iCom"/"iMSG"; polling drains the audio side's ring through "iCom"/"MSGqd" and
// "iCom"/"iMSGt" and delivers each message to the view manager, a broadcast or a control. The
// editor's bridge to the audio side derives from it and answers the hooks through its parameter
// access and its object tree. The poll copies the queued messages out under the process-wide
// InterCom lock and delivers them after releasing it, so a receiver may send or poll again.
// editor thread only.
#pragma once

#include <cstdint>

class PX_InterComEditorSide {
public:
    // A message longer than this (after encoding) is refused by the sender: the module takes at
    // most its message length - 1 characters.
    static constexpr int32_t kMaxSentLength = 511;
    // Messages taken by the poll are decoded with this maximum.
    static constexpr int32_t kMaxPolledLength = 1024;

    enum class QueueAnswer : int32_t { kValue, kNoParameter, kNoValue };

    virtual ~PX_InterComEditorSide() = default;

    // Refuses (logged) a missing "iMSG", a subject or an addressee list over 32 characters and a
    // message over kMaxSentLength characters; otherwise writes the encoded text into "iMSG".
    // True when it was written.
    bool sendInterComMessage(const char* addressees, const char* subject, const char* body);
    // Takes every queued message and delivers it; answers the number delivered. Called on every
    // tick of the editor's timer.
    int32_t pollInterComMessages();

protected:
    //--- the parameters of "iCom" as the editor reaches them -----------------------------------
    virtual bool hasMessageParameter() = 0;
    virtual void writeMessageParameter(const char* text) = 0;
    // The value of "MSGqd" into queued.
    virtual QueueAnswer readQueuedCount(float& queued) = 0;
    // The data of "iMSGt": the next message text, null when none is left.
    virtual const char* takeQueuedMessage() = 0;

    //--- the receivers -------------------------------------------------------------------------
    // Messages addressed to "ViewMan": the view manager's own receive, and no broadcast.
    virtual void receiveViewManMessage(const char* subject, const char* body) = 0;
    // Message 3 with the mask of the other type names, in the editor's object host.
    virtual void broadcastInterComMessage(uint32_t mask, const char* subject, const char* body) = 0;
    // An addressee that is no type name: the control of that name gets the message through its
    // InterCom hook; nothing when there is none.
    virtual void deliverToControl(const char* name, const char* subject, const char* body) = 0;
};
