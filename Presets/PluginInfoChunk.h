// PluginInfoChunk: the body of "PLID", one key "VST.magic" holding the plug-in's four-character
// code as an int. Made with the product's code already set; reading a file replaces it with the
// file's. Written in the base form.
#pragma once

#include "Presets/MsgPackChunk.h"

#include <cstdint>

class PluginInfoChunk : public MsgPackChunk {
public:
    // The product's code, "nvMR" read as a big-endian 32-bit number.
    static constexpr int32_t kProductMagic = 0x6e764d52;

    PluginInfoChunk();
    ~PluginInfoChunk() override;
    PluginInfoChunk(const PluginInfoChunk&) = default;
    PluginInfoChunk& operator=(const PluginInfoChunk&) = default;

    // True only while "VST.magic" has a value.
    bool validateExtra() override;
    MsgPackChunk* subChunk(const std::string&) override { return nullptr; }
    bool parseArray(const std::string&, const msgpack::object&) override { return false; }
};
