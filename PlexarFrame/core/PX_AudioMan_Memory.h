// Tracked allocation of the plug-in core: every block the core allocates is tagged with the core's
// source name, so the memory record reports them as the core's. Creating thread only.
#pragma once

#include "PlexarFrame/runtime/PX_STD.h"

#define PX_CORE_MALLOC(size) PX_STD::Malloc((size), 16, "PlexarFrame/PX_AudioManager", __LINE__)
// Zeroed: large blocks come as fresh pages that nothing writes until they are used.
#define PX_CORE_CALLOC(size) PX_STD::Calloc((size), 16, "PlexarFrame/PX_AudioManager", __LINE__)
#define PX_CORE_FREE(pointer) PX_STD::Free((pointer), "PlexarFrame/PX_AudioManager", __LINE__)
