/*
 * Stores a value's name and a borrowed list of its set's members, and finds members by name or
 * position. A null name becomes empty, and a null list or a size of zero or less gives an empty
 * set.
 */
#include "PlexarFrame/params/SmartEnum.h"

SmartEnum::SmartEnum(const char* valueName, const SmartEnum* const* setMembers, int32_t setSize)
    : name(valueName ? valueName : ""), members(setMembers),
      numMembers(setMembers && setSize > 0 ? setSize : 0) {}

SmartEnum::~SmartEnum() = default;

const SmartEnum* SmartEnum::findMember(const char* memberName) const {
    if (!memberName) return nullptr;
    for (int32_t i = 0; i < numMembers; ++i) {
        const SmartEnum* member = members[i];
        if (member && member->name == memberName) return member;
    }
    return nullptr;
}

const SmartEnum* SmartEnum::getMember(int32_t i) const {
    return i >= 0 && i < numMembers ? members[i] : nullptr;
}
