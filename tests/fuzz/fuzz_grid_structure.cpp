// Fuzz target of the grid structure as presets and host state deliver it: the input's first 780
// bytes (or all of a shorter input) are the complex parameter's block, read by the reader and
// handed to a grid bound to a 780-byte parameter with a client rack; every further 4 bytes are a
// mouse event on the grid (kind, x, y, modifiers: press, drag, release, double click), and the
// grid is drawn after them. Properties: a refused block leaves the grid as it was, an accepted one
// has 1 to 4 columns and 1 to 16 rows, and nothing reads outside the block.
#include "tests/fuzz/FuzzContexts.h"
#include "tests/fuzz/FuzzSupport.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_Grid.h"
#include "PX_View/core/PX_View_Rack.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr const char* kName = "grid_structure";

// One complex parameter of 780 bytes; the block written back is kept.
class GridBridge : public PX_View_Interface {
public:
    ParameterInfo* getParameterInfo(int32_t index, bool) override { return index == 0 ? &info : nullptr; }
    int32_t getNumParameters(bool) override { return 1; }
    int32_t getNumParameterGroups() override { return 0; }
    const float* getParameterValueAddress(int32_t index) override {
        return index == 0 ? reinterpret_cast<const float*>(block) : nullptr;
    }
    void view_setParameter(int32_t index, const float* value) override {
        if (index == 0 && value) std::memcpy(block, value, sizeof block);
        PX_View_Interface::view_setParameter(index, value);
    }
    ParameterInfo info{"GridS", "Grid Structure", k_complex, 0, 780, 0, ""};
    alignas(float) uint8_t block[780] = {};
};

struct Editor {
    Editor() : viewMan(&bridge) {
        viewMan.registerBuiltIns();
        const PX_Rect area{0, 0, 400, 300};
        root = viewMan.createControl("Pane", &area);
        viewMan.registerControl(root, false);
        const PX_Rect rackArea{210, 0, 100, 200};
        rack = dynamic_cast<PX_View_Rack*>(viewMan.createControl("Rack", &rackArea));
        root->addControl(rack, -1, false);
        const PX_Rect gridArea{0, 0, 200, 160};
        grid = dynamic_cast<PX_View_Grid*>(viewMan.createControl("Grid", &gridArea));
        root->addControl(grid, -1, false);
        grid->setEditMode(false, false);
        grid->clientRack = rack;
        grid->connectParameterPort(grid->getPort(0), &bridge.info);
    }
    GridBridge bridge;
    PX_ViewMan viewMan;
    PX_ViewControl* root = nullptr;
    PX_View_Rack* rack = nullptr;
    PX_View_Grid* grid = nullptr;
};

// One editor for the process (making one per input would cost most of the time); each input
// starts from the grid the last one left.
Editor& editor() {
    static Editor* made = new Editor();
    return *made;
}

} // namespace

PX_FUZZ_TARGET(grid_structure) {
    FuzzSupport::prepareProcess();
    PX_View_Grid& grid = *editor().grid;
    const PX_GridStructure before = grid.getStructure();

    // The reader alone, on exactly the bytes given (a heap copy, so a read past them is found).
    std::vector<uint8_t> exact(data, data + size);
    PX_GridStructure read = before;
    const bool accepted =
        PX_View_Grid::readStructure(exact.empty() ? nullptr : exact.data(), exact.size(), &read);
    FuzzSupport::check(accepted || std::memcmp(&read, &before, sizeof read) == 0, kName,
                       "a refused block leaves the structure as it was");

    // The block as the parameter delivers it: 780 bytes, the input first.
    std::vector<uint8_t> block(PX_View_Grid::kStructureSize, 0);
    std::memcpy(block.data(), data, std::min(size, block.size()));
    grid.setParameterValue(0, reinterpret_cast<const float*>(block.data()));
    const bool taken = PX_View_Grid::readStructure(block.data(), block.size(), &read);
    FuzzSupport::check(std::memcmp(&grid.getStructure(), taken ? &read : &before, sizeof read) == 0, kName,
                       "an accepted block becomes the grid, a refused one changes nothing");
    FuzzSupport::check(grid.columns >= 1 && grid.columns <= 4 && grid.rows >= 1 && grid.rows <= 16, kName,
                       "columns and rows stay in range");

    static PX_AGG_Context* context = new PX_AGG_Context(64, 64);
    FuzzSupport::resetContext(*context, 64, 64);
    for (size_t at = PX_View_Grid::kStructureSize; at + 4 <= size; at += 4) {
        const PX_Point point{static_cast<float>(data[at + 1]) - 28.0f,
                             static_cast<float>(data[at + 2]) - 48.0f};
        const int32_t modifiers = data[at + 3] & 0x0F;
        switch (data[at] & 3) {
        case 0:
            grid.mouseDown(point, modifiers);
            break;
        case 1:
            grid.mouseDrag(point);
            break;
        case 2:
            grid.mouseUp(point);
            break;
        default:
            grid.mouseDoubleClick(point, modifiers);
            break;
        }
        FuzzSupport::check(grid.columns >= 1 && grid.columns <= 4 && grid.rows >= 1 && grid.rows <= 16, kName,
                           "edits keep columns and rows in range");
    }
    grid.draw(context);
    editor().rack->timer();
    return 0;
}
