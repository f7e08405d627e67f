// PX_InterComObject: the module "iCom" that carries short text messages between an instance's
// editor and its audio side through the parameter system. The editor writes a message into the
// text parameter "iMSG" and the module delivers it at once on the writer's thread; the audio side
// queues messages for the editor in a ring of fixed slots, which the editor drains through the
// meter "MSGqd" (count) and the text parameter "iMSGt" (the next message). A message is the text
// "\@<addressees>\#<subject>\+<body>". The core owns the module (one per instance, for its whole
// life); the module owns its ring. One process-wide lock guards every ring and the editor's poll.
#pragma once

#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class PX_InterComObject;

// Limits of a message: at most 8 addressees of 32 bytes each and a subject of 32 characters.
constexpr int32_t InterCom_MAX_ADDRESSES = 8;
constexpr int32_t InterCom_ADDRESSEE_LENGTH = 32;
constexpr int32_t InterCom_SUBJECT_LENGTH = 32;

// What the module needs of its core to deliver a message on the audio side. The core implements
// it next to PX_AudioMan; the module finds it on its core by dynamic_cast, so a core without it
// delivers only to the type names. Same thread as the delivery.
class PX_IInterComCore {
public:
    virtual ~PX_IInterComCore() = default;
    // The module whose long or short name is the text, null when none.
    virtual PX_AudioObject* findModule(const char* name) = 0;
    // A message for "Preferences" that no module took: the core hands it to its shared audio
    // preferences' receiveCom with itself as parameter provider and its file system.
    virtual void receivePreferencesMessage(const char* subject, const char* body,
                                           PX_InterComObject* interCom) = 0;
};

class PX_InterComObject : public PX_AudioObject {
public:
    static constexpr int32_t kDefaultCapacity = 64;
    static constexpr int32_t kDefaultMessageLength = 512;
    // The bodies a delivery decodes are cut to this many bytes, terminator included.
    static constexpr int32_t kBodyCapacity = 1024;
    static constexpr int32_t kSubjectCapacity = InterCom_SUBJECT_LENGTH + 1;
    static constexpr int32_t kNumTypeNames = 16;

    // Own parameters.
    enum : int32_t { kParamMessage = 0, kParamTransmit = 1, kParamQueued = 2, kNumParameters = 3 };

    // The module is always named "iCom" (the name argument is not used). A message length of 416
    // or less fails the assertion on the room an encoded message needs (it throws).
    PX_InterComObject(PX_AudioMan* core, const char* name, int32_t capacity = kDefaultCapacity,
                      int32_t messageLength = kDefaultMessageLength);
    ~PX_InterComObject() override;

    //--- module operations ---------------------------------------------------------------------
    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    // "iMSG" and "iMSGt" with their maximum set to the message length - 1, "MSGqd" with the
    // capacity; null for other indexes.
    const ParameterInfo* getParameterInfo(int32_t index) override;
    // "MSGqd" reads the queued count directly; the texts have no cell, so every text written to
    // "iMSG" reaches complexParameterChanged whole.
    void* getValueCell(int32_t index) override;
    // "iMSGt": takes the oldest queued message off the ring and answers its text, which stays valid
    // until the slot is written again; the caller copies it while it holds getLock(). Null when
    // nothing is queued or for another index. any thread, may lock.
    void* getParameterData(int32_t index) override;
    // "iMSG": decodes the text (at most the message length) and delivers it: a broadcast of
    // message 3 to the type names, then each other addressee by name. Runs on the writer's thread
    // without the lock, so receivers may queue answers.
    void complexParameterChanged(int32_t* index, const char* data, int32_t length) override;

    //--- what receivers read during a delivery -------------------------------------------------
    // The subject and body of the message being delivered; null outside a delivery.
    virtual const char* getSubject() const { return currentSubject; }
    virtual const char* getBody() const { return currentBody; }

    //--- queueing for the editor ---------------------------------------------------------------
    // Puts "\@addressees\#subject\+body" (cut to the message length) into the next slot; a full
    // ring loses its oldest message ("numMessagesQueued >= maxNumMessages"). any thread but the
    // audio thread, may lock.
    void sendMessage(const char* addressees, const char* subject, const char* body);
    // The same for the audio thread, realtime-safe: it only tries the lock and logs nothing. False
    // when the lock was busy and the message was dropped; drops and overwrites are logged by the
    // next sendMessage or take.
    bool sendMessageRealtime(const char* addressees, const char* subject, const char* body);

    //--- inspection ------------------------------------------------------------------------------
    float getQueued() const {
        return std::atomic_ref<float>(const_cast<float&>(queued)).load(std::memory_order_relaxed);
    }
    int32_t getReadSlot() const { return readSlot; }
    int32_t getWriteSlot() const { return writeSlot; }
    int32_t getCapacity() const { return capacity; }
    int32_t getMessageLength() const { return messageLength; }

    // The process-wide InterCom lock: every ring and the editor's poll. Recursive, so that a poll
    // that holds it can take messages through getParameterData.
    static std::recursive_mutex& getLock();
    // The n-th type name ("AudioMan" for bit 0 ... "ViewSceneObject" for bit 15), null outside.
    static const char* getTypeName(int32_t n);
    // The type-mask bit a name stands for, 0 when it is no type name (exact comparison).
    static uint32_t typeBitOf(const char* name);

private:
    // The ring's part of sendMessage; the lock is held by the caller.
    void queueLocked(const char* addressees, const char* subject, const char* body, bool mayLog);
    void logDeferredLocked();
    void deliverByName(const char* name);

    // The value of "MSGqd": written under the ring's lock, read by the meter poll on the audio
    // thread without it (relaxed atomic access).
    float queued = 0.0f;
    void setQueued(float value) { std::atomic_ref<float>(queued).store(value, std::memory_order_relaxed); }
    int32_t readSlot = 0;
    int32_t writeSlot = 0;
    int32_t capacity = 0;
    int32_t messageLength = 0;
    char* ring = nullptr; // capacity x messageLength bytes
    const char* currentSubject = nullptr;
    const char* currentBody = nullptr;
    ParameterInfo parameters[kNumParameters];
    std::atomic<int32_t> realtimeDrops{0};
    std::atomic<int32_t> realtimeOverwrites{0};
};

//--- the message text ------------------------------------------------------------------------
// Writes "\@addressees\#subject\+body" into out (outSize bytes, terminator included), cut to fit
// without a log line; null texts count as empty. Returns the characters written.
int32_t encodeInterComMessage(char* out, int32_t outSize, const char* addressees, const char* subject,
                              const char* body);
// The length of the encoded text before any cut.
int32_t getInterComMessageLength(const char* addressees, const char* subject, const char* body);
// Splits a message into up to 8 addressee slots of 32 bytes, the subject and the body (each
// emptied first, each cut to its capacity); reads up to the text's terminator or maxLength
// characters. Text before the first marker belongs to the body; a backslash before any other
// character is an ordinary character. Returns the number of addressees, at most 8.
int32_t decodeInterComMessage(char (*addressees)[InterCom_ADDRESSEE_LENGTH], char* subject,
                              int32_t subjectSize, char* body, int32_t bodySize, const char* text,
                              int32_t maxLength);
