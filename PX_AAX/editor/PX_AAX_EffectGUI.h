// PX_AAX_EffectGUI_Win: the AAX GUI object of one instance. When the host hands it a view container
// (an X11 window id of the host; no AAX host runs on Linux, so the scripted host of the tests
// gives one) it builds the editor: the bridge PX_AAX_ViewInterface over the instance's data model,
// the view manager and the child window; DeleteViewContainer takes them down again. The host's
// TimerWakeup shows what the data model marked for the editor (values changed on other threads),
// then pumps the window's display connection and runs the editor's tick. Nothing is thrown
// to the host. GUI thread only.
#pragma once

#include "PX_AAX/PX_AAX_Host.h"

#include <memory>

class PX_AAX_ViewInterface;
class PX_AGG_ViewMan;
class PX_WindowsWindow;

class PX_AAX_EffectGUI_Win : public AAX_CEffectGUI {
public:
    // The size answered while no editor is open.
    static constexpr float kNoEditorSide = 300.0f;

    PX_AAX_EffectGUI_Win();
    ~PX_AAX_EffectGUI_Win() override;

    void CreateViewContents() override;
    // The editor's size (the root control's bounds), 300 x 300 without one.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    // Builds the editor in an X11 container; any other kind is logged and builds nothing.
    void CreateViewContainer() override;
    void DeleteViewContainer() override;
    // A parameter the host changed (its hexadecimal ID) reaches the editor's controls.
    AAX_Result ParameterUpdated(AAX_CParamID identifier) override;
    AAX_Result TimerWakeup() override;

    PX_AAX_ViewInterface* getViewInterface() const { return viewInterface.get(); }
    PX_AGG_ViewMan* getViewMan() const { return viewMan.get(); }
    PX_WindowsWindow* getWindow() const { return window.get(); }

private:
    void buildEditor();
    void deleteEditor();

    std::unique_ptr<PX_AAX_ViewInterface> viewInterface;
    std::unique_ptr<PX_AGG_ViewMan> viewMan;
    std::unique_ptr<PX_WindowsWindow> window;
};
