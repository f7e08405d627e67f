// Interim runtime layer: just enough for the rest of the tree to link and log while the full
// engine is written. Replaced as a whole.
#include "PX_STD.h"

#include "platform/PX_Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each getNext* reads the slot at readPosition and advances; past count it throws a const char*,
// which sprintf_va passes on to its caller.
int32_t PX_ArgumentList::getNextInt() {
    if (readPosition >= count) throw "Error in getNextInt";
    return slots[readPosition++].value.i;
}
// An integer slot is widened to double, so "%f" given an int argument prints its value.
double PX_ArgumentList::getNextDouble() {
    if (readPosition >= count) throw "Error in getNextDouble";
    const PX_ArgSlot& s = slots[readPosition++];
    return s.kind == PX_ArgSlot::kDouble ? s.value.d : s.value.i;
}
const void* PX_ArgumentList::getNextPtr() {
    if (readPosition >= count) throw "Error in getNextPtr";
    return slots[readPosition++].value.p;
}
int32_t PX_ArgumentList::peekCapacity() const {
    return readPosition < count ? slots[readPosition].capacity : -1;
}

namespace PX_STD {

// Rewinds the list and copies numArgs slots as makeArg built them; neither the format nor the
// pointer-mode flag is consulted here, and numArgs may not exceed kSlots.
void collectArguments(PX_ArgumentList& list, const char*, const PX_Arg* args, int numArgs, bool) {
    list.readPosition = 0;
    list.count = numArgs;
    for (int i = 0; i < numArgs; ++i) list.slots[i] = args[i].slot;
}

// Builds the whole text in a std::string, then copies at most dstSize - 1 characters and a
// terminator: 10 characters into dstSize 8 copy 7 and return 7. A null dst or format, or dstSize
// below 1, returns 0 without writing.
int sprintf_va(char* dst, int dstSize, const char* format, PX_ArgumentList& list) {
    if (!dst || !format || dstSize < 1) return 0;
    std::string out;
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out += *f;
            continue;
        }
        // A '%' at the very end stops formatting; any letter other than d u x X c f s, '%'
        // included, is appended as itself and uses no argument.
        char c = *++f;
        char num[64];
        if (c == 0) break;
        switch (c) {
        case 'd':
            std::snprintf(num, sizeof num, "%d", list.getNextInt());
            out += num;
            break;
        case 'u':
            std::snprintf(num, sizeof num, "%u", (unsigned)list.getNextInt());
            out += num;
            break;
        case 'x':
            std::snprintf(num, sizeof num, "%x", (unsigned)list.getNextInt());
            out += num;
            break;
        case 'X':
            std::snprintf(num, sizeof num, "%X", (unsigned)list.getNextInt());
            out += num;
            break;
        case 'c':
            out += static_cast<char>(list.getNextInt());
            break;
        case 'f':
            std::snprintf(num, sizeof num, "%.2f", list.getNextDouble());
            out += num;
            break;
        case 's': {
            const char* s = static_cast<const char*>(list.getNextPtr());
            out += s ? s : "NULL";
            break;
        }
        default:
            out += c;
            break;
        }
    }
    int n = static_cast<int>(out.size()) < dstSize - 1 ? static_cast<int>(out.size()) : dstSize - 1;
    std::memcpy(dst, out.data(), static_cast<size_t>(n));
    dst[n] = 0;
    return n;
}

// Running out of arguments throws inside sprintf_va; the catch keeps the noexcept promise, and
// that line is then not printed at all. Lines are cut at 2047 characters.
void printv(const char* format, PX_ArgumentList& list) noexcept {
    try {
        char line[2048];
        sprintf_va(line, sizeof line, format, list);
        PX_Platform::debugOutput(line);
        PX_Platform::debugOutput("\n");
    } catch (...) {}
}

namespace {
bool g_breakOnAssert = true;
}
void setBreakOnAssert(bool flag) {
    g_breakOnAssert = flag;
}
bool getBreakOnAssert() {
    return g_breakOnAssert;
}

void assertFailed(const char* message) {
    print("%s", message);
    if (g_breakOnAssert) PX_Platform::debugBreak();
    throw message;
}

// Alignment is raised to at least 16 and the size rounded up to a multiple of it, as
// std::aligned_alloc requires: 20 bytes at alignment 16 ask for 32.
void* Malloc(std::size_t size, std::size_t alignment, const char* file, int line) {
    if (size == 0) {
        print("Allocating 0 bytes in %s - %d", file, line);
        return nullptr;
    }
    if (alignment < 16) alignment = 16;
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void Free(void* pointer, const char*, int) {
    std::free(pointer);
}

} // namespace PX_STD
