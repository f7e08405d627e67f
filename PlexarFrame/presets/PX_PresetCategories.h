// PX_PresetCategories: a two-level vocabulary of preset tags (categories, each with an optional
// list of sub-categories), built from one definition text such as
//   "Basses/Bass:Acoustic, Analogue|Pads:Chords & 5ths/Chord Pad, Drones|Other"
// ('|' between categories, ':' before a category's sub-category list, ',' between sub-categories,
// '/' between the aliases of one entry, the first alias being the canonical name). Every entry
// keeps a selected flag; a selection reads from and writes to the text "Pads:Drones, Other".
// Categories and sub-categories are addressed by their 0-based position. The vocabulary owns
// every entry and every text it hands out. Definitions and selection texts are outside input:
// every piece is bounded (see the limits below), never trusted. One thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry: a category (with its sub-categories as `child` chain) or a sub-category.
class PresetCategoryTag {
public:
    static constexpr int kMaxAlternatives = 32;
    static constexpr int kMaxAliasLength = 1023; // bytes; longer aliases are cut

    PresetCategoryTag();
    // Deletes the entries of `child` and `next` too (without recursion, so any length is fine).
    ~PresetCategoryTag();
    PresetCategoryTag(const PresetCategoryTag&) = delete;
    PresetCategoryTag& operator=(const PresetCategoryTag&) = delete;

    // Stores a copy (cut to kMaxAliasLength) in the first free slot; an entry with all 32 slots
    // used logs "ALERT: Tag %s has more than %d alternatives!" and drops the text.
    void addAlternative(const char* text);
    // True when one alias equals the text byte for byte.
    bool matches(const char* text) const;
    // Alias k, or null when the slot is free or k is outside 0..31. Alias 0 is the canonical name.
    const char* getAlternative(int k) const;
    const char* getName() const { return getAlternative(0); }

    // Entries alive in the process (diagnostics).
    static int liveCount();

    PresetCategoryTag* next = nullptr;  // owned: the next entry on the same level
    PresetCategoryTag* child = nullptr; // owned: the first sub-category (categories only)
    uint8_t selected = 0;

private:
    std::vector<std::string> mAlternatives; // used slots only; an empty text is a used slot
};

class PX_PresetCategories {
public:
    static constexpr int kMaxPieceLength = 4095;  // a category text, a sub-category list or text, an item
    static constexpr int kPieceBufferSize = 1024; // one written piece of a selection text

    // Builds the tree; a null or empty definition gives an empty vocabulary.
    explicit PX_PresetCategories(const char* definition);
    ~PX_PresetCategories();
    PX_PresetCategories(const PX_PresetCategories&) = delete;
    PX_PresetCategories& operator=(const PX_PresetCategories&) = delete;

    int getNumCategories() const;
    int getNumSubCategories(int category) const; // 0 for a missing category
    int getMaxNumSubCategories() const;
    // Canonical names, or null out of range.
    const char* getCategoryName(int category) const;
    const char* getSubCategoryName(int category, int subCategory) const;
    // Alias k (0..31), or null.
    const char* getCategoryAlternative(int category, int k) const;
    const char* getSubCategoryAlternative(int category, int subCategory, int k) const;

    // The flag of the category (subCategory < 0) or of its sub-category; 0 out of range.
    int isSelected(int category, int subCategory) const;
    // Sets it the same way; out of range does nothing.
    void setSelected(int flag, int category, int subCategory);
    void clearSelection();

    // Selects the items of a ','-separated text, each "category" or "category:sub-category" in
    // any of their aliases. An unknown category logs "unknown category: %s"; an unknown
    // sub-category is passed over silently and leaves the category selected.
    void selectFromString(const char* text, bool clearFirst);
    // Writes the selection: "category:sub" for every selected sub-category, "category" for a
    // selected category none of whose sub-categories was written, joined by ", ". At most
    // capacity - 1 bytes and a terminator, cut between whole UTF-8 characters; capacity < 1
    // writes nothing.
    void getSelectionString(char* output, int capacity) const;

    // When a category has an alias equal to `name`, `name` becomes its canonical name: true.
    bool findCategoryByAlias(std::string& name) const;
    // The first category with an alias equal to `category` that has a sub-category with an alias
    // equal to `subCategory`: both become the canonical names, true.
    bool findCategoryAndSub(std::string& category, std::string& subCategory) const;

private:
    PresetCategoryTag* category(int index) const;
    PresetCategoryTag* subCategory(int categoryIndex, int subIndex) const;
    PresetCategoryTag* findCategory(const char* alias) const;

    PresetCategoryTag* mFirst = nullptr; // owned chain of categories
};
