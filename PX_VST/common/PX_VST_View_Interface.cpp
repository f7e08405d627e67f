/*
 * Carries the editor's actions to the VST 2.4 host and keeps the effect's program name and the
 * editor's current preset in step. A parameter write goes to the core first. If the write is
 * accepted and the parameter is published, the host hears it as automation, and then the base view
 * interface updates the editor's controls. Gestures become beginEdit/endEdit under the published
 * number. Window, size and host-text requests go to the editor hooks. presentPresetChanged does
 * nothing until initialize has set readyFlag, and ignorePresetNotification decides whether the
 * current preset keeps its stored extension or takes "fxp".
 */
#include "PX_VST/common/PX_VST_View_Interface.h"

#include "PX_VST/common/PX_VST_base.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/ModulePresetList.h"

#include <cstring>
#include <string>

// Both pointers are stored as given; every method below checks the one it uses for null first.
PX_VST_View_Interface::PX_VST_View_Interface(PX_VST2::PX_VST_base* owner, PX_VST_EditorHooks* hooks)
    : effect(owner), editor(hooks) {}

PX_VST_View_Interface::~PX_VST_View_Interface() {
    PX_STD::print("PX_VST_View_Interface::~PX_VST_View_Interface()");
    PX_STD::print("Complete: PX_VST_View_Interface::~PX_VST_View_Interface");
}

PX_AudioMan* PX_VST_View_Interface::getAudioMan() {
    return effect ? effect->getCore() : nullptr;
}

ParameterInfo* PX_VST_View_Interface::getParameterInfo(int32_t index, bool published) {
    return PX_View_Interface::getParameterInfo(index, published);
}

// The base initialize runs before readyFlag is set, so a presentPresetChanged that arrives during
// it still returns at once.
void PX_VST_View_Interface::initialize(PX_ViewManBase* viewManager) {
    PX_Base_View_Interface::initialize(viewManager);
    readyFlag = true;
}

void PX_VST_View_Interface::resizeEditor(int32_t width, int32_t height) {
    if (editor) editor->sizeWindow(width, height);
}

// When the core refuses the write, writeToCore gives null, and then neither the host nor the
// editor's controls hear of it.
void PX_VST_View_Interface::view_setParameter(int32_t index, const float* value) {
    const ParameterInfo* info = writeToCore(index, value, "PX_VST_View_Interface");
    if (!info) return;
    if (info->getKind() != k_complex) {
        if ((info->flags & PX_ParamFlag::Published) && effect && info->publishedIndex >= 0) {
            const float range = info->maxValue - info->minValue;
            // Normalised onto 0..1 across the parameter's range; for example, min -24, max 24 and
            // value 0 give 24/48 = 0.5.
            const float normalized = range != 0.0f ? (*value - info->minValue) / range : info->minValue;
            effect->setParameterAutomated(info->publishedIndex, normalized);
        }
    }
    // The editor's controls are updated after the host has been told, and complex parameters also
    // reach this line.
    PX_View_Interface::view_setParameter(index, value);
}

void PX_VST_View_Interface::touchParameter(int32_t index, bool begin) {
    // The lookup is by internal index (published false); only the published number goes to the
    // host.
    const ParameterInfo* info = getParameterInfo(index, false);
    if (!info || !effect || !(info->flags & PX_ParamFlag::Published) || info->publishedIndex < 0) return;
    if (begin)
        effect->beginEdit(info->publishedIndex);
    else
        effect->endEdit(info->publishedIndex);
}

// The name goes through storeProgramName, which copies it and updates the display without raising
// presetNameMark, unlike setProgramName.
void PX_VST_View_Interface::nativePresetChanged(const char* name) {
    if (PX_ViewManBase* viewManager = getViewMan()) {
        viewManager->requestRefresh();
        viewManager->presetNameChanged();
    }
    if (effect && name) effect->storeProgramName(name);
}

void PX_VST_View_Interface::presentPresetChanged() {
    if (!readyFlag) return;
    ModulePresetList* head = getModulePresetList(nullptr);
    if (!head || !effect) return;
    // The buffer is zero-filled and its last byte is forced to NUL, so the fixed-size copy always
    // reads as a C string.
    char programName[PX_VST2::PX_VST_base::kProgramNameSize] = {};
    effect->copyProgramName(programName);
    programName[sizeof programName - 1] = 0;
    if (ignorePresetNotification) {
        // After a restore the current preset takes the restored program's name.
        ignorePresetNotification = false;
        const std::string extension = head->getCurrentPresetExtension();
        setCurrentPreset(programName, extension.c_str(), nullptr);
    } else {
        setCurrentPreset(programName, "fxp", nullptr);
        // A name of "..." or "initialize" gives no useful file name, so the PFile parameter is
        // consulted instead.
        if (std::strcmp(programName, "...") == 0 || std::strcmp(programName, "initialize") == 0) {
            // The file name the state carries: "name.extension", a later '.' ending the extension.
            const std::string stored = readTextParameter(findCoreParameter("PFile"));
            // The search for '.' starts at index 1, and only names longer than four characters are
            // searched; for "initialize.nvp" the dot is at 10.
            const std::size_t dot = stored.size() > 4 ? stored.find('.', 1) : std::string::npos;
            if (dot != std::string::npos) {
                const std::string extension = storedExtension(stored, dot);
                // The preset is named again only if the stored base name matches the program name
                // and the extension is not "fxp".
                if (stored.compare(0, dot, programName) == 0 && extension != "fxp")
                    setCurrentPreset(programName, extension.c_str(), nullptr);
            }
        }
    }
    if (PX_ViewManBase* viewManager = getViewMan()) {
        viewManager->requestRefresh();
        viewManager->presetNameChanged();
        if (PX_ViewControlBase* root = viewManager->getRootControl())
            root->broadcast(0xFFFFFFFFu, kMessagePresetLoaded, 0, nullptr);
    }
}

// The preset list item is not used; restoreCoreState does all the work.
void PX_VST_View_Interface::setStateInfo(const char* data, int32_t size, const char* listName,
                                         PresetListItem*) {
    restoreCoreState(data, size, listName);
}

void PX_VST_View_Interface::externSetPresetName(const char* name) {
    const char* current = getCurrentPresetName(nullptr);
    // A null current name counts as different. presetNameChanged is sent even when the name is
    // left unchanged.
    if (name && (!current || std::strcmp(current, name) != 0)) setCurrentPreset(name, "fxp", nullptr);
    if (PX_ViewManBase* viewManager = getViewMan()) viewManager->presetNameChanged();
}

void* PX_VST_View_Interface::getEditorWindowHandle() {
    return editor ? editor->getEditorWindowHandle() : nullptr;
}

const char* PX_VST_View_Interface::getHostText() {
    return editor ? editor->getHostText() : "";
}
