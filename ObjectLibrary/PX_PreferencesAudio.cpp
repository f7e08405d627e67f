/*
 * Keeps one audio preference object per product name, in a fixed-size registry. Each object holds
 * an array of atomic pointers to enum values, which starts with three defaults, and a MIDI
 * assignment map that is created on first use. Intercom messages add, change or delete
 * assignments: each change is applied under the map's lock, the assignment file is rewritten, and
 * the change count is broadcast. The static core-side helpers load the MIDI file only for the
 * first instance, read the preferences file through an extractor, and then push every value to the
 * core.
 */
#include "ObjectLibrary/PX_PreferencesAudio.h"

#include "ObjectLibrary/AudioPrefEnum.h"
#include "ObjectLibrary/AudioPreferenceExtractor.h"
#include "ObjectLibrary/PX_MIDIAssign.h"
#include "PlexarFrame/core/PX_IAudioPreferenceCore.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// A slot is filled by getInstance and cleared by the destructor. A null slot is free.
PX_PreferencesAudio* g_objects[PX_PreferencesAudio::kMaxInstances] = {};
// Counts constructions minus destructions, and is used only in log output.
int32_t g_liveObjects = 0;

// The part of an assignment body that is read.
constexpr int32_t kMaxAssignBody = 499;
// The index before "->" is read from at most this many characters.
constexpr int32_t kMaxIndexText = 7;

// Copies at most size - 1 characters of text (n of them at most) into out.
void copyCut(char* out, int32_t size, const char* text, int32_t n) {
    if (!out || size < 1) return;
    int32_t i = 0;
    // Stops at the first of three limits: a terminator, n characters, or size - 1. For example,
    // body "12->..." with n = 2 gives "12".
    for (; i < size - 1 && i < n && text[i]; ++i) out[i] = text[i];
    out[i] = 0;
}

// An assignment line as a file line reads: the editor's lines end with "\n", which the file
// reader never hands on, and which would otherwise stick to a last field without a comment.
void copyAssignLine(char* out, int32_t size, const char* text) {
    copyCut(out, size, text, kMaxAssignBody);
    int32_t length = PX_STD::Strlen(out);
    while (length > 0 && (out[length - 1] == '\n' || out[length - 1] == '\r')) out[--length] = 0;
}

bool splitAtColon(const char* text, char* name, int32_t nameSize, char* value, int32_t valueSize) {
    // Only the first ':' splits, so "Key:Val:x" yields "Key" and "Val:x".
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    if (!colon) return false;
    copyCut(name, nameSize, text, static_cast<int32_t>(colon - text));
    copyCut(value, valueSize, colon + 1, INT32_MAX);
    return true;
}

} // namespace

//--- the registry ------------------------------------------------------------------------------

PX_PreferencesAudio* PX_PreferencesAudio::getInstance(const PX_PreferenceNames& names) {
    // Instances are matched by product name only; the maker is not compared.
    for (PX_PreferencesAudio* object : g_objects)
        if (object && PX_STD::Strcmp(object->product, names.product) == 0) return object;
    // When no instance matches, a new one goes into the first free slot. If the registry is full,
    // the call is logged and returns null.
    for (PX_PreferencesAudio*& slot : g_objects) {
        if (!slot) {
            slot = new PX_PreferencesAudio(names);
            return slot;
        }
    }
    PX_STD::print("ERROR more than %d %s PX_PreferencesAudio instances!", kMaxInstances, names.product);
    return nullptr;
}

void PX_PreferencesAudio::destroy(PX_PreferencesAudio* preferences) {
    if (!preferences) return;
    PX_STD::print("PX_PreferencesAudio::destroy instance destroyed");
    // Unregisters before deleting, so the host does not keep a pointer to the freed object.
    if (preferences->host) preferences->host->unregisterObject(preferences);
    delete preferences;
}

PX_PreferencesAudio::PX_PreferencesAudio(const PX_PreferenceNames& names) {
    PX_STD::Strncpy(maker, names.maker, sizeof maker);
    PX_STD::Strncpy(product, names.product, sizeof product);
    ++g_liveObjects;
    PX_STD::print("new instance of  PX_PreferencesAudio created for %s # %d", product, g_liveObjects);
    // These three defaults set the index order used by findIndex and by loadCorePreferences when
    // it pushes values to the core.
    values[numValues++].store(&MidiControlSmoothing::Light);
    values[numValues++].store(&BaseLatency::Yes);
    values[numValues++].store(&RT_LatencyCompensation::No);
}

PX_PreferencesAudio::~PX_PreferencesAudio() {
    --g_liveObjects;
    PX_STD::print("PX_PreferencesAudio::~PX_PreferencesAudio(), instanceCount after destruction: %d",
                  g_liveObjects);
    delete midiAssignMap;
    midiAssignMap = nullptr;
    // An object deleted directly rather than through destroy must not stay in the registry.
    for (PX_PreferencesAudio*& slot : g_objects)
        if (slot == this) slot = nullptr;
}

void PX_PreferencesAudio::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // A host notification is only logged. Host-gone messages are passed on to PX_Object, and every
    // other message is dropped.
    if (message == kMessageHostNotification) {
        PX_STD::print("got the message! Host= %s", host ? host->getName() : "none");
        return;
    }
    if (message == kMessageHostGone) PX_Object::receive(sender, message, argument, pointer);
}

//--- the options -------------------------------------------------------------------------------

const AudioPrefEnum* PX_PreferencesAudio::getValue(int32_t i) const {
    return i >= 0 && i < numValues ? values[i].load() : nullptr;
}

int32_t PX_PreferencesAudio::findIndex(const char* key) const {
    if (!key) return -1;
    // A linear search in array order. If two entries share a key, the lower index wins.
    for (int32_t i = 0; i < numValues; ++i)
        if (PX_STD::Strcmp(values[i].load()->getPreferenceKey(), key) == 0) return i;
    return -1;
}

const AudioPrefEnum* PX_PreferencesAudio::findPreference(const char* key) const {
    const int32_t i = findIndex(key);
    return i < 0 ? nullptr : values[i].load();
}

const AudioPrefEnum* PX_PreferencesAudio::setPreference(const char* key, const char* valueName) {
    const int32_t i = findIndex(key);
    if (i < 0) return nullptr;
    // If the value name is not a member of that enum, the stored value is left unchanged and null
    // is returned.
    const AudioPrefEnum* member = values[i].load()->findMember(valueName);
    if (member) values[i].store(member);
    return member;
}

bool PX_PreferencesAudio::getAudioPrefState(char* out, int32_t size, const char* key) const {
    const AudioPrefEnum* value = findPreference(key);
    if (!value || !out || size < 1) return false;
    // Writes "<key>:<value name>", the same form that COM_SET_AUDIO_PREF decodes.
    PX_STD::Sprintf(out, size, "%s:%s", value->getPreferenceKey(), value->getNameText());
    return true;
}

bool PX_PreferencesAudio::decodeIntercomMessage(const char* text, char* name, int32_t nameSize, char* value,
                                                int32_t valueSize) {
    if (splitAtColon(text, name, nameSize, value, valueSize)) return true;
    PX_STD::print("error: PX_PreferencesAudio::decodeIntercomMessage no delimiter ':' found");
    return false;
}

bool PX_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage(const char* text, char* name,
                                                                    int32_t nameSize, char* value,
                                                                    int32_t valueSize) {
    if (splitAtColon(text, name, nameSize, value, valueSize)) return true;
    PX_STD::print(
        "error: PX_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage no delimiter ':' found");
    return false;
}

//--- the MIDI assignment map ---------------------------------------------------------------------

MidiAssignMap* PX_PreferencesAudio::getMidiAssignMap() {
    if (!midiAssignMap) midiAssignMap = new MidiAssignMap();
    return midiAssignMap;
}

bool PX_PreferencesAudio::loadMidiAssignFile(PX_Filesystem* filesystem, const char* path,
                                             PX_IParameterProvider* provider) {
    return readMidiAssignFile(filesystem, path, getMidiAssignMap(), provider);
}

void PX_PreferencesAudio::receiveCom(const char* subject, const char* body, PX_InterComObject* interCom,
                                     PX_IParameterProvider* provider, PX_Filesystem* filesystem) {
    if (!subject) subject = "";
    if (!body) body = "";
    PX_STD::print("PX_PreferencesAudio::receiveCom %d, %s %s", this, subject, body);
    MidiAssignMap* map = getMidiAssignMap();
    char path[kMidiAssignPathSize];
    getMidiAssignFilePath(path, sizeof path, product, maker);

    if (PX_STD::Strcmp(subject, "SINGLE_MIDI_ASSIGN_CHANGED") == 0) {
        // The body has the form "<index>-><assignment line>".
        const char* delimiter = std::strstr(body, "->");
        if (!delimiter) {
            PX_STD::print("error: PX_PreferencesAudio::receiveCom no delimiter '->' found");
            return;
        }
        char indexText[kMaxIndexText + 1];
        // The index is read from at most the first 7 characters before the arrow.
        copyCut(indexText, sizeof indexText, body, static_cast<int32_t>(delimiter - body));
        int32_t index = -1;
        // If the scan reads nothing, index stays -1 and the change is rejected at the range check.
        PX_STD::SScanf(indexText, "%d", &index);
        if (!provider) {
            PX_STD::print(
                "error: PX_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi "
                "assign");
            return;
        }
        char line[kMaxAssignBody + 1];
        copyAssignLine(line, sizeof line, delimiter + 2);
        MidiAssignEntry parsed{};
        // The line is parsed before the index is checked, so a parse failure returns before a bad
        // index can be logged.
        if (!parseAssignLine(line, parsed, provider)) return;
        if (index < 0 || index >= map->getNumberOfMIDIassigns()) {
            PX_STD::print("error: PX_PreferencesAudio::receiveCom -> wtf are you sending me?");
            return;
        }
        {
            // The fields are copied under the map's lock so a reader never sees a half-updated
            // entry. The file is written and the message sent after the lock is released.
            std::lock_guard<std::mutex> guard(map->getLock());
            MidiAssignEntry& entry = map->getEntries()[index];
            entry.channel = parsed.channel;
            entry.controller = parsed.controller;
            entry.mode = parsed.mode;
            entry.parameter = parsed.parameter;
            entry.page = parsed.page;
            entry.type = parsed.type;
            entry.fromText = parsed.fromText;
            entry.pageBound = parsed.pageBound;
        }
        writeMidiAssignFile(filesystem, path, map, provider);
        sendMidiAssignMapChanged(interCom);
        return;
    }

    if (PX_STD::Strcmp(subject, "ADD_MIDI_ASSIGN") == 0) {
        if (!provider) {
            PX_STD::print(
                "error: PX_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi "
                "assign");
            return;
        }
        char line[kMaxAssignBody + 1];
        // Here the whole body is the assignment line, with no index.
        copyAssignLine(line, sizeof line, body);
        MidiAssignEntry parsed{};
        if (!parseAssignLine(line, parsed, provider)) return;
        {
            std::lock_guard<std::mutex> guard(map->getLock());
            map->addAssign(parsed);
        }
        writeMidiAssignFile(filesystem, path, map, provider);
        sendMidiAssignMapChanged(interCom);
        return;
    }

    if (PX_STD::Strcmp(subject, "SINGLE_MIDI_ASSIGN_DELETED") == 0) {
        int32_t index = -1;
        PX_STD::SScanf(body, "%d", &index);
        // Without a provider, or with an index outside 0 .. count - 1, the deletion is dropped and
        // nothing is logged.
        if (!provider || index < 0 || index >= map->getNumberOfMIDIassigns()) return;
        map->removeAssign(&map->getEntries()[index]);
        writeMidiAssignFile(filesystem, path, map, provider);
        sendMidiAssignMapChanged(interCom);
    }
}

void PX_PreferencesAudio::sendUpdateMessage(PX_InterComObject* interCom, const char* subject,
                                            const char* body) {
    if (!interCom) {
        PX_STD::print(
            "PX_PreferencesAudio::sendUpdateMessage: can't send message because intercom pointer is NULL!");
        return;
    }
    // The same subject and body go to these three receivers by name, and then a host notification
    // is broadcast to the audio-manager type.
    interCom->sendMessage("Preferences", subject, body);
    interCom->sendMessage("MidiLearnPane", subject, body);
    interCom->sendMessage("MidiAssignMenu", subject, body);
    interCom->broadcast(kTypeAudioMan, kMessageHostNotification, 0, nullptr);
}

void PX_PreferencesAudio::sendMidiAssignMapChanged(PX_InterComObject* interCom) {
    char count[16];
    // The body is the map's change count as decimal text.
    PX_STD::Sprintf(count, "%d", MidiAssignMap::getChangeCount());
    sendUpdateMessage(interCom, "MIDI_ASSIGN_MAP_CHANGED", count);
}

//--- the core's side -----------------------------------------------------------------------------

bool PX_PreferencesAudio::setCorePreference(PX_PreferencesAudio* preferences, PX_IAudioPreferenceCore& core,
                                            const char* key, const char* valueName) {
    if (!preferences || !preferences->findPreference(key)) {
        PX_STD::print("PX_AudioMan setPreference called but didn't find matching preference for \"%s\"",
                      key ? key : "");
        return false;
    }
    const AudioPrefEnum* value = preferences->setPreference(key, valueName);
    if (!value) {
        PX_STD::print(
            "PX_AudioMan::setPreference called but didn't find matching preference value for \"%s\"",
            valueName ? valueName : "");
        return false;
    }
    const int32_t code = value->getPreferenceCode();
    // A negative code keeps the new local value and still returns true, but the core is not told.
    if (code >= 0) core.setAudioPreferenceValue(code, value->getValue());
    return true;
}

void PX_PreferencesAudio::receiveCoreMessage(PX_PreferencesAudio* preferences, PX_IAudioPreferenceCore& core,
                                             const char* subject, const char* body) {
    if (!subject) return;
    if (PX_STD::Strcmp(subject, "COM_SET_AUDIO_PREF") == 0) {
        // A COM_SET_AUDIO_PREF body is "<key>:<value name>". The key is cut to kKeySize - 1
        // characters and the value to kValueSize - 1.
        char name[kKeySize];
        char value[kValueSize];
        if (decodeIntercomMessage(body, name, sizeof name, value, sizeof value))
            setCorePreference(preferences, core, name, value);
        return;
    }
    if (PX_STD::Strcmp(subject, "COM_REQUEST_AUDIO_PREF") == 0) {
        char state[kStateSize] = {};
        if (preferences && preferences->getAudioPrefState(state, sizeof state, body))
            core.sendInterComMessage("ViewMan", "COM_AUDIO_PREF_STATE_REPORT", state);
        else
            PX_STD::print("PX_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but didn't find matching "
                          "preference");
    }
}

void PX_PreferencesAudio::loadCorePreferences(PX_PreferencesAudio* preferences, PX_IAudioPreferenceCore& core,
                                              const PX_PreferenceNames& names, PX_Filesystem* filesystem,
                                              PX_IParameterProvider* provider, bool firstInstance) {
    if (!preferences) {
        PX_STD::print("loadPreferences: %s has no audio preferences", names.product);
        return;
    }
    // Only the first instance reads the MIDI assignment file, so later instances do not read it
    // again.
    if (firstInstance) {
        char path[kMidiAssignPathSize];
        getMidiAssignFilePath(path, sizeof path, names.product, names.maker);
        PX_STD::print("getMidiAssignPath(): %s", path);
        preferences->loadMidiAssignFile(filesystem, path, provider);
    }
    AudioPreferenceExtractor extractor(*preferences);
    loadPreferencesFile(names, extractor);
    // Every value is pushed to the core after the file read, so the core also receives the
    // defaults for keys the file does not set.
    for (int32_t i = 0; i < preferences->getNumValues(); ++i) {
        const AudioPrefEnum* value = preferences->getValue(i);
        setCorePreference(preferences, core, value->getPreferenceKey(), value->getNameText());
    }
}
