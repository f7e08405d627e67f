// Fuzz target of the category vocabulary (PX_PresetCategories): the input's first line is the
// definition, the rest a selection text. Properties: nothing throws; every entry has 1 to 32
// aliases of at most 1023 bytes and every alias finds a category; counts agree; the selection text
// stays within its capacity, never writes past it, and a short one is the start of the full one.
#include "tests/fuzz/FuzzSupport.h"

#include "PlexarFrame/presets/PX_PresetCategories.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kName = "preset_categories";

// Walks the alternatives of a category (sub < 0) or of one of its sub-categories until a null,
// checking each alias's length; only a category's aliases must lead back to a category through
// findCategoryByAlias.
void checkAliases(const PX_PresetCategories& v, int category, int sub) {
    int count = 0;
    // Asks for up to 40, more than the allowed count, so a list that runs too long shows up as a
    // count past kMaxAlternatives instead of being cut short here.
    for (int k = 0; k < 40; ++k) {
        const char* alias =
            sub < 0 ? v.getCategoryAlternative(category, k) : v.getSubCategoryAlternative(category, sub, k);
        if (!alias) break;
        FuzzSupport::check(std::strlen(alias) <= PresetCategoryTag::kMaxAliasLength, kName,
                           "aliases are bounded");
        if (sub < 0) {
            std::string name = alias;
            FuzzSupport::check(v.findCategoryByAlias(name), kName, "every category alias finds a category");
        }
        ++count;
    }
    FuzzSupport::check(count >= 1 && count <= PresetCategoryTag::kMaxAlternatives, kName,
                       "an entry has 1 to 32 aliases");
}

// Fills the buffer with '#', including a 16-byte guard past the capacity; a changed guard byte
// means a write beyond it. Returns the text up to the first terminator, which must lie within the
// capacity.
std::string selectionAt(const PX_PresetCategories& v, int capacity) {
    const int guard = 16;
    std::vector<char> buffer(static_cast<size_t>(capacity + guard), '#');
    v.getSelectionString(buffer.data(), capacity);
    for (int i = capacity; i < capacity + guard; ++i)
        FuzzSupport::check(buffer[static_cast<size_t>(i)] == '#', kName,
                           "nothing is written past the capacity");
    const char* end = static_cast<const char*>(std::memchr(buffer.data(), 0, static_cast<size_t>(capacity)));
    FuzzSupport::check(end != nullptr, kName, "the selection text is terminated within its capacity");
    return std::string(buffer.data(), static_cast<size_t>(end - buffer.data()));
}

} // namespace

PX_FUZZ_TARGET(preset_categories) {
    FuzzSupport::prepareProcess();
    // Inputs over 1 MiB are skipped.
    if (size > 1u << 20) return 0;
    const std::string input = FuzzSupport::textOf(data, size);
    const size_t lineEnd = input.find('\n');
    const std::string definition = input.substr(0, lineEnd);
    // Without a newline the whole input is the definition and the selection text is empty.
    const std::string selectionText =
        lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    try {
        PX_PresetCategories v(definition.c_str());
        const int categories = v.getNumCategories();
        int most = 0;
        for (int i = 0; i < categories; ++i) {
            checkAliases(v, i, -1);
            const int subs = v.getNumSubCategories(i);
            most = std::max(most, subs);
            for (int j = 0; j < subs; ++j) checkAliases(v, i, j);
            // Asking one index past the count must give null.
            FuzzSupport::check(!v.getSubCategoryName(i, subs), kName, "no sub-category past the count");
        }
        FuzzSupport::check(!v.getCategoryName(categories), kName, "no category past the count");
        // With no categories, most stays 0, so the largest count must then be 0 too.
        FuzzSupport::check(v.getMaxNumSubCategories() == most, kName, "the largest count is the largest");

        v.selectFromString(selectionText.c_str(), true);
        const std::string full = selectionAt(v, 1 << 16);
        // For a full text "ab", capacity 2 must cut it to "a" (one byte for the terminator) and
        // capacity 3 must give "ab" whole.
        for (int capacity :
             {1, 2, 3, 7, 64, static_cast<int>(full.size()), static_cast<int>(full.size()) + 1}) {
            // An empty full text makes one capacity 0, which is skipped.
            if (capacity < 1) continue;
            const std::string cut = selectionAt(v, capacity);
            FuzzSupport::check(static_cast<int>(cut.size()) <= capacity - 1 &&
                                   full.compare(0, cut.size(), cut) == 0,
                               kName, "a cut selection is the start of the full one");
        }
        // The full text read back in must be accepted without throwing.
        v.selectFromString(full.c_str(), true);
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "the vocabulary threw");
    }
    return 0;
}
