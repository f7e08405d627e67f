/*
 * Manages the choice texts a stored preference owns. copyChoices replaces them with a heap copy
 * from PX_MALLOC, getChoice reads one with a bounds check, and the destructor releases them with
 * PX_FREE.
 */
#include "ObjectLibrary/PX_PreferenceRecord.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

PX_PreferenceRecord::~PX_PreferenceRecord() {
    if (uiInfo.choices) PX_FREE(uiInfo.choices);
}

void PX_PreferenceRecord::copyChoices(const char (*texts)[kTextSize], int32_t count) {
    if (uiInfo.choices) PX_FREE(uiInfo.choices);
    uiInfo.choices = nullptr;
    uiInfo.numChoices = 0;
    uiInfo.uiKind = PX_PreferenceUIInfo::kChoicesCopied;
    if (!texts || count < 1) return;
    // One block of count rows of 32 bytes each; for example, 5 choices take 160 bytes.
    uiInfo.choices = static_cast<char(*)[kTextSize]>(PX_MALLOC(static_cast<std::size_t>(count) * kTextSize));
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(uiInfo.choices[i], texts[i], kTextSize);
        // Forcing a terminator caps each copy at 31 characters, even when a source row fills all
        // 32 bytes.
        uiInfo.choices[i][kTextSize - 1] = 0;
    }
    uiInfo.numChoices = count;
}

const char* PX_PreferenceRecord::getChoice(int32_t index) const {
    if (!uiInfo.choices || index < 0 || index >= uiInfo.numChoices) return nullptr;
    return uiInfo.choices[index];
}
