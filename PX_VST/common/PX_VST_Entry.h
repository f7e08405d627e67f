// The VST 2.4 entry's work: the product's effect for a host, or null when the host is too old (it
// answers version 0) or the effect cannot be made. Nothing is thrown.
#pragma once

#include "PX_VST/common/PX_VST2_Interfaces.h"

namespace PX_VST2 {

AEffect* createEffectInstance(HostCallback host);

} // namespace PX_VST2
