// PX_Serialization: the binary archive of raw 4-byte fields, and the umbrella header of the
// serialisation helpers (PX_Serializable, PX_SerializableDictionary).
// An archive writes each field as its 4 bytes, little-endian (the byte order of the machines the
// archives were first written on, and of x86_64), with no header, tag or length; reading takes the
// same fields back in the same order. The archive does not own its stream. One thread at a time.
// A stream that is not good before or after a field is the assertion "s.good()" (thrown as
// const char*), so a truncated archive never yields a half-read value silently.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

namespace PX_Serialization {

// Writes fields into an output stream (usually a std::ostringstream). any thread, may allocate.
class OArchive {
public:
    explicit OArchive(std::ostream& stream) : stream_(stream) {}

    OArchive& operator<<(int32_t value);  // signed 32-bit integer
    OArchive& operator<<(uint32_t value); // the second integer kind: unsigned 32 bits (time stamps)
    OArchive& operator<<(float value);    // IEEE single precision, its bit pattern

private:
    OArchive& put(uint32_t bits);
    std::ostream& stream_;
};

// Reads fields from an input stream (usually a std::istringstream). any thread.
class IArchive {
public:
    explicit IArchive(std::istream& stream) : stream_(stream) {}

    IArchive& operator>>(int32_t& value);
    IArchive& operator>>(uint32_t& value);
    IArchive& operator>>(float& value);

private:
    uint32_t get();
    std::istream& stream_;
};

} // namespace PX_Serialization

#include "PX_Files/PX_Serializable.h"
#include "PX_Files/PX_SerializableDictionary.h"
