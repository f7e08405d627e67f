// PX_PreferencesView: the editor-side preference store of one product, shared by every open editor
// of that product in the process (at most 32 products). It keeps two lists of records, newest first:
// the preferences (kinds 0, 1 and 3), which the preferences file holds, and the skin's default
// properties (every other kind), which only skins hold. Listeners registered on a record hear of
// changes made through a notifying setter. The stores live in a process-wide registry from the first
// editor of a product to the last editor of the process. editor thread only: the lists, the
// registry and the listener arrays take no lock; the preferences file has its own (PX_Preferences).
#pragma once

#include "ObjectLibrary/PX_PreferenceDefinition.h"
#include "ObjectLibrary/PX_PreferenceRecord.h"
#include "ObjectLibrary/PX_Preferences.h"
#include "PlexarFrame/runtime/PX_Object.h"

#include <cstdint>
#include <string>

class MidiAssignMap;
class PX_Filesystem;
class PX_IParameterProvider;
class PX_View_IPreferenceListener;

class PX_PreferencesView : public PX_Object {
public:
    static constexpr int32_t kMaxInstances = 32;
    static constexpr int32_t kAuthorSize = 128;
    static constexpr int32_t kMessageHostNotification = 163;

    //--- the registry --------------------------------------------------------------------------
    // The store registered under the product name (its first 31 characters), else a new one in the
    // first free slot; null, logged, when all 32 slots are taken.
    static PX_PreferencesView* getInstance(const char* name);
    // Deletes the store (null is ignored) and empties its slot; the file is not written.
    static void destroy(PX_PreferencesView* store);

    explicit PX_PreferencesView(const char* productName);
    ~PX_PreferencesView() override;

    const char* getName() const override { return "Preferences"; }
    // Message 163 is logged with the host's name; a host going away is forgotten; nothing else.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;

    //--- the process-wide author text (the file's "Author" line) --------------------------------
    static const char* getAuthorText();
    // Copies at most 126 characters. A text that would break the Author line (a quote, a line end,
    // a comment opener, a tab or '=') is refused, logged, and the old text kept. Null empties it.
    static bool setAuthorText(const char* text);

    //--- records -------------------------------------------------------------------------------
    // The first record of the preference list, then of the default list, whose id, section and
    // property match (exact; texts compared as the store cuts them, to 31 characters).
    PX_PreferenceRecord* getSetupPreferences(const char* section, const char* property, int32_t id);
    // The record's value text, or null.
    const char* getPreferenceValue(const char* section, const char* property, int32_t id);
    // Updates the matching record (its value only) or puts a new one at the front of its list.
    // With write, and no preferences file being read, the file is rewritten. With notify, every
    // listener of an existing record hears of it, in registration order; a new record notifies
    // nobody. Texts are cut to 31 characters. A value that would not read back from its file (the
    // preferences file for kinds 0, 1 and 3, a skin otherwise) is refused, logged, and nothing
    // changes. True when the value was stored.
    bool setPreferenceValue(const char* section, const char* property, const char* value, int32_t id,
                            int32_t type, const PX_PreferenceNames& names, bool write, bool notify);
    int32_t getNumPreferences() const;
    // The index-th record of the preference list (0 = newest), or null.
    PX_PreferenceRecord* getPreference(int32_t index);

    // Copies the definition's choices into the record and marks them copied.
    void setPreferenceUIInf(PX_PreferenceRecord* record, const PX_PreferenceDefinition* definition);
    void registerListenerToPreference(PX_PreferenceRecord* record, PX_View_IPreferenceListener* listener);
    void unregisterListenerToPreference(PX_PreferenceRecord* record, PX_View_IPreferenceListener* listener);

    //--- files ---------------------------------------------------------------------------------
    // Writes "com.<maker>.<product>.Preferences.txt" from the preference list; any thread, may lock.
    bool writePreferencesFile(const PX_PreferenceNames& names, const char* author);
    // Appends the default list to a skin text being written (nothing when the list is empty).
    void writeDefaultProperties(std::string& skin);

    //--- the editor's copy of the MIDI assignment map -----------------------------------------
    // Created on first use; owned, deleted first by the destructor.
    MidiAssignMap* getMidiAssignMap();
    // Reads the assignment file at the virtual path into the map (created when needed); true
    // when the file existed and was read.
    bool loadMidiAssignFile(PX_Filesystem* filesystem, const char* path, PX_IParameterProvider* provider);

    static bool isPreferenceListType(int32_t type) {
        return type == PX_PreferenceDefinition::kTypeFromFile ||
               type == PX_PreferenceDefinition::kTypeEditor || type == PX_PreferenceDefinition::kTypeAudio;
    }

    char name[PX_PreferenceDefinition::kTextSize] = {};
    MidiAssignMap* midiAssignMap = nullptr;
    PX_PreferenceRecord* preferenceList = nullptr; // newest first
    PX_PreferenceRecord* defaultList = nullptr;    // newest first
};
