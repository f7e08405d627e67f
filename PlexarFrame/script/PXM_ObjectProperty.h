// PXM_ObjectProperty: the accessors that stand for a value (a parameter, one of its attributes, a
// module's or the instance's count) rather than a method. Adds nothing to PXM_ObjectAccessor; the
// script bridge's property classes derive from it. Used on the thread that reads the preset text.
#pragma once

#include "PlexarFrame/script/PXM_ObjectAccessor.h"

class PXM_ObjectProperty : public PXM_ObjectAccessor {};
