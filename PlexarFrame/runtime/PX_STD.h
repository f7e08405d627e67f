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
//
// How a slot of one kind is read as another (the caller's argument decides the kind, the format
// decides the reading):
//  - getNextInt of a double truncates toward zero (saturated to 32 bits, NaN gives 0); of a
//    pointer it gives the low 32 bits of the address.
//  - getNextDouble of an int gives its value; of a pointer 0.0.
//  - getNextPtr of an int or a double gives null, so "%s" of a number writes "NULL" and a
//    number is never used as an address.
//  - "%x" and "%X" of a pointer write the whole address (up to 16 digits).
//  - "%s" of a PX_String writes its narrow form; "%S" of a C text writes the text.
struct PX_ArgSlot {
    enum Kind : int32_t {
        kInt = 0,
        kDouble = 1,
        kPointer = 2, // any other pointer; capacity is the pointee's size, -1 when const or unknown
        kText = 3,    // writable characters: a char array, a PX_CharTarget or a char* (capacity 1)
        kString = 4,  // a PX_String
    };
    union {
        int32_t i;
        double d;
        const void* p;
    } value;
    int32_t kind;
    int32_t capacity; // bytes behind a pointer target, -1 when unknown

    bool isPointer() const { return kind == kPointer || kind == kText || kind == kString; }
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
    static PX_Arg ofText(char* p, int32_t capacity) { return make(PX_ArgSlot::kText, 0, 0.0, p, capacity); }
    static PX_Arg ofString(const PX_String* s) { return make(PX_ArgSlot::kString, 0, 0.0, s, -1); }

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

// The collected arguments of one call. Passed by value to the formatting and scanning cores,
// so a caller's list keeps its read position and serves any number of calls.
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
    // Kind of the next slot (PX_ArgSlot::Kind), -1 when none is left.
    int32_t peekKind() const;
};

namespace PX_STD {

using ArgumentList = PX_ArgumentList;

//--- C strings ----------------------------------------------------------------------------
// A null text reads as empty; a null target is left alone.
char* Strcpy(char* dst, const char* src); // returns the terminator written in dst
int Strcmp(const char* a, const char* b); // 0 equal, 1 otherwise: no order
int Strncpy(char* dst, const char* src, int n);
int Strlen(const char* s);
int Strncat(char* dst, const char* src, int n);

//--- argument collection -----------------------------------------------------------------
// Fills the list from the caller's arguments as the format's conversions ask: each conversion
// that takes an argument moves the next of the caller's arguments into the next slot. A
// conversion the engine does not know takes none; more conversions than arguments leave the
// list short, so the reading conversion throws. At most 100 slots are filled. A malformed "%."
// conversion prints "format mismatch error\n" on the standard output and takes nothing.
// In pointer mode (scanner) every conversion takes a pointer.
void collectArguments(PX_ArgumentList& list, const char* format, const PX_Arg* args, int numArgs,
                      bool pointerMode);

// True when T is a complete type at the point of use (a pointer to a class that is only declared
// is passed on without a capacity).
template <typename T, typename = void>
struct IsComplete : std::false_type {};
template <typename T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

template <typename T>
PX_Arg makeArg(T&& v) {
    using V = std::remove_reference_t<T>;
    using D = std::decay_t<T>;
    if constexpr (std::is_array_v<V>) {
        using E = std::remove_extent_t<V>;
        if constexpr (std::is_const_v<E>)
            return PX_Arg::ofPointer(v, -1);
        else if constexpr (std::is_same_v<E, char> || std::is_same_v<E, signed char> ||
                           std::is_same_v<E, unsigned char>)
            return PX_Arg::ofText(reinterpret_cast<char*>(v), static_cast<int32_t>(sizeof(V)));
        else
            return PX_Arg::ofPointer(v, static_cast<int32_t>(sizeof(V)));
    } else if constexpr (std::is_same_v<D, PX_CharTarget>) {
        return PX_Arg::ofText(v.buffer, v.size);
    } else if constexpr (std::is_same_v<D, PX_String> || std::is_base_of_v<PX_String, D>) {
        return PX_Arg::ofString(&v);
    } else if constexpr (std::is_same_v<D, std::string>) {
        return PX_Arg::ofPointer(v.c_str(), -1);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return PX_Arg::ofPointer(nullptr, -1);
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_pointer_t<D>;
        using U = std::remove_cv_t<P>;
        if constexpr (std::is_function_v<P>)
            return PX_Arg::ofPointer(reinterpret_cast<const void*>(v), -1);
        else if constexpr (std::is_void_v<P> || !IsComplete<P>::value)
            return PX_Arg::ofPointer(v, -1);
        else if constexpr (std::is_same_v<U, PX_String> || std::is_base_of_v<PX_String, U>)
            return PX_Arg::ofString(v);
        else if constexpr (std::is_const_v<P>)
            return PX_Arg::ofPointer(v, -1);
        else if constexpr (std::is_same_v<P, char> || std::is_same_v<P, signed char> ||
                           std::is_same_v<P, unsigned char>)
            return PX_Arg::ofText(reinterpret_cast<char*>(v), 1);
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
// of characters written. Output that does not fit is cut and logged once ("PX_STD::sprintv
// output cut at %d characters"); the rest of the format is still walked, so a missing argument
// throws whatever the size. A null dst or format logs "PX_STD::sprintv target NULL" /
// "PX_STD::sprintv format NULL" and returns 0, as does a size below 1. Reads its own copy of
// the list. Throws "Error in getNext..." when the format asks for more arguments than the list
// holds. any thread; allocates only for %S.
int sprintf_va(char* dst, int dstSize, const char* format, PX_ArgumentList list);

template <std::size_t N>
int sprintf_va(char (&dst)[N], const char* format, PX_ArgumentList list) {
    return sprintf_va(dst, static_cast<int>(N), format, list);
}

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

//--- debug log ----------------------------------------------------------------------------
// The one diagnostic channel. Pieces of at most 251 characters (plus one conversion) go to the
// platform's debug sink, or into "Marlo.log" on the desktop when that file already existed at
// the first message of the process. At most 100001 messages per process. Never throws,
// whatever the format and arguments: a missing argument ends the message with what was
// composed. any thread; allocates only for %S.
void printv(const char* format, PX_ArgumentList list) noexcept;

template <typename... A>
void print(const char* format, A&&... args) noexcept {
    try {
        PX_ArgumentList list = makeArgumentList(format, false, std::forward<A>(args)...);
        printv(format, list);
    } catch (...) {}
}

// A text already composed (diagnostic dumps, decoder reports) as one message of the log, its one
// trailing line feed left out; nothing of the plug-in goes to the host's standard output.
void printLine(const char* text) noexcept;

// As Sprintf, with the two null guards ahead of the collection.
template <typename... A>
int sprintv(char* dst, int dstSize, const char* format, A&&... args) {
    if (!dst) {
        print("PX_STD::sprintv target NULL");
        return 0;
    }
    if (!format) {
        print("PX_STD::sprintv format NULL");
        return 0;
    }
    PX_ArgumentList list = makeArgumentList(format, false, std::forward<A>(args)...);
    return sprintf_va(dst, dstSize, format, list);
}
template <std::size_t N, typename... A>
int sprintv(char (&dst)[N], const char* format, A&&... args) {
    return sprintv(static_cast<char*>(dst), static_cast<int>(N), format, std::forward<A>(args)...);
}

// Number writers: write at out (no terminator), return the characters written.
int formatInt(char* out, int32_t value, int minDigits);       // at most 11 + minDigits
int formatUnsigned(char* out, uint32_t value, int minDigits); // at most 10 + minDigits
int formatHex(char* out, uint32_t value);                     // at most 8
int formatHexUpper(char* out, uint32_t value);                // at most 8
int formatFloat(char* out, double value, int decimals);       // decimals 0..19, at most 41
int formatNoteName(char* out, int note);                      // at most 13
constexpr int kFormatFloatMax = 41;

//--- scanning -----------------------------------------------------------------------------
// Targets are pointers: int* (%d %u %x %X; an 8-byte integer target is stored in full), float*
// (%f; a double* receives a double), char* (%c), and for %s a char array or a PX_CharTarget.
// A %s target is never written past its size: the field is cut, the rest of it skipped and the
// cut logged. A target of the wrong size or type is refused (logged, its field skipped, not
// counted). Throws "Error in getNextPtr" when the format asks for more targets than given.
int sscanv(const char* src, const char* format, PX_ArgumentList list);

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
// Escapes in place; when the escaped text would not fit bufferLength (terminator included) the
// text is cut before the first character that does not fit, and the cut is logged.
void escape(char* text, int bufferLength);
char* unescape(char* text);
const char* getFileName(const char* path);
int find(const char* word, const char* text);
const char* Find(const char* text, const char* pattern, bool after = false);
int matchAbbreviation(const char* name, const char* typed);
int replaceChars(char* text, const char* set, char replacement);
char* toUpper(char* text);
// Copies source into target with 'A'-'Z' lowered, at most targetSize - 1 characters (a cut is
// logged); returns the characters written.
int toLower(char* target, int targetSize, const char* source);
template <std::size_t N>
int toLower(char (&target)[N], const char* source) {
    return toLower(static_cast<char*>(target), static_cast<int>(N), source);
}
char* trimWhitespace(char* text);
// Bytes of the longest start of the `length` bytes at `text` that has at most `maxBytes` bytes
// and ends between two UTF-8 characters (a cut never splits one); `length` when it fits.
int wholeCharacterLength(const char* text, int length, int maxBytes);
// As Strncpy (at most n - 1 bytes and a terminator), cut before a UTF-8 character that would
// not fit whole; returns the bytes copied.
int StrncpyWhole(char* dst, const char* src, int n);
int abbreviate(char* dst, const char* src, int limit); // dst holds limit + 1 bytes
float getNote(const char* text);
uint32_t getTickCount();
void removeExtension(char* name, const char* list);
std::string stdString_trimWhitespaces(const std::string& text, bool alsoLineEnds = true);
std::vector<std::string> stdString_trimWhitespaces(const std::vector<std::string>& list, bool alsoLineEnds,
                                                   bool dropEmpty);
std::vector<std::string> stdString_split(const std::string& text, char delimiter, char escape,
                                         bool skipEmpty);
const char* toStaticCString(const std::string& text); // not re-entrant: one shared buffer

//--- debug log checks -----------------------------------------------------------------------
// Class of a 32-bit float: 0 ordinary, 1 infinity, 2 NaN, 3 magnitude above 10000. Logs what it
// finds under the check name (infinity, NaN and big values only when a name is given; denormals
// always). any thread.
int test_Float(float value, const char* checkName);

// Puts the log back into its state at load: the message counter at 0, the first-message set-up
// armed again, the log file closed. Tests only; never while other threads log.
void resetLogForTesting();

//--- assertions ---------------------------------------------------------------------------
void setBreakOnAssert(bool flag);
bool getBreakOnAssert();
// Logs the message, breaks into an attached debugger when break-on-assert is set (never when
// no debugger is attached: the process goes on), then throws the message as a const char*.
[[noreturn]] void assertFailed(const char* message);

//--- tracked allocation -------------------------------------------------------------------
// Line -1 marks a block as untracked. Size 0 logs "Allocating 0 bytes in %s - %d" and
// returns null. The alignment is a power of two (another value is logged and 16 is used);
// blocks are aligned to at least 16 bytes. Out of memory is a failed assertion (throws).
// any thread, may race on the memory record's counters (diagnostics only); not on the audio
// thread.
void* Malloc(std::size_t size, std::size_t alignment, const char* file, int line);
// Malloc's block with its `size` bytes zero. Large blocks come as the system's fresh, untouched
// pages: their first write costs a page fault each, so memory the audio thread writes late is
// touched on the set-up thread first (or written there anyway).
void* Calloc(std::size_t size, std::size_t alignment, const char* file, int line);
void Free(void* pointer, const char* file, int line);
// Allocations minus frees of every tracked block since load.
int getLiveBlocks();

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
    // dst holds maximumLength + 1 bytes.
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
#define PX_CALLOC_ALIGNED(size, alignment) PX_STD::Calloc((size), (alignment), __FILE__, __LINE__)
#define PX_FREE(pointer) PX_STD::Free((pointer), __FILE__, __LINE__)
