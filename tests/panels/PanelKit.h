// What the preference and MIDI panels' tests share: the standard controls' bridge that keeps every
// InterCom message the editor sends (decoded), a view manager with a real preference store whose
// off-screen contexts draw (AGG) and that counts its map reloads, and a 600 x 600 editor over them
// with menus and text entry scripted.
#pragma once

#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_PreferencesView.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "tests/gui/StandardControlsKit.h"

#include <memory>
#include <string>
#include <vector>

namespace PanelKit {

struct Sent {
    std::string to, subject, body;
};

// The editor's bridge with "iCom"/"iMSG" standing in: what would reach the audio side is kept.
template <typename Base>
class Sending : public Base {
public:
    std::vector<Sent> sent;
    // The audio side's answer to a control, as the poll hands it on.
    void deliver(const char* name, const char* subject, const char* body) {
        this->deliverToControl(name, subject, body);
    }

protected:
    bool hasMessageParameter() override { return true; }
    void writeMessageParameter(const char* text) override {
        char to[8][InterCom_ADDRESSEE_LENGTH];
        char subject[64], body[1024];
        decodeInterComMessage(to, subject, sizeof subject, body, sizeof body, text, 1024);
        sent.push_back({to[0], subject, body});
    }
};
// The standard controls' bridge with the core's "MidiC": every pair the editor writes there is
// kept as "parameter,action".
class Bridge : public Sending<StandardKit::Bridge> {
public:
    Bridge() { midiC = addParameter(core, ParameterInfo("MidiC", "MidiLearn", k_complex, 0, 8, 0, "")); }
    void view_setParameter(int32_t index, const float* value) override {
        if (index == midiC && value) {
            const auto* pair = reinterpret_cast<const int32_t*>(value);
            pairs.push_back(std::to_string(pair[0]) + "," + std::to_string(pair[1]));
        }
        Sending<StandardKit::Bridge>::view_setParameter(index, value);
    }
    int32_t midiC = -1;
    std::vector<std::string> pairs;
};

class ViewMan : public StandardKit::ViewMan {
public:
    using StandardKit::ViewMan::ViewMan;
    PX_Context* createContext(const PX_Rect* rect) override {
        if (!rect) return nullptr;
        return new PX_AGG_Context(static_cast<int32_t>(rect->w), static_cast<int32_t>(rect->h));
    }
    bool reloadMidiAssignMap() override {
        ++reloads;
        return PX_ViewMan::reloadMidiAssignMap();
    }
    int32_t reloads = 0;
};

// An editor over the bridge (the kit's own unless given) with a 600 x 600 root pane outside edit
// mode and a preference store of its own.
struct Desk : ContainerKit::Desk {
    explicit Desk(GuiKit::FakeBridge* over = nullptr) : ContainerKit::Desk(over ? over : &panelBridge) {
        auto made = std::make_unique<ViewMan>(bridge);
        vm = made.get();
        made->store = std::make_unique<PX_PreferencesView>("Marlo");
        open(std::move(made));
        bridge->initialize(viewMan.get());
        viewMan->setTextEntryPresenter(&entry);
    }
    ~Desk() { viewMan.reset(); }
    template <typename Control>
    Control* make(const char* type, PX_Rect rect, PX_ViewControl* parent = nullptr) {
        return ContainerKit::Desk::make<Control>(type, rect, parent);
    }
    void choose(const std::string& text) { presenter.choice = text; }
    std::vector<std::string> menuTexts() const {
        std::vector<std::string> texts;
        for (const auto& item : viewMan->items) texts.push_back(item.text);
        return texts;
    }
    MidiAssignMap* map() { return vm->store->getMidiAssignMap(); }

    Bridge panelBridge;
    StandardKit::Entry entry;
    ViewMan* vm = nullptr;
};

// The texts a context was asked to draw, in order, while the controls draw.
inline std::vector<std::string> drawnTexts(std::initializer_list<PX_ViewControl*> controls) {
    StandardKit::TextContext context(600, 600);
    for (PX_ViewControl* control : controls) control->draw(&context);
    return context.texts;
}

} // namespace PanelKit
