// PX_STD: the framework's own C-runtime layer.
// C-string routines, the printf engine shared by the debug log and the buffer formatters,
// the scanner, the text utilities, assertions and tracked allocation.
// Stored texts (presets, skins, preferences) are written and read by these routines, so their
// number formats are part of those formats: "%f" gives 2 decimals, the last digit rounded half
// to even; the scanner accepts '.' or ',' as the decimal separator.
// Every formatter and scanner is bounded by its target's size: output that does not fit is cut
// (and logged), never written past the buffer. All routines are re-entrant except
// toStaticCString; none allocates except %S and the std::string utilities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class PX_String;

//--- collected arguments of one variadic call ---------------------------------------------
// A slot holds a 32-bit integer, a double or a pointer (pointer-sized). Pointer slots also carry
// the capacity in bytes of the object they point at when it is known (scanner targets), so that
// "%s" can be bounded.
struct PX_ArgSlot {
    enum Kind : int32_t { kInt = 0, kDouble = 1, kPointer = 2 };
    union {
        int32_t i;
        double d;
        const void* p;
    } value;
    int32_t kind;
    int32_t capacity; // bytes behind a pointer target, -1 when unknown
};

// A bounded character target for "%s" in the scanner when the target is not an array.
struct PX_CharTarget {
    char* buffer;
    int32_t size; // bytes, terminator included
};

// One argument as the caller passed it, before the format decides what it becomes.
// Built by PX_STD::makeArg, which keeps what the type says about the argument: a char array
// target knows its size, a const text does not need one.
struct PX_Arg {
    PX_ArgSlot slot;

    static PX_Arg ofInt(int32_t v) { return make(PX_ArgSlot::kInt, v, 0.0, nullptr, -1); }
    static PX_Arg ofDouble(double v) { return make(PX_ArgSlot::kDouble, 0, v, nullptr, -1); }
    static PX_Arg ofPointer(const void* p, int32_t capacity) {
        return make(PX_ArgSlot::kPointer, 0, 0.0, p, capacity);
    }

private:
    static PX_Arg make(int32_t kind, int32_t i, double d, const void* p, int32_t capacity) {
        PX_Arg a{};
        a.slot.kind = kind;
        if (kind == PX_ArgSlot::kInt)
            a.slot.value.i = i;
        else if (kind == PX_ArgSlot::kDouble)
            a.slot.value.d = d;
        else
            a.slot.value.p = p;
        a.slot.capacity = capacity;
        return a;
    }
};

class PX_ArgumentList {
public:
    static constexpr int kSlots = 100;

    PX_ArgSlot slots[kSlots];
    int32_t readPosition = 0;
    int32_t count = 0;

    // Return the next slot and advance; reading past count throws "Error in getNextInt",
    // "Error in getNextDouble" or "Error in getNextPtr" (const char*).
    int32_t getNextInt();
    double getNextDouble();
    const void* getNextPtr();
    // Capacity of the slot the next getNextPtr returns (-1 unknown or none left).
    int32_t peekCapacity() const;
};

namespace PX_STD {

//--- C strings ----------------------------------------------------------------------------
char* Strcpy(char* dst, const char* src); // returns the terminator written in dst
int Strcmp(const char* a, const char* b); // 0 equal, 1 otherwise: no order
int Strncpy(char* dst, const char* src, int n);
int Strlen(const char* s);
int Strncat(char* dst, const char* src, int n);

//--- argument collection -----------------------------------------------------------------
// Fills the list from the caller's arguments as the format's conversions ask. In pointer mode
// (scanner) every conversion takes a pointer.
void collectArguments(PX_ArgumentList& list, const char* format, const PX_Arg* args, int numArgs,
                      bool pointerMode);

template <typename T>
PX_Arg makeArg(T&& v) {
    using V = std::remove_reference_t<T>;
    using D = std::decay_t<T>;
    if constexpr (std::is_array_v<V>) {
        if constexpr (std::is_const_v<std::remove_extent_t<V>>)
            return PX_Arg::ofPointer(v, -1);
        else
            return PX_Arg::ofPointer(v, static_cast<int32_t>(sizeof(V)));
    } else if constexpr (std::is_same_v<D, PX_CharTarget>) {
        return PX_Arg::ofPointer(v.buffer, v.size);
    } else if constexpr (std::is_same_v<D, PX_String>) {
        return PX_Arg::ofPointer(&v, -1);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return PX_Arg::ofPointer(nullptr, -1);
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_pointer_t<D>;
        if constexpr (std::is_const_v<P> || std::is_void_v<P> || std::is_same_v<P, PX_String>)
            return PX_Arg::ofPointer(v, -1);
        else
            return PX_Arg::ofPointer(v, static_cast<int32_t>(sizeof(P)));
    } else if constexpr (std::is_floating_point_v<D>) {
        return PX_Arg::ofDouble(static_cast<double>(v));
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return PX_Arg::ofInt(static_cast<int32_t>(static_cast<int64_t>(v)));
    } else {
        static_assert(sizeof(D) == 0, "argument type not supported by the PX_STD formatter");
    }
}

template <typename... A>
PX_ArgumentList makeArgumentList(const char* format, bool pointerMode, A&&... args) {
    static_assert(sizeof...(A) <= PX_ArgumentList::kSlots, "at most 100 arguments");
    const PX_Arg collected[sizeof...(A) + 1] = {makeArg(std::forward<A>(args))..., PX_Arg::ofInt(0)};
    PX_ArgumentList list;
    collectArguments(list, format, collected, static_cast<int>(sizeof...(A)), pointerMode);
    return list;
}

//--- formatting ---------------------------------------------------------------------------
// Formatting core: writes at most dstSize - 1 characters and a terminator; returns the number
// of characters written. Output that does not fit is cut and logged. A null dst or format logs
// "PX_STD::sprintv target NULL" / "PX_STD::sprintv format NULL" and returns 0.
int sprintf_va(char* dst, int dstSize, const char* format, PX_ArgumentList& list);

template <std::size_t N, typename... A>
int Sprintf(char (&dst)[N], const char* format, A&&... args) {
    PX_ArgumentList list = makeArgumentList(format, false, std::forward<A>(args)...);
    return sprintf_va(dst, static_cast<int>(N), format, list);
}
template <typename... A>
int Sprintf(char* dst, int dstSize, const char* format, A&&... args) {
    PX_ArgumentList list = makeArgumentList(format, false, std::forward<A>(args)...);
    return sprintf_va(dst, dstSize, format, list);
}
// As Sprintf, with the two null guards ahead of the collection.
template <typename... A>
int sprintv(char* dst, int dstSize, const char* format, A&&... args);

// Number writers: write at out (no terminator), return the characters written.
int formatInt(char* out, int32_t value, int minDigits);
int formatUnsigned(char* out, uint32_t value, int minDigits);
int formatHex(char* out, uint32_t value);
int formatHexUpper(char* out, uint32_t value);
int formatFloat(char* out, double value, int decimals); // decimals 0..19
int formatNoteName(char* out, int note);

//--- scanning -----------------------------------------------------------------------------
// Targets are pointers: int* (%d %u %x %X), float* (%f), char* (%c), and for %s a char array
// or a PX_CharTarget; a %s target is never written past its size (cut and logged).
int sscanv(const char* src, const char* format, PX_ArgumentList& list);

template <typename... A>
int SScanf(const char* src, const char* format, A&&... targets) {
    PX_ArgumentList list = makeArgumentList(format, true, std::forward<A>(targets)...);
    return sscanv(src, format, list);
}

int parseSignedInt(const char* text, int* result);
int parseDecimal(const char* text, int* result);
int parseHex(const char* text, int* result);
int parseFloat(const char* text, float* result);
double intPower(double x, int n);

//--- text utilities -----------------------------------------------------------------------
void escape(char* text, int bufferLength);
char* unescape(char* text);
const char* getFileName(const char* path);
int find(const char* word, const char* text);
const char* Find(const char* text, const char* pattern, bool after);
int matchAbbreviation(const char* name, const char* typed);
int replaceChars(char* text, const char* set, char replacement);
char* toUpper(char* text);
char* trimWhitespace(char* text);
int abbreviate(char* dst, const char* src, int limit);
float getNote(const char* text);
uint32_t getTickCount();
void removeExtension(char* name, const char* list);
std::string stdString_trimWhitespaces(const std::string& text, bool alsoLineEnds);
std::vector<std::string> stdString_trimWhitespaces(const std::vector<std::string>& list, bool alsoLineEnds,
                                                   bool dropEmpty);
std::vector<std::string> stdString_split(const std::string& text, char delimiter, char escape,
                                         bool skipEmpty);
const char* toStaticCString(const std::string& text);

//--- debug log ----------------------------------------------------------------------------
// The one diagnostic channel. Never throws, whatever the format and arguments.
// any thread; allocates only for %S.
void printv(const char* format, PX_ArgumentList& list) noexcept;

template <typename... A>
void print(const char* format, A&&... args) noexcept {
    try {
        PX_ArgumentList list = makeArgumentList(format, false, std::forward<A>(args)...);
        printv(format, list);
    } catch (...) {}
}

//--- assertions ---------------------------------------------------------------------------
void setBreakOnAssert(bool flag);
bool getBreakOnAssert();
// Logs the message, breaks into an attached debugger when break-on-assert is set, then
// throws the message as a const char*.
[[noreturn]] void assertFailed(const char* message);

//--- tracked allocation -------------------------------------------------------------------
// Line -1 marks a block as untracked. Size 0 logs "Allocating 0 bytes in %s - %d" and
// returns null.
void* Malloc(std::size_t size, std::size_t alignment, const char* file, int line);
void Free(void* pointer, const char* file, int line);

} // namespace PX_STD

class PX_SeparatedText {
public:
    PX_SeparatedText(const char* text, char separator) : text_(text), separator_(separator) {}
    void getField(char* out, int index, int count) const;

private:
    const char* text_;
    char separator_;
};

class PX_LineReader {
public:
    explicit PX_LineReader(const char* text) : text(text) {}
    int readLine(char* dst, int maximumLength);

    const char* text;
    int32_t readPosition = 0;
    int32_t linesRead = 0;
};

#define PX_STRINGIFY_(x) #x
#define PX_STRINGIFY(x) PX_STRINGIFY_(x)

// Assertions stay active in released code.
#define PX_ASSERT(expr)                                                                                      \
    do {                                                                                                     \
        if (!(expr))                                                                                         \
            PX_STD::assertFailed("Assert failed at " __FILE__ " line " PX_STRINGIFY(__LINE__) ": \"" #expr   \
                                                                                              "\"");         \
    } while (0)

#define PX_MALLOC(size) PX_STD::Malloc((size), 16, __FILE__, __LINE__)
#define PX_MALLOC_ALIGNED(size, alignment) PX_STD::Malloc((size), (alignment), __FILE__, __LINE__)
#define PX_FREE(pointer) PX_STD::Free((pointer), __FILE__, __LINE__)
