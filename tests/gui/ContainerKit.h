// What the rack, layer selector and grid tests share: an editor with a 600 x 600 root pane outside
// edit mode, colour swatches as children, and the skin lines a control writes.
#pragma once

#include "PX_Files/PX_VirtualTextFile.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "tests/gui/ControlFixture.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>

namespace ContainerKit {

// A child that fills its bounds with one colour.
class Swatch : public PX_ViewControl {
public:
    Swatch(PX_ViewMan* viewManager, PX_Rect rect, uint32_t rgba)
        : PX_ViewControl(viewManager, &rect), colour(rgba) {
        init(0, 0, nullptr);
        setEditMode(false, false);
        visible = true;
    }
    void draw(PX_Context* context) override {
        context->setPaintColour(colour);
        context->fillRect(bounds);
    }
    uint32_t colour;
};

// The recording view manager whose menus also reach the real menu table, so that a scripted
// presenter can choose an item by its text.
class ContainerViewMan : public ControlKit::RecordingViewMan {
public:
    using ControlKit::RecordingViewMan::RecordingViewMan;
    int32_t addMenuItem(int32_t parent, int32_t value, const char* text, int32_t argument, uint32_t flags,
                        void* target) override {
        ControlKit::RecordingViewMan::addMenuItem(parent, value, text, argument, flags, target);
        return PX_ViewMan::addMenuItem(parent, value, text, argument, flags, target);
    }
    int32_t addSubMenu(int32_t parent, const char* text, int32_t argument) override {
        ControlKit::RecordingViewMan::addSubMenu(parent, text, argument);
        return PX_ViewMan::addSubMenu(parent, text, argument);
    }
};

// Chooses the first item of the text (none: nothing is chosen).
class ChoosingPresenter : public PX_MenuPresenter {
public:
    int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point, int32_t) override {
        for (int32_t i = 1; i <= count; ++i)
            if (items[i].text && choice == items[i].text) return i;
        return 0;
    }
    std::string choice;
};

struct Desk {
    explicit Desk(GuiKit::FakeBridge* ownBridge = nullptr) : bridge(ownBridge ? ownBridge : &plainBridge) {}
    // Call once the bridge's parameters are added; a kit passes a view manager of its own kind.
    void open(std::unique_ptr<ContainerViewMan> made = nullptr) {
        viewMan = made ? std::move(made) : std::make_unique<ContainerViewMan>(bridge);
        viewMan->registerBuiltIns();
        viewMan->setMenuPresenter(&presenter);
        PX_Rect area{0, 0, 600, 600};
        root = dynamic_cast<PX_View_Pane*>(viewMan->createControl("Pane", &area));
        root->setName("root");
        root->setEditMode(false, false);
        viewMan->registerControl(root, false);
    }
    ~Desk() { viewMan.reset(); }

    // A control of the registered type inside the root (or the parent), outside edit mode.
    template <typename Control>
    Control* make(const char* type, PX_Rect rect, PX_ViewControl* parent = nullptr, int32_t mask = -1) {
        auto* made = dynamic_cast<Control*>(viewMan->createControl(type, &rect));
        BOOST_TEST_REQUIRE(made);
        made->setEditMode(false, false);
        (parent ? parent : root)->addControl(made, mask, false);
        return made;
    }
    Swatch* swatch(PX_ViewControl* parent, PX_Rect rect, uint32_t rgba = 0x808080FFu, int32_t mask = -1) {
        auto* made = new Swatch(viewMan.get(), rect, rgba);
        parent->addControl(made, mask, false);
        return made;
    }
    PX_Colour* colour(const char* colourName, uint32_t rgba) {
        auto* made = new PX_Colour(viewMan.get(), colourName, rgba);
        viewMan->addColour(made);
        return made;
    }

    GuiKit::FakeBridge plainBridge;
    GuiKit::FakeBridge* bridge;
    ChoosingPresenter presenter;
    std::unique_ptr<ContainerViewMan> viewMan;
    PX_View_Pane* root = nullptr;
};

inline std::string written(PX_ViewControl* control) {
    PX_VirtualTextFile file;
    control->writeControl(&file);
    control->writeProperties(&file);
    return file.text;
}

inline bool has(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

} // namespace ContainerKit
