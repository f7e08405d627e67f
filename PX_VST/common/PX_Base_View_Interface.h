// PX_Base_View_Interface: the bridge that keeps its own copies of the core's parameter records and
// module records, so that the editor's many parameter questions are answered without calling into
// the core, and that maps the host's published parameter numbers to internal indexes. It also
// gives the host-neutral answers for preset data and state: the plug-in state as an FXP program,
// the state text with its module selected, and the preset notifications. A host's bridge derives
// from it and supplies getAudioMan, setStateInfo, resizeEditor and touchParameter.
// The tables are built by initialize and live as long as the bridge. editor thread only.
#pragma once

#include "PX_VST/common/PX_View_Interface.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <vector>

class PX_Base_View_Interface : public PX_View_Interface {
public:
    // Logs "PX_Base_View_Interface::PX_Base_View_Interface()"; the custom extension is "fxp".
    PX_Base_View_Interface();
    ~PX_Base_View_Interface() override;

    //--- answered from the own tables ------------------------------------------------------------
    // The own record at the index, or (published) at the published number's index; null out of
    // range and before initialize.
    ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    using PX_View_Interface::getNumParameters;
    int32_t getNumParameters() override { return static_cast<int32_t>(parameters.size()); }
    int32_t getNumParameterGroups() override;
    // The module record at position i; null out of range.
    PX_ModuleNameRow* getParameterGroup(int32_t i) override;
    // Copies the core's module records (each marked used) and parameter records, runs the base
    // initialisation, builds the published map and the module-name table, and shows the preset
    // name.
    void initialize(PX_ViewManBase* viewManager) override;

    //--- values ----------------------------------------------------------------------------------
    // Writes the core (a complex parameter's data: its whole stored block), then updates the
    // controls; a parameter that alters the editor (0x2000) asks for a refresh.
    void view_setParameter(int32_t index, const float* value) override;
    // A complex parameter's data, or the core's current value in a holder that the next call
    // overwrites; null for a number outside the table.
    const float* getParameterValueAddress(int32_t index) override;
    void getPluginInfo(PX_PluginInfo* destination) override;

    //--- presets and state -----------------------------------------------------------------------
    void nativePresetChanged(const char* name) override;
    void presentPresetChanged() override;
    // The plug-in state as an FXP program (opaque chunk) named after the current preset.
    std::vector<char> getHostPresetData(PX_FileObject* file) override;
    // The core's state text; for a module list with its module selected in "SelMod" while the
    // state is taken.
    std::vector<char> getStateInfo(const char* listName) override;
    // A host names the preset: it becomes the current one (suffix "fxp") and is shown.
    virtual void externSetPresetName(const char* name);

protected:
    // Writes an editor's value to the core (a complex parameter's whole block); the parameter's
    // record, or null (logged under `who`) for an unknown parameter or no value.
    const ParameterInfo* writeToCore(int32_t index, const float* value, const char* who);
    // The core's state text (no header line); empty without a core or state.
    std::vector<char> takeCoreState();
    // Around a state transfer of a module list (selector 2): its module's id goes to "SelMod"
    // before, 0 after. True when the list is a module list.
    bool selectListModule(const char* listName);
    void releaseListModule(bool moduleList);
    // Restores the core's state from a host's or list's state text between those two; the next
    // presentPresetChanged only clears its flag. False, nothing done, without a core or data.
    bool restoreCoreState(const char* data, int32_t size, const char* listName);

    // The next presentPresetChanged only clears the flag (the host bridge's setStateInfo sets it).
    bool ignorePresetNotification = false;

private:
    void selectModuleForState(float moduleId, const char* moduleName);

    std::vector<ParameterInfo> parameters;
    float valueHolder = 0.0f;
    std::vector<float> complexHolder; // a complex value's copy, terminated by a zero word
};
