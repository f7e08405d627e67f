/*
 * Writes 32-bit integers and floats to a stream as four little-endian bytes each, with nothing
 * between fields, and reads them back the same way. Every writer goes through put() and every
 * reader through get(). Both check the stream before and after the transfer, so a failed write or
 * a short read stops at the assertion instead of yielding a partial value.
 */
#include "PX_Files/PX_Serialization.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace PX_Serialization {

namespace {

// A stream that went bad is a broken invariant of the caller: the archive never guesses a value.
void checkGood(const std::ios& s) {
    PX_ASSERT(s.good());
}

} // namespace

OArchive& OArchive::put(uint32_t bits) {
    checkGood(stream_);
    // Lowest byte first whatever the host order: 0x12345678 goes out as 78 56 34 12.
    const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                           static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
    stream_.write(bytes, 4);
    checkGood(stream_);
    return *this;
}

OArchive& OArchive::operator<<(int32_t value) {
    // -1 is written as FF FF FF FF, and the matching read casts 0xFFFFFFFF back to -1.
    return put(static_cast<uint32_t>(value));
}

OArchive& OArchive::operator<<(uint32_t value) {
    return put(value);
}

OArchive& OArchive::operator<<(float value) {
    uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    // The float's bit pattern is copied, not converted: 1.0f is 0x3F800000, written 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return put(bits);
}

uint32_t IArchive::get() {
    checkGood(stream_);
    unsigned char bytes[4] = {0, 0, 0, 0};
    stream_.read(reinterpret_cast<char*>(bytes), 4);
    checkGood(stream_);
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

IArchive& IArchive::operator>>(int32_t& value) {
    value = static_cast<int32_t>(get());
    return *this;
}

IArchive& IArchive::operator>>(uint32_t& value) {
    value = get();
    return *this;
}

IArchive& IArchive::operator>>(float& value) {
    const uint32_t bits = get();
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

} // namespace PX_Serialization
