// What the keyboard, control link, draggable and hotspot tests share: a graphic of a chosen size
// that fills its rectangle with one colour at the opacity it is drawn with and counts its draws;
// an editor over the knob kit's host bridge (which logs "perform <name> <value>" for every write)
// whose view manager records the drags it is asked to start; a clock the test sets.
#pragma once

#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "tests/gui/StandardControlKit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace UtilityKit {

// A graphic of its own size: fills the rectangle with its colour, its alpha scaled by the opacity.
class Block : public PX_Graphic {
public:
    Block(PX_ViewMan* viewManager, const char* graphicName, float w, float h, uint32_t rgba)
        : PX_Graphic(viewManager, 0), rgba(rgba) {
        setName(graphicName);
        setWidth(w);
        setHeight(h);
    }
    const char* getTypeName() override { return "block"; }
    void draw(PX_Context* context, const PX_Rect& rect, float, float, float alpha, PX_Colour*,
              PX_Colour*) override {
        ++draws;
        drawn.push_back(rect);
        opacities.push_back(alpha);
        const auto a = static_cast<uint32_t>(static_cast<float>(rgba & 0xFF) * alpha + 0.5f);
        context->setPaintColour((rgba & 0xFFFFFF00u) | (a & 0xFF));
        context->fillRect(rect);
    }
    uint32_t rgba;
    int32_t draws = 0;
    std::vector<PX_Rect> drawn;
    std::vector<float> opacities;
};

// The knob kit's view manager records the drags controls start: the control, type, size and the
// bytes; the drag moves the cursor `moved` (true: more than 5 pixels).
class DragViewMan : public ContainerKit::ContainerViewMan {
public:
    using ContainerKit::ContainerViewMan::ContainerViewMan;
    bool startDragAndDrop(PX_ViewControl* control, int32_t type, int32_t size, const void* data) override {
        Drag drag{control, type, size, {}};
        if (control) {
            int32_t asked = 0;
            if (const void* own = control->getDragData(&asked)) {
                data = own;
                size = asked;
                drag.size = asked;
            }
        }
        if (data && size > 0)
            drag.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        drags.push_back(drag);
        return moved;
    }
    struct Drag {
        PX_ViewControl* control;
        int32_t type;
        int32_t size;
        std::vector<uint8_t> bytes;
    };
    std::vector<Drag> drags;
    bool moved = false;
};

// The knob kit's editor with the recording drag view manager in place of its own.
struct Desk : KnobKit::Desk {
    void start() {
        viewMan = std::make_unique<DragViewMan>(&host);
        dragMan = static_cast<DragViewMan*>(viewMan.get());
        viewMan->registerBuiltIns();
        viewMan->setMenuPresenter(&presenter);
        PX_Rect area{0, 0, 800, 600};
        root = dynamic_cast<PX_View_Pane*>(viewMan->createControl("Pane", &area));
        root->setName("root");
        root->setEditMode(false, false);
        viewMan->registerControl(root, false);
        host.initialize(viewMan.get());
    }
    Block* block(const char* graphicName, float w, float h, uint32_t rgba) {
        auto* made = new Block(viewMan.get(), graphicName, w, h, rgba);
        viewMan->addGraphic(made);
        return made;
    }
    DragViewMan* dragMan = nullptr;
};

// The clock of the draggable's resets, set by the test.
struct TestClock {
    static inline uint32_t now = 0;
    static uint32_t read() { return now; }
};

} // namespace UtilityKit
