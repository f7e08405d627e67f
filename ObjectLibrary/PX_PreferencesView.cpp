/*
 * Keeps each product's editor-side preference store in a fixed 32-slot registry, matched by the
 * product name as cut, and implements the stores' record lists, listeners, file writing and MIDI
 * map. getInstance finds or creates a store; destroy empties its slot, unregisters it from its
 * host and deletes it. setPreferenceValue cuts its texts, looks them up through
 * getSetupPreferences, refuses values that would not read back, then updates or prepends a record,
 * may rewrite the preferences file with the shared author text, and may notify listeners from a
 * copy of their array. The author text is one static buffer for all stores, emptied whenever any
 * store is constructed.
 */
#include "ObjectLibrary/PX_PreferencesView.h"

#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_View_IPreferenceListener.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <vector>

namespace {

// A null slot is free; lookup and creation scan in index order, so the lowest freed slot is reused
// first.
PX_PreferencesView* g_stores[PX_PreferencesView::kMaxInstances] = {};
// Stores constructed minus stores destroyed; it is only logged.
int32_t g_liveStores = 0;
// Shared by every store and passed as the author whenever setPreferenceValue rewrites the
// preferences file.
char g_author[PX_PreferencesView::kAuthorSize] = {};

// The author text as the editor copies it: at most this many characters.
constexpr int32_t kAuthorCopyLength = 126;

// Size of every section, property, value and name field; texts are cut to fit it.
constexpr int32_t kTextSize = PX_PreferenceDefinition::kTextSize;

// True when the stored field equals the text as the store would have cut it.
bool fieldEquals(const char* field, const char* text) {
    // Cuts the query the same way stored fields were cut, so a text longer than the field still
    // matches the record created from it.
    char cut[kTextSize];
    copyPreferenceText(cut, kTextSize, text, nullptr);
    return PX_STD::Strcmp(field, cut) == 0;
}

// Reads next before deleting each record, because the record cannot be read after it is deleted.
void deleteList(PX_PreferenceRecord* record) {
    while (record) {
        PX_PreferenceRecord* next = record->next;
        delete record;
        record = next;
    }
}

} // namespace

//--- the registry ----------------------------------------------------------------------------

PX_PreferencesView* PX_PreferencesView::getInstance(const char* productName) {
    if (!productName) {
        PX_STD::print("PX_PreferencesView::getInstance: no product name");
        return nullptr;
    }
    // An existing store is found first, so every editor of one product shares a single store.
    for (PX_PreferencesView* store : g_stores) {
        if (store && fieldEquals(store->name, productName)) {
            PX_STD::print("found existing PX_PreferencesView");
            return store;
        }
    }
    for (PX_PreferencesView*& slot : g_stores) {
        if (!slot) {
            slot = new PX_PreferencesView(productName);
            return slot;
        }
    }
    // All 32 slots are taken; the caller receives null and must cope without a store.
    PX_STD::print("ERROR more than %d %s PX_PreferencesView instances!", kMaxInstances, productName);
    return nullptr;
}

void PX_PreferencesView::destroy(PX_PreferencesView* store) {
    if (!store) return;
    // Clears the slot before deleting; the destructor clears it again, which also covers a store
    // deleted directly.
    for (PX_PreferencesView*& slot : g_stores) {
        if (slot == store) {
            PX_STD::print("PX_PreferencesView::destroy instance destroyed");
            slot = nullptr;
            break;
        }
    }
    // Unregisters from the host before deleting, so the host keeps no pointer to the freed store.
    if (store->host) store->host->unregisterObject(store);
    delete store;
}

PX_PreferencesView::PX_PreferencesView(const char* productName) {
    copyPreferenceText(name, kTextSize, productName, "product name");
    ++g_liveStores;
    PX_STD::print("new instance of PX_PreferencesView created for %s # %d, %d", name, g_liveStores, this);
    // Empties the process-wide author text, even for stores that are already open.
    g_author[0] = 0;
}

PX_PreferencesView::~PX_PreferencesView() {
    --g_liveStores;
    PX_STD::print("PX_PreferencesView::~PX_PreferencesView(), instanceCount after destruction: %d",
                  g_liveStores);
    // The map is freed before both record lists.
    delete midiAssignMap;
    midiAssignMap = nullptr;
    deleteList(preferenceList);
    deleteList(defaultList);
    preferenceList = defaultList = nullptr;
    // A store deleted directly rather than through destroy must not stay in the registry.
    for (PX_PreferencesView*& slot : g_stores)
        if (slot == this) slot = nullptr;
}

void PX_PreferencesView::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == kMessageHostNotification) {
        PX_STD::print("got the message! Host= %s", host ? host->getName() : "none");
        return;
    }
    // Only the host-gone message reaches the base class; every other message is dropped.
    if (message == kMessageHostGone) PX_Object::receive(sender, message, argument, pointer);
}

//--- the author text -------------------------------------------------------------------------

const char* PX_PreferencesView::getAuthorText() {
    return g_author;
}

bool PX_PreferencesView::setAuthorText(const char* text) {
    // Holds 126 characters plus the terminator, which always fits the 128-byte shared buffer at
    // the Strncpy below.
    char copy[kAuthorCopyLength + 1];
    copyPreferenceText(copy, sizeof copy, text, "author text");
    // Checks the cut copy rather than the caller's text, because the cut copy is what the file
    // would hold.
    if (!authorLineReadsBack(copy)) {
        PX_STD::print("PX_PreferencesView::setAuthorText: \"%s\" would break the Author line, refused", copy);
        return false;
    }
    PX_STD::Strncpy(g_author, copy, sizeof g_author);
    return true;
}

//--- records ---------------------------------------------------------------------------------

PX_PreferenceRecord* PX_PreferencesView::getSetupPreferences(const char* section, const char* property,
                                                             int32_t id) {
    if (!section || !property) {
        PX_STD::print("PX_PreferencesView::getSetupPreferences: no section or property");
        return nullptr;
    }
    // With no preference list this is only logged; the default list is still searched.
    if (!preferenceList) PX_STD::print("PX_PreferencesView::getSetupPreferences: NO PREFS LOADED");
    // Searches the preference list before the default list, and each list runs newest first, so
    // the newest record in the preference list wins over any duplicate.
    for (PX_PreferenceRecord* list : {preferenceList, defaultList})
        for (PX_PreferenceRecord* record = list; record; record = record->next)
            if (record->id == id && fieldEquals(record->section, section) &&
                fieldEquals(record->property, property))
                return record;
    return nullptr;
}

const char* PX_PreferencesView::getPreferenceValue(const char* section, const char* property, int32_t id) {
    PX_PreferenceRecord* record = getSetupPreferences(section, property, id);
    return record ? record->value : nullptr;
}

bool PX_PreferencesView::setPreferenceValue(const char* section, const char* property, const char* value,
                                            int32_t id, int32_t type, const PX_PreferenceNames& names,
                                            bool write, bool notify) {
    if (!section || !property || !value) {
        PX_STD::print("PX_PreferencesView::setPreferenceValue: no section, property or value");
        return false;
    }
    // Cuts the texts before the lookup and the read-back check, so both see exactly what would be
    // stored.
    char newSection[kTextSize];
    char newProperty[kTextSize];
    char newValue[kTextSize];
    copyPreferenceText(newSection, kTextSize, section, "preference section");
    copyPreferenceText(newProperty, kTextSize, property, "preference property");
    copyPreferenceText(newValue, kTextSize, value, "preference value");

    PX_PreferenceRecord* record = getSetupPreferences(newSection, newProperty, id);
    // The record keeps its own section, property and kind; only its value changes.
    const char* keySection = record ? record->section : newSection;
    const char* keyProperty = record ? record->property : newProperty;
    const bool inPreferenceList = isPreferenceListType(record ? record->type : type);
    const bool readsBack = inPreferenceList ? preferenceLineReadsBack(keySection, keyProperty, newValue, id)
                                            : skinDefaultLineReadsBack(keySection, keyProperty, newValue, id);
    if (!readsBack) {
        PX_STD::print(
            "PX_PreferencesView::setPreferenceValue: %s:%s = \"%s\" would not read back from its file, "
            "refused",
            keySection, keyProperty, newValue);
        return false;
    }

    // A new record goes to the front of its list; it has no listeners yet, so notify has nothing
    // to reach.
    if (!record) {
        record = new PX_PreferenceRecord();
        PX_STD::Strncpy(record->section, newSection, kTextSize);
        PX_STD::Strncpy(record->property, newProperty, kTextSize);
        PX_STD::Strncpy(record->value, newValue, kTextSize);
        record->id = id;
        record->type = type;
        PX_PreferenceRecord*& head = inPreferenceList ? preferenceList : defaultList;
        record->next = head;
        head = record;
        if (write && !isPreferencesFileLoading()) writePreferencesFile(names, g_author);
        return true;
    }

    // Only the value changes; the record keeps its section, property, id, type and listeners.
    PX_STD::Strncpy(record->value, newValue, kTextSize);
    if (write && !isPreferencesFileLoading()) writePreferencesFile(names, g_author);
    if (notify) {
        // A listener may unregister itself (or others) while it is told.
        const std::vector<PX_View_IPreferenceListener*> listeners = record->uiInfo.listeners;
        const std::string changedProperty = record->property;
        const std::string changedValue = record->value;
        for (PX_View_IPreferenceListener* listener : listeners)
            listener->notifyPreferenceChanged(changedProperty.c_str(), changedValue.c_str());
    }
    return true;
}

// Counts only the preference list; default-list records are not included.
int32_t PX_PreferencesView::getNumPreferences() const {
    int32_t count = 0;
    for (const PX_PreferenceRecord* record = preferenceList; record; record = record->next) ++count;
    return count;
}

PX_PreferenceRecord* PX_PreferencesView::getPreference(int32_t index) {
    if (index < 0) return nullptr;
    PX_PreferenceRecord* record = preferenceList;
    while (record && index-- > 0) record = record->next;
    return record;
}

void PX_PreferencesView::setPreferenceUIInf(PX_PreferenceRecord* record,
                                            const PX_PreferenceDefinition* definition) {
    // A null record is logged, with the definition's property when one is given.
    if (!record) {
        if (definition)
            PX_STD::print(
                "PX_PreferencesView::setPreferenceUIInf: can't set description because preference is "
                "null: %s",
                definition->property);
        else
            PX_STD::print(
                "PX_PreferencesView::setPreferenceUIInf: can't set description because preference is "
                "null");
        return;
    }
    if (!definition) return;
    // A null definition leaves the record unchanged.
    record->copyChoices(definition->choices, definition->numChoices);
}

void PX_PreferencesView::registerListenerToPreference(PX_PreferenceRecord* record,
                                                      PX_View_IPreferenceListener* listener) {
    if (!record || !listener) {
        PX_STD::print("PX_PreferencesView::registerListenerToPreference: why are you passing NULLs?");
        return;
    }
    std::vector<PX_View_IPreferenceListener*>& listeners = record->uiInfo.listeners;
    // A listener that is already registered is not added again, so it hears each change once.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void PX_PreferencesView::unregisterListenerToPreference(PX_PreferenceRecord* record,
                                                        PX_View_IPreferenceListener* listener) {
    if (!record || !listener) {
        PX_STD::print("PX_PreferencesView::unregisterListenerToPreference: why are you passing NULLs?");
        return;
    }
    std::vector<PX_View_IPreferenceListener*>& listeners = record->uiInfo.listeners;
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    // Erases one match at most; registration never creates a second.
    if (found != listeners.end()) listeners.erase(found);
}

//--- files -----------------------------------------------------------------------------------

bool PX_PreferencesView::writePreferencesFile(const PX_PreferenceNames& names, const char* author) {
    char fileName[128];
    getPreferencesFileName(fileName, sizeof fileName, names, false);
    // Only the preference list is written; default properties go to skins through
    // writeDefaultProperties.
    return storePreferencesFile(fileName, preferenceList, names, author);
}

void PX_PreferencesView::writeDefaultProperties(std::string& skin) {
    // An empty default list appends nothing, not even the banner.
    if (!defaultList) return;
    skin += "\n\n/********************************************************";
    skin += "\n*                                                       *";
    skin += "\n*\t\t\t\t\t   Default/Pref Properties           *";
    skin += "\n*                                                       *";
    skin += "\n********************************************************/";
    int32_t written = 0;
    for (const PX_PreferenceRecord* record = defaultList; record; record = record->next) {
        // A record that would not read back from a skin is left out and logged; the others are
        // still written.
        if (!skinDefaultLineReadsBack(record->section, record->property, record->value, record->id)) {
            PX_STD::print("PX_PreferencesView::writeDefaultProperties: %s:%s would not read back, left out",
                          record->section, record->property);
            continue;
        }
        // Fields cut to 31 characters fill at most 3×31 + 11 id digits + 44 fixed characters = 148
        // bytes, which fits in 256.
        char line[256];
        PX_STD::Sprintf(line, "\n\nDEFAULT type='%s' property='%s' id='%d' value='%s'", record->section,
                        record->property, record->id, record->value);
        skin += line;
        ++written;
    }
    PX_STD::print("%d preferences written", written);
}

//--- the MIDI assignment map -------------------------------------------------------------------

MidiAssignMap* PX_PreferencesView::getMidiAssignMap() {
    // The map is created on first use; later calls return the same map.
    if (!midiAssignMap) midiAssignMap = new MidiAssignMap();
    return midiAssignMap;
}

bool PX_PreferencesView::loadMidiAssignFile(PX_Filesystem* filesystem, const char* path,
                                            PX_IParameterProvider* provider) {
    // Goes through getMidiAssignMap, so the map exists after this call even when the file cannot
    // be read.
    return readMidiAssignFile(filesystem, path, getMidiAssignMap(), provider);
}
