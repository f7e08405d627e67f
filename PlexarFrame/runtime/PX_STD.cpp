// The argument list of the printf engine, its collector, and the C-string routines.
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstdio>

//--- PX_ArgumentList ------------------------------------------------------------------------

int32_t PX_ArgumentList::getNextInt() {
    // The check keeps the read inside the collected slots; a format that asks for more arguments
    // than were collected ends here with a throw.
    if (readPosition < 0 || readPosition >= count) throw "Error in getNextInt";
    const PX_ArgSlot& s = slots[readPosition++];
    switch (s.kind) {
    case PX_ArgSlot::kInt:
        return s.value.i;
    case PX_ArgSlot::kDouble: {
        // Truncation toward zero like a C cast, but defined for every value.
        const double d = s.value.d;
        if (std::isnan(d)) return 0;
        // The comparisons come before the cast because casting an out-of-range double is
        // undefined: 3e9 gives INT32_MAX and -2.7 truncates to -2.
        if (d >= 2147483647.0) return INT32_MAX;
        if (d <= -2147483648.0) return INT32_MIN;
        return static_cast<int32_t>(d);
    }
    default:
        // The pointer goes through uintptr_t and uint32_t before int32_t, so only the low 32 bits
        // of the address are kept.
        return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s.value.p)));
    }
}

double PX_ArgumentList::getNextDouble() {
    if (readPosition < 0 || readPosition >= count) throw "Error in getNextDouble";
    const PX_ArgSlot& s = slots[readPosition++];
    if (s.kind == PX_ArgSlot::kDouble) return s.value.d;
    if (s.kind == PX_ArgSlot::kInt) return s.value.i;
    return 0.0;
}

const void* PX_ArgumentList::getNextPtr() {
    if (readPosition < 0 || readPosition >= count) throw "Error in getNextPtr";
    const PX_ArgSlot& s = slots[readPosition++];
    return s.isPointer() ? s.value.p : nullptr;
}

int32_t PX_ArgumentList::peekCapacity() const {
    // Peeking does not advance, so callers can choose between getNextPtr and getNextInt before
    // they consume the slot.
    return readPosition >= 0 && readPosition < count ? slots[readPosition].capacity : -1;
}

int32_t PX_ArgumentList::peekKind() const {
    return readPosition >= 0 && readPosition < count ? slots[readPosition].kind : -1;
}

namespace PX_STD {

//--- argument collection --------------------------------------------------------------------

void collectArguments(PX_ArgumentList& list, const char* format, const PX_Arg* args, int numArgs,
                      bool pointerMode) {
    (void)pointerMode; // every argument keeps the kind its type gave it; the readers convert
    // Both counters are reset, so a reused list starts empty and is read from its first slot.
    list.readPosition = 0;
    list.count = 0;
    if (!format) return;
    int next = 0;
    // take moves nothing once the caller's arguments or the 100 slots run out, so count stays
    // short and the matching read throws later.
    auto take = [&]() {
        if (next < numArgs && list.count < PX_ArgumentList::kSlots)
            list.slots[list.count++] = args[next++].slot;
    };
    const char* f = format;
    while (*f) {
        if (*f != '%') {
            ++f;
            continue;
        }
        const char c = f[1];
        switch (c) {
        case 'f':
        case 'M':
        case 'S':
        case 'X':
        case 'c':
        case 'd':
        case 'm':
        case 's':
        case 'u':
        case 'v':
        case 'x':
            take();
            f += 2;
            break;
        case '.': {
            int decimals = -1;
            // The parsed digit count is added to the pointer: for "%.3f", decimals is 3, after
            // lands on 'f' and one slot is taken.
            const char* after = f + 2 + parseSignedInt(f + 2, &decimals);
            if (*after != 'f' || decimals < 0) {
                print("format mismatch error");
                f = after;
            } else {
                take();
                f = after + 1;
            }
            break;
        }
        case '%':
            f += 2;
            break;
        default:
            // An unknown letter such as 'q' in "%q" is walked as plain text on the next pass and
            // takes no argument, as in the formatting core.
            ++f; // the walk goes on with the character after the '%'
            break;
        }
    }
}

//--- C strings ----------------------------------------------------------------------------

char* Strcpy(char* dst, const char* src) {
    if (!dst) return dst;
    if (src)
        while (*src) *dst++ = *src++;
    *dst = 0;
    // Returning the terminator lets the next copy append at the end.
    return dst;
}

int Strcmp(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // Any difference gives 1, so the result cannot be used to sort.
    return *a == *b ? 0 : 1;
}

int Strncpy(char* dst, const char* src, int n) {
    if (!dst || n < 1) return 0;
    int i = 0;
    if (src)
        for (; i < n - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return i;
}

int Strlen(const char* s) {
    if (!s) return 0;
    int n = 0;
    while (s[n]) ++n;
    return n;
}

int Strncat(char* dst, const char* src, int n) {
    if (!dst || n < 1) return 0;
    int len = 0;
    while (len < n - 1 && dst[len]) ++len;
    if (src)
        while (len < n - 1 && *src) dst[len++] = *src++;
    dst[len] = 0;
    return len;
}

} // namespace PX_STD
