/*
 * Makes the effect for a host. It checks that the host answers a version, constructs PX_VST_Edit,
 * starts its core notifications and returns its AEffect, or returns null on any failure.
 */
#include "PX_VST/common/PX_VST_Entry.h"

#include "PX_VST/common/PX_VST_Edit.h"

#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <new>

namespace PX_VST2 {

AEffect* createEffectInstance(HostCallback host) {
    if (!host) return nullptr;
    try {
        if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
        // A failed allocation gives null instead of throwing.
        PX_VST_Edit* effect = new (std::nothrow) PX_VST_Edit(host, PX_FourCC("nvMR"));
        if (!effect) return nullptr;
        effect->listenToCore(); // the effect is whole: the core's notifications may come
        return effect->getAeffect();
    } catch (...) {
        PX_STD::print("VSTPluginMain: the effect could not be made");
        return nullptr;
    }
}

} // namespace PX_VST2
