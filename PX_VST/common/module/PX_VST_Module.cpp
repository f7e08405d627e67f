// The entry point of the VST 2.4 module, its only exported symbol. It is deliberately not also
// exported as "main": Linux hosts look for that name when VSTPluginMain is missing. The module's
// load gives the effects their editor.
#include "PX_VST/common/PX_VST_Edit.h"
#include "PX_VST/common/PX_VST_Entry.h"
#include "PX_VST/common/editor/PX_VST_Editor.h"

namespace {
const bool editorRegistered = [] {
    PX_VST2::PX_VST_Edit::setEditorFactory(&PX_VST2::PX_VST_Editor::create);
    return true;
}();
} // namespace

extern "C" __attribute__((visibility("default"))) PX_VST2::AEffect*
VSTPluginMain(PX_VST2::HostCallback host) {
    return PX_VST2::createEffectInstance(host);
}
