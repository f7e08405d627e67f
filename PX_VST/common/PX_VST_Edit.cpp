/*
 * Answers the host's vendor-specific requests and sends it key states, key colours and controller
 * assignments. vendorSpecific splits each request index into a request code and a property number,
 * and serves the request from the fixed kProperties table. dispatcher answers one can-do string
 * itself and hands everything else to the base. coreCallback routes core notifications 4, 5 and 7
 * to the three senders, each of which first asks the host the kHostCanDo question. The editor
 * comes from a process-wide factory that the constructor reads once, and the deliver methods reach
 * it only through its view interface, which is null while it is closed.
 */
#include "PX_VST/common/PX_VST_Edit.h"
#include "PX_VST/common/PX_VST_View_Interface.h"

#include "Presets/ControllerAssignmetChunk.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>

namespace PX_VST2 {

namespace {

// The key bitmap holds one bit per key, so 16 bytes cover keys 0 to 127.
constexpr int32_t kKeyBitmapSize = 16;

// One property of the protocol: the bytes a get writes, whether a set is accepted.
struct Property {
    int32_t number;
    int32_t size;  // 4: a 32-bit value, 1: a byte
    int32_t value; // what a get writes
    // A set request is accepted only for entries marked settable; the others answer 0.
    bool settable;
};
// findProperty looks numbers up with a linear scan; each number appears once, so the first match
// is the only one.
constexpr Property kProperties[] = {
    {12, 4, 3, false},
    {13, 4, 0, true}, // view size
    {28, 1, 1, false},
    {32, 4, 1, true}, // NKS version
};

// Returns null for a number not in the table, which makes get and info answer 0.
const Property* findProperty(int32_t number) {
    for (const Property& p : kProperties)
        if (p.number == number) return &p;
    return nullptr;
}

// The host's pointer carries no alignment promise, so the four bytes are copied out rather than
// read through an int32_t pointer.
int32_t readInt32(const void* data) {
    int32_t v = 0;
    std::memcpy(&v, data, sizeof v);
    return v;
}

} // namespace

// Pairs with std::aligned_alloc in sendControllerAssignments; that memory is released with
// std::free, not delete.
void PX_VST_Edit::AlignedFree::operator()(uint8_t* p) const {
    std::free(p);
}

namespace {
// Shared by every instance. A factory set after an effect was made does not reach that effect,
// because the constructor reads this only once.
std::atomic<PX_VST_Edit::EditorFactory> editorFactory{nullptr};
}

void PX_VST_Edit::setEditorFactory(EditorFactory factory) {
    editorFactory.store(factory);
}

PX_VST_Edit::PX_VST_Edit(HostCallback host, uint32_t uniqueID) : PX_VST_base(host, uniqueID) {
    // Without a registered factory the effect keeps no editor, and isEditorOpen and editorBridge
    // then answer false and null.
    if (const EditorFactory factory = editorFactory.load()) setEditor(factory(this));
}

PX_VST_Edit::~PX_VST_Edit() {
    // Nothing the core says may reach this effect while its parts go.
    stopListeningToCore();
    // The editor is dropped only after listening has stopped, so no core notification can ask
    // isEditorOpen or send to a bridge during teardown.
    setEditor(nullptr);
}

bool PX_VST_Edit::isEditorOpen() {
    return editor && editor->isOpen();
}

PX_VST_View_Interface* PX_VST_Edit::editorBridge() {
    // The cast holds because editors only come from the factory, which returns PX_VST_EditorBase.
    return editor ? static_cast<PX_VST_EditorBase*>(editor)->getViewInterface() : nullptr;
}

void PX_VST_Edit::deliverParameterToEditor(int32_t hostNumber) {
    PX_VST_View_Interface* bridge = editorBridge();
    // The host number is mapped back to its record so the editor gets the core's ParamID, not the
    // host's number; without a bridge no lookup is made.
    const ParameterInfo* record = bridge ? findParameter(hostNumber) : nullptr;
    if (record) PX_EditorMarks::showValue(*bridge, static_cast<int32_t>(record->ParamID));
}

void PX_VST_Edit::deliverPresetChangedToEditor() {
    if (PX_VST_View_Interface* bridge = editorBridge()) bridge->presentPresetChanged();
}

void PX_VST_Edit::deliverPresetNameToEditor(const char* name) {
    if (PX_VST_View_Interface* bridge = editorBridge()) bridge->externSetPresetName(name);
}

intptr_t PX_VST_Edit::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // This can-do string is answered here; every other opcode and can-do string falls through to
    // the base.
    if (opcode == effCanDo && ptr && std::strcmp(static_cast<const char*>(ptr), "NKSCallbacks") == 0) {
        PX_STD::print("nks::vse::effect_can_nks_string()");
        return 1;
    }
    return PX_VST_base::dispatcher(opcode, index, value, ptr, opt);
}

intptr_t PX_VST_Edit::vendorSpecific(int32_t index, intptr_t value, void* ptr, float) {
    // Example: index (kPropertyGet << 16) | 12 gives request kPropertyGet and number 12, whose get
    // writes the 4-byte value 3.
    const uint32_t request = static_cast<uint32_t>(index) >> 16;
    const int32_t number = index & 0xFFFF;
    const Property* property = findProperty(number);
    switch (request) {
    case kPropertyGet:
        PX_STD::print("nks::vse::PROPERTY_GET");
        if (!property || !ptr) return 0;
        // Size 4 copies all four bytes of value; size 1 writes its low byte only, so property 28
        // writes the single byte 1.
        if (property->size == 4)
            std::memcpy(ptr, &property->value, 4);
        else
            *static_cast<uint8_t*>(ptr) = static_cast<uint8_t>(property->value);
        return 1;
    case kPropertyInfo:
        PX_STD::print("nks::vse::PROPERTY_INFO");
        if (!property) return 0;
        if (ptr) {
            // The info reply is five bytes: the size as a 32-bit value, then 1 when the property
            // is settable or 0 when it is not.
            std::memcpy(ptr, &property->size, 4);
            static_cast<uint8_t*>(ptr)[4] = property->settable ? 1 : 0;
        }
        return 1;
    case kPropertySet:
        PX_STD::print("nks::vse::PROPERTY_SET");
        // Number 34 is not in the table and is accepted before the lookup; a nonzero value is only
        // logged.
        if (number == 34) {
            if (value != 0)
                PX_STD::print("nks::vse::CONTROLLER_ASSIGNMENTS_CHANGED %d", static_cast<int32_t>(value));
            return 1;
        }
        // For a set, value carries the byte count, so only a 4-byte payload for a settable
        // property is read.
        if (!property || !property->settable || value != 4 || !ptr) return 0;
        if (number == 13) {
            const int32_t view = readInt32(ptr);
            PX_STD::print("Set the plugin to %s view", view == 2   ? "compact"
                                                       : view == 1 ? "big"
                                                                   : "not embedded");
        } else {
            PX_STD::print("Current nks version of the host is: %d", readInt32(ptr));
        }
        return 1;
    default:
        return 0;
    }
}

void PX_VST_Edit::coreCallback(int32_t type, int32_t value) {
    PX_VST_base::coreCallback(type, value);
    switch (type) {
    case 4:
        sendKeyColours(value);
        return;
    case 5:
        // Type 5 sends only when an editor is open and the host takes vendor-specific messages.
        if (isEditorOpen() && canHostDo(kHostCanDo) != 0) sendControllerAssignments();
        return;
    case 7:
        sendKeyStates();
        return;
    default:
        return;
    }
}

bool PX_VST_Edit::send(int32_t opcode, void* data, int32_t size) {
    if (canHostDo(kHostCanDo) == 0) return false;
    // The message number goes in the index, the byte count in value and the data in the pointer.
    return hostVendorSpecific(kMessageBase + opcode, size, data, 0.0f) == 1;
}

void PX_VST_Edit::sendKeyColours(int32_t value) {
    if (canHostDo(kHostCanDo) == 0) return;
    // Maps value onto 0..15 with integer division: 100 gives 15 and 50 gives 7. Widening to 64
    // bits keeps value * 15 from overflowing.
    const uint8_t colour = static_cast<uint8_t>(static_cast<int64_t>(value) * 15 / 100);
    // Every key gets the same colour, sent as one two-byte message per key.
    for (int32_t key = 0; key < 128; ++key) {
        uint8_t message[2] = {static_cast<uint8_t>(key), colour};
        hostVendorSpecific(kMessageBase + kKeyColourMessage, 2, message, 0.0f);
    }
}

void PX_VST_Edit::sendKeyStates() {
    PX_AudioMan* core = getCore();
    // A keyParameter of zero or less sends nothing; otherwise it is read as an internal parameter
    // index.
    if (!core || keyParameter <= 0 || canHostDo(kHostCanDo) == 0) return;
    // The key bitmap is a complex parameter of at least 16 bytes; anything else is not read.
    const ParameterInfo* record = keyParameter < core->getNumInternalParameters()
                                      ? core->getParameterInfo(keyParameter, false)
                                      : nullptr;
    if (!record || record->getKind() != k_complex || record->maxValue < kKeyBitmapSize) return;
    const uint8_t* bitmap = static_cast<const uint8_t*>(core->getComplexParameterData(keyParameter));
    if (!bitmap) return;
    for (int32_t i = 0; i < kKeyBitmapSize; ++i) {
        // keyStates holds the bitmap as last sent, so only keys whose bit flipped produce a
        // message.
        const uint8_t now = bitmap[i], before = keyStates[i];
        if (now == before) continue;
        for (int32_t b = 0; b < 8; ++b) {
            const uint8_t mask = static_cast<uint8_t>(1u << b);
            if ((now & mask) == (before & mask)) continue;
            // The key number is 8 x byte + bit, so byte 3, bit 5 is key 29. The value is 127 when
            // the bit turned on and 0 when it turned off.
            uint8_t message[2] = {static_cast<uint8_t>(8 * i + b),
                                  static_cast<uint8_t>((before & mask) ? 0 : 127)};
            hostVendorSpecific(kMessageBase + kKeyStateMessage, 2, message, 0.0f);
        }
        // Each byte is updated after its messages go out, whether or not the host took them.
        keyStates[i] = now;
    }
}

bool PX_VST_Edit::sendControllerAssignments() {
    std::string body;
    // Filling and writing the chunk may throw; any exception ends the send with false and leaves
    // the previous buffer as it was.
    try {
        ControllerAssignmetChunk chunk;
        fillControllerAssignments(chunk);
        std::ostringstream out;
        chunk.write(out);
        body = out.str();
    } catch (const std::exception& e) {
        PX_STD::print("PX_VST_Edit: no controller assignments sent (%s)", e.what());
        return false;
    } catch (...) {
        PX_STD::print("PX_VST_Edit: no controller assignments sent");
        return false;
    }
    if (body.empty()) return false;
    // std::aligned_alloc needs a size that is a multiple of the alignment, so a 37-byte body
    // allocates 48 bytes.
    const std::size_t rounded = (body.size() + 15) / 16 * 16;
    uint8_t* buffer = static_cast<uint8_t*>(std::aligned_alloc(16, rounded));
    if (!buffer) return false;
    std::memcpy(buffer, body.data(), body.size());
    // Replacing the pointer frees the previously sent buffer; the stored size is the body's size,
    // not the rounded one.
    controllerAssignmentBuffer.reset(buffer);
    controllerAssignmentSize = static_cast<int32_t>(body.size());
    return send(kControllerAssignmentMessage, buffer, controllerAssignmentSize);
}

} // namespace PX_VST2
