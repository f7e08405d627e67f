// PX_String: the framework's text for everything that touches files and folders. A heap buffer of
// UTF-16 code units (char16_t) on the C runtime's heap, zero-terminated, without separate length
// or capacity; narrow text crosses in and out as UTF-8 (the ANSI code page of this platform),
// sized by the converter and never cut inside a character. A string whose buffer is null is
// "without storage"; only clear(), a failed growth and the copy of such a string make one.
// Not for concurrent use of one object; never on the audio path (every append reallocates).
#pragma once

#include <cstdint>
#include <string>

class PX_String {
public:
    //--- construction ------------------------------------------------------------------------
    PX_String();                      // storage holding the empty text
    PX_String(const char* utf8);      // converted from UTF-8; null counts as the empty text
    PX_String(const char16_t* utf16); // copied; null asserts "parameter error"
    PX_String(const wchar_t* utf32);  // converted from UTF-32; null asserts "parameter error"
    PX_String(const PX_String& other);
    PX_String& operator=(const PX_String& other);
    virtual ~PX_String();

    // "PX_String:" followed by the first 32 bytes of the text, in one static buffer shared by
    // every string (valid until the next describe).
    virtual const char* describe() const;

    //--- access ------------------------------------------------------------------------------
    const char16_t* getBuffer() const { return text_; } // null without storage
    const char16_t* chars() const { return text_; }
    int length() const;   // units before the terminator; asserts without storage
    int byteSize() const; // (length + 1) * 2, 0 without storage
    bool isEmpty() const;
    bool hasStorage() const { return text_ != nullptr; }
    // Pointer to / the unit at `position`; asserts "illegal Position" at or past the length.
    char16_t* at(int position);
    const char16_t* at(int position) const;
    char16_t& operator[](int position) { return *at(position); }
    char16_t operator[](int position) const { return *at(position); }

    //--- narrow text -------------------------------------------------------------------------
    // Zeroes size + 1 bytes of `buffer`, then converts the text from unit `start` into at most
    // `size` bytes, whole characters only. Returns the bytes written with the terminator, or 0
    // when the text with its terminator did not fit into `size` bytes (what fitted is kept).
    int toMultiByte(char* buffer, int size, int start) const;
    // Bytes the UTF-8 form of the text from unit `start` needs, without the terminator.
    int multiByteLength(int start = 0) const;
    std::string toUtf8() const; // the whole text as UTF-8; empty without storage

    //--- comparison --------------------------------------------------------------------------
    bool operator==(const PX_String& other) const; // unit by unit; both need storage
    bool operator!=(const PX_String& other) const { return !(*this == other); }
    // Case folding of 'A'..'Z' only, as the C runtime's default locale does.
    bool equalsIgnoreCase(const PX_String& other) const;
    bool endsWithIgnoreCase(const PX_String& suffix) const;
    int findLast(char16_t unit) const;              // last index of unit, -1 when absent
    int findLastOf(char16_t unit, int start) const; // searching down from `start`; -1 also without storage

    //--- changes -----------------------------------------------------------------------------
    void clear(); // frees the text: the string is then without storage
    void appendChar(char16_t unit);
    // Copies `count` units as wcsncpy does (stopping at a terminator in source, filling the
    // rest with zero units); a string without storage counts as empty and gets storage.
    void appendChars(const char16_t* source, int count);
    void append(const char16_t* text);
    void append(const PX_String& other);
    void appendSubstring(const PX_String& other, int index, int count);
    // `count` is the number of UTF-16 units the conversion of `text` yields, terminator included;
    // at most that many are taken.
    void appendMultiByte(const char* text, int count);
    void appendMultiByte(const char* text);

    //--- name parts --------------------------------------------------------------------------
    bool removeExtension();                  // cuts at the last '.' when it is at index 1 or later
    bool getBaseName(PX_String& out) const;  // the text before that '.'
    bool getExtension(PX_String& out) const; // the text after the last '.' (".svn" gives "svn")

    //--- UTF conversions shared by the file layer --------------------------------------------
    // Invalid UTF-8 becomes U+FFFD per bad byte; an unpaired surrogate becomes U+FFFD.
    static std::u16string utf8ToUtf16(const char* text);
    static std::string utf16ToUtf8(const char16_t* text, int count);

private:
    bool grow(int newLength); // reallocates to exactly newLength + 1 units; false leaves no storage
    [[noreturn]] static void notValid();

    char16_t* text_ = nullptr;
};

// Narrow and wide text with bounded destinations (the callers use 260 units or more). Each
// converts whole characters only and always terminates the destination; returns 0, 80 when the
// text was cut to fit, 22 for a null pointer or a size below 1.
int multiByteToWide(char16_t* destination, int destinationUnits, const char* source);
int wideToMultiByte(char* destination, int destinationBytes, const char16_t* source);
