// What the preset browser's tests share: an editor over the product's core whose preset library
// lives in a temporary home (the bridge kit's), with a view manager that scripts menus, text
// entries and outgoing drags and keeps the message boxes it is asked to show; helpers that fill
// preset folders on disk and pictures drawn with AGG.
#pragma once

#include "PX_View/core/PX_View_IModalMessageBox.h"
#include "PX_View/panels/PX_View_PresetManager.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/bridge/PresetBridgeKit.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/StandardControlsKit.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace PresetPanelKit {

namespace fs = std::filesystem;

// Shows every menu as its texts ("-" a separator, "*" before a checked item, "> " before a
// sub-menu's items) and chooses the item of the text asked for, once.
class Presenter : public PX_MenuPresenter {
public:
    int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point, int32_t) override {
        shown.clear();
        int32_t chosen = 0;
        for (int32_t i = 1; i <= count; ++i) {
            const std::string text = items[i].text ? items[i].text : "";
            std::string entry = (items[i].flags & PX_MenuFlag::kSeparator) ? "-" : text;
            if (items[i].flags & PX_MenuFlag::kChecked) entry = "*" + entry;
            if ((items[i].flags & PX_MenuFlag::kParentMask) != 0) entry = "> " + entry;
            shown.push_back(entry);
            if (!chosen && !choice.empty() && text == choice && !(items[i].flags & PX_MenuFlag::kSubMenu))
                chosen = i;
        }
        choice.clear();
        ++menus;
        return chosen;
    }
    std::string choice;
    std::vector<std::string> shown;
    int32_t menus = 0;
};

// Keeps what the entry was opened with: "text|length".
class Entry : public PX_TextEntryPresenter {
public:
    bool openTextEntry(PX_ViewMan*, const char* text, int32_t maxLength, bool, PX_Point) override {
        opened.push_back(std::string(text) + "|" + std::to_string(maxLength));
        return true;
    }
    void closeTextEntry() override {}
    std::vector<std::string> opened;
};

class ViewMan : public PresetBridgeKit::PresetViewMan {
public:
    using PresetBridgeKit::PresetViewMan::PresetViewMan;
    // Takes the control's drag data as a window would; answers whether the pointer "moved".
    bool startDragAndDrop(PX_ViewControl* control, int32_t kind, int32_t, const void*) override {
        int32_t size = 0;
        const void* data = control ? control->getDragData(&size) : nullptr;
        dragKinds.push_back(kind);
        dragged.assign(static_cast<const char*>(data), static_cast<const char*>(data) + (data ? size : 0));
        return dragMoves;
    }
    void queueMessageBox(PX_View_IModalMessageBox* box) override {
        boxes.push_back(box->getTitle() + "|" + box->getText());
        delete box;
    }
    void setPreference(const char* section, const char* key, const char* value, int32_t id, int32_t kind,
                       bool save) override {
        preferences[std::string(section) + "/" + key + "/" + std::to_string(id)] = value;
        stored.push_back(std::string(value) + "|" + std::to_string(kind) + "|" + (save ? "written" : "kept"));
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override {
        auto found = preferences.find(std::string(section) + "/" + key + "/" + std::to_string(id));
        return found == preferences.end() ? nullptr : found->second.c_str();
    }
    std::map<std::string, std::string> preferences;
    std::vector<std::string> stored;
    std::vector<int32_t> dragKinds;
    std::string dragged;
    bool dragMoves = false;
    std::vector<std::string> boxes;
};

// The bridge kit's bridge whose saves can be made to answer as asked (-1: really save).
class Bridge : public PresetBridgeKit::PresetBridge {
public:
    using PresetBridgeKit::PresetBridge::PresetBridge;
    bool savePreset(const char* name, const char* listName, bool overwrite, bool quiet) override {
        saves.push_back(name ? name : "");
        if (saveAnswer >= 0) return saveAnswer != 0;
        return PresetBridgeKit::PresetBridge::savePreset(name, listName, overwrite, quiet);
    }
    int32_t saveAnswer = -1;
    std::vector<std::string> saves;
};

// An editor over the product's core with the plug-in's preset list open on an empty folder.
struct Browser {
    Browser() {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
        core->setHostName("Harness");
        core->setPluginAPI("VST3");
        core->initialize();
        bridge = std::make_unique<Bridge>(core.get());
        viewMan = std::make_unique<ViewMan>(bridge.get());
        root = new BridgeKit::Probe(viewMan.get(), "Root");
        listener = new PresetBridgeKit::PresetListener(viewMan.get());
        bridge->initialize(viewMan.get());
        PX_PluginInfo info = {};
        bridge->getPluginInfo(&info);
        viewMan->setPluginInfo(&info); // the product name "Marlo"
        viewMan->setMenuPresenter(&presenter);
        viewMan->setTextEntryPresenter(&entry);
        bridge->openModulePresetList("Presets", 0);
        PresetFolder* first = bridge->getPresetRootFolder(nullptr);
        BOOST_REQUIRE(first);
        rootPath = PresetBridgeKit::PresetEditor::folderOf(first);
        nativeText = state();
    }
    ~Browser() {
        PX_View_PresetSelector::setShowJunk(false);
        viewMan.reset();
        bridge.reset();
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    std::string state() {
        const std::vector<char> text = core->getStateInfo(1, nullptr);
        return std::string(text.begin(), text.end());
    }
    // Writes a preset file below the list's root (a native preset holds the core's state).
    std::string writePreset(const std::string& relative) {
        const std::string path = rootPath + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        PresetBridgeKit::writeBytes(path, nativeText);
        return path;
    }
    void makeFolder(const std::string& relative) { fs::create_directories(rootPath + "/" + relative); }
    // Scans the folders again and makes the root current.
    void rescan() {
        bridge->rescanModulePresets(nullptr);
        bridge->setCurrentPresetFolder(nullptr, nullptr);
    }
    template <typename Panel>
    Panel* add(PX_Rect area) {
        auto* panel = new Panel(viewMan.get(), &area);
        viewMan->registerControl(panel, false);
        return panel;
    }
    PresetFolder* folder(const char* path) {
        PresetFolder* first = bridge->getPresetRootFolder(nullptr);
        return first ? first->findByPath(path) : nullptr;
    }
    // Chooses the item in the next menu shown.
    void choose(const std::string& text) { presenter.choice = text; }

    PX_Test::TempHome home; // first: the core and its folders live in it
    std::unique_ptr<Marlo_AudioMan> core;
    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<ViewMan> viewMan;
    BridgeKit::Probe* root = nullptr;
    PresetBridgeKit::PresetListener* listener = nullptr;
    Presenter presenter;
    Entry entry;
    std::string rootPath;
    std::string nativeText;
};

// The control drawn on white into an AGG context of its own size at its own place.
inline void picture(const std::string& goldenName, PX_ViewControl* control) {
    const auto w = static_cast<int32_t>(control->bounds.x + control->bounds.w);
    const auto h = static_cast<int32_t>(control->bounds.y + control->bounds.h);
    PX_AGG_Context context(w, h);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, static_cast<float>(w), static_cast<float>(h)});
    control->draw(&context);
    GuiKit::checkGoldenPicture(goldenName, context);
}

using ContainerKit::has;
using ContainerKit::written;
using StandardKit::TextContext;

// The control's texts as drawn now.
inline std::vector<std::string> drawnTexts(PX_ViewControl* control) {
    TextContext context(static_cast<int32_t>(control->bounds.x + control->bounds.w),
                        static_cast<int32_t>(control->bounds.y + control->bounds.h));
    control->draw(&context);
    return context.texts;
}

// A control with one text port: the preset saver's part as the selector's linked control.
class TextProbe : public PX_ViewControl {
public:
    static constexpr int32_t kTextKinds[] = {0x604};
    static constexpr PX_PortDefinition kPorts[] = {{0, "MPreset", 1, kTextKinds}};
    explicit TextProbe(PX_ViewMan* viewManager) : PX_ViewControl(viewManager) {
        init(0, 1, kPorts);
        viewManager->registerControl(this, false);
    }
};

// A colour of the view manager, owned by it.
inline PX_Colour* colour(PX_ViewMan* viewMan, const char* name, uint32_t rgba) {
    auto* made = new PX_Colour(viewMan, name, rgba);
    viewMan->addColour(made);
    return made;
}

} // namespace PresetPanelKit
