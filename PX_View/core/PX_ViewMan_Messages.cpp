// The view manager's messages: object-tree messages, InterCom messages addressed to "ViewMan", and
// its role as the listener of the editor-wide preferences. editor thread only.
#include "PX_View/core/PX_ViewMan.h"

#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "ObjectLibrary/PX_PreferencesView.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_View_IModalMessageBox.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace {

// ownsPreference claims both of these properties by name.
constexpr const char* kSkinPreference = "DefaultSkin";
constexpr const char* kGammaPreference = "Graphics Gamma";
constexpr int32_t kAudioTextSize = 64; // a name or a value of a state report: 63 characters

// A null on either side counts as unequal, even when both are null.
bool equals(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

//--- object-tree messages --------------------------------------------------------------------------

void PX_ViewMan::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == PX_ViewMsg::kControlGoing && sender) {
        // A control announces its going when it is disposed (its undo step owns it from then on)
        // or destroyed. The root is this view manager's to delete, so a root that announces it
        // without being disposed stays, rather than being lost with its tree.
        auto* control = dynamic_cast<PX_ViewControl*>(sender);
        // The root is saved first so it can be put back after forgetObject.
        PX_ViewControl* root = rootControl;
        forgetObject(sender);
        if (control && control == root && !(control->getFlags() & PX_ControlFlag::kDisposed))
            rootControl = root;
    }
    // For example, "@^a" gives the key 'a' with alt and shift. A text made only of prefixes sends
    // no key.
    if (message == PX_ViewMsg::kKeyText && pointer) {
        // Leading '@' add alt, leading '^' shift; the next character is the key.
        const char* key = static_cast<const char*>(pointer);
        int32_t modifiers = 0;
        for (;; ++key) {
            if (*key == '@')
                modifiers |= PX_Modifier::kAlt;
            else if (*key == '^')
                modifiers |= PX_Modifier::kShift;
            else
                break;
        }
        if (*key) {
            inEvent = false;
            handleKeyEvent(static_cast<uint8_t>(*key), modifiers);
        }
    }
    // Every message, whether handled above or not, also reaches the base class.
    PX_ViewManBase::receive(sender, message, argument, pointer);
}

//--- InterCom --------------------------------------------------------------------------------------

void PX_ViewMan::receiveCom(const char* subject, const char* body) {
    if (equals(subject, "COM_AUDIO_PREF_STATE_REPORT")) {
        char name[kAudioTextSize] = {};
        char value[kAudioTextSize] = {};
        // The body carries a property name and its value, each cut to 63 characters. A missing or
        // unreadable body changes nothing.
        if (!body || !PX_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage(
                         body, name, kAudioTextSize, value, kAudioTextSize)) {
            PX_STD::print("PX_ViewMan::receiveCom failed to parse %s %s", subject, body ? body : "");
            return;
        }
        // Quietly: the listeners would send the value straight back to the audio side.
        setPreferenceQuietly("AudioPrefs", name, value, 0, PX_PreferenceDefinition::kTypeAudio, true);
    } else if (equals(subject, "COM_LATENCY_EMERGENCY")) {
        // Also marks BaseLatencyBuffer16 as YES, quietly for the same reason as above.
        queueMessageBox(new PX_View_BaseLatencyEmergencyMessageBox(this));
        setPreferenceQuietly("AudioPrefs", "BaseLatencyBuffer16", "YES", 0,
                             PX_PreferenceDefinition::kTypeAudio, true);
    }
}

//--- preference listener ---------------------------------------------------------------------------

void PX_ViewMan::getPreferences(std::vector<const PX_PreferenceDefinition*>& definitions) {
    // Skin choices are offered only when there is more than one script record. The definition is
    // rebuilt only when the record count differs from the last build. Records renamed without a
    // change in count therefore keep the old choices.
    int32_t count = 0;
    for (const PX_ScriptRecord* record = scripts; record; record = record->next) ++count;
    if (count > 1) {
        if (count != skinPreferenceScripts) {
            skinPreference = {};
            // Clearing matters when the new list is shorter than the last one, since old names
            // would otherwise remain in the unused entries.
            std::memset(skinChoices, 0, sizeof skinChoices);
            int32_t n = 0;
            for (const PX_ScriptRecord* record = scripts; record && n < kMaxSkinChoices;
                 record = record->next)
                PX_STD::StrncpyWhole(skinChoices[n++], record->name, sizeof skinChoices[0]);
            PX_STD::StrncpyWhole(skinPreference.section, "AllViews", sizeof skinPreference.section);
            PX_STD::StrncpyWhole(skinPreference.property, kSkinPreference, sizeof skinPreference.property);
            PX_STD::StrncpyWhole(skinPreference.defaultValue, skinChoices[0],
                                 sizeof skinPreference.defaultValue);
            skinPreference.id = 0;
            skinPreference.type = PX_PreferenceDefinition::kTypeEditor;
            skinPreference.choices = skinChoices;
            skinPreference.numChoices = n;
            skinPreferenceScripts = count;
        }
        // The member's own address is handed out, so holders see any later rebuild through it.
        definitions.push_back(&skinPreference);
    }
    PX_PreferenceDefinition::appendEditorDefinitions(definitions);
}

bool PX_ViewMan::ownsPreference(const char* property) {
    if (equals(property, kSkinPreference) || equals(property, kGammaPreference)) return true;
    // Apart from the two names above, the property of every audio-type definition is claimed. The
    // list is rebuilt on each call, which also reruns the skin check in getPreferences.
    std::vector<const PX_PreferenceDefinition*> definitions;
    getPreferences(definitions);
    for (const PX_PreferenceDefinition* definition : definitions)
        if (definition->type == PX_PreferenceDefinition::kTypeAudio && equals(definition->property, property))
            return true;
    return false;
}

void PX_ViewMan::notifyPreferenceChanged(const char* property, const char* value) {
    if (!property) return;
    if (equals(property, kSkinPreference)) {
        int32_t index = 0;
        // The chosen name is matched against the script records. Its position in the list is the
        // theme number to load. A name that matches nothing changes nothing.
        for (PX_ScriptRecord* record = scripts; record && index < kMaxSkinChoices;
             record = record->next, ++index) {
            if (!equals(record->name, value)) continue;
            // The length includes the terminator, so the stored block is a complete C string.
            writeCoreParameterBlock("GFile", record->name, std::strlen(record->name) + 1);
            scheduleLoadTheme(index);
            return;
        }
        return;
    }
    if (equals(property, kGammaPreference)) {
        // A gamma change reloads the first graphic and then repaints the whole editor at once.
        if (firstGraphic) firstGraphic->reload();
        paintAll();
        return;
    }
    std::vector<const PX_PreferenceDefinition*> definitions;
    getPreferences(definitions);
    // Only audio-type definitions are forwarded to AudioMan, as "property:value". Properties that
    // match none are ignored.
    for (const PX_PreferenceDefinition* definition : definitions) {
        if (definition->type != PX_PreferenceDefinition::kTypeAudio ||
            !equals(definition->property, property))
            continue;
        // Room for two texts of kTextSize, the colon and the terminator.
        char body[2 * PX_PreferenceDefinition::kTextSize + 2];
        PX_STD::Sprintf(body, "%s:%s", property, value ? value : "");
        if (viewInterface) viewInterface->sendInterComMessage("AudioMan", "COM_SET_AUDIO_PREF", body);
        return;
    }
}

void PX_ViewMan::initPreferences() {
    std::vector<const PX_PreferenceDefinition*> definitions;
    getPreferences(definitions);
    // For each definition, a value that is not yet stored gets a default. The store then gets the
    // definition's UI information, and a listener is registered. Audio values are also requested
    // from AudioMan, whose answer comes back through receiveCom.
    for (const PX_PreferenceDefinition* definition : definitions) {
        const char* section = definition->section;
        const char* property = definition->property;
        if (!getPreference(section, property, definition->id)) {
            if (equals(property, kSkinPreference)) {
                int32_t theme = 0;
                // A theme above 0 takes the name of the script at that path. A path containing
                // "default.txt" takes the name from the default setup file, falling back to
                // "<productName>.txt". Any other path is stored as it is. An empty result stores
                // nothing.
                const char* path = chooseDefaultSkin(&theme);
                char value[PX_PreferenceDefinition::kTextSize] = {};
                if (path && theme > 0) {
                    findScriptNameByPath(path, value, sizeof value);
                } else if (path && std::strstr(path, "default.txt")) {
                    if (!readDefaultSetupNameFromDefaultSetupFile(value, sizeof value) || !value[0])
                        PX_STD::Sprintf(value, "%s.txt", pluginInfo.productName);
                } else if (path) {
                    PX_STD::StrncpyWhole(value, path, sizeof value);
                }
                if (value[0])
                    setPreference(section, property, value, 0, PX_PreferenceDefinition::kTypeEditor, false);
            } else if (definition->type == PX_PreferenceDefinition::kTypeAudio) {
                // Stored quietly, as receiveCom does, so the default is not sent on to the audio
                // side.
                setPreferenceQuietly(section, property, definition->defaultValue, definition->id,
                                     definition->type, false);
            } else {
                setPreference(section, property, definition->defaultValue, definition->id, definition->type,
                              false);
            }
        }
        if (PX_PreferencesView* store = getPreferenceStore())
            if (PX_PreferenceRecord* record = store->getSetupPreferences(section, property, definition->id))
                store->setPreferenceUIInf(record, definition);
        const bool audio = definition->type == PX_PreferenceDefinition::kTypeAudio;
        // Listens to every audio definition and to every property ownsPreference claims.
        if (audio || ownsPreference(property)) registerListenerToPreference(section, property, this);
        if (audio && viewInterface)
            viewInterface->sendInterComMessage("AudioMan", "COM_REQUEST_AUDIO_PREF", property);
    }
}

void PX_ViewMan::unregisterViewsPreferenceListeners() {
    PX_STD::print("PX_ViewMan::unregisterViewsPreferenceListeners");
    std::vector<const PX_PreferenceDefinition*> definitions;
    getPreferences(definitions);
    for (const PX_PreferenceDefinition* definition : definitions) {
        // Only what ownsPreference claims is unregistered, mirroring the registration in
        // initPreferences.
        if (!ownsPreference(definition->property)) continue;
        PX_STD::print("unregister %s from prefs", definition->property);
        unregisterListenerToPreference(definition->section, definition->property, this);
    }
}

void PX_ViewMan::presetNameChanged() {
    if (displayChainDirty) updateDisplayChain();
    if (!displayChain) return;
    // The name may be null when there is no view interface. Only the head of the display chain
    // receives the message here.
    const char* name = viewInterface ? viewInterface->getCurrentPresetName(nullptr) : nullptr;
    displayChain->receive(this, PX_ViewMsg::kPresetNameChanged, 0, const_cast<char*>(name));
}
