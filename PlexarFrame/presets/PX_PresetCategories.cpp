/*
 * Parses a definition text into an owned tree of entries: one chain of categories linked through
 * next, each with a child chain of sub-categories. Queries walk these chains by position. Every
 * piece of outside text passes through boundedPiece before it is split or stored, which cuts it to
 * a byte limit between whole characters and trims its blanks. A selection is a flag on each entry:
 * selectFromString sets flags by matching aliases, and getSelectionString writes them back in tree
 * order. Deleting the first category frees the whole tree.
 */
#include "PlexarFrame/presets/PX_PresetCategories.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <atomic>
#include <cstring>
#include <string_view>

namespace {

// Counts entries that have been constructed and not yet destroyed, over every vocabulary in the
// process; it is atomic because it is shared across them.
std::atomic<int> g_liveTags{0};

// The start of `text` of at most maxBytes bytes, cut between whole characters.
std::string_view cutWhole(std::string_view text, int maxBytes) {
    // One byte more than the limit is handed over only when the text is longer. A 5000-byte text
    // with maxBytes 1023 passes 1024 bytes and a limit of 1023, while a 10-byte text passes 10.
    const int length =
        text.size() > static_cast<size_t>(maxBytes) ? maxBytes + 1 : static_cast<int>(text.size());
    return text.substr(0, static_cast<size_t>(PX_STD::wholeCharacterLength(text.data(), length, maxBytes)));
}

// A piece of outside text, cut to at most maxBytes, then trimmed: blanks and tabs go at both
// ends and every inner run becomes one blank.
std::string boundedPiece(std::string_view text, int maxBytes) {
    std::string piece(cutWhole(text, maxBytes));
    PX_STD::trimWhitespace(piece.data());
    // trimWhitespace works in place on the C string, so the size is taken again from its
    // terminator; otherwise the string would keep its old length and its trailing bytes.
    piece.resize(std::strlen(piece.c_str()));
    return piece;
}

// Calls f(piece) for every piece of `text` between `separator`s (the whole text when it has none).
template <typename F>
void forEachPiece(std::string_view text, char separator, F&& f) {
    for (;;) {
        // A text without a separator yields itself once, and "a,,b," yields "a", "", "b" and a
        // final "". Callers must skip empty pieces themselves.
        const size_t end = text.find(separator);
        f(text.substr(0, end));
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// The text before the first ':' (all of it when there is none) and, when there is one, the text
// between it and the next ':' (anything after a second ':' is ignored).
struct ColonParts {
    std::string_view head, second;
    bool hasColon;
};
ColonParts splitAtColons(std::string_view text) {
    const size_t first = text.find(':');
    // hasColon lets selectFromString tell "Pads" from "Pads:", although both have an empty second
    // part.
    if (first == std::string_view::npos) return {text, {}, false};
    std::string_view rest = text.substr(first + 1);
    return {text.substr(0, first), rest.substr(0, rest.find(':')), true};
}

// A new entry whose aliases are the '/'-separated pieces of `aliases` (an empty piece is an
// empty alias).
PresetCategoryTag* makeEntry(std::string_view aliases) {
    auto* entry = new PresetCategoryTag();
    forEachPiece(aliases, '/', [&](std::string_view alias) {
        // Each alias is trimmed and bounded, so "Basses / Bass" gives the aliases "Basses" and
        // "Bass", and the first becomes the canonical name.
        entry->addAlternative(boundedPiece(alias, PresetCategoryTag::kMaxAliasLength).c_str());
    });
    return entry;
}

// Appends `entry` to the chain whose last link is `*tail` and makes its own link the new tail.
void appendTo(PresetCategoryTag**& tail, PresetCategoryTag* entry) {
    *tail = entry;
    // The tail always points at the null link to fill next, so each append costs one step and
    // entries keep the order of the definition.
    tail = &entry->next;
}

int chainLength(const PresetCategoryTag* tag) {
    int n = 0;
    for (; tag; tag = tag->next) ++n;
    return n;
}

PresetCategoryTag* chainAt(PresetCategoryTag* tag, int index) {
    if (index < 0) return nullptr;
    // Stops early at the end of the chain, so any index past the last entry yields null.
    for (; tag && index > 0; --index) tag = tag->next;
    return tag;
}

} // namespace

//--- PresetCategoryTag ------------------------------------------------------------------------

PresetCategoryTag::PresetCategoryTag() {
    g_liveTags.fetch_add(1);
}

PresetCategoryTag::~PresetCategoryTag() {
    // The chains below and after this entry are gathered into one work list linked through
    // `next`, so deleting any number of entries takes no stack and no allocation.
    PresetCategoryTag* work = nullptr;
    // push puts a whole chain in front of the work list by linking its last entry to the current
    // list. With child S1→S2 and next B, the list becomes B→S1→S2.
    auto push = [&work](PresetCategoryTag* chain) {
        if (!chain) return;
        PresetCategoryTag* last = chain;
        while (last->next) last = last->next;
        last->next = work;
        work = chain;
    };
    push(child);
    push(next);
    child = next = nullptr;
    while (work) {
        PresetCategoryTag* tag = work;
        work = tag->next;
        // Each entry is deleted with next and child already null, so its own destructor finds
        // nothing to push and frees only itself; nested destructors therefore never go deeper than
        // one level.
        tag->next = nullptr;
        push(tag->child);
        tag->child = nullptr;
        delete tag;
    }
    const int live = g_liveTags.fetch_sub(1) - 1;
    // Logs when the last live entry is gone, and also if the count has fallen below zero.
    if (live <= 0) PX_STD::print("TagBaseTagRefcount %d", live);
}

int PresetCategoryTag::liveCount() {
    return g_liveTags.load();
}

void PresetCategoryTag::addAlternative(const char* text) {
    // Once 32 aliases are stored, every further text is logged and dropped.
    if (static_cast<int>(mAlternatives.size()) >= kMaxAlternatives) {
        PX_STD::print("ALERT: Tag %s has more than %d alternatives!", getName(), kMaxAlternatives);
        return;
    }
    // A null text is stored as an empty alias, which still takes a slot.
    mAlternatives.emplace_back(cutWhole(text ? text : "", kMaxAliasLength));
}

bool PresetCategoryTag::matches(const char* text) const {
    if (!text) return false;
    for (const std::string& alias : mAlternatives)
        if (alias == text) return true;
    return false;
}

const char* PresetCategoryTag::getAlternative(int k) const {
    if (k < 0 || k >= static_cast<int>(mAlternatives.size())) return nullptr;
    return mAlternatives[static_cast<size_t>(k)].c_str();
}

//--- PX_PresetCategories ----------------------------------------------------------------------

PX_PresetCategories::PX_PresetCategories(const char* definition) {
    if (!definition) return;
    PresetCategoryTag** categoryTail = &mFirst;
    // "Basses/Bass:Acoustic, Analogue|Pads" gives category "Basses" (alias "Bass") with
    // sub-categories "Acoustic" and "Analogue", then category "Pads" with no child chain.
    forEachPiece(definition, '|', [&](std::string_view rawCategory) {
        const std::string text = boundedPiece(rawCategory, kMaxPieceLength);
        if (text.empty()) return; // "A||B" and a trailing '|' name no category
        const ColonParts parts = splitAtColons(text);
        PresetCategoryTag* category = makeEntry(boundedPiece(parts.head, kMaxPieceLength));
        appendTo(categoryTail, category);
        const std::string list = boundedPiece(parts.second, kMaxPieceLength);
        // A category without ':' or with an empty list keeps a null child.
        if (list.empty()) return;
        PresetCategoryTag** subTail = &category->child;
        forEachPiece(list, ',', [&](std::string_view rawSub) {
            const std::string sub = boundedPiece(rawSub, kMaxPieceLength);
            // Empty sub-category pieces, as in "A:x,,y", are skipped; empty aliases inside one
            // entry are kept.
            if (!sub.empty()) appendTo(subTail, makeEntry(sub));
        });
    });
}

PX_PresetCategories::~PX_PresetCategories() {
    // The tag destructor follows next and child, so this one delete frees every category and
    // sub-category.
    delete mFirst;
}

PresetCategoryTag* PX_PresetCategories::category(int index) const {
    return chainAt(mFirst, index);
}

PresetCategoryTag* PX_PresetCategories::subCategory(int categoryIndex, int subIndex) const {
    PresetCategoryTag* owner = category(categoryIndex);
    return owner ? chainAt(owner->child, subIndex) : nullptr;
}

int PX_PresetCategories::getNumCategories() const {
    return chainLength(mFirst);
}

int PX_PresetCategories::getNumSubCategories(int index) const {
    const PresetCategoryTag* owner = category(index);
    return owner ? chainLength(owner->child) : 0;
}

int PX_PresetCategories::getMaxNumSubCategories() const {
    int most = 0;
    for (const PresetCategoryTag* tag = mFirst; tag; tag = tag->next) {
        const int n = chainLength(tag->child);
        if (n > most) most = n;
    }
    return most;
}

const char* PX_PresetCategories::getCategoryName(int index) const {
    return getCategoryAlternative(index, 0);
}

const char* PX_PresetCategories::getSubCategoryName(int categoryIndex, int subIndex) const {
    return getSubCategoryAlternative(categoryIndex, subIndex, 0);
}

const char* PX_PresetCategories::getCategoryAlternative(int index, int k) const {
    const PresetCategoryTag* tag = category(index);
    return tag ? tag->getAlternative(k) : nullptr;
}

const char* PX_PresetCategories::getSubCategoryAlternative(int categoryIndex, int subIndex, int k) const {
    const PresetCategoryTag* tag = subCategory(categoryIndex, subIndex);
    return tag ? tag->getAlternative(k) : nullptr;
}

int PX_PresetCategories::isSelected(int categoryIndex, int subIndex) const {
    // A negative subIndex addresses the category itself and any other value its sub-category;
    // setSelected addresses entries in the same way.
    const PresetCategoryTag* tag =
        subIndex < 0 ? category(categoryIndex) : subCategory(categoryIndex, subIndex);
    return tag ? tag->selected : 0;
}

void PX_PresetCategories::setSelected(int flag, int categoryIndex, int subIndex) {
    PresetCategoryTag* tag = subIndex < 0 ? category(categoryIndex) : subCategory(categoryIndex, subIndex);
    // The flag is narrowed to 8 bits, so 256 stores 0 and 257 stores 1.
    if (tag) tag->selected = static_cast<uint8_t>(flag);
}

void PX_PresetCategories::clearSelection() {
    for (PresetCategoryTag* tag = mFirst; tag; tag = tag->next) {
        tag->selected = 0;
        for (PresetCategoryTag* sub = tag->child; sub; sub = sub->next) sub->selected = 0;
    }
}

PresetCategoryTag* PX_PresetCategories::findCategory(const char* alias) const {
    for (PresetCategoryTag* tag = mFirst; tag; tag = tag->next)
        if (tag->matches(alias)) return tag;
    return nullptr;
}

void PX_PresetCategories::selectFromString(const char* text, bool clearFirst) {
    // With clearFirst false, the new items are added to the current selection.
    if (clearFirst) clearSelection();
    if (!text) return;
    // "Pads:Drones, Other" gives the items "Pads:Drones" and "Other" after trimming; each item can
    // name at most one sub-category.
    forEachPiece(text, ',', [&](std::string_view rawItem) {
        const std::string item = boundedPiece(rawItem, kMaxPieceLength);
        if (item.empty()) return;
        const ColonParts parts = splitAtColons(item);
        const std::string categoryText = boundedPiece(parts.head, kMaxPieceLength);
        // Any alias matches, and the first category in definition order wins.
        PresetCategoryTag* tag = findCategory(categoryText.c_str());
        if (!tag) {
            PX_STD::print("unknown category: %s", categoryText.c_str());
            return;
        }
        tag->selected = 1;
        // Without a colon, or for a category without sub-categories, only the category is
        // selected. "Pads:" still looks for a sub-category whose alias is empty.
        if (!parts.hasColon || !tag->child) return;
        const std::string subText = boundedPiece(parts.second, kMaxPieceLength);
        for (PresetCategoryTag* sub = tag->child; sub; sub = sub->next) {
            if (sub->matches(subText.c_str())) {
                sub->selected = 1;
                // Stops at the first matching sub-category, so each item selects at most one.
                return;
            }
        }
    });
}

void PX_PresetCategories::getSelectionString(char* output, int capacity) const {
    if (!output || capacity < 1) return;
    output[0] = 0;
    int used = 0;
    bool wrote = false, cut = false;
    // Each piece is cut to the piece buffer, then to the room left; after a cut nothing follows,
    // so a short output is always the start of the full one.
    auto write = [&](const char* categoryName, const char* subName) {
        if (cut) return;
        // Every piece after the first starts with ", ", and that separator counts toward the room
        // left.
        std::string piece = wrote ? ", " : "";
        wrote = true;
        piece += categoryName;
        if (subName) {
            piece += ':';
            piece += subName;
        }
        const int pieceLength =
            PX_STD::wholeCharacterLength(piece.data(), static_cast<int>(piece.size()), kPieceBufferSize - 1);
        // With capacity 10 and a first piece "Pads:Drones" of 11 bytes, at most 9 bytes fit. cut
        // then becomes true and the lambda writes nothing more.
        const int n = PX_STD::wholeCharacterLength(piece.data(), pieceLength, capacity - 1 - used);
        std::memcpy(output + used, piece.data(), static_cast<size_t>(n));
        used += n;
        output[used] = 0;
        cut = n < pieceLength;
    };
    for (const PresetCategoryTag* tag = mFirst; tag; tag = tag->next) {
        // Each category is written either as its selected sub-categories or, when none was
        // written, as itself if its own flag is set.
        bool wroteSub = false;
        for (const PresetCategoryTag* sub = tag->child; sub; sub = sub->next) {
            if (!sub->selected) continue;
            write(tag->getName(), sub->getName());
            wroteSub = true;
        }
        if (!wroteSub && tag->selected) write(tag->getName(), nullptr);
    }
}

bool PX_PresetCategories::findCategoryByAlias(std::string& name) const {
    const PresetCategoryTag* tag = findCategory(name.c_str());
    if (!tag) return false;
    // name receives alias 0 of the first matching category; when an alias is shared, the earlier
    // category wins.
    name = tag->getName();
    return true;
}

bool PX_PresetCategories::findCategoryAndSub(std::string& categoryName, std::string& subName) const {
    for (const PresetCategoryTag* tag = mFirst; tag; tag = tag->next) {
        // A category whose alias matches but none of whose sub-categories matches is passed over,
        // so later categories with the same alias are still tried.
        if (!tag->matches(categoryName.c_str())) continue;
        for (const PresetCategoryTag* sub = tag->child; sub; sub = sub->next) {
            if (!sub->matches(subName.c_str())) continue;
            categoryName = tag->getName();
            subName = sub->getName();
            return true;
        }
    }
    // On failure both strings are left unchanged.
    return false;
}
