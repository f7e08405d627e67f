// The keys of the four NKS chunk kinds: static key objects, each class's member list its complete
// key table in table order (the write order of its chunks). All four tables and their keys are
// defined in NKS_ChunkProperties.cpp, in table order, so no key depends on another file's static
// initialisation. "UUID" and "uuid" are two distinct keys.
#pragma once

#include "Presets/MsgPackKeyValuePairDefinition.h"

// Keys of the sound info ("NISI").
class SoundInfoChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    static const SoundInfoChunkProperty AUTHOR;      // "author", string
    static const SoundInfoChunkProperty NAME;        // "name", string, required
    static const SoundInfoChunkProperty COMMENT;     // "comment", string
    static const SoundInfoChunkProperty VENDOR;      // "vendor", string, required
    static const SoundInfoChunkProperty DEVICE_TYPE; // "deviceType", string, required
    static const SoundInfoChunkProperty UUID;        // "UUID", string
    static const SoundInfoChunkProperty UUID_LOWER;  // "uuid", string
    static const SoundInfoChunkProperty BANKCHAIN;   // "bankchain", array of strings, required
    static const SoundInfoChunkProperty TYPES;       // "types", array of arrays of strings
    static const SoundInfoChunkProperty MODES;       // "modes", array of strings
    // Another name of DEVICE_TYPE (the same object).
    static const SoundInfoChunkProperty& DEVICETYPE;

private:
    SoundInfoChunkProperty(MsgPackValueType type, const char* name, bool required);
};

// Keys of one controller slot of the controller assignments.
class ParameterAssignmetChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    static const ParameterAssignmetChunkProperty ID;       // "id", int: the plug-in parameter's number
    static const ParameterAssignmetChunkProperty NAME;     // "name", string, required
    static const ParameterAssignmetChunkProperty SECTION;  // "section", string
    static const ParameterAssignmetChunkProperty AUTONAME; // "autoname", bool
    static const ParameterAssignmetChunkProperty VFLAG;    // "vflag", bool

private:
    ParameterAssignmetChunkProperty(MsgPackValueType type, const char* name, bool required);
};

// The key of the controller assignments ("NICA").
class ControllerAssignmetChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    static const ControllerAssignmetChunkProperty NI8; // "ni8", array of pages, required

private:
    ControllerAssignmetChunkProperty(MsgPackValueType type, const char* name, bool required);
};

// The key of the plug-in id ("PLID").
class PluginInfoChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    static const PluginInfoChunkProperty VST_MAGIC; // "VST.magic", int: the plug-in's four-character code

private:
    PluginInfoChunkProperty(MsgPackValueType type, const char* name, bool required);
};
