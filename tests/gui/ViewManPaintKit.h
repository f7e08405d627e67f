// Test pieces for the view manager's painting, menus and text entry: a context that records the
// paint cycle, a view manager that paints into it, a bridge that records window resizes, and test
// controls that draw a known pattern and record what reaches them.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Context.h"
#include "tests/gui/GuiTestKit.h"

#include <memory>
#include <string>
#include <vector>

namespace PaintKit {

// An off-screen context that keeps what the view manager did with it: begins and ends, the
// rectangles copied to the window, and the clip at each copy.
class RecordingContext : public PX_Context {
public:
    void beginPaint() override;
    void endPaint() override { ++ends; }
    void flush(const PX_Rect& rect, bool raw) override;
    // As the window context: a size with the scale.
    void setScale(float newScale, float width, float height) override;

    int32_t begins = 0;
    int32_t ends = 0;
    std::vector<PX_Rect> flushes;
};

class Bridge : public GuiKit::FakeBridge {
public:
    void resizeEditor(int32_t width, int32_t height) override { resizes.push_back({width, height}); }
    std::vector<std::pair<int32_t, int32_t>> resizes;
};

class ViewMan : public GuiKit::TestViewMan {
public:
    using GuiKit::TestViewMan::TestViewMan;
    PX_Context* getContext() override { return context; }
    // The design root builds the selection list in the editor.
    void setSelectionHead(PX_ViewControl* head) { selection = head; }
    PX_Context* context = nullptr;
};

// Fills the painted piece with the next colour of a palette at half opacity, over a grid drawn
// once, so that a picture shows every piece and where pieces overlap. Counts messages 64 and 66.
class PatternRoot : public PX_ViewControl {
public:
    PatternRoot(PX_ViewMan* viewManager, const PX_Rect& rect);
    void drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                    bool withSiblings) override;
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    void layout() override { ++layouts; }

    std::vector<PX_Rect> drawn;
    std::vector<std::string> hints; // "shown:text"
    int32_t layouts = 0;
};

// A solid box drawn in the overlay pass, recording the overlay list's calls.
class OverlayBox : public PX_ViewControl {
public:
    OverlayBox(PX_ViewMan* viewManager, const PX_Rect& rect, int32_t level, uint32_t rgba);
    void paintInRect(PX_Context* context, const PX_Rect* rect) override;
    void overlayListChanged(PX_ViewControl** list, PX_ViewControl** secondList, bool on,
                            int32_t argument) override;
    using PX_ViewControl::overlayListChanged;

    uint32_t colour;
    int32_t paints = 0;
    std::vector<std::string> told; // "on:argument"
};

// A view manager over the recording bridge with a context of the root's size and a pattern root.
struct Fixture {
    explicit Fixture(float width = 160.0f, float height = 120.0f);
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<ViewMan> viewMan;
    RecordingContext context;
    PatternRoot* root;
};

// Fills the rectangle (drawing units) with the packed colour through the context's polygon fill.
void fillBox(PX_Context* context, const PX_Rect& rect, uint32_t rgba);

} // namespace PaintKit
