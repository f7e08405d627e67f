// CustomParamTable: the published-parameter numbering of one plug-in identifier, read from
// "com.%s.%s.publicparams.txt" in the maker's support folder. Built once by the first instance of
// the identifier and kept in its shared record (PX_InstanceRecs), which releases it; every
// instance's parameter manager applies it. Creating thread only. Numbers are published numbers
// unless a name says internal.
#pragma once

#include "PlexarFrame/runtime/PX_Object.h"

#include <cstdint>
#include <vector>

class PX_AudioMan;
class PX_ParaMan;
struct PX_InstanceRecord;

class CustomParamTable : public PX_Object {
public:
    static constexpr int32_t kNameSize = 24; // display names keep at most 23 characters
    static constexpr int32_t kMaxLineLength = 63;
    static constexpr int32_t kModuleNameLimit = 8;
    static constexpr int32_t kParameterNameLimit = 8;

    struct Entry {
        int32_t assigned = -1; // published number the file gave it, -1 none
        int32_t defaultNumber = 0;
        char name[kNameSize] = {};
    };

    CustomParamTable() = default;
    const char* getName() const override { return "CustomParamTable"; }

    // One entry per published parameter of the core, in default order, named by its long name.
    void initFromProvider(PX_AudioMan& core);
    // Reads the file (when there is one) and numbers what it leaves open in default order.
    void loadPublishedFile(PX_AudioMan& core);
    // The same over a text already read; the file reader's second half.
    void readPublishedText(PX_AudioMan& core, const char* text);

    // The internal number of a published number; 0 and a log line out of range.
    int32_t getInternalIDFromPublished(int32_t published);
    // The display name; null and a log line out of range, "" when the file gave none.
    const char* getPublishedName(int32_t published);
    int32_t getCount() const { return count; }
    const Entry* getEntry(int32_t index) const;

    // Hands every published number to the manager (setPublishedEntry).
    void applyTo(PX_ParaMan& manager);

    // The identifier's shared table: made, initialised and read once by the record's first taker,
    // then kept by the record, which releases it. Null when the core has no record.
    static CustomParamTable* provide(PX_AudioMan& core);
    static void release(CustomParamTable* table);

private:
    void fillOpenNumbers(PX_AudioMan& core);
    void assign(int32_t published, int32_t entry, int32_t internal);
    bool outOfRange(int32_t published);

    int32_t count = 0;
    std::vector<Entry> entries;
    std::vector<int32_t> publishedToEntry;
    std::vector<int32_t> publishedToInternal;
    std::vector<int32_t> defaultInternal; // the internal number of each default published number
};
