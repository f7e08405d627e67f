// Named value lists of the editor's value-to-string formatters, reduced to the entry layout that
// the framework foundation's list look-ups read (PX_Types). A list is an array of entries ended
// by an entry with an empty name; entries with a negative value are separators. Header only.
#pragma once

#include <cstddef>
#include <cstdint>

struct PX_NamedValue {
    int32_t value;
    char name[32]; // zero-terminated unless all 32 bytes are used
};

static_assert(sizeof(PX_NamedValue) == 36, "a named value is a 32-bit value and a 32-character name");
static_assert(offsetof(PX_NamedValue, name) == 4, "the name follows the value");
