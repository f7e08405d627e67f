// Placeholder for PX_String until the strings and paths land: only what the runtime layer's
// %S conversion calls. Replaced as a whole by the real class, keeping these signatures.
#pragma once

#include <string>

class PX_String {
public:
    PX_String() = default;
    explicit PX_String(const char* utf8) : text_(utf8 ? utf8 : "") {}
    virtual ~PX_String() = default;

    int length() const { return static_cast<int>(text_.size()); }
    // Converts from unit `start` into at most `size` bytes (the buffer holds size + 1);
    // returns the bytes written with the terminator, 0 when the text did not fit.
    int toMultiByte(char* buffer, int size, int start) const;

private:
    std::string text_;
};
