// PX_AAX_ViewInterface: the AAX editor's bridge. It never touches the core: it keeps its own copies
// of the parameter and module records, read through the data model's custom data blocks, and does
// every read and write through the data model's host-facing operations: normalised values under
// the parameter's hexadecimal ID for automatable parameters, custom data blocks for everything else.
// It registers itself with the data model (block 1000006) at the end of initialize, so the data
// model can forward what the editor must show, and takes the registration back in shutdown.
// editor thread only.
#pragma once

#include "PX_AAX/PX_AAX_Host.h"
#include "PX_AAX/PX_AAX_ViewClient.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <vector>

class PX_AAX_ViewInterface : public PX_View_Interface, public PX_AAX_ViewClient {
public:
    // The command a click on an automatable parameter's control sends (handleHostParameterCommand).
    static constexpr int32_t kMouseDownCommand = 14;
    static constexpr uint32_t kModuleSelectorFlag = 0x10;

    // dataModel: the instance's data model; gui: the GUI object whose view container takes sizes
    // and clicks (either may be null in tests); window: the host's window.
    PX_AAX_ViewInterface(AAX_CEffectParameters* dataModel, AAX_CEffectGUI* gui, void* window);
    ~PX_AAX_ViewInterface() override;

    //--- the own tables --------------------------------------------------------------------------------
    ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    int32_t getNumParameters(bool published) override;
    int32_t getNumParameters() override { return static_cast<int32_t>(parameters.size()); }
    // Reads the module and parameter tables, runs the base initialisation, counts the automatable
    // parameters, builds the published map and the module-name table, registers with the data model.
    void initialize(PX_ViewManBase* viewManager) override;
    // Takes the registration back and frees the tables.
    void shutdown() override;

    //--- values ----------------------------------------------------------------------------------------
    void view_setParameter(int32_t index, const float* value) override;
    void getParameterText(int32_t index, const float* value, char* text, int32_t capacity) override;
    // A complex parameter's data, or the value in a holder the next call overwrites; null when the
    // data model cannot answer.
    const float* getParameterValueAddress(int32_t index) override;
    void touchParameter(int32_t index, bool begin) override;
    // Command 14 hands the click to the host's view container with the modifiers held; true. Any
    // other command: false, nothing called.
    bool handleHostParameterCommand(int32_t index, int32_t command) override;
    void extern_setParameter(int32_t index, const float* value, bool published) override;

    //--- editor, presets, state -------------------------------------------------------------------------
    void resizeEditor(int32_t width, int32_t height) override;
    void* getWindowHandle() override { return windowHandle; }
    // The instance record through block 1000004; false (printed) when it cannot be read.
    bool getInstanceInfo(PX_PluginInfo* destination);
    void getPluginInfo(PX_PluginInfo* destination) override { getInstanceInfo(destination); }
    void nativePresetChanged(const char*) override { presentPresetChanged(); }
    void presentPresetChanged() override;
    std::vector<char> getHostPresetData(PX_FileObject*) override { return {}; }
    std::vector<char> getStateInfo(const char* listName) override;
    void setStateInfo(const char* data, int32_t size, const char* listName, PresetListItem* item) override;

    int32_t getNumAutomatable() const { return numAutomatable; }
    bool isRegistered() const { return registered; }

private:
    // The size the data model gives a block (through block 1000000); false when it gives none.
    bool querySize(AAX_CTypeID block, int32_t& size, AAX_Result& result);
    // Reads a whole block of `size` bytes into `data`; the data model's result (a short read fails).
    AAX_Result readBlock(AAX_CTypeID block, uint32_t size, void* data);
    bool isAutomatable(const ParameterInfo* info) const;
    // Around a state transfer of a module list: its module's id to "SelMod" before, 0 after.
    bool selectListModule(const char* listName);
    void writeSelectedModule(float id);

    AAX_CEffectParameters* dataModel;
    AAX_CEffectGUI* gui;
    void* windowHandle;
    std::vector<ParameterInfo> parameters;
    int32_t numAutomatable = 0;
    float valueScratch = 0.0f;
    std::vector<char> complexBuffer;
    bool registered = false;
};
