// The entry point of the VST 2.4 module, its only exported symbol. It is deliberately not also
// exported as "main": Linux hosts look for that name when VSTPluginMain is missing.
#include "PX_VST_Entry.h"

extern "C" __attribute__((visibility("default"))) PX_VST2::AEffect*
VSTPluginMain(PX_VST2::HostCallback host) {
    return PX_VST2::createEffectInstance(host);
}
