/*
 * Constructs the slot chunk on MsgPackChunk, handing its base
 * ParameterAssignmetChunkProperty::NAME.
 */
#include "Presets/ParameterAssignmetChunk.h"

#include "Presets/NKS_ChunkProperties.h"

ParameterAssignmetChunk::ParameterAssignmetChunk() : MsgPackChunk(&ParameterAssignmetChunkProperty::NAME) {}

ParameterAssignmetChunk::~ParameterAssignmetChunk() = default;
