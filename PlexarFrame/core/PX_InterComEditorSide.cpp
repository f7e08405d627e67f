/*
 * Sends and polls InterCom messages for the editor through hooks that a derived class supplies.
 * Sending checks the lengths, encodes the message and writes it as one text into the message
 * parameter. Polling reads the queued count and takes that many texts while holding the InterCom
 * lock, then decodes and routes each one after the lock is released. Type-name addressees go to
 * the view manager or into a broadcast, and every other addressee goes to a named control.
 */
#include "PlexarFrame/core/PX_InterComEditorSide.h"

#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <mutex>
#include <string>
#include <vector>

bool PX_InterComEditorSide::sendInterComMessage(const char* addressees, const char* subject,
                                                const char* body) {
    if (!hasMessageParameter()) {
        PX_STD::print("CAN'T FIND iCom:iMSG");
        return false;
    }
    if (PX_STD::Strlen(subject) > InterCom_SUBJECT_LENGTH) {
        PX_STD::print(
            "this subject string will explode in your face (32 chars max). will return instead.. it's "
            "for your own good. trust me.");
        return false;
    }
    if (PX_STD::Strlen(addressees) > InterCom_ADDRESSEE_LENGTH) {
        PX_STD::print("this addressee string will explode in your face (32 chars max). will return instead.. "
                      "it's for your own good. trust me.");
        return false;
    }
    // The 6 counts the three two-character markers: addressees "ViewMan", subject "open" and body
    // "x" give 6 + 7 + 4 + 1 = 18.
    const int32_t length = getInterComMessageLength(addressees, subject, body);
    if (length > kMaxSentLength) {
        PX_STD::print("PX_InterComEditorSide: a message of %d characters does not fit the InterCom (%d max), "
                      "not sent: %s",
                      length, kMaxSentLength, subject);
        return false;
    }
    char text[kMaxSentLength + 1];
    encodeInterComMessage(text, sizeof text, addressees, subject, body);
    writeMessageParameter(text);
    return true;
}

int32_t PX_InterComEditorSide::pollInterComMessages() {
    std::vector<std::string> taken;
    {
        // The count is read and every text is copied out under the shared lock, since a text that
        // a hook hands back may be reused once the lock is gone.
        std::lock_guard<std::recursive_mutex> lock(PX_InterComObject::getLock());
        float queued = 0.0f;
        const QueueAnswer answer = readQueuedCount(queued);
        if (answer == QueueAnswer::kNoParameter) {
            PX_STD::print("can't find InterCom message queue parameter");
            return 0;
        }
        if (answer == QueueAnswer::kNoValue) {
            PX_STD::print("can't get InterCom message queue value");
            return 0;
        }
        // The float count is truncated toward zero. A negative value makes the loop take nothing,
        // and the reserve below is guarded against it.
        const int32_t count = static_cast<int32_t>(queued);
        if (count == 0) return 0;
        PX_STD::print("%d messages Queued (%f)", count, queued);
        taken.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
        for (int32_t i = 0; i < count; ++i) {
            const char* text = takeQueuedMessage();
            if (!text) break;
            std::size_t length = 0;
            while (length < static_cast<std::size_t>(kMaxPolledLength) && text[length]) ++length;
            taken.emplace_back(text, length);
        }
    }

    // Delivered without the lock: a receiver may answer through the InterCom at once.
    for (const std::string& message : taken) {
        char addressees[InterCom_MAX_ADDRESSES][InterCom_ADDRESSEE_LENGTH];
        char subject[PX_InterComObject::kSubjectCapacity];
        char body[kMaxPolledLength];
        const int32_t count = decodeInterComMessage(addressees, subject, sizeof subject, body, sizeof body,
                                                    message.c_str(), kMaxPolledLength);
        uint32_t mask = 0;
        bool handled[InterCom_MAX_ADDRESSES] = {};
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t bit = PX_InterComObject::typeBitOf(addressees[i]);
            mask |= bit;
            handled[i] = bit != 0;
        }
        // When ViewMan is in the mask, the message goes only to the view manager, and the other
        // type names of that message get no broadcast. For example, "ViewMan,AudioMixer" reaches
        // the view manager alone.
        const uint32_t viewManBit = PX_InterComObject::typeBitOf("ViewMan");
        if (mask & viewManBit)
            receiveViewManMessage(subject, body);
        else if (mask != 0)
            broadcastInterComMessage(mask, subject, body);
        // Addressees that matched no type name, such as a control's own name, go one by one to
        // deliverToControl.
        for (int32_t i = 0; i < count; ++i)
            if (!handled[i]) deliverToControl(addressees[i], subject, body);
    }
    return static_cast<int32_t>(taken.size());
}
