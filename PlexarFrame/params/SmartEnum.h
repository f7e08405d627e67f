// SmartEnum: a named value that knows the other values of its set, so that a value can be found
// by its name among its siblings. Sets are static objects built at load (each value with its name
// and the set's member list, which is not owned) and destroyed at unload; preferences and key
// definitions derive from it. Immutable after construction: any thread reads it.
#pragma once

#include <cstdint>
#include <string>

class SmartEnum {
public:
    // members: every value of the set, this one included, in the set's order; the array lives at
    // least as long as the value.
    SmartEnum(const char* name, const SmartEnum* const* members, int32_t numMembers);
    virtual ~SmartEnum();
    SmartEnum(const SmartEnum&) = delete;
    SmartEnum& operator=(const SmartEnum&) = delete;

    // The member whose name equals the text (same length, same characters), or null.
    virtual const SmartEnum* findMember(const char* memberName) const;

    // A copy of the value's name.
    std::string getName() const { return name; }
    const char* getNameText() const { return name.c_str(); }
    int32_t getNumMembers() const { return numMembers; }
    // The i-th value of the set, null outside it.
    const SmartEnum* getMember(int32_t i) const;

protected:
    std::string name;
    const SmartEnum* const* members = nullptr;
    int32_t numMembers = 0;
};
