// What the preset saver's and tagger's tests share: a fake bridge with the core parameters they bind
// (sizes and ranges as the product's core declares them), an editor over it with a 600 x 600 root
// pane whose menus a scripted presenter answers, and a tagger whose vocabulary a test gives.
#pragma once

#include "PX_View/panels/PX_View_PresetTagger.h"
#include "tests/gui/ContainerKit.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/StandardControlsKit.h"

#include <boost/test/unit_test.hpp>

#include <map>
#include <string>

namespace SaverTaggerKit {

class Bridge : public GuiKit::FakeBridge {
public:
    Bridge() {
        constexpr uint32_t kText = PX_ComplexType::kText;
        core = addModule("PCore", "PCore: Core");
        pForm = addParameter(core, ParameterInfo("PForm", "PatchFormat", k_integer, 0, 2, 1, ""));
        setValueTexts(pForm, {"native", "pxt", "pxt extended"});
        metaCat = addParameter(core, ParameterInfo("MetaCat", "MetaCatebories", kText, 0, 128, 0, ""));
        metaF = addParameter(core, ParameterInfo("MetaF", "MetaFeatures", kText, 0, 512, 0, ""));
        metaCha = addParameter(core, ParameterInfo("MetaCha", "MetaCharacter", kText, 0, 512, 0, ""));
    }

    int32_t core = 0, pForm = 0, metaCat = 0, metaF = 0, metaCha = 0;
};

// The recording view manager that also keeps the save dialogs it was asked to open (the list
// name, "(main)" for the main list).
class ViewMan : public ContainerKit::ContainerViewMan {
public:
    using ContainerKit::ContainerViewMan::ContainerViewMan;
    void showSavePresetDialog(const char* listName) override {
        dialogs.push_back(listName ? listName : "(main)");
    }
    std::vector<std::string> dialogs;
};

// An editor over the bridge (its parameters added before open).
struct Desk : ContainerKit::Desk {
    explicit Desk(GuiKit::FakeBridge* own = nullptr) : ContainerKit::Desk(own ? own : &panelBridge) {}
    // The view manager goes before the bridge it uses.
    ~Desk() { viewMan.reset(); }
    void open() {
        auto made = std::make_unique<ViewMan>(bridge);
        vm = made.get();
        ContainerKit::Desk::open(std::move(made));
        bridge->initialize(viewMan.get());
    }
    std::vector<std::string> menuTexts() const {
        std::vector<std::string> texts;
        for (const auto& item : viewMan->items) texts.push_back(item.text);
        return texts;
    }
    // The flags of the last menu's item of that text; 0 when absent.
    uint32_t menuFlags(const std::string& text) const {
        for (const auto& item : viewMan->items)
            if (item.text == text) return item.flags;
        return 0;
    }
    void choose(const std::string& text) {
        viewMan->items.clear();
        presenter.choice = text;
    }

    Bridge panelBridge;
    ViewMan* vm = nullptr;
};

// A tagger whose tag lists a test gives by name.
class Tagger : public PX_View_PresetTagger {
public:
    Tagger(PX_ViewMan* viewManager, PX_Rect rect, std::map<std::string, std::string> lists)
        : PX_View_PresetTagger(viewManager, &rect), lists(std::move(lists)) {
        setEditMode(false, false);
    }
    const char* getTagListText(const char* listName) override {
        const auto found = listName ? lists.find(listName) : lists.end();
        return found == lists.end() ? nullptr : found->second.c_str();
    }
    std::map<std::string, std::string> lists;
};

// Binds the control's port to the bridge's parameter of that number.
inline void bind(PX_ViewControl* control, int32_t port, Bridge& bridge, int32_t parameter) {
    control->connectParameterPort(control->getPort(port), bridge.info(parameter));
}

// Pictures: StandardKit::picture (controls drawn on white, PNG beside the golden).
using StandardKit::picture;

} // namespace SaverTaggerKit
