/*
 * Defines the four key tables and their static key objects. Each key's constructor passes its
 * class's table and size to SmartEnum, so every key of a class refers to the same table. The
 * tables hold only addresses, which are constant and fixed before any key is constructed. The keys
 * are then defined in table order, within this one file.
 */
#include "Presets/NKS_ChunkProperties.h"

#include <iterator>

namespace {

using S = SoundInfoChunkProperty;
using P = ParameterAssignmetChunkProperty;
using C = ControllerAssignmetChunkProperty;
using I = PluginInfoChunkProperty;

// The tables hold addresses only, so they are complete before any key is constructed.
const SmartEnum* const kSoundInfoKeys[] = {&S::AUTHOR,      &S::NAME, &S::COMMENT,    &S::VENDOR,
                                           &S::DEVICE_TYPE, &S::UUID, &S::UUID_LOWER, &S::BANKCHAIN,
                                           &S::TYPES,       &S::MODES};
// Five slot keys, of which only "name" is required.
const SmartEnum* const kSlotKeys[] = {&P::ID, &P::NAME, &P::SECTION, &P::AUTONAME, &P::VFLAG};
const SmartEnum* const kControllerKeys[] = {&C::NI8};
const SmartEnum* const kPluginInfoKeys[] = {&I::VST_MAGIC};

// Takes the element count from the array type, so adding a key to a table also updates its size.
// For example, kSlotKeys gives 5.
template <std::size_t N>
constexpr int32_t sizeOf(const SmartEnum* const (&)[N]) {
    return static_cast<int32_t>(N);
}

} // namespace

SoundInfoChunkProperty::SoundInfoChunkProperty(MsgPackValueType type, const char* name, bool required)
    : MsgPackKeyValuePairDefinition(type, name, required, kSoundInfoKeys, sizeOf(kSoundInfoKeys)) {}

ParameterAssignmetChunkProperty::ParameterAssignmetChunkProperty(MsgPackValueType type, const char* name,
                                                                 bool required)
    : MsgPackKeyValuePairDefinition(type, name, required, kSlotKeys, sizeOf(kSlotKeys)) {}

ControllerAssignmetChunkProperty::ControllerAssignmetChunkProperty(MsgPackValueType type, const char* name,
                                                                   bool required)
    : MsgPackKeyValuePairDefinition(type, name, required, kControllerKeys, sizeOf(kControllerKeys)) {}

PluginInfoChunkProperty::PluginInfoChunkProperty(MsgPackValueType type, const char* name, bool required)
    : MsgPackKeyValuePairDefinition(type, name, required, kPluginInfoKeys, sizeOf(kPluginInfoKeys)) {}

// In table order.
const S S::AUTHOR(MsgPackValueType::String, "author", false);
// Required, so doValidateState throws when a sound info body lacks "name".
const S S::NAME(MsgPackValueType::String, "name", true);
const S S::COMMENT(MsgPackValueType::String, "comment", false);
const S S::VENDOR(MsgPackValueType::String, "vendor", true);
const S S::DEVICE_TYPE(MsgPackValueType::String, "deviceType", true);
const S S::UUID(MsgPackValueType::String, "UUID", false);
const S S::UUID_LOWER(MsgPackValueType::String, "uuid", false);
// Although required, an array key has no value record, so doValidateState skips it.
const S S::BANKCHAIN(MsgPackValueType::Array, "bankchain", true);
const S S::TYPES(MsgPackValueType::Array, "types", false);
const S S::MODES(MsgPackValueType::Array, "modes", false);
// A reference to DEVICE_TYPE, not a new key, so the table gains no entry and lookups by either
// name give the same object.
const S& S::DEVICETYPE = S::DEVICE_TYPE;

const P P::ID(MsgPackValueType::Int, "id", false);
const P P::NAME(MsgPackValueType::String, "name", true);
const P P::SECTION(MsgPackValueType::String, "section", false);
const P P::AUTONAME(MsgPackValueType::Bool, "autoname", false);
const P P::VFLAG(MsgPackValueType::Bool, "vflag", false);

// The only key of its table; as an array key it is also skipped by doValidateState.
const C C::NI8(MsgPackValueType::Array, "ni8", true);

// Not required, so the base validation passes a plug-in info chunk that lacks it.
const I I::VST_MAGIC(MsgPackValueType::Int, "VST.magic", false);
