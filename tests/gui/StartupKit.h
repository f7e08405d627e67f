// Test pieces for the editor's start-up, themes and preferences: a bridge with the core's "PCore"
// parameters "GFile" (a text) and "GScale", a view manager over a preference store of its own and
// an instance record that records what start-up asks of the window side, a "Label" type that draws
// its text, and a temporary home whose Scripts and Support folders the tests fill. Header only.
#pragma once

#include "ObjectLibrary/PX_PreferencesView.h"
#include "PX_View/core/PX_FontControl.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace StartupKit {

// "PCore" with "GFile" (64 bytes of text) and "GScale" (-3 to 10), as the core publishes them.
class Bridge : public GuiKit::FakeBridge {
public:
    Bridge() {
        const int32_t core = addModule("PCore", "Core");
        fileNumber = addParameter(core, ParameterInfo("GFile", "GUI FileName", 0x604, 0, 64, 0, ""));
        scaleNumber = addParameter(core, ParameterInfo("GScale", "GUI Scale", k_integer, -3, 10, 0, ""));
    }
    const float* getParameterValueAddress(int32_t index) override {
        if (index == fileNumber) return reinterpret_cast<const float*>(guiFile);
        if (index == scaleNumber) return &guiScale;
        return FakeBridge::getParameterValueAddress(index);
    }
    void checkAutomationConnections() override { ++automationChecks; }
    void setGuiFile(const char* text) {
        std::memset(guiFile, 0, sizeof guiFile);
        std::strncpy(guiFile, text, sizeof guiFile - 1);
    }

    alignas(float) char guiFile[64] = {};
    float guiScale = 0.0f;
    int32_t fileNumber = -1;
    int32_t scaleNumber = -1;
    int32_t automationChecks = 0;
};

// A view manager over a preference store of its own and one instance record; it records the
// images scans, the gamma chosen and the messages 63 and 99 it hears.
class ViewMan : public GuiKit::TestViewMan {
public:
    explicit ViewMan(PX_View_Interface* bridge) : GuiKit::TestViewMan(bridge) {
        PX_PluginInfo info = {};
        std::strcpy(info.makerName, "navo");
        std::strcpy(info.productName, "Marlo");
        std::strcpy(info.pluginName, "Marlo 1.3.0");
        setPluginInfo(&info);
        std::strcpy(record.name, "Marlo");
        record.preferences = store.get();
    }
    PX_PreferencesView* getPreferenceStore() override { return store.get(); }
    PX_ViewInstanceRecord* getInstanceRecord() override { return &record; }
    void scanImages(const char* path, int32_t theme) override { imageScans.emplace_back(path, theme); }
    void setGraphicsGamma(int32_t index) override { gamma = index; }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kViewInitialized) ++viewInitialized;
        PX_ViewMan::receive(sender, message, argument, pointer);
    }
    bool isDrawingOff() const { return absolutelyNoDrawing; }
    void setTheme(int32_t theme) { currentTheme = theme; }
    using PX_ViewMan::addScript;
    using PX_ViewMan::getFloatPreference;
    using PX_ViewMan::getIntPreference;
    using PX_ViewMan::getTextPreference;
    using PX_ViewMan::registerListenerToPreference;
    using PX_ViewMan::unregisterListenerToPreference;

    std::unique_ptr<PX_PreferencesView> store = std::make_unique<PX_PreferencesView>("Marlo");
    PX_ViewInstanceRecord record;
    std::vector<std::pair<std::string, int32_t>> imageScans;
    int32_t gamma = -1;
    int32_t viewInitialized = 0;
};

// A "Label" that draws its text in black, centred, at its font size, through an AGG context.
class Label : public PX_FontControl, public PX_CaptionLabel {
public:
    Label(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_FontControl(viewManager, rect) {
        creator = &create;
        init(0, 0, nullptr);
    }
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect) {
        return new Label(viewManager, rect);
    }
    void setText(const char* newText) override { text = newText ? newText : ""; }
    const char* getText() const override { return text.c_str(); }
    void setParentLabel(bool) override {}
    void draw(PX_Context* context) override {
        context->setPaintColour(0x000000FFu);
        context->setFontSize(FontSize);
        context->drawText(text.c_str(), bounds, 1, false);
    }

    std::string text;
};

inline const PX_ControlPrototype kLabelType = {"Label", 60, 20, 0, &Label::create, nullptr, 0};

// A temporary home with the plug-in's Scripts folder below it.
struct Home {
    PX_Test::TempHome home;
    std::string scripts = home.path() + "/Data/Scripts";
    std::string support = home.path() + "/.local/share/navo/Support";

    Home() { std::filesystem::create_directories(scripts); }
    std::string script(const std::string& name, const std::string& text) const {
        return home.writeFile("Data/Scripts/" + name, text);
    }
    std::string supportFile(const std::string& name, const std::string& text) const {
        return home.writeFile(".local/share/navo/Support/" + name, text);
    }
    std::string read(const std::string& path) const {
        return home.readFile(path.substr(home.path().size() + 1));
    }
};

// An editor: the bridge, the view manager with the Scripts folder set and the test "Label" type
// registered; nothing of the start-up has run.
struct Editor {
    explicit Editor(const Home& home, bool designer = false)
        : bridge(std::make_unique<Bridge>()), viewMan(std::make_unique<ViewMan>(bridge.get())) {
        viewMan->setFolder(PX_ViewMan::kFolderScripts, home.scripts.c_str());
        viewMan->setDesigner(designer);
        if (PX_View_ControlsRegistrar* registrar = viewMan->getRegistrar())
            if (!registrar->findControlType("Label")) registrar->registerControlType(&kLabelType, 0);
    }
    ~Editor() {
        viewMan.reset();
        bridge.reset();
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<ViewMan> viewMan;
};

} // namespace StartupKit
