/*
 * Implements the VST 2.4 effect base. The constructor fills the host-facing record with static
 * entry functions and a back pointer to the object. Each entry recovers the object through
 * fromEffect and catches every exception, counting it. The virtual dispatcher turns opcodes into
 * calls on overridable operations. Failures counted on the audio thread are printed only later by
 * writeDeferredLog, which the dispatcher runs on mains changes and chunk requests. The
 * plug-in-to-host helpers all go through callHost, which answers 0 when no host callback was
 * given, and effClose ends the object's life by closing, detaching and deleting it.
 */
#include "PX_VST/common/PX_VST_AudioEffect.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace PX_VST2 {

AudioEffectX::~AudioEffectX() {
    // Deletes the owned editor and clears the record's editor flag before the members go.
    setEditor(nullptr);
}

void AudioEffectX::setEditor(AEffEditor* newEditor) {
    AEffEditor* old = editor;
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
    // Setting the same editor again deletes nothing; only a replaced editor is deleted.
    if (old && old != newEditor) {
        try {
            delete old;
        } catch (...) {
            PX_STD::print("AudioEffectX: the editor's clean-up failed");
        }
    }
}

AudioEffectX::AudioEffectX(HostCallback hostCallback, int32_t programs, int32_t params)
    : host(hostCallback), numPrograms(programs), numParams(params) {
    // Every field not set here stays zero from effect{}: flags, initial delay, the
    // double-precision entry and the reserved fields. A plug-in changes them through the setters
    // after construction.
    effect.magic = kEffectMagic;
    effect.dispatcher = &AudioEffectX::dispatchEntry;
    effect.process = &AudioEffectX::processEntry;
    effect.setParameter = &AudioEffectX::setParameterEntry;
    effect.getParameter = &AudioEffectX::getParameterEntry;
    effect.numPrograms = programs;
    effect.numParams = params;
    effect.numInputs = 1;
    effect.numOutputs = 2;
    effect.ioRatio = 1.0f;
    // The back pointer that fromEffect follows for every entry.
    effect.object = this;
    effect.uniqueID = static_cast<int32_t>(0x4E6F4550); // 'NoEP', replaced by the plug-in
    effect.version = 1;
    effect.processReplacing = &AudioEffectX::processReplacingEntry;
}

AudioEffectX* AudioEffectX::fromEffect(AEffect* record) {
    // With a null object the static_cast yields null as well, so a record whose object was
    // detached reaches no code.
    if (!record || record->magic != kEffectMagic) return nullptr;
    return static_cast<AudioEffectX*>(record->object);
}

//--- entries -------------------------------------------------------------------------------------

intptr_t AudioEffectX::dispatchEntry(AEffect* record, int32_t opcode, int32_t index, intptr_t value,
                                     void* ptr, float opt) {
    AudioEffectX* self = fromEffect(record);
    if (!self) return 0;
    // Handled here rather than in the virtual dispatcher because it deletes the object that
    // dispatcher would run on.
    if (opcode == effClose) {
        try {
            self->close();
        } catch (...) {
            PX_STD::print("AudioEffectX: effClose failed");
        }
        // Detached before the delete, so any entry reached through this record while the
        // destructor runs finds no object.
        record->object = nullptr;
        try {
            delete self;
        } catch (...) {
            PX_STD::print("AudioEffectX: deleting the effect failed");
        }
        // Answers 1 even when close or the delete threw.
        return 1;
    }
    try {
        return self->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        // Counts instead of printing, since this entry may run on the audio thread; the host gets
        // 0.
        self->countFailure();
        return 0;
    }
}

void AudioEffectX::processEntry(AEffect* record, float** inputs, float** outputs, int32_t frames) {
    if (AudioEffectX* self = fromEffect(record)) try {
            self->process(inputs, outputs, frames);
        } catch (...) {
            self->countFailure();
        }
}

void AudioEffectX::processReplacingEntry(AEffect* record, float** inputs, float** outputs, int32_t frames) {
    if (AudioEffectX* self = fromEffect(record)) try {
            self->processReplacing(inputs, outputs, frames);
        } catch (...) {
            self->countFailure();
        }
}

void AudioEffectX::setParameterEntry(AEffect* record, int32_t index, float value) {
    if (AudioEffectX* self = fromEffect(record)) try {
            self->setParameter(index, value);
        } catch (...) {
            self->countFailure();
        }
}

float AudioEffectX::getParameterEntry(AEffect* record, int32_t index) {
    if (AudioEffectX* self = fromEffect(record)) try {
            return self->getParameter(index);
        } catch (...) {
            self->countFailure();
        }
    // Reached for a rejected record and after an exception.
    return 0.0f;
}

void AudioEffectX::writeDeferredLog() {
    // exchange reads and resets in one step, so a failure counted during printing goes into the
    // next report.
    if (const int32_t failed = failedCalls.exchange(0))
        PX_STD::print("AudioEffectX: %d host calls failed since the last report", failed);
}

//--- the dispatcher -------------------------------------------------------------------------------

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Text opcodes read ptr as the host's char buffer, and each one checks it for null before use.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effSetProgram:
        // A program outside 0 to numPrograms - 1, for example -1, is ignored and still answers 0.
        if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text) setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text) getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text) getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text) getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text) getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        // Mains changes come off the audio thread, so failures counted so far are printed here; a
        // nonzero value means switching on, which calls resume.
        writeDeferredLog();
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (!ptr) return 0;
        *static_cast<ERect**>(ptr) = nullptr;
        return editor && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor) editor->close();
        return 0;
    case effEditIdle:
        // What the audio thread marked reaches the editor first, then the editor's own tick.
        idle();
        if (editor) editor->idle();
        return 0;
    case effIdle:
        idle();
        return 0;
    case effEditKeyDown:
    case effEditKeyUp: {
        if (!editor) return 0;
        // The modifiers come as a float: anything but a byte's value counts as none.
        const uint8_t modifiers = opt >= 0.0f && opt < 256.0f ? static_cast<uint8_t>(opt) : 0;
        // index carries the character and value the virtual key, cut to its low byte.
        VstKeyCode key{static_cast<int32_t>(index), static_cast<uint8_t>(value), modifiers};
        return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
    }
    case effSetEditKnobMode:
        return editor && editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effGetChunk:
        writeDeferredLog();
        // A nonzero index is passed as isPreset; the answer is whatever getChunk returns, 0 by
        // default.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        writeDeferredLog();
        // value carries the chunk's size; unlike getChunk, a null ptr is passed on to setChunk.
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed:
        return text && getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
    case effGetInputProperties:
        return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        // The input arrangement arrives as a pointer packed in value, the output one in ptr.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement:
        // Both value and ptr are the host's out-pointers, so without either there is nowhere to
        // answer.
        if (!ptr || !value) return 0;
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return text ? canDo(text) : 0;
    case effGetTailSize:
        return getTailSize();
    case effGetVstVersion:
        return getVstVersion();
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    default:
        // Every opcode without a case here, effString2Parameter among them, answers 0.
        return 0;
    }
}

int32_t AudioEffectX::getChunk(void**, bool) {
    return 0;
}

int32_t AudioEffectX::setChunk(void*, int32_t, bool) {
    return 0;
}

int32_t AudioEffectX::getPlugCategory() {
    // Derived from the record's flag, so setting effFlagsIsSynth alone makes the effect report
    // itself as a synth.
    return (effect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategEffect;
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) {
    *input = *output = nullptr;
    return false;
}

//--- plug-in to host -------------------------------------------------------------------------------

intptr_t AudioEffectX::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Passes the effect's own record, so the host can tell which instance is calling.
    return host ? host(&effect, opcode, index, value, ptr, opt) : 0;
}

intptr_t AudioEffectX::getMasterVersion() {
    return host ? callHost(audioMasterVersion) : 0;
}

int32_t AudioEffectX::getCurrentProcessLevel() {
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}

bool AudioEffectX::getHostProductString(char* text) {
    // Cleared and terminated here because the host may write nothing or fill all 64 bytes; an
    // empty answer counts as none.
    std::memset(text, 0, kVstMaxProductStrLen);
    const bool answered = callHost(audioMasterGetProductString, 0, 0, text) != 0;
    text[kVstMaxProductStrLen - 1] = 0;
    return answered && text[0] != 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
    // The request flags travel in value; the host answers with a pointer in the integer result,
    // where 0 means none.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::ioChanged() {
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::updateDisplay() {
    return callHost(audioMasterUpdateDisplay) != 0;
}

int32_t AudioEffectX::canHostDo(const char* what) {
    return static_cast<int32_t>(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(what)));
}

intptr_t AudioEffectX::hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

void AudioEffectX::wantEvents() {
    // A value of 1 asks for MIDI events.
    callHost(audioMasterWantMidi, 0, 1);
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height) {
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::beginEdit(int32_t index) {
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index) {
    return callHost(audioMasterEndEdit, index) != 0;
}

void AudioEffectX::setParameterAutomated(int32_t index, float value) {
    // Applied locally before the host is told; the value travels in opt.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

} // namespace PX_VST2
