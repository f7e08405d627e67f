// PX_VST_Edit: the effect the VST 2.4 entry makes, a PX_VST_base that also speaks the
// vendor-specific protocol of NKS hosts: property requests from the host (get, info, set), and key
// states, key colours and controller assignments sent to it. Requests arrive through the
// dispatcher on the host's threads; notifications come from the core's threads.
#pragma once

#include "PX_VST/common/PX_VST_base.h"

#include <cstdint>
#include <memory>

class ControllerAssignmetChunk;
class PX_VST_View_Interface;

namespace PX_VST2 {

class PX_VST_Edit;

// What the effect knows of its editor (PX_VST_Editor of the GUI toolkit, above this layer).
class PX_VST_EditorBase : public AEffEditor {
public:
    // The open editor's bridge; null while the editor is closed.
    virtual PX_VST_View_Interface* getViewInterface() = 0;
};

class PX_VST_Edit : public PX_VST_base {
public:
    // Request codes: the high 16 bits of a vendor-specific request's index.
    static constexpr uint32_t kPropertyGet = 0x4E49;
    static constexpr uint32_t kPropertyInfo = 0x4E69;
    static constexpr uint32_t kPropertySet = 0x6E69;
    // Messages to the host: index kMessageBase + opcode, value = bytes, pointer = data.
    static constexpr int32_t kMessageBase = 0x4B490000;
    static constexpr int32_t kKeyStateMessage = 19;
    static constexpr int32_t kKeyColourMessage = 20;
    static constexpr int32_t kControllerAssignmentMessage = 34;
    static constexpr const char* kHostCanDo = "NIMKPIVendorSpecificCallbacks";

    // The maker of the editor (the GUI toolkit's, registered by the module's entry); an effect made
    // without one has no editor. any thread.
    using EditorFactory = PX_VST_EditorBase* (*)(PX_VST_Edit* effect);
    static void setEditorFactory(EditorFactory factory);

    // Makes the editor when a maker is registered (the record's editor flag on).
    PX_VST_Edit(HostCallback host, uint32_t uniqueID);
    // Deletes the editor first: it closes while the effect is whole.
    ~PX_VST_Edit() override;

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    // The base's handling, then 4 key colour, 5 controller assignments, 7 key states.
    void coreCallback(int32_t type, int32_t value) override;

    // Builds the controller-assignment chunk, writes it and sends its body (message 34). A chunk
    // that cannot be written (this product has no controller pages: "no pages!") is logged and
    // nothing is sent. Answers whether the host took the body.
    bool sendControllerAssignments();
    // The body last sent (kept until the next send) and its size.
    const uint8_t* getControllerAssignmentBuffer() const { return controllerAssignmentBuffer.get(); }
    int32_t getControllerAssignmentSize() const { return controllerAssignmentSize; }

protected:
    // Fills the chunk with the controller pages; the editor's view interface does it once the
    // editor exists. Nothing here: the chunk stays without pages.
    virtual void fillControllerAssignments(ControllerAssignmetChunk& chunk) { (void)chunk; }
    // Whether an editor is open (type 5 needs one).
    virtual bool isEditorOpen();
    // The open editor's bridge, or null; what the audio thread marked goes there (GUI thread).
    PX_VST_View_Interface* editorBridge();
    void deliverParameterToEditor(int32_t hostNumber) override;
    void deliverPresetChangedToEditor() override;
    void deliverPresetNameToEditor(const char* name) override;

private:
    // Sends one message when the host can take them; true when it answered 1.
    bool send(int32_t opcode, void* data, int32_t size);
    void sendKeyColours(int32_t value);
    void sendKeyStates();

    struct AlignedFree {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, AlignedFree> controllerAssignmentBuffer;
    int32_t controllerAssignmentSize = 0;
};

} // namespace PX_VST2
