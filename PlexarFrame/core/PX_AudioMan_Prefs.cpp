// PX_AudioMan: the core's side of the audio preferences, of the InterCom and of the shared MIDI
// assignment map. The options and the map live in the product's PX_PreferencesAudio, which the
// instance record of the plug-in ID holds and releases; the core keeps a copy of the pointer so
// that the audio thread never searches the records.
#include "PlexarFrame/core/PX_AudioMan.h"

#include "ObjectLibrary/AudioPrefEnum.h"
#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "PX_Files/PX_Filesystem.h"
#include "PlexarFrame/core/PX_InstanceRecs.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>
#include <mutex>

//--- the shared audio preferences ---------------------------------------------------------------

PX_PreferencesAudio* PX_AudioMan::getSharedPreferences() {
    return sharedPreferences;
}

void PX_AudioMan::attachSharedPreferences(PX_InstanceRecord* record) {
    if (!record) return;
    PX_PreferencesAudio* preferences =
        PX_PreferencesAudio::getInstance(PX_PreferenceNames(pluginInfo.makerName, pluginInfo.productName));
    if (record->preferences && record->preferences != preferences && record->releasePreferences) {
        // The plug-in ID now names another product. An object no other instance uses goes at once;
        // one that is still in use stays in the registry of its product.
        PX_STD::print("PX_AudioMan: the preferences of %s replace those of %s", pluginInfo.productName,
                      record->preferences->getProduct());
        if (record->instanceCount <= 1) record->releasePreferences(record->preferences);
    }
    record->preferences = preferences;
    record->releasePreferences = &PX_PreferencesAudio::destroy;
    sharedPreferences = preferences;
}

void PX_AudioMan::loadSharedPreferences(bool firstInstance) {
    PX_PreferencesAudio::loadCorePreferences(sharedPreferences, *this,
                                             PX_PreferenceNames(pluginInfo.makerName, pluginInfo.productName),
                                             filesystem.get(), this, firstInstance);
}

void PX_AudioMan::setPreference(const char* key, const char* value) {
    PX_PreferencesAudio::setCorePreference(sharedPreferences, *this, key, value);
}

const SmartEnum* PX_AudioMan::getPreference(const char* key) {
    return sharedPreferences ? sharedPreferences->findPreference(key) : nullptr;
}

bool PX_AudioMan::getAudioPreferenceState(const char* key, char* state, int32_t size) {
    return sharedPreferences && sharedPreferences->getAudioPrefState(state, size, key);
}

//--- InterCom ------------------------------------------------------------------------------------

void PX_AudioMan::receiveInterComForCore(const char* subject, const char* body) {
    if (!subject) return;
    if (std::strcmp(subject, "COM_SET_AUDIO_PREF") == 0) {
        char name[PX_PreferencesAudio::kKeySize] = {};
        char value[PX_PreferencesAudio::kValueSize] = {};
        if (PX_PreferencesAudio::decodeIntercomMessage(body, name, sizeof name, value, sizeof value))
            setPreference(name, value);
    } else if (std::strcmp(subject, "COM_REQUEST_AUDIO_PREF") == 0) {
        char state[PX_PreferencesAudio::kStateSize] = {};
        if (getAudioPreferenceState(body ? body : "", state, sizeof state))
            sendInterComMessage("ViewMan", "COM_AUDIO_PREF_STATE_REPORT", state);
        else
            PX_STD::print("PX_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but didn't find matching "
                          "preference");
    }
}

void PX_AudioMan::sendInterComMessage(const char* addressees, const char* subject, const char* body) {
    if (!interCom) return;
    // A block sets `rendering` only while it holds the render lock and clears it before letting go.
    // The lock is recursive, so only the thread that runs the block gets it while `rendering` is
    // still set; any other thread that gets it finds `rendering` cleared.
    bool onAudioThread = false;
    if (rendering.load() && renderLock.try_lock()) {
        onAudioThread = rendering.load() != 0;
        renderLock.unlock();
    }
    if (onAudioThread)
        interCom->sendMessageRealtime(addressees, subject, body);
    else
        interCom->sendMessage(addressees, subject, body);
}

void PX_AudioMan::receivePreferencesMessage(const char* subject, const char* body, PX_InterComObject* from) {
    if (!sharedPreferences) {
        PX_STD::print("PX_AudioMan: no audio preferences to take \"%s\"", subject ? subject : "");
        return;
    }
    sharedPreferences->receiveCom(subject, body, from, this, filesystem.get());
}

//--- the shared MIDI assignment map --------------------------------------------------------------

void PX_AudioMan::removeMidiAssign(int32_t key) {
    if (!sharedPreferences) {
        PX_STD::print("PX_AudioMan::removeMidiAssign %d: no MIDI assignment map", key);
        return;
    }
    sharedPreferences->getMidiAssignMap()->removeAssignsOfParameter(key);
    writeMidiBankCache();
}

void PX_AudioMan::clearMidiAssigns() {
    if (!sharedPreferences) {
        PX_STD::print("PX_AudioMan::clearMidiAssigns: no MIDI assignment map");
        return;
    }
    MidiAssignMap* map = sharedPreferences->getMidiAssignMap();
    {
        std::lock_guard<std::mutex> guard(map->getLock());
        // The count goes first: the MIDI dispatch reads the table without the lock.
        map->setNumberOfMIDIassigns(0);
        std::memset(map->getEntries(), 0, sizeof(MidiAssignEntry) * MidiAssignMap::kSlots);
    }
    writeMidiBankCache();
}

MidiAssignPage* PX_AudioMan::getPageInfo(int32_t page) {
    if (sharedPreferences) {
        MidiAssignMap* map = sharedPreferences->getMidiAssignMap();
        MidiAssignPage* pages = map->getPages();
        for (int32_t i = 0; i < map->getNumberOfPages(); ++i)
            if (pages[i].id == page) return &pages[i];
    }
    PX_STD::print("can't find page %d", page);
    return nullptr;
}
