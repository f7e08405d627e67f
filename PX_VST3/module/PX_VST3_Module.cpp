// The entry points of the plug-in module Marlo.so, the only symbols it exports. A host may call
// ModuleEntry with the module's handle before anything else and ModuleExit before it unloads it;
// neither has work to do here, since everything the module holds is built on first use and torn
// down with the module. The module's load gives the processors their editor view.
#include "PX_VST3/PX_VST3_Factory.h"
#include "PX_VST3/PX_VST3_Processor.h"
#include "PX_VST3/editor/PX_VST3_ViewInterface.h"

namespace {
const bool editorRegistered = [] {
    PX_VST3::PX_VST3_Processor::setEditorFactory(&PX_VST3::PX_VST3_ViewInterface::create);
    return true;
}();
} // namespace

#define PX_VST3_EXPORT extern "C" __attribute__((visibility("default")))

PX_VST3_EXPORT PX_VST3::IPluginFactory* GetPluginFactory() {
    return PX_VST3::getPluginFactory();
}

PX_VST3_EXPORT bool ModuleEntry(void*) {
    return true;
}

PX_VST3_EXPORT bool ModuleExit() {
    return true;
}
