// The msgpack forms NKS chunk bodies are stored in. msgpack-c packs maps, arrays, ints, bools and
// floats as the stored form wants them; strings must keep the older raw form (fixstr below 32
// bytes, then 0xda and 0xdb, never the str8 form 0xd9), which readers of NKS files expect.
#pragma once

#include <msgpack.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

using MsgPackWriter = msgpack::packer<msgpack::sbuffer>;

namespace MsgPackForms {

inline void packString(MsgPackWriter& writer, const std::string& text) {
    if (text.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("msgpack string longer than 4 GiB");
    const uint32_t length = static_cast<uint32_t>(text.size());
    writer.pack_v4raw(length);
    writer.pack_v4raw_body(text.data(), length);
}

// Array and map headers take 32-bit counts.
inline uint32_t count(std::size_t n) {
    if (n > std::numeric_limits<uint32_t>::max()) throw std::length_error("msgpack count above 2^32 - 1");
    return static_cast<uint32_t>(n);
}

} // namespace MsgPackForms
