// AudioEffectX: our own base of a VST 2.4 effect, in place of the SDK's AudioEffect and
// AudioEffectX. It owns the effect record handed to the host, routes every dispatcher opcode to a
// virtual operation with the interface's defaults, and wraps the calls a plug-in makes to its host.
// The record's entries are plain functions that find the object through the record and check it
// (magic and object), so a host's stale or foreign record gets 0 instead of a crash; nothing is
// thrown to the host: every entry catches. effClose deletes the object.
// Threads: the dispatcher on the host's threads (effProcessEvents on the audio thread);
// processReplacing, setParameter and getParameter on any host thread, the first on the audio thread.
#pragma once

#include "PX_VST/common/PX_VST2_Interfaces.h"

#include <atomic>
#include <cstdint>

namespace PX_VST2 {

// The editor of an effect as the host's editor opcodes reach it (the interface's AEffEditor). The
// effect owns it for its whole life (setEditor) and deletes it with itself. GUI thread.
class AEffEditor {
public:
    virtual ~AEffEditor() = default;
    // The editor's rectangle, valid until the next call; false when there is none.
    virtual bool getRect(ERect** rect) = 0;
    // Opens the editor in the host's window (an X11 window id); false when it could not.
    virtual bool open(void* parentWindow) = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    // The host's editor idle (effEditIdle).
    virtual void idle() = 0;
    // A key of the host: true when the editor used it.
    virtual bool onKeyDown(VstKeyCode& key) = 0;
    virtual bool onKeyUp(VstKeyCode& key) = 0;
    virtual bool onWheel(float distance) = 0;
    virtual bool setKnobMode(int32_t mode) = 0;
};

class AudioEffectX {
public:
    AudioEffectX(HostCallback host, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffectX();
    AudioEffectX(const AudioEffectX&) = delete;
    AudioEffectX& operator=(const AudioEffectX&) = delete;

    AEffect* getAeffect() { return &effect; }
    // The editor (owned; the previous one is deleted); the record's editor flag follows it.
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }
    // The object behind a host's record; null for a null record, a wrong magic or no object.
    static AudioEffectX* fromEffect(AEffect* effect);

    // Routes one opcode to the operations below. Text answers are written within the interface's
    // sizes; a null pointer where one is needed answers 0.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    //--- host to plug-in, with the interface's defaults ------------------------------------------
    virtual void open() {}
    virtual void close() {}
    virtual void setProgram(int32_t program) { currentProgram = program; }
    virtual int32_t getProgram() { return currentProgram; }
    virtual void setProgramName(const char*) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0.0f; }
    // Parameter texts: at most kParameterTextSize bytes.
    virtual void getParameterLabel(int32_t, char* label) { label[0] = 0; }
    virtual void getParameterDisplay(int32_t, char* text) { text[0] = 0; }
    virtual void getParameterName(int32_t, char* text) { text[0] = 0; }
    virtual bool canParameterBeAutomated(int32_t) { return true; }
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t frames) { blockSize = frames; }
    virtual void suspend() {}
    // Announces MIDI input to the host, as the interface's resume does.
    virtual void resume() { wantEvents(); }
    virtual int32_t getChunk(void** data, bool isPreset);
    virtual int32_t setChunk(void* data, int32_t size, bool isPreset);
    virtual int32_t processEvents(VstEvents*) { return 0; }
    virtual bool getInputProperties(int32_t, VstPinProperties*) { return false; }
    virtual bool getOutputProperties(int32_t, VstPinProperties*) { return false; }
    virtual int32_t getPlugCategory();
    virtual bool setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*) { return false; }
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output);
    virtual bool setBypass(bool) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }
    virtual int32_t canDo(const char*) { return 0; }
    virtual int32_t getTailSize() { return 0; }
    virtual int32_t getVstVersion() { return kVstVersion; }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    // The host's idle calls (effEditIdle, effIdle), on its GUI thread.
    virtual void idle() {}
    // The block entry (replacing) and the deprecated accumulating one.
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void process(float** inputs, float** outputs, int32_t frames) {
        processReplacing(inputs, outputs, frames);
    }

    //--- plug-in to host ----------------------------------------------------------------------------
    // The host's VST version; 0 without a host (an entry then hands out no effect).
    intptr_t getMasterVersion();
    // The host's process level (ProcessLevel); 0 without a host.
    int32_t getCurrentProcessLevel();
    // The host's product string into `text` (kVstMaxProductStrLen bytes, cleared first, always
    // terminated); false when the host gives none.
    bool getHostProductString(char* text);
    // The host's time information for the request flags; null when it gives none.
    VstTimeInfo* getTimeInfo(int32_t filter);
    bool ioChanged();
    bool updateDisplay();
    // The host's answer to a can-do text (1 yes, -1 no, 0 don't know).
    int32_t canHostDo(const char* text);
    intptr_t hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    void wantEvents();
    // Asks the host to give the editor this size (audioMasterSizeWindow); true when it did.
    bool sizeWindow(int32_t width, int32_t height);
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);
    void setParameterAutomated(int32_t index, float value);
    bool hasHost() const { return host != nullptr; }

    //--- set-up of the record -------------------------------------------------------------------------
    void setUniqueID(int32_t id) { effect.uniqueID = id; }
    void setNumInputs(int32_t n) { effect.numInputs = n; }
    void setNumOutputs(int32_t n) { effect.numOutputs = n; }
    void setNumParams(int32_t n) { effect.numParams = numParams = n; }
    void setInitialDelay(int32_t frames) { effect.initialDelay = frames; }
    void setFlag(int32_t flag, bool on) { effect.flags = on ? effect.flags | flag : effect.flags & ~flag; }
    int32_t getNumParams() const { return numParams; }
    float getSampleRate() const { return sampleRate; }

protected:
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    // An entry's exception: counted, logged by writeDeferredLog off the audio thread.
    void countFailure() { failedCalls.fetch_add(1, std::memory_order_relaxed); }
    // Logs what was counted since the last call (here: the entries that failed). Called on the
    // host's non-realtime requests (mains, chunks) and by idle. Not on the audio thread.
    virtual void writeDeferredLog();

    AEffect effect{};
    HostCallback host;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    int32_t currentProgram = 0;

private:
    static intptr_t dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
    static void processEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void setParameterEntry(AEffect* effect, int32_t index, float value);
    static float getParameterEntry(AEffect* effect, int32_t index);

    std::atomic<int32_t> failedCalls{0};
};

} // namespace PX_VST2
