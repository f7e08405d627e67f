/*
 * Gathers the data of one NKS preset. Text, bank chain, mode and type setters forward to the sound
 * info chunk. Plug-in state bytes are copied into pluginState. toString joins the texts of the
 * three chunks. Copying and destruction are memberwise defaults.
 */
#include "Presets/NKS_Data.h"

#include "PlexarFrame/runtime/PX_STD.h"

NKS_Data::NKS_Data() = default;
NKS_Data::NKS_Data(const NKS_Data&) = default;
NKS_Data& NKS_Data::operator=(const NKS_Data&) = default;
NKS_Data::~NKS_Data() = default;

void NKS_Data::setString(const MsgPackKeyValuePairDefinition* key, std::string text) {
    soundInfo.setStringValue(key, std::move(text));
}

void NKS_Data::addBankChain(std::string text) {
    soundInfo.addBankChainEntry(std::move(text));
}

void NKS_Data::setBankChain(std::string text, int32_t index) {
    soundInfo.setBankChainEntry(std::move(text), index);
}

void NKS_Data::addMode(std::string text) {
    soundInfo.addMode(std::move(text));
}

void NKS_Data::addType(std::string type) {
    soundInfo.addType(std::move(type));
}

void NKS_Data::addType(std::string type, std::string subType) {
    soundInfo.addType(std::move(type), std::move(subType));
}

// Unusable input clears the state instead of keeping the earlier one. (nullptr, 0) is accepted and
// also leaves the state empty.
void NKS_Data::setPluginState(const void* bytes, int32_t length) {
    if (length < 0 || (!bytes && length > 0)) {
        PX_STD::print("NKS_Data::setPluginState: no usable bytes (%d), the state is left empty", length);
        pluginState.clear();
        return;
    }
    const char* first = static_cast<const char*>(bytes);
    pluginState.assign(first, first + length);
}

// Always in the order sound info, controller assignments, plug-in info, each chunk listing its
// values in setting order.
std::string NKS_Data::toString() const {
    return soundInfo.toString() + controllerAssignments.toString() + pluginInfo.toString();
}
