// What the value display and info display tests share: a bridge with the product's mode parameter
// ("Marlo"/"mode", 0 to 2, "Studio", "Delay", "Flange"), the "PCore" parameters the info display
// binds by itself, a preset chain, and value texts of its own.
#pragma once

#include "PX_Files/PX_File.h"
#include "Presets/PresetListItem.h"
#include "tests/gui/ContainerKit.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace DisplayKit {

class DisplayBridge : public GuiKit::FakeBridge {
public:
    DisplayBridge() {
        marlo = addModule("Marlo", "Marlo Tape");
        mode = addParameter(marlo, ParameterInfo("mode", "Mode", k_integer, 0, 2, 0, ""));
        wide = addParameter(marlo, ParameterInfo("Wide", "Wide", k_integer, -5, 1000, 0, ""));
        std::string accents; // 58 bytes: 29 two-byte characters
        for (int i = 0; i < 29; ++i) accents += "\xC3\xA9";
        accented = addParameter(marlo, ParameterInfo("Acc", accents.c_str(), k_float, 0, 1, 0, ""));
        const int32_t core = addModule("PCore", "Plexar Core");
        midiL = addParameter(core, ParameterInfo("MidiL", "MIDI Learn Mode", k_integer, 0, 2, 0, ""));
        midiT = addParameter(core, ParameterInfo("MidiT", "MIDI Learn Type", k_integer, 0, 1, 0, ""));
        pagesOn = addParameter(core, ParameterInfo("PagesOn", "Pages On", k_integer, 0, 1, 1, ""));
        chLay = addParameter(core, ParameterInfo("ChLay", "Channel Layout", k_integer, 0, 8, 2, ""));
        surrO = addParameter(core, ParameterInfo("SurrO", "Surround Options", k_integer, 0, 2, 0, ""));
    }
    ~DisplayBridge() override { delete presets; }

    // Texts a test gives for values of a parameter; other values are asked of the base ("%d").
    void getParameterText(int32_t index, const float* value, char* text, int32_t capacity) override {
        ++textQuestions;
        const auto found = texts.find(index);
        const float v = value ? *value : this->value(index);
        const auto k = static_cast<std::size_t>(v);
        if (found != texts.end() && v >= 0.0f && k < found->second.size()) {
            std::snprintf(text, static_cast<std::size_t>(capacity), "%s", found->second[k].c_str());
            return;
        }
        GuiKit::FakeBridge::getParameterText(index, value, text, capacity);
    }

    // The preset chain "name.ext" (a leading '!' makes the item junk).
    void setPresets(const std::vector<std::string>& files) {
        delete presets;
        presets = nullptr;
        PresetListItem* last = nullptr;
        for (const std::string& file : files) {
            const bool junk = file[0] == '!';
            auto* item = new PresetListItem(
                new PX_File(PX_String(("\\presets\\" + file.substr(junk ? 1 : 0)).c_str())), nullptr);
            if (junk) item->setJunk(true);
            if (last)
                last->setNext(item);
            else
                presets = item;
            last = item;
        }
    }
    // The section word of a module (the bridge's copy of the rows holds none).
    PX_ModuleNameRow* getParameterGroup(int32_t id) override {
        PX_ModuleNameRow* row = GuiKit::FakeBridge::getParameterGroup(id);
        if (const auto found = sections.find(id); row && found != sections.end()) row->group = found->second;
        return row;
    }
    PresetListItem* getFirstPreset(const char*) override { return presets; }
    const char* getCurrentPresetName(const char*) override { return currentName.c_str(); }
    const char* getCurrentPresetSuffix(const char*) override { return currentSuffix.c_str(); }
    void loadPreset(PresetListItem* item, const char*, bool) override {
        loaded.push_back(item ? item->getName() : "none");
    }

    std::map<int32_t, std::vector<std::string>> texts;
    std::map<int32_t, int32_t> sections;
    int32_t textQuestions = 0;
    PresetListItem* presets = nullptr;
    std::string currentName, currentSuffix = "pxt";
    std::vector<std::string> loaded;
    // Parameters are added before an editor binds any: the table's records must not move.
    int32_t marlo = 0, mode = 0, wide = 0, accented = 0, midiL = 0, midiT = 0, pagesOn = 0, chLay = 0,
            surrO = 0;
};

// An editor over the display bridge with a root pane (ContainerKit::Desk).
struct Desk : ContainerKit::Desk {
    Desk() : ContainerKit::Desk(&displayBridge) {
        displayBridge.texts[displayBridge.mode] = {"Studio", "Delay", "Flange"};
        open();
        displayBridge.initialize(viewMan.get());
    }
    // The view manager goes before the bridge it holds.
    ~Desk() { viewMan.reset(); }
    const ParameterInfo* info(int32_t number) { return displayBridge.getParameterInfo(number, false); }
    void bind(PX_ViewControl* control, int32_t port, int32_t number) {
        control->connectParameterPort(control->getPort(port), info(number));
    }
    // The parameter's value as the plug-in holds it.
    void set(int32_t number, float value) { displayBridge.view_setParameter(number, &value); }
    // The texts of the recorded menu items, in order.
    std::vector<std::string> itemTexts() const {
        std::vector<std::string> out;
        for (const auto& item : viewMan->items) out.push_back(item.text);
        return out;
    }
    // The recorded item of that text; fails the test when there is none.
    const ControlKit::RecordingViewMan::Item& item(const std::string& text) const {
        for (const auto& entry : viewMan->items)
            if (entry.text == text) return entry;
        BOOST_FAIL("no menu item " + text);
        return viewMan->items.front();
    }
    // Chooses the item of that text from a menu as the presenter would hand it to the owner.
    bool choose(PX_ViewControl* control, int32_t owner, const std::string& text) {
        const auto& entry = item(text);
        PX_MenuItem record;
        record.value = entry.value;
        record.target = entry.target;
        return control->performMenuCommand({}, owner, 1, &record);
    }

    DisplayBridge displayBridge;
};

} // namespace DisplayKit
