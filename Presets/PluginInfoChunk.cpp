/*
 * A "PLID" chunk starts with the product code already set, so a new one passes validateExtra at
 * once; reading a file overwrites the code.
 */
#include "Presets/PluginInfoChunk.h"

#include "Presets/NKS_ChunkProperties.h"

PluginInfoChunk::PluginInfoChunk() : MsgPackChunk(&PluginInfoChunkProperty::VST_MAGIC) {
    setIntValue(&PluginInfoChunkProperty::VST_MAGIC, kProductMagic);
}

PluginInfoChunk::~PluginInfoChunk() = default;

bool PluginInfoChunk::validateExtra() {
    return hasValue(&PluginInfoChunkProperty::VST_MAGIC);
}
