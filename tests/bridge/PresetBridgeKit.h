// An editor whose bridge runs the preset operations in a temporary home: the product's core, a
// base view interface over it that loads states into the core, a view manager with a settable
// answer to "Preset exists" and a recorded undo history, and a control that hears the preset
// messages and answers the junk question.
#pragma once

#include "PX_Files/PX_FileObject.h"
#include "PX_VST/common/PX_Base_View_Interface.h"
#include "Presets/ControllerAssignmetChunk.h"
#include "Presets/ModulePresetList.h"
#include "Presets/PresetFolder.h"
#include "Presets/PresetListItem.h"
#include "tests/bridge/BridgeKit.h"
#include "tests/presets/PresetLibraryKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PresetBridgeKit {

namespace fs = std::filesystem;

using PresetKit::readBytes;
using PresetKit::writeBytes;

// Every file name below a folder, sorted.
inline std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class PresetBridge : public PX_Base_View_Interface {
public:
    explicit PresetBridge(PX_AudioMan* core) : core(core) {}

    PX_AudioMan* getAudioMan() override { return core; }
    void setStateInfo(const char* data, int32_t size, const char* listName, PresetListItem*) override {
        loaded.emplace_back(data, static_cast<std::size_t>(size));
        ModulePresetList* list = getModulePresetList(listName);
        core->setStateInfo(data, size, list && list->getSelector() == 2 ? 2 : 0);
    }
    void view_setParameter(int32_t index, const float* value) override {
        const ParameterInfo* info = getParameterInfo(index, false);
        if (info && value && info->getKind() != k_complex) writes.emplace_back(info->shortName, *value);
        PX_Base_View_Interface::view_setParameter(index, value);
    }
    void nativePresetChanged(const char* name) override {
        nativeNames.push_back(name ? name : "(null)");
        PX_Base_View_Interface::nativePresetChanged(name);
    }
    // A bridge of another product would add its controller pages here; this one adds one on demand.
    void addNKSControllerAssignments(ControllerAssignmetChunk* chunk) override {
        if (addControllerPage && chunk) chunk->addPage();
    }
    int32_t startProgram(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return startAnswer;
    }
    // The values written to one parameter, in order.
    std::vector<float> writesTo(const std::string& name) const {
        std::vector<float> values;
        for (const auto& write : writes)
            if (write.first == name) values.push_back(write.second);
        return values;
    }
    std::string text(const char* parameter) { return readTextParameter(findCoreParameter(parameter)); }
    using PX_View_Interface::exportRackPatch;
    using PX_View_Interface::findCoreParameter;
    using PX_View_Interface::writeTextParameter;
    void ignoreNextPresetNotification() { ignorePresetNotification = true; }

    PX_AudioMan* core;
    std::vector<std::string> loaded;
    std::vector<std::pair<std::string, float>> writes;
    std::vector<std::string> nativeNames;
    std::vector<std::vector<std::string>> started;
    int32_t startAnswer = 0;
    bool addControllerPage = false;
};

class PresetViewMan : public PX_ViewMan {
public:
    using PX_ViewMan::PX_ViewMan;
    // -1 asks the stand-in itself.
    int32_t askPresetExists() override {
        ++questions;
        return answer < 0 ? PX_ViewMan::askPresetExists() : answer;
    }
    void addStateUndo(const char* name) override { undoSteps.push_back(name); }
    int32_t answer = -1;
    int32_t questions = 0;
    std::vector<std::string> undoSteps;
};

// Hears messages 61 and 62 ("61:Presets") and answers message 98 with includeJunk.
class PresetListener : public BridgeKit::Probe {
public:
    explicit PresetListener(PX_ViewMan* viewManager) : Probe(viewManager, "Browser") {}
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == 61 || message == 62)
            heard.push_back(std::to_string(message) + ":" +
                            (pointer ? static_cast<const char*>(pointer) : "(null)"));
        if (message == 98 && includeJunk) *static_cast<bool*>(pointer) = true;
        Probe::receive(sender, message, argument, pointer);
    }
    bool includeJunk = false;
};

struct PresetEditor {
    PresetEditor() {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
        core->setHostName("Harness");
        core->setPluginAPI("VST3");
        core->initialize();
        bridge = std::make_unique<PresetBridge>(core.get());
        viewMan = std::make_unique<PresetViewMan>(bridge.get());
        new BridgeKit::Probe(viewMan.get(), "Root"); // the root control broadcasts to the others
        listener = new PresetListener(viewMan.get());
        bridge->initialize(viewMan.get());
    }
    ~PresetEditor() {
        viewMan.reset();
        bridge.reset();
    }

    // The plug-in's own preset list, opened; its root folder on disk.
    std::string openPresets() {
        bridge->openModulePresetList("Presets", 0);
        PresetFolder* root = bridge->getPresetRootFolder("Presets");
        BOOST_REQUIRE(root);
        return folderOf(root);
    }
    static std::string folderOf(const PresetFolder* folder) {
        std::string path = folder->getDirectory()->systemPath();
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    }
    std::string state() {
        const std::vector<char> text = core->getStateInfo(1, nullptr);
        return std::string(text.begin(), text.end());
    }
    PresetListItem* item(const char* name, const char* extension, const char* list = "Presets") {
        bridge->refreshPresetFolder(list);
        return bridge->doesPresetExist(name, extension, list);
    }

    PX_Test::TempHome home; // first: the core and its folders live in it
    std::unique_ptr<Marlo_AudioMan> core;
    std::unique_ptr<PresetBridge> bridge;
    std::unique_ptr<PresetViewMan> viewMan;
    PresetListener* listener = nullptr; // the view manager's
};

} // namespace PresetBridgeKit
