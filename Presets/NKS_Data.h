// NKS_Data: one NKS preset in memory: the sound info ("NISI"), the controller assignments
// ("NICA"), the plug-in id ("PLID", its "VST.magic" already set) and the plug-in's own state bytes
// ("PCHK" after its version word, opaque here). The members are public: loaders read the state,
// the save path fills the controller pages. The setters are virtual so that a test double can
// record what the preset converter does. Copyable and assignable. One thread at a time.
#pragma once

#include "Presets/ControllerAssignmetChunk.h"
#include "Presets/MsgPackKeyValuePairDefinition.h"
#include "Presets/PluginInfoChunk.h"
#include "Presets/SoundInfoChunk.h"

#include <cstdint>
#include <string>
#include <vector>

class NKS_Data {
public:
    NKS_Data();
    NKS_Data(const NKS_Data&);
    NKS_Data& operator=(const NKS_Data&);
    virtual ~NKS_Data();

    // A string key of the sound info (SoundInfoChunkProperty::NAME, ...); throws as
    // MsgPackChunk::setStringValue.
    virtual void setString(const MsgPackKeyValuePairDefinition* key, std::string text);
    virtual void addBankChain(std::string text);
    virtual void setBankChain(std::string text, int32_t index);
    virtual void addMode(std::string text);
    virtual void addType(std::string type);
    virtual void addType(std::string type, std::string subType);
    // Keeps a copy of exactly `length` bytes (no terminator), replacing the earlier state. Null
    // bytes or a negative length leave an empty state (logged).
    virtual void setPluginState(const void* bytes, int32_t length);

    // The sound info's dump, then the controller assignments', then the plug-in id's values; the
    // state bytes are not part of it.
    std::string toString() const;

    SoundInfoChunk soundInfo;
    ControllerAssignmetChunk controllerAssignments;
    PluginInfoChunk pluginInfo;
    std::vector<char> pluginState;
};
