#include "ParameterAssignmetChunk.h"

#include "NKS_ChunkProperties.h"

ParameterAssignmetChunk::ParameterAssignmetChunk() : MsgPackChunk(&ParameterAssignmetChunkProperty::NAME) {}

ParameterAssignmetChunk::~ParameterAssignmetChunk() = default;
