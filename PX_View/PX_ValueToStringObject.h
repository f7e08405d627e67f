// Named value lists of the editor's value-to-string formatters. The entry layout is the
// foundation's (PX_NamedValue, PlexarFrame/PX_Types.h), which also holds the list look-ups; the
// formatters themselves come with the GUI toolkit. Header only.
#pragma once

#include "PlexarFrame/PX_Types.h"
