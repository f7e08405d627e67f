// What the standard controls' tests share: a bridge with the product's "PCore" parameters the
// controls look for (GFile, GScale, the preset's descriptive texts) and a module "Tape" with
// integer, text, meter and data parameters; an editor of a 600 x 600 root pane over it (menus and
// text entry scripted); an AGG picture of controls drawn on white; a context that records the
// texts it draws; the skin lines of a control, read back into a fresh editor and written again.
#pragma once

#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/ContainerKit.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace StandardKit {

class Bridge : public GuiKit::FakeBridge {
public:
    Bridge() {
        constexpr uint32_t kText = PX_ComplexType::kText;
        core = addModule("PCore", "PCore: Core");
        gFile = addParameter(core, ParameterInfo("GFile", "GUI FileName", kText, 0, 64, 0, ""));
        gScale = addParameter(core, ParameterInfo("GScale", "GUI Scale", k_integer, -3, 10, 0, ""));
        metaA = addParameter(core, ParameterInfo("MetaA", "Author", kText, 0, 128, 0, ""));
        metaD = addParameter(core, ParameterInfo("MetaD", "Description", kText, 0, 512, 0, ""));
        metaH = addParameter(core, ParameterInfo("MetaH", "Usage", kText, 0, 512, 0, ""));
        metaCat = addParameter(core, ParameterInfo("MetaCat", "Category", kText, 0, 512, 0, ""));
        metaF = addParameter(core, ParameterInfo("MetaF", "Family", kText, 0, 512, 0, ""));
        metaCha = addParameter(core, ParameterInfo("MetaCha", "Character", kText, 0, 512, 0, ""));
        tape = addModule("Tape", "Tape: Tape Machine");
        mode = addParameter(tape, ParameterInfo("Mode", "Tape Mode", k_integer, 0, 2, 0, ""));
        setValueTexts(mode, {"Studio", "Delay", "Flange"});
        bits = addParameter(tape, ParameterInfo("Bits", "Bits", k_integer, 0, 5, 0, ""));
        wide = addParameter(tape, ParameterInfo("Wide", "Wide", k_integer, 0, 7, 0, ""));
        name = addParameter(tape, ParameterInfo("Name", "Tape Name", kText, 0, 24, 0, ""));
        notes = addParameter(tape, ParameterInfo("Notes", "Notes", kText, 0, 200, 0, ""));
        level = addParameter(tape, ParameterInfo("Level", "Level", k_meter, 0, 1, 0, ""));
        bipolar = addParameter(tape, ParameterInfo("Bipolar", "Balance", k_meter, -1, 1, 0, ""));
        marks = addParameter(tape, ParameterInfo("Marks", "Marks", PX_ComplexType::kData, 0, 12, 0, ""));
        shortData = addParameter(tape, ParameterInfo("Short", "Short", PX_ComplexType::kData, 0, 8, 0, ""));
        surround = addParameter(tape, ParameterInfo("Surr", "Surround", PX_ComplexType::kData, 0, 8, 0, ""));
        hidden =
            addParameter(tape, ParameterInfo("Hidden", "Hidden", k_integer, 0, 3, 0, "").withFlags(0x400));
        steps = addParameter(tape, ParameterInfo("Steps", "Steps", k_integer, 0, 1000, 0, ""));
        echo = addModule("Echo", "Echo: Echo");
        echoTime = addParameter(echo, ParameterInfo("Time", "Echo Time", k_integer, 0, 9, 0, ""));
    }
    // Counts the reads of each parameter's value and the values sent to the controls.
    const float* getParameterValueAddress(int32_t index) override {
        ++reads[index];
        return FakeBridge::getParameterValueAddress(index);
    }
    void extern_setParameter(int32_t index, const float* value, bool published) override {
        sentToControls.push_back(index);
        FakeBridge::extern_setParameter(index, value, published);
    }
    std::map<int32_t, int32_t> reads;
    std::vector<int32_t> sentToControls;

    int32_t core, gFile, gScale, metaA, metaD, metaH, metaCat, metaF, metaCha;
    int32_t tape, mode, bits, wide, name, notes, level, bipolar, marks, shortData, surround, hidden, steps;
    int32_t echo, echoTime;
};

// The entry window a test scripts: opens and keeps what it was given.
class Entry : public PX_TextEntryPresenter {
public:
    bool openTextEntry(PX_ViewMan*, const char* text, int32_t maxLength, bool multiline, PX_Point) override {
        opened.push_back(std::string(text) + "|" + std::to_string(maxLength) + "|" +
                         (multiline ? "multi" : "single"));
        return true;
    }
    void closeTextEntry() override {}
    std::vector<std::string> opened;
};

// The container tests' view manager that keeps the commands it is asked to run (none runs: no
// program starts) and the themes it is asked to load.
class ViewMan : public ContainerKit::ContainerViewMan {
public:
    using ContainerKit::ContainerViewMan::ContainerViewMan;
    int32_t runCommand(uint32_t code, const char* text) override {
        commands.push_back({code, text ? text : ""});
        return 1;
    }
    // Keeps the index and what "PCore"/"GFile" held when the load was scheduled.
    void scheduleLoadTheme(int32_t index) override {
        themesLoaded.push_back(index);
        PX_View_Interface* bridge = getViewInterface();
        const ParameterInfo* file = bridge ? bridge->findParameter("PCore", "GFile") : nullptr;
        fileAtLoad.push_back(file ? bridge->readTextParameter(file->ParamID) : "");
    }
    void makeDefault() override { ++defaultsMade; }
    // Off-screen images of the product's kind (AGG, which fills) when set; plain contexts otherwise.
    PX_Context* createContext(const PX_Rect* rect) override {
        if (!aggContexts) return ContainerKit::ContainerViewMan::createContext(rect);
        if (!rect || !(rect->w >= 1.0f) || !(rect->h >= 1.0f)) return nullptr;
        return new PX_AGG_Context(static_cast<int32_t>(rect->w), static_cast<int32_t>(rect->h));
    }
    bool aggContexts = false;
    struct Command {
        uint32_t code;
        std::string text;
    };
    std::vector<Command> commands;
    std::vector<int32_t> themesLoaded;
    std::vector<std::string> fileAtLoad;
    int32_t defaultsMade = 0;
};

// An editor over the bridge with a 600 x 600 root pane outside edit mode.
struct Desk : ContainerKit::Desk {
    Desk() : ContainerKit::Desk(&standardBridge) {
        auto made = std::make_unique<ViewMan>(&standardBridge);
        vm = made.get();
        open(std::move(made));
        standardBridge.initialize(viewMan.get());
        viewMan->setTextEntryPresenter(&entry);
    }
    ~Desk() { viewMan.reset(); }
    template <typename Control>
    Control* make(const char* type, PX_Rect rect) {
        return ContainerKit::Desk::make<Control>(type, rect);
    }
    // The texts of the last menu's items, in order (separators as "-").
    std::vector<std::string> menuTexts() const {
        std::vector<std::string> texts;
        for (const auto& item : viewMan->items) texts.push_back(item.text);
        return texts;
    }
    const ControlKit::RecordingViewMan::Item* menuItem(const std::string& text) const {
        for (const auto& item : viewMan->items)
            if (item.text == text) return &item;
        return nullptr;
    }
    // Chooses the item of that text in the next menu shown.
    void choose(const std::string& text) { presenter.choice = text; }

    Bridge standardBridge;
    Entry entry;
    ViewMan* vm = nullptr;
};

// Binds the control's port to the bridge's parameter of that number.
inline void bind(PX_ViewControl* control, int32_t port, Bridge& bridge, int32_t parameter) {
    control->connectParameterPort(control->getPort(port), bridge.info(parameter));
}

// A picture of the controls drawn on white (each draws itself, in order), checked against the
// golden of that name.
inline void picture(const std::string& goldenName, int32_t w, int32_t h,
                    std::initializer_list<PX_ViewControl*> controls) {
    PX_AGG_Context context(w, h);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, static_cast<float>(w), static_cast<float>(h)});
    for (PX_ViewControl* control : controls) control->draw(&context);
    GuiKit::checkGoldenPicture(goldenName, context);
}

// An AGG context that keeps the texts drawn one line each.
class TextContext : public PX_AGG_Context {
public:
    using PX_AGG_Context::PX_AGG_Context;
    void drawText(const char* text, const PX_Rect& rect, int32_t alignment, bool centred) override {
        texts.emplace_back(text ? text : "");
        PX_AGG_Context::drawText(text, rect, alignment, centred);
    }
    std::vector<std::string> texts;
};

// The control's skin lines; read into a fresh editor and written again they must stay the same.
inline std::string writtenTwice(PX_ViewControl* control, const std::string& controlName) {
    const std::string once = ContainerKit::written(control);
    Desk fresh;
    BOOST_TEST_REQUIRE(fresh.viewMan->parseSkin(once.data(), static_cast<int32_t>(once.size()), true));
    auto* copy = dynamic_cast<PX_ViewControl*>(fresh.root->findByName32(controlName.c_str()));
    BOOST_TEST_REQUIRE(copy != nullptr);
    const std::string twice = ContainerKit::written(copy);
    BOOST_TEST(twice == once);
    return once;
}

} // namespace StandardKit
