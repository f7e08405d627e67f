// ParameterAssignmetChunk: one hardware-controller slot of the controller assignments: "id" (the
// plug-in parameter's number), "name" (required), "section", "autoname", "vflag". Written in the
// base form, a map of its set values in that order. Held by value in its page.
#pragma once

#include "Presets/MsgPackChunk.h"

class ParameterAssignmetChunk : public MsgPackChunk {
public:
    ParameterAssignmetChunk();
    ~ParameterAssignmetChunk() override;
    ParameterAssignmetChunk(const ParameterAssignmetChunk&) = default;
    ParameterAssignmetChunk& operator=(const ParameterAssignmetChunk&) = default;

    bool validateExtra() override { return true; }
    MsgPackChunk* subChunk(const std::string&) override { return nullptr; }
    // A slot has no array keys: the array is ignored.
    bool parseArray(const std::string&, const msgpack::object&) override { return true; }
};
