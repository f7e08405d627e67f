// PX_VST3_EditorBridge: what the processor knows of its editor view. The view is at once the
// IPlugView the host embeds and the editor's bridge to the core; its class lives with the GUI
// toolkit above this layer and registers its maker with PX_VST3_Processor::setEditorFactory (the
// module's entry does), so the processor reaches it only through this base.
// editor thread only.
#pragma once

#include "PX_VST/common/PX_Base_View_Interface.h"
#include "PX_VST3/PX_VST3_Interfaces.h"

namespace PX_VST3 {

class PX_VST3_EditorBridge : public IPlugView, public PX_Base_View_Interface {
public:
    // The processor goes away while the host still holds the view: the view closes its editor
    // and from now on answers without a processor.
    virtual void detachProcessor() = 0;
};

} // namespace PX_VST3
