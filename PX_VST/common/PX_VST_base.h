// PX_VST_base: the VST 2.4 face of one plug-in instance. It owns one Marlo_AudioMan for its whole
// life and answers every dispatcher request of a VST 2.4 host through the core's operations: the
// identity and buses the host reads (PX_VST_base.cpp), parameters, MIDI, transport and the block
// entry (PX_VST_Process.cpp), the state chunk and the program name (PX_VST_State.cpp).
// Host parameter numbers: 0 to N - 1 are the published parameters, 10000 + i the internal one i.
// Threads: construction, chunks, names and properties on the host's threads; processReplacing
// and processEvents on its audio thread, setParameter on any. The audio path allocates nothing,
// logs nothing and calls no editor code: values and program changes that an open editor must show
// are marked in lock-free sets that the editor's idle delivers on the GUI thread, and what deserves
// a log line is counted there and written by the next idle or host request off the audio thread.
// Nothing is thrown to the host.
#pragma once

#include "PX_VST/common/PX_EditorMarks.h"
#include "PX_VST/common/PX_VST_AudioEffect.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PX_AudioMan;
struct ParameterInfo;

namespace PX_VST2 {

// The file-name rules that may turn a maker's unique ID into a variant or mark it as an
// instrument. A rule applies to one ID; its fragments are tested on the library's file name in
// order (each in its lower- and upper-case form), a later match overriding an earlier one.
struct PX_UniqueIdFragment {
    const char* text;   // lower-case form
    int8_t instrument;  // 1 set, 0 clear, -1 leave
    uint32_t variantID; // 0 keeps the ID
    bool last;          // a match ends the rules at once
};
struct PX_UniqueIdRule {
    uint32_t uniqueID;
    const PX_UniqueIdFragment* fragments;
    int32_t count;
};
// Applies the rules keyed by `uniqueID` to `fileName`; answers the (possibly variant) ID.
uint32_t applyUniqueIdRules(const PX_UniqueIdRule* rules, int32_t ruleCount, uint32_t uniqueID,
                            const char* fileName, bool& isInstrument);

class PX_VST_base : public AudioEffectX {
public:
    static constexpr int32_t kInternalOffset = 10000;
    static constexpr int32_t kDefaultEditorWidth = 920;
    static constexpr int32_t kDefaultEditorHeight = 680;
    static constexpr int32_t kProgramNameSize = 64;
    static constexpr int32_t kModulePathSize = 512;
    static constexpr int32_t kModulePathTail = 256;
    static constexpr int32_t kTimeRequest =
        kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    static constexpr int32_t kGuiScaleEntries = 14;
    static constexpr int32_t kChunkNameSize = 256;
    // The process record's adapter word that carries the transport-started flag.
    static constexpr int32_t kTransportStartedWord = 0;

    PX_VST_base(HostCallback host, uint32_t uniqueID);
    ~PX_VST_base() override;

    //--- the adapter's own operations ---------------------------------------------------------------
    // The core's notifications reach coreCallback from now on. Called by the maker of the effect
    // once the effect is whole (the module's entry): the core's timer thread may notify at once,
    // and a virtual call must not meet an object under construction.
    void listenToCore();
    // No notification reaches the effect any more: the callback is taken back and a tick in
    // progress on the core's timer thread ends first. The most derived destructor calls it before
    // it takes its own parts down; calling it again does nothing.
    void stopListeningToCore();
    // The core's notification (1 parameter, 2 program name, 3 latency). The core's threads.
    virtual void coreCallback(int32_t type, int32_t value);
    // Deprecated accumulating process: counted for one log line, then the replacing entry.
    void process(float** inputs, float** outputs, int32_t frames) override;
    // Up to 63 characters into the program name, then asks the host to refresh its display.
    virtual void storeProgramName(const char* name);
    virtual void inputConnected(int32_t pin, bool connected);
    virtual void outputConnected(int32_t, bool) {}
    virtual int32_t getEditorWidth() { return editorWidth; }
    virtual int32_t getEditorHeight() { return editorHeight; }
    // The default size times the GUI scale ("PCore"/"GScale": 0.7 to 2.0 in steps of 0.1).
    virtual int32_t getSizedWidth();
    virtual int32_t getSizedHeight();
    // The library's folder (with its trailing '/') into `buffer` (kModulePathSize bytes).
    virtual void copyModuleFolder(char* buffer);
    // The folder of the library that holds this code, with a trailing '/', then its terminator,
    // then the file name, into `buffer` (kModulePathSize bytes); false (buffer empty) when the
    // library cannot be found or its path does not fit.
    virtual bool getModuleFolder(char* buffer);
    virtual char* getModulePathTail() { return modulePath + kModulePathTail; }
    // The program name unchanged into `buffer` (kProgramNameSize bytes).
    void copyProgramName(char* buffer);

    //--- host requests --------------------------------------------------------------------------------
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t getPlugCategory() override;
    int32_t canDo(const char* text) override;
    bool getInputProperties(int32_t pin, VstPinProperties* properties) override;
    bool getOutputProperties(int32_t pin, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
    bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override;
    void resume() override;
    void suspend() override;
    int32_t startProcess() override;
    int32_t stopProcess() override;
    void setSampleRate(float rate) override;

    void setParameter(int32_t number, float value) override;
    float getParameter(int32_t number) override;
    void getParameterDisplay(int32_t number, char* text) override;
    void getParameterLabel(int32_t number, char* text) override;
    void getParameterName(int32_t number, char* text) override;
    int32_t processEvents(VstEvents* events) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    // The block entry. audio thread, realtime-safe.
    void processReplacing4596(float** inputs, float** outputs, int32_t frames);

    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;
    void setProgram(int32_t) override {}
    int32_t getProgram() override { return 0; }
    void setProgramName(const char* name) override;
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;

    // The editor's idle: adopts a program name from the audio thread, delivers the marks, writes
    // the deferred log. GUI thread.
    void idle() override;

    //--- for the entry and tests -------------------------------------------------------------------------
    PX_AudioMan* getCore() const { return coreInstance; }
    bool isInstrument() const { return instrument; }
    bool areArrangementsSet() const { return arrangementsSet; }
    const char* getModulePath() const { return modulePath; }
    // The record of a host parameter number, or null (range-checked, never logs).
    ParameterInfo* findParameter(int32_t number);
    // The host number of an internal parameter: its published number, else 10000 + index.
    int32_t hostNumberOf(const ParameterInfo& record) const;
    // The host name from the host's product string, else the executable's file name without
    // ".exe"; empty when neither is known.
    std::string chooseHostName();

protected:
    // What the editor shows, on the GUI thread; nothing until the editor exists. A subclass with
    // an editor forwards them to its view interface.
    virtual void deliverParameterToEditor(int32_t hostNumber) { (void)hostNumber; }
    virtual void deliverPresetChangedToEditor() {}
    virtual void deliverPresetNameToEditor(const char* name) { (void)name; }
    // Writes and clears what the audio thread counted. Not on the audio thread.
    void writeDeferredLog() override;

    PX_AudioMan* coreInstance = nullptr;
    int32_t editorWidth = kDefaultEditorWidth;
    int32_t editorHeight = kDefaultEditorHeight;
    bool instrument = false;
    char programName[kProgramNameSize] = "initialize";
    // The last chunk getChunk handed out: the host reads it until its next getChunk.
    std::vector<char> chunkText;
    char modulePath[kModulePathSize] = {};
    VstSpeakerArrangement inputArrangement{};
    VstSpeakerArrangement outputArrangement{};
    bool hasInputArrangement = false;
    bool arrangementsSet = false;
    std::atomic<bool> renderModeDirty{true};
    bool transportArmed = true;
    // The host's answer to canDo "sendVstTimeInfo", asked on resume (or by the first block of a
    // host that never resumes): 0 not asked yet, -1 it cannot (no time information is asked
    // for then), 1 it can or does not say.
    std::atomic<int32_t> hostTimeInfo{0};
    int32_t keyParameter = -1;
    uint8_t keyStates[16] = {};
    PX_EditorMarks editorMarks;

private:
    void createCore(uint32_t uniqueID, bool forceStereo);
    float guiScale();
    void declareBuses(bool forceStereo);
    void writeChannelPointers(float** inputs, float** outputs);
    void writeTransport(int32_t frames);
    void programChangeFromAudio(int32_t program);
    // Takes a program name the audio thread handed over into the program name. GUI side.
    void adoptAudioProgramName();
    static void coreCallbackEntry(int32_t type, int32_t value, void* data);

    // A program name found on the audio thread, handed to the GUI side: 0 empty, 1 being
    // written, 2 ready, 3 being read.
    std::atomic<int32_t> audioNameState{0};
    char audioProgramName[kProgramNameSize] = {};
    std::atomic<int32_t> badParameters{0};
    std::atomic<int32_t> lastBadParameter{0};
    std::atomic<bool> deprecatedProcessUsed{false};
    std::atomic<bool> presetNameMark{false}; // the editor is to show the program name
};

} // namespace PX_VST2
