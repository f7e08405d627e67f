/*
 * Manages the editor's lifetime for one GUI object. buildEditor creates the bridge, the view
 * manager and the child window in that order, and deleteEditor frees them in reverse: from the
 * destructor, from DeleteViewContainer, after a failure and before each rebuild. ParameterUpdated
 * turns the host's published ID into an internal index and re-reads the value through the bridge.
 * TimerWakeup first delivers the data model's marks, then pumps the window. Every host entry point
 * catches exceptions and prints them instead of passing them on.
 */
#include "PX_AAX/editor/PX_AAX_EffectGUI.h"

#include "PX_AAX/PX_AAX_Parameters.h"
#include "PX_AAX/PX_AAX_ViewInterface.h"
#include "PX_VST/common/editor/PX_EditorSupport.h"
#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PX_View/x11/PX_WindowsWindow.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/runtime/PX_STD.h"

PX_AAX_EffectGUI_Win::PX_AAX_EffectGUI_Win() = default;

PX_AAX_EffectGUI_Win::~PX_AAX_EffectGUI_Win() {
    PX_STD::print("~PX_AAX_EffectGUI_Win");
    // Destructors must not throw, so teardown errors are only printed.
    try {
        deleteEditor();
    } catch (...) {
        PX_STD::print("~PX_AAX_EffectGUI_Win: clean-up failed");
    }
}

void PX_AAX_EffectGUI_Win::CreateViewContents() {
    PX_STD::print("Hello CreateViewContents");
}

AAX_Result PX_AAX_EffectGUI_Win::GetViewSize(AAX_Point* size) const {
    PX_STD::print("PX_AAX_EffectGUI_Win::GetViewSize (AAX_Point * oViewSize ) const");
    if (!size) return AAX_ERROR_NULL_OBJECT;
    // Answers 300 x 300 until a root control exists; the root's bounds then replace both sides,
    // height into vert and width into horz.
    size->vert = size->horz = kNoEditorSide;
    if (PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr) {
        const PX_Rect bounds = root->getBounds();
        size->vert = bounds.h;
        size->horz = bounds.w;
    }
    return AAX_SUCCESS;
}

void PX_AAX_EffectGUI_Win::CreateViewContainer() {
    try {
        buildEditor();
    } catch (...) {
        PX_STD::print("PX_AAX_EffectGUI_Win::CreateViewContainer failed");
        // A throw partway through can leave some pieces built; deleting them returns to the
        // no-editor state.
        deleteEditor();
    }
}

void PX_AAX_EffectGUI_Win::buildEditor() {
    // Only an X11 container gives a window to parent the editor; any other type leaves no editor.
    if (GetViewContainerType() != AAX_eViewContainer_Type_X11) {
        PX_STD::print(
            "PX_AAX_EffectGUI_Win::CreateViewContainer: a view container of type %d is no X11 window; "
            "no editor",
            GetViewContainerType());
        return;
    }
    void* parent = GetViewContainerPtr();
    AAX_CEffectParameters* dataModel = GetEffectParameters();
    if (!parent || !dataModel) {
        PX_STD::print("PX_AAX_EffectGUI_Win::CreateViewContainer: no window or no data model; no editor");
        return;
    }
    deleteEditor(); // a second container replaces the first editor
    // The bridge comes first because the view manager is built over it; the bridge reaches the
    // host's view container through this GUI object.
    viewInterface = std::make_unique<PX_AAX_ViewInterface>(dataModel, this, parent);
    PX_ProductFormatters::install(); // the product skin names the product's formatters
    viewMan = std::make_unique<PX_AGG_ViewMan>(viewInterface.get(), 0, nullptr, parent);
    PX_PluginInfo info{};
    if (viewInterface->getInstanceInfo(&info)) {
        // Instance info is optional: without it the editor goes on without plugin info or resource
        // folders.
        viewMan->setPluginInfo(&info);
        PX_EditorSupport::setResourceFolders(*viewMan, info);
    }
    PX_Rect bounds{0.0f, 0.0f, static_cast<float>(PX_EditorSupport::kDefaultWidth),
                   static_cast<float>(PX_EditorSupport::kDefaultHeight)};
    // initialize may change bounds, and the window takes the size it leaves, which is the default
    // size otherwise.
    viewMan->initialize(&bounds);
    const auto width = static_cast<int32_t>(bounds.w);
    const auto height = static_cast<int32_t>(bounds.h);
    window = PX_EditorSupport::openWindow(
        width, height, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)), viewMan.get());
    // If the window did not open, the bridge and the view manager are torn down too.
    if (!window) {
        deleteEditor();
        return;
    }
    // Tells the host the final size, then shows the current preset name.
    viewInterface->resizeEditor(width, height);
    viewInterface->presentPresetChanged();
    viewMan->presetNameChanged();
}

void PX_AAX_EffectGUI_Win::DeleteViewContainer() {
    PX_STD::print("/PX_AAX_EffectGUI_Win::DeleteViewContainer");
    try {
        deleteEditor();
    } catch (...) {
        PX_STD::print("PX_AAX_EffectGUI_Win::DeleteViewContainer: clean-up failed");
    }
    PX_STD::print("/PX_AAX_EffectGUI_Win::DeleteViewContainer");
}

void PX_AAX_EffectGUI_Win::deleteEditor() {
    // Frees in reverse order of creation: the window goes before the view manager it draws, and
    // the bridge goes last; the bridge's destructor withdraws its registration.
    window.reset();
    viewMan.reset();
    viewInterface.reset();
}

AAX_Result PX_AAX_EffectGUI_Win::ParameterUpdated(AAX_CParamID identifier) {
    try {
        if (!viewInterface || !identifier) return AAX_SUCCESS;
        // The host's ID parses to the published index; the record found by it supplies ParamID,
        // the internal index the controls use.
        const int32_t published = PX_AAX_Parameters::parseHex(identifier);
        const ParameterInfo* info = viewInterface->getParameterInfo(published, true);
        // Meters and hidden parameters are not pushed to the controls.
        if (!info || info->getKind() == k_meter || (info->flags & PX_ParamFlag::Hidden)) return AAX_SUCCESS;
        const int32_t number = info->ParamID;
        if (const float* value = viewInterface->getParameterValueAddress(number))
            viewInterface->extern_setParameter(number, value, false);
    } catch (...) {
        PX_STD::print("PX_AAX_EffectGUI_Win::ParameterUpdated failed");
    }
    // The host always receives success, even when the update failed.
    return AAX_SUCCESS;
}

AAX_Result PX_AAX_EffectGUI_Win::TimerWakeup() {
    try {
        // What other threads changed reaches the controls here, on the GUI thread, before the tick.
        if (auto* model = viewInterface ? dynamic_cast<PX_AAX_Parameters*>(GetEffectParameters()) : nullptr)
            model->deliverEditorMarks();
        if (window) {
            window->processEvents();
            window->onTimer();
        }
    } catch (...) {
        PX_STD::print("PX_AAX_EffectGUI_Win::TimerWakeup failed");
    }
    return AAX_SUCCESS;
}
