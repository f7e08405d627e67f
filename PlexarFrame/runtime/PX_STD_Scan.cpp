// The scanner (SScanf, sscanv) and its number readers. Preset, skin and preference texts are
// read through them: "%f" accepts '.' or ',' as the decimal separator, and literal characters of
// a format step over source characters without comparing them.
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_STD_Engine.h"

#include <cstring>

namespace PX_STD {

namespace {

// 10^-k for k = 0..23; beyond that intPower computes it.
const double kNegPow10[24] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                              1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                              1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22, 1e-23};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// parseFloat's reading in double precision; a double target of "%f" receives this value.
int parseFloatValue(const char* text, double* result) {
    int i = 0;
    bool negative = false;
    if (text[i] == '-') {
        negative = true;
        ++i;
    }
    double value = 0.0;
    while (isDigit(text[i])) value = value * 10.0 + (text[i++] - '0');
    if (text[i] == '.' || text[i] == ',') {
        ++i;
        double fraction = 0.0;
        int digits = 0;
        while (isDigit(text[i])) {
            fraction = fraction * 10.0 + (text[i++] - '0');
            ++digits;
        }
        if (fraction != 0.0) value += fraction * (digits < 24 ? kNegPow10[digits] : intPower(10.0, -digits));
    }
    *result = negative ? -value : value;
    return i;
}

// How the scanner treats the target of one conversion.
enum class Target { None, Refused, Valid };

void logRefused(char conversion) {
    print("PX_STD::SScanf refused the target of %%%c (wrong type or size); field skipped", conversion);
}

// Stores an integer read by %d (signed) or %u %x %X (unsigned) into a 4- or 8-byte target.
void storeInteger(void* target, int32_t capacity, int value, bool isSigned) {
    if (capacity == 8) {
        const int64_t wide =
            isSigned ? static_cast<int64_t>(value) : static_cast<int64_t>(static_cast<uint32_t>(value));
        std::memcpy(target, &wide, sizeof wide);
    } else {
        const int32_t narrow = value;
        std::memcpy(target, &narrow, sizeof narrow);
    }
}

// Skips a %s field: up to the stop character or the end of the source.
const char* skipField(const char* s, char stop) {
    while (*s && *s != stop) ++s;
    return s;
}

} // namespace

//--- number readers -----------------------------------------------------------------------

int parseSignedInt(const char* text, int* result) {
    if (!text) return 0;
    int i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Accumulated without an overflow check, wrapping at 32 bits as the original arithmetic did.
    uint32_t value = 0;
    while (isDigit(text[i])) value = value * 10u + static_cast<uint32_t>(text[i++] - '0');
    if (i > 0 && result) *result = static_cast<int32_t>(negative ? 0u - value : value);
    return i;
}

int parseDecimal(const char* text, int* result) {
    if (!text) return 0;
    int i = 0;
    uint32_t value = 0;
    while (isDigit(text[i])) value = value * 10u + static_cast<uint32_t>(text[i++] - '0');
    if (i > 0 && result) *result = static_cast<int32_t>(value);
    return i;
}

int parseHex(const char* text, int* result) {
    if (!text) return 0;
    int i = 0;
    uint32_t value = 0;
    for (int digit; (digit = hexValue(text[i])) >= 0; ++i) value = value * 16u + static_cast<uint32_t>(digit);
    if (i > 0 && result) *result = static_cast<int32_t>(value);
    return i;
}

int parseFloat(const char* text, float* result) {
    double value = 0.0;
    const int used = text ? parseFloatValue(text, &value) : 0;
    if (result) *result = Engine::toFloat(value);
    return used;
}

double intPower(double x, int n) {
    uint64_t bits = n < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
    double result = 1.0;
    double square = x;
    while (bits != 0) {
        if (bits & 1u) result *= square;
        square *= square;
        bits >>= 1;
    }
    return n < 0 ? 1.0 / result : result;
}

//--- scanning core ------------------------------------------------------------------------

int sscanv(const char* src, const char* format, PX_ArgumentList list) {
    if (!src || !format) {
        print("PX_STD::SScanf %s NULL", src ? "format" : "source");
        return 0;
    }
    const char* s = src;
    const char* f = format;
    while (isBlank(*f)) ++f;
    while (isBlank(*s)) ++s;
    if (!*f) return 0;

    int count = 0;
    while (*f && *s) {
        if (*f != '%') {
            ++f;
            ++s;
            continue;
        }
        while (isBlank(*s)) ++s;
        char c = f[1];
        if (c == 0) break;
        const char* next = f + 2;
        if (c == '.') {
            // The collector takes a target for "%.Nf", so the scanner reads it as "%f".
            int decimals = -1;
            const char* after = f + 2 + parseSignedInt(f + 2, &decimals);
            if (*after != 'f' || decimals < 0) {
                f = after;
                continue;
            }
            c = 'f';
            next = after + 1;
        }
        switch (c) {
        case 'd':
        case 'u':
        case 'x':
        case 'X': {
            const int32_t kind = list.peekKind();
            const int32_t capacity = list.peekCapacity();
            void* target = const_cast<void*>(list.getNextPtr());
            if (!target) break;
            int value = 0;
            const int used = c == 'd'   ? parseSignedInt(s, &value)
                             : c == 'u' ? parseDecimal(s, &value)
                                        : parseHex(s, &value);
            s += used;
            if (kind != PX_ArgSlot::kPointer || (capacity != 4 && capacity != 8)) {
                logRefused(c);
                break;
            }
            if (used > 0) storeInteger(target, capacity, value, c == 'd');
            ++count;
            break;
        }
        case 'f': {
            const int32_t kind = list.peekKind();
            const int32_t capacity = list.peekCapacity();
            void* target = const_cast<void*>(list.getNextPtr());
            if (!target) break;
            double value = 0.0;
            s += parseFloatValue(s, &value);
            if (kind != PX_ArgSlot::kPointer || (capacity != 4 && capacity != 8)) {
                logRefused(c);
                break;
            }
            if (capacity == 8) {
                std::memcpy(target, &value, sizeof value);
            } else {
                const float narrow = Engine::toFloat(value);
                std::memcpy(target, &narrow, sizeof narrow);
            }
            ++count;
            break;
        }
        case 'c': {
            const int32_t kind = list.peekKind();
            const int32_t capacity = list.peekCapacity();
            char* target = static_cast<char*>(const_cast<void*>(list.getNextPtr()));
            if (!target) break;
            if ((kind != PX_ArgSlot::kText && kind != PX_ArgSlot::kPointer) || capacity < 1) {
                logRefused(c);
                if (*s) ++s;
                break;
            }
            *target = *s;
            if (*s) ++s;
            ++count;
            break;
        }
        case 's': {
            const int32_t kind = list.peekKind();
            const int32_t capacity = list.peekCapacity();
            char* target = static_cast<char*>(const_cast<void*>(list.getNextPtr()));
            if (!target) break;
            const char stop = f[2];
            if (kind != PX_ArgSlot::kText || capacity < 1) {
                logRefused(c);
                s = skipField(s, stop);
                break;
            }
            int copied = 0;
            bool cut = false;
            for (; *s && *s != stop; ++s) {
                if (copied < capacity - 1)
                    target[copied++] = *s;
                else
                    cut = true;
            }
            target[copied] = 0;
            if (cut) print("PX_STD::SScanf %%s cut at %d characters", capacity - 1);
            ++count;
            break;
        }
        case 'S':
            print("percent-S not supported in SScanf!");
            list.getNextPtr();
            s = skipField(s, f[2]);
            break;
        case 'M':
        case 'm':
        case 'v':
            // The collector took a target for these; take it here too so that the following
            // conversions stay paired with theirs, but store nothing.
            list.getNextPtr();
            print("PX_STD::SScanf: %%%c is no scan conversion; its target is left alone", c);
            break;
        case '%':
            ++s; // a literal percent sign stands for one source character, like any literal
            break;
        default:
            break;
        }
        f = next;
    }
    return count;
}

} // namespace PX_STD
