/*
 * Carries InterCom messages as text built from marker pairs, stored in a ring of fixed-length
 * slots, and routes the messages the editor writes in. Senders encode into the ring under one
 * process-wide recursive lock and raise the queued count. The editor takes slots through the
 * transmit parameter's data, and each take advances the read slot. A message written into the
 * message parameter is decoded and sent to module types in one broadcast and to other names by
 * lookup in the core. The realtime send only tries the lock and leaves its log lines to the next
 * locking call.
 */
#include "PlexarFrame/core/PX_InterComObject.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace {

// Index n maps to the bit 1 << n in typeBitOf, so "ViewMan", the ninth name, is bit 0x100.
const char* const kTypeNames[PX_InterComObject::kNumTypeNames] = {
    "AudioMan",    "AudioObject", "AudioCircuit", "AudioMetaProcess", "AudioModulator", "AudioMixer",
    "AudioEffect", "AudioProxy",  "ViewMan",      "ViewObject",       "ViewControl",    "ViewGraphic",
    "ViewColour",  "ViewSurface", "ViewFilter",   "ViewSceneObject"};

// The static records; the module puts its sizes into its own copies.
const ParameterInfo kParameterTable[PX_InterComObject::kNumParameters] = {
    ParameterInfo("iMSG", "intercom MSG", 0x604, 0.0f, 1.0f, 1.0f).withFlags(0x8001180),
    ParameterInfo("iMSGt", "MSG transmit", 0x604, 0.0f, 1.0f, 1.0f).withFlags(0x8000180),
    ParameterInfo("MSGqd", "messages queued", k_meter, 0.0f, 1.0f, 0.0f),
};

// Appends characters of text to out at *used while they fit (outSize bytes, terminator included).
void appendCut(char* out, int32_t outSize, int32_t* used, const char* text) {
    // Writes no terminator itself; the encoder adds it once at the end.
    if (!text) return;
    while (*text && *used < outSize - 1) out[(*used)++] = *text++;
}

// One output of the decoder: a buffer that drops what does not fit and stays terminated.
struct DecodeTarget {
    char* text = nullptr;
    int32_t size = 0;
    int32_t used = 0;

    void open(char* buffer, int32_t bufferSize) {
        text = buffer;
        size = bufferSize;
        // Opening starts after any text the buffer already holds, so a repeated marker of the same
        // kind appends to that output instead of replacing it.
        used = buffer ? PX_STD::Strlen(buffer) : 0;
    }
    void put(char c) {
        if (!text || used >= size - 1) return;
        text[used++] = c;
        text[used] = 0;
    }
};

// Puts the current subject and body back however a delivery ends.
struct DeliveryScope {
    // These are references to the object's current pair, and the destructor restores them even
    // when a receiver reenters with a delivery of its own.
    const char*& subject;
    const char*& body;
    const char* savedSubject;
    const char* savedBody;
    DeliveryScope(const char*& s, const char*& b, const char* newSubject, const char* newBody)
        : subject(s), body(b), savedSubject(s), savedBody(b) {
        subject = newSubject;
        body = newBody;
    }
    ~DeliveryScope() {
        subject = savedSubject;
        body = savedBody;
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;
};

} // namespace

//--- the message text ------------------------------------------------------------------------

int32_t getInterComMessageLength(const char* addressees, const char* subject, const char* body) {
    return 6 + PX_STD::Strlen(addressees) + PX_STD::Strlen(subject) + PX_STD::Strlen(body);
}

int32_t encodeInterComMessage(char* out, int32_t outSize, const char* addressees, const char* subject,
                              const char* body) {
    if (!out || outSize < 1) return 0;
    int32_t used = 0;
    // Produces "\@addressees\#subject\+body"; for example, "ViewMan", "open" and "x" give
    // "\@ViewMan\#open\+x", which is 18 characters.
    appendCut(out, outSize, &used, "\\@");
    appendCut(out, outSize, &used, addressees);
    appendCut(out, outSize, &used, "\\#");
    appendCut(out, outSize, &used, subject);
    appendCut(out, outSize, &used, "\\+");
    appendCut(out, outSize, &used, body);
    // used stays below outSize, so the terminator always fits and the return value is the number
    // of characters kept.
    out[used] = 0;
    return used;
}

int32_t decodeInterComMessage(char (*addressees)[InterCom_ADDRESSEE_LENGTH], char* subject,
                              int32_t subjectSize, char* body, int32_t bodySize, const char* text,
                              int32_t maxLength) {
    // Every output starts empty, which DecodeTarget::open relies on so that the first open begins
    // at the start of each buffer.
    if (addressees)
        for (int32_t i = 0; i < InterCom_MAX_ADDRESSES; ++i) addressees[i][0] = 0;
    if (subject && subjectSize > 0) subject[0] = 0;
    if (body && bodySize > 0) body[0] = 0;
    if (!text) return 0;

    DecodeTarget output;
    output.open(body, bodySize);
    int32_t count = 0;
    bool addresseeMode = false;
    auto openNextAddressee = [&]() {
        // Addressees beyond InterCom_MAX_ADDRESSES are still counted, but they go to a null target
        // and are lost.
        ++count;
        if (addressees && count <= InterCom_MAX_ADDRESSES)
            output.open(addressees[count - 1], InterCom_ADDRESSEE_LENGTH);
        else
            output.open(nullptr, 0); // beyond the eighth: dropped
    };
    for (int32_t i = 0; i < maxLength && text[i]; ++i) {
        const char c = text[i];
        // A backslash followed by anything other than @, # or + stays an ordinary character, and
        // so does a backslash in the last allowed position.
        const char marker = (c == '\\' && i + 1 < maxLength) ? text[i + 1] : 0;
        if (marker == '@') {
            openNextAddressee();
            addresseeMode = true;
            ++i;
        } else if (marker == '#') {
            output.open(subject, subjectSize);
            addresseeMode = false;
            ++i;
        } else if (marker == '+') {
            output.open(body, bodySize);
            addresseeMode = false;
            ++i;
        } else if (c == ',' && addresseeMode) {
            openNextAddressee();
        } else {
            output.put(c);
        }
    }
    return count < InterCom_MAX_ADDRESSES ? count : InterCom_MAX_ADDRESSES;
}

//--- the module ------------------------------------------------------------------------------

std::recursive_mutex& PX_InterComObject::getLock() {
    // One lock, built on first use, serves every InterCom object and the editor side's poll; being
    // recursive, it can be taken again by the thread that holds it.
    static std::recursive_mutex lock;
    return lock;
}

const char* PX_InterComObject::getTypeName(int32_t n) {
    return n >= 0 && n < kNumTypeNames ? kTypeNames[n] : nullptr;
}

// Returns 0 for null or for an unknown name, and callers treat such a name as one to look up
// elsewhere.
uint32_t PX_InterComObject::typeBitOf(const char* name) {
    if (!name) return 0;
    for (int32_t n = 0; n < kNumTypeNames; ++n)
        if (PX_STD::Strcmp(name, kTypeNames[n]) == 0) return 1u << n;
    return 0;
}

PX_InterComObject::PX_InterComObject(PX_AudioMan* core, const char*, int32_t inMaxMessages,
                                     int32_t inMaxMessageLength)
    : PX_AudioObject(core, "iCom") {
    // clang-format off
    PX_ASSERT(inMaxMessageLength > ( InterCom_MAX_ADDRESSES * InterCom_ADDRESSEE_LENGTH + InterCom_SUBJECT_LENGTH + 128 ));
    // clang-format on
    if (inMaxMessages < 1) {
        // A ring needs at least one slot, because slot indices are taken modulo capacity.
        PX_STD::print("PX_InterComObject: a ring of %d messages refused, 1 taken", inMaxMessages);
        inMaxMessages = 1;
    }
    configure(kTypeCoreModule, kNumParameters, 0, 0, 0);
    capacity = inMaxMessages;
    messageLength = inMaxMessageLength;
    ring = static_cast<char*>(
        PX_MALLOC(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(messageLength)));
    std::memset(ring, 0, static_cast<std::size_t>(capacity) * static_cast<std::size_t>(messageLength));
    for (int32_t i = 0; i < kNumParameters; ++i) parameters[i] = kParameterTable[i];
    parameters[kParamMessage].maxValue = static_cast<float>(messageLength - 1);
    parameters[kParamTransmit].maxValue = static_cast<float>(messageLength - 1);
    parameters[kParamQueued].maxValue = static_cast<float>(capacity);
}

PX_InterComObject::~PX_InterComObject() {
    std::lock_guard<std::recursive_mutex> lock(getLock());
    PX_FREE(ring);
    ring = nullptr;
}

const ParameterInfo* PX_InterComObject::getParameterInfo(int32_t index) {
    return index >= 0 && index < kNumParameters ? &parameters[index] : nullptr;
}

void* PX_InterComObject::getValueCell(int32_t index) {
    return index == kParamQueued ? &queued : nullptr;
}

void* PX_InterComObject::getParameterData(int32_t index) {
    if (index != kParamTransmit) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(getLock());
    logDeferredLocked();
    if (!(queued > 0.5f)) return nullptr;
    // The read slot advances before it is used, just as the write slot does, so readSlot names the
    // slot read last. The returned pointer stays inside the ring, where later sends can overwrite
    // it.
    readSlot = (readSlot + 1) % capacity;
    setQueued(queued - 1.0f < 0.0f ? 0.0f : queued - 1.0f);
    return ring + static_cast<std::size_t>(readSlot) * static_cast<std::size_t>(messageLength);
}

void PX_InterComObject::sendMessage(const char* addressees, const char* subject, const char* body) {
    std::lock_guard<std::recursive_mutex> lock(getLock());
    logDeferredLocked();
    queueLocked(addressees, subject, body, true);
}

bool PX_InterComObject::sendMessageRealtime(const char* addressees, const char* subject, const char* body) {
    std::unique_lock<std::recursive_mutex> lock(getLock(), std::try_to_lock);
    if (!lock.owns_lock()) {
        // This path never waits and never prints: when the lock is busy, the message is dropped
        // and counted for logDeferredLocked.
        realtimeDrops.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    queueLocked(addressees, subject, body, false);
    return true;
}

void PX_InterComObject::queueLocked(const char* addressees, const char* subject, const char* body,
                                    bool mayLog) {
    writeSlot = (writeSlot + 1) % capacity;
    // A full ring overwrites its oldest message, and the read slot moves past it. For example,
    // with capacity 2, A in slot 1, B in slot 0 and readSlot 0, C goes into slot 1 and readSlot
    // becomes 1, so reads give B and then C.
    if (queued >= static_cast<float>(capacity)) {
        if (mayLog)
            PX_STD::print("numMessagesQueued >= maxNumMessages");
        else
            realtimeOverwrites.fetch_add(1, std::memory_order_relaxed);
        readSlot = (readSlot + 1) % capacity;
    }
    encodeInterComMessage(ring +
                              static_cast<std::size_t>(writeSlot) * static_cast<std::size_t>(messageLength),
                          messageLength, addressees, subject, body);
    if (queued < static_cast<float>(capacity)) setQueued(queued + 1.0f);
}

void PX_InterComObject::logDeferredLocked() {
    // Prints one line per overwrite, as a locked send would have done, and one summary line
    // covering all drops.
    const int32_t overwrites = realtimeOverwrites.exchange(0, std::memory_order_relaxed);
    for (int32_t i = 0; i < overwrites; ++i) PX_STD::print("numMessagesQueued >= maxNumMessages");
    const int32_t drops = realtimeDrops.exchange(0, std::memory_order_relaxed);
    if (drops > 0)
        PX_STD::print("PX_InterComObject: %d messages of the audio thread dropped while the queue was busy",
                      drops);
}

void PX_InterComObject::complexParameterChanged(int32_t* index, const char* data, int32_t length) {
    if (!index || *index != kParamMessage || !data) return;
    // The data's length limits the decode only when it is positive and shorter than a slot;
    // otherwise the slot length limits it.
    const int32_t maxLength = length > 0 && length < messageLength ? length : messageLength;

    char addressees[InterCom_MAX_ADDRESSES][InterCom_ADDRESSEE_LENGTH];
    char subject[kSubjectCapacity];
    char body[kBodyCapacity];
    const int32_t count =
        decodeInterComMessage(addressees, subject, kSubjectCapacity, body, kBodyCapacity, data, maxLength);
    // During the delivery, currentSubject and currentBody point at these local buffers, and the
    // previous pair comes back when the function returns, so the pointers never outlive the
    // buffers.
    DeliveryScope scope(currentSubject, currentBody, subject, body);

    uint32_t mask = 0;
    bool handled[InterCom_MAX_ADDRESSES] = {};
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t bit = typeBitOf(addressees[i]);
        if (bit == 0) continue;
        mask |= bit;
        handled[i] = true;
    }
    // Unlike the editor side's poll, ViewMan gets no separate route here; it is only one bit of
    // the broadcast.
    if (mask != 0) broadcast(mask, kMessageInterCom, 0, this);
    // Other names go to a module of that name, or to the core's preferences receiver when the name
    // is "Preferences"; a name that matches neither is dropped.
    for (int32_t i = 0; i < count; ++i)
        if (!handled[i]) deliverByName(addressees[i]);
}

void PX_InterComObject::deliverByName(const char* receiverName) {
    auto* core = dynamic_cast<PX_IInterComCore*>(audioMan);
    if (!core) return;
    if (PX_AudioObject* module = core->findModule(receiverName)) {
        module->receiveInterComMessage(currentSubject, currentBody);
        return;
    }
    if (PX_STD::Strcmp(receiverName, "Preferences") == 0)
        core->receivePreferencesMessage(currentSubject, currentBody, this);
}
