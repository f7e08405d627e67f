// Byte helpers of the NKS tests: msgpack bodies written out by hand, hex dumps for messages.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace NKS_Test {

// Builds a byte string item by item: single bytes and strings in the stored raw form.
struct Bytes {
    std::string s;
    Bytes& b(std::initializer_list<int> bytes) {
        for (int v : bytes) s += static_cast<char>(v);
        return *this;
    }
    // A string of fewer than 32 bytes: 0xa0 + length, then its bytes.
    Bytes& str(const std::string& text) {
        s += static_cast<char>(0xa0 + text.size());
        s += text;
        return *this;
    }
    Bytes& raw(const std::string& bytes) {
        s += bytes;
        return *this;
    }
};

inline std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The smallest sound information map: name "A", vendor "B", device type "FX", a bank chain of "C"
// (44 bytes, keys in table order).
inline std::string minimalSoundInfoMap() {
    return Bytes()
        .b({0x84})
        .str("name")
        .str("A")
        .str("vendor")
        .str("B")
        .str("deviceType")
        .str("FX")
        .str("bankchain")
        .b({0x91})
        .str("C")
        .s;
}

inline uint32_t le32(const std::string& bytes, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

} // namespace NKS_Test

namespace NKS_Test {

// A RIFF id as the RIFF library takes it: the four characters in file order as a native word.
inline uint32_t riffId(const char* id) {
    return static_cast<uint32_t>(static_cast<unsigned char>(id[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(id[3])) << 24;
}

inline std::string le32Bytes(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// One chunk: id, data length, data, a pad byte after data of odd length.
inline std::string riffChunk(const std::string& id, const std::string& data) {
    std::string s = id + le32Bytes(static_cast<uint32_t>(data.size())) + data;
    if (data.size() % 2) s += '\0';
    return s;
}

// A RIFF file of the form with the chunks given (each made by riffChunk).
inline std::string riffFile(const std::string& form, const std::string& chunks) {
    return "RIFF" + le32Bytes(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

// A chunk's data: the version word 1, then the body.
inline std::string versioned(const std::string& body) {
    return le32Bytes(1) + body;
}

} // namespace NKS_Test

namespace NKS_Test {

// The text of the exception `action` throws as E; "(nothing thrown)" when it returns.
template <typename E>
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace NKS_Test
