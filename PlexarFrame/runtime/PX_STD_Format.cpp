// The number writers and the formatting core of the buffer formatters (Sprintf, sprintv,
// sprintf_va). The output rules are part of the stored text formats: "%f" writes 2 decimals
// with the last digit rounded half to even, "%.0f" truncates.
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_STD_Engine.h"

#include "PX_Files/PX_String.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace PX_STD {

namespace {

const double kPow10[8] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0, 10000000.0};
const int32_t kPow10Int[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Writes the decimal digits of value with leading zeros up to minDigits; no sign.
int writeDigits(char* out, uint64_t value, int minDigits) {
    char scratch[24];
    int n = 0;
    do {
        scratch[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int written = 0;
    for (int pad = minDigits - n; pad > 0; --pad) out[written++] = '0';
    while (n > 0) out[written++] = scratch[--n];
    return written;
}

int writeHex(char* out, uint64_t value, const char* digits) {
    char scratch[16];
    int n = 0;
    do {
        scratch[n++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    int written = 0;
    while (n > 0) out[written++] = scratch[--n];
    return written;
}

int copyText(char* out, const char* text) {
    int n = 0;
    while (text[n]) {
        out[n] = text[n];
        ++n;
    }
    return n;
}

// Magnitudes whose integer part does not fit 63 bits are written as a mantissa below 10 with
// the same number of decimals and a decimal exponent ("1.00e+30"), so the text stays bounded.
int formatExponent(char* out, double magnitude, int decimals) {
    int exponent = 0;
    while (magnitude >= 10.0) {
        magnitude /= 10.0;
        ++exponent;
    }
    int n = formatFloat(out, magnitude, decimals);
    out[n++] = 'e';
    out[n++] = '+';
    return n + writeDigits(out + n, static_cast<uint64_t>(exponent), 2);
}

} // namespace

//--- number writers -----------------------------------------------------------------------

int formatInt(char* out, int32_t value, int minDigits) {
    int n = 0;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        out[n++] = '-';
        magnitude = 0u - magnitude; // also right for the most negative value
    }
    return n + writeDigits(out + n, magnitude, minDigits);
}

int formatUnsigned(char* out, uint32_t value, int minDigits) {
    return writeDigits(out, value, minDigits);
}

int formatHex(char* out, uint32_t value) {
    return writeHex(out, value, "0123456789abcdef");
}

int formatHexUpper(char* out, uint32_t value) {
    return writeHex(out, value, "0123456789ABCDEF");
}

int formatNoteName(char* out, int note) {
    // Negative notes count down from C0 by whole octaves: -1 is B-1.
    const int64_t v = note;
    int64_t octave = v / 12;
    int64_t name = v % 12;
    if (name < 0) {
        name += 12;
        octave -= 1;
    }
    const int n = copyText(out, kNoteNames[name]);
    return n + formatInt(out + n, static_cast<int32_t>(octave), 0);
}

int formatFloat(char* out, double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 19) decimals = 19;
    int sign = 0;
    if (std::isnan(value)) return copyText(out, "NaN");
    if (value < 0) {
        out[sign++] = '-';
        value = -value;
    }
    if (std::isinf(value)) return sign + copyText(out + sign, "inf");
    if (value >= 9223372036854775808.0) return sign + formatExponent(out + sign, value, decimals);

    // Work area: carry guard, up to 19 integer digits, the point, up to 19 decimals.
    char work[48];
    int n = 0;
    work[n++] = '0';
    const int64_t integerPart = static_cast<int64_t>(value);
    n += writeDigits(work + n, static_cast<uint64_t>(integerPart), 1);
    if (decimals > 0) {
        work[n++] = '.';
        double fraction = value - static_cast<double>(integerPart);
        for (int remaining = decimals; remaining > 0;) {
            const int k = remaining < 7 ? remaining : 7;
            double product = fraction * kPow10[k];
            int32_t digits = static_cast<int32_t>(product);
            if (digits >= kPow10Int[k]) {
                // A fraction a hair below 1 can round up to 10^k; keep the digits in range and
                // let the rounding below carry.
                digits = kPow10Int[k] - 1;
                product = digits + 0.75;
            }
            n += formatInt(work + n, digits, k);
            fraction = product - digits;
            remaining -= k;
        }
        const bool lastOdd = ((work[n - 1] - '0') & 1) != 0;
        if (fraction > 0.5 || (fraction == 0.5 && lastOdd)) {
            for (int i = n - 1; i >= 0; --i) {
                if (work[i] == '.') continue;
                if (work[i] == '9') {
                    work[i] = '0';
                    continue;
                }
                ++work[i];
                break;
            }
        }
    }
    int start = 0;
    while (start + 1 < n && work[start] == '0' && work[start + 1] != '.') ++start;
    std::memcpy(out + sign, work + start, static_cast<size_t>(n - start));
    return sign + n - start;
}

//--- shared engine pieces -------------------------------------------------------------------

namespace Engine {

float toFloat(double value) {
    if (std::isnan(value)) return std::nanf("");
    if (value > static_cast<double>(FLT_MAX)) return HUGE_VALF;
    if (value < -static_cast<double>(FLT_MAX)) return -HUGE_VALF;
    return static_cast<float>(value);
}

int convertNumber(char conversion, PX_ArgumentList& list, char* out) {
    switch (conversion) {
    case 'd':
        return formatInt(out, list.getNextInt(), 0);
    case 'u':
        return formatUnsigned(out, static_cast<uint32_t>(list.getNextInt()), 0);
    case 'x':
    case 'X': {
        const char* digits = conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        const int32_t kind = list.peekKind();
        if (kind == PX_ArgSlot::kPointer || kind == PX_ArgSlot::kText || kind == PX_ArgSlot::kString)
            return writeHex(out, reinterpret_cast<uintptr_t>(list.getNextPtr()), digits);
        return writeHex(out, static_cast<uint32_t>(list.getNextInt()), digits);
    }
    case 'c':
        out[0] = static_cast<char>(list.getNextInt() & 0xFF);
        return 1;
    case 'M':
    case 'm':
        return formatNoteName(out, list.getNextInt());
    default:
        return 0;
    }
}

void takeText(PX_ArgumentList& list, bool wideConversion, ArgText& out) {
    const bool isString = list.peekKind() == PX_ArgSlot::kString;
    const void* p = list.getNextPtr();
    out.text = nullptr;
    if (!p) {
        if (!wideConversion) out.text = "NULL";
        return;
    }
    if (!isString) {
        out.text = static_cast<const char*>(p);
        return;
    }
    const PX_String* s = static_cast<const PX_String*>(p);
    const int length = s->length();
    if (length < 1 || length > 10000) return;
    // UTF-8 takes up to 3 bytes per UTF-16 unit, so size the buffer for that, not length + 1.
    const int size = length * 3;
    out.owned.reset(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (!out.owned) return;
    s->toMultiByte(out.owned.get(), size, 0);
    out.owned[static_cast<size_t>(size)] = 0;
    out.text = out.owned.get();
}

bool takeVector(PX_ArgumentList& list, float lanes[4]) {
    const int32_t kind = list.peekKind();
    const int32_t capacity = list.peekCapacity();
    const void* p = list.getNextPtr();
    if (!p || kind == PX_ArgSlot::kString) return false;
    if (capacity >= 0 && capacity < static_cast<int32_t>(4 * sizeof(float))) return false;
    std::memcpy(lanes, p, 4 * sizeof(float));
    return true;
}

} // namespace Engine

//--- formatting core ----------------------------------------------------------------------

namespace {

// The bounded output of one call: characters past the bound are counted as cut, not written.
// The destructor terminates the target, also when a missing argument throws.
class BoundedOutput {
public:
    BoundedOutput(char* dst, int limit) : dst_(dst), limit_(limit) {}
    ~BoundedOutput() { dst_[length_] = 0; }
    BoundedOutput(const BoundedOutput&) = delete;
    BoundedOutput& operator=(const BoundedOutput&) = delete;

    void put(char c) {
        if (length_ < limit_)
            dst_[length_++] = c;
        else
            cut_ = true;
    }
    void write(const char* text, int n) {
        for (int i = 0; i < n; ++i) put(text[i]);
    }
    int length() const { return length_; }
    bool cut() const { return cut_; }

private:
    char* dst_;
    int limit_;
    int length_ = 0;
    bool cut_ = false;
};

void writeVector(BoundedOutput& out, PX_ArgumentList& list) {
    float lanes[4];
    if (!Engine::takeVector(list, lanes)) return;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out.put(' ');
        char text[kFormatFloatMax];
        out.write(text, formatFloat(text, lanes[i], 2));
    }
}

} // namespace

int sprintf_va(char* dst, int dstSize, const char* format, PX_ArgumentList list) {
    if (!dst) {
        print("PX_STD::sprintv target NULL");
        return 0;
    }
    if (!format) {
        print("PX_STD::sprintv format NULL");
        return 0;
    }
    if (dstSize < 1) {
        print("PX_STD::sprintv target size %d", dstSize);
        return 0;
    }
    int length = 0;
    bool cut = false;
    {
        BoundedOutput out(dst, dstSize - 1);
        const char* f = format;
        while (*f) {
            if (*f != '%') {
                out.put(*f++);
                continue;
            }
            const char c = f[1];
            switch (c) {
            case 0:
                ++f; // a '%' that ends the format is dropped
                break;
            case '%':
                out.put('%');
                f += 2;
                break;
            case 'd':
            case 'u':
            case 'x':
            case 'X':
            case 'c':
            case 'M':
            case 'm': {
                char text[Engine::kNumberMax];
                out.write(text, Engine::convertNumber(c, list, text));
                f += 2;
                break;
            }
            case 's':
            case 'S': {
                Engine::ArgText text;
                Engine::takeText(list, c == 'S', text);
                if (text.text)
                    for (const char* t = text.text; *t; ++t) out.put(*t);
                f += 2;
                break;
            }
            case 'f': {
                char text[kFormatFloatMax];
                out.write(text, formatFloat(text, list.getNextDouble(), 2));
                f += 2;
                break;
            }
            case '.': {
                int decimals = -1;
                const char* after = f + 2 + parseSignedInt(f + 2, &decimals);
                if (*after != 'f' || decimals < 0) {
                    print("format mismatch error");
                    f = after;
                    break;
                }
                char text[kFormatFloatMax];
                out.write(text, formatFloat(text, list.getNextDouble(), decimals));
                f = after + 1;
                break;
            }
            case 'v':
                // The collector takes an argument for %v, so it is read here too: the following
                // conversions stay paired with their arguments.
                writeVector(out, list);
                f += 2;
                break;
            default:
                out.put(c);
                f += 2;
                break;
            }
        }
        length = out.length();
        cut = out.cut();
    }
    if (cut) print("PX_STD::sprintv output cut at %d characters", length);
    return length;
}

} // namespace PX_STD
