// PX_PreferenceRecord: one stored preference of the preference store, a link of one of its two
// singly linked lists (newest first). Created by the store and owned by its list; the record owns
// its copy of the choice texts, never its listeners. Texts are 32-byte fields of at most 31
// characters. editor thread only.
#pragma once

#include "ObjectLibrary/PX_PreferenceDefinition.h"

#include <cstdint>
#include <vector>

class PX_View_IPreferenceListener;

struct PX_PreferenceUIInfo {
    static constexpr int32_t kNoChoices = -1;    // nothing is known of the choices
    static constexpr int32_t kChoicesCopied = 2; // choices were copied from a definition

    int32_t uiKind = kNoChoices;
    int32_t numChoices = 0;
    std::vector<PX_View_IPreferenceListener*> listeners;           // registration order, not owned
    char (*choices)[PX_PreferenceDefinition::kTextSize] = nullptr; // tracked buffer, numChoices texts
};

class PX_PreferenceRecord {
public:
    static constexpr int32_t kTextSize = PX_PreferenceDefinition::kTextSize;

    PX_PreferenceRecord() = default;
    PX_PreferenceRecord(const PX_PreferenceRecord&) = delete;
    PX_PreferenceRecord& operator=(const PX_PreferenceRecord&) = delete;
    // Frees the choice texts; the rest of the list is its owner's business.
    ~PX_PreferenceRecord();

    // Replaces the choice texts by a copy of the given ones (each cut to 31 characters) and marks
    // them as copied. A count below 1 or no texts leave no choices.
    void copyChoices(const char (*texts)[kTextSize], int32_t count);
    // The choice text at index, or null outside 0 .. numChoices - 1.
    const char* getChoice(int32_t index) const;

    char section[kTextSize] = {};
    char property[kTextSize] = {};
    char value[kTextSize] = {};
    int32_t id = 0;
    int32_t type = 0;
    // The name a preferences menu shows for the record; empty when unset (then the key shows).
    char displayName[kTextSize] = {};
    PX_PreferenceRecord* next = nullptr;
    PX_PreferenceUIInfo uiInfo;
};
