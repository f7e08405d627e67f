#include "PX_View/core/PX_View_Grid.h"
#include "PX_View/core/PX_View_Rack.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/ContainerKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ContainerKit::has;
using ContainerKit::written;
using GuiKit::countLines;
namespace Flag = PX_GridFlag;

// The product has no grid parameter: this bridge adds a complex one of 780 bytes ("GridS" of
// module "GridM"), a short one of 100 bytes, and keeps their blocks; the modules "Tape", "Echo",
// "Chorus" and "Spread" give the order numbers 1 to 4.
class GridBridge : public GuiKit::FakeBridge {
public:
    GridBridge() {
        const int32_t module = addModule("GridM", "GridM: Grid");
        structure = addParameter(module, ParameterInfo("GridS", "Grid Structure", k_complex, 0, 780, 0, ""));
        shortBlock = addParameter(module, ParameterInfo("GridT", "Short Block", k_complex, 0, 100, 0, ""));
        for (const char* moduleName : {"Tape", "Echo", "Chorus", "Spread"}) addModule(moduleName, moduleName);
    }
    const float* getParameterValueAddress(int32_t index) override {
        if (index == structure) return reinterpret_cast<const float*>(block.data());
        return FakeBridge::getParameterValueAddress(index);
    }
    void view_setParameter(int32_t index, const float* value) override {
        if (index == structure && value) {
            std::memcpy(block.data(), value, block.size());
            ++blockWrites;
        }
        PX_View_Interface::view_setParameter(index, value);
    }
    std::array<uint8_t, 780> block{};
    int32_t structure = 0, shortBlock = 0, blockWrites = 0;
};

PX_GridStructure makeGrid(int32_t columns, int32_t rows) {
    PX_GridStructure s{};
    s.magic = PX_GridStructure::kMagic;
    s.columns = columns;
    s.rows = rows;
    return s;
}

void put(PX_GridStructure& s, int32_t column, int32_t row, const char* slotName, uint32_t flags) {
    PX_GridSlot& slot = s.at(column, row);
    std::memset(slot.name, 0, sizeof slot.name);
    std::memcpy(slot.name, slotName, std::min<std::size_t>(std::strlen(slotName), sizeof slot.name));
    slot.flags = flags;
}

std::string nameAt(const PX_View_Grid* grid, int32_t column, int32_t row) {
    char text[PX_GridSlot::kNameSize + 1];
    return grid->getStructure().at(column, row).copyName(text);
}

// A 4 x 4 grid of 200 x 200 (cells of 50 x 50) bound to the grid parameter, with a client rack
// whose units carry the module names.
struct GridDesk : ContainerKit::Desk {
    GridDesk() : ContainerKit::Desk(&gridBridge) {
        open();
        rack = make<PX_View_Rack>("Rack", {300, 0, 200, 400});
        rack->setName("units");
        for (int32_t i = 0; i < 5; ++i) swatch(rack, {0, 0, 100, 20});
        int32_t id = 0;
        for (const char* unit : {"Tape", "Echo", "Chorus", "Spread", "ABCDEFGH"})
            rack->setProperty("layer", id++, unit);
        grid = make<PX_View_Grid>("Grid", {0, 0, 200, 200});
        grid->setName("grid");
        grid->clientRack = rack;
        grid->connectParameterPort(grid->getPort(0),
                                   gridBridge.getParameterInfo(gridBridge.structure, false));
    }
    // The view manager goes before the bridge it uses.
    ~GridDesk() { viewMan.reset(); }
    // The structure arrives from the plug-in (a preset, the host's state).
    void arrive(const PX_GridStructure& s) {
        std::memcpy(gridBridge.block.data(), &s, sizeof s);
        gridBridge.extern_setParameter(gridBridge.structure,
                                       reinterpret_cast<const float*>(gridBridge.block.data()), false);
    }
    bool shown(const char* unit) const { return (rack->shownUnits & (1u << rack->findUnit(unit))) != 0; }
    PX_GridStructure stored() const {
        PX_GridStructure s;
        std::memcpy(&s, gridBridge.block.data(), sizeof s);
        return s;
    }
    // A press at the centre of a cell and a release at the centre of another.
    void drag(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow) {
        const float w = 200.0f / static_cast<float>(grid->columns),
                    h = 200.0f / static_cast<float>(grid->rows);
        auto centre = [&](int32_t c, int32_t r) { return PX_Point{(c + 0.5f) * w, (r + 0.5f) * h}; };
        BOOST_TEST_REQUIRE(grid->mouseDown(centre(fromColumn, fromRow), 0));
        grid->mouseDrag(centre(toColumn, toRow));
        grid->mouseUp(centre(toColumn, toRow));
    }
    GridBridge gridBridge;
    PX_View_Rack* rack = nullptr;
    PX_View_Grid* grid = nullptr;
};

PX_GridStructure fourByFour() {
    PX_GridStructure s = makeGrid(4, 4);
    put(s, 0, 0, "Tape", Flag::kActive | Flag::kInputSame | Flag::kInputBase);
    put(s, 2, 1, "Echo", Flag::kActive | (Flag::kInputBase << 0));
    put(s, 1, 2, "Chorus", Flag::kRemoved);
    put(s, 3, 3, "Spread", Flag::kRemoved);
    return s;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Grid_suite)

// Malformed structures from presets or host state change nothing: a missing value, a block
// shorter than the structure, no magic, columns outside 1 to 4 and rows outside 1 to 16. Each is
// logged; the grid keeps its last good structure.
BOOST_AUTO_TEST_CASE(malformed_structures_change_nothing) {
    GridDesk desk;
    desk.arrive(fourByFour());
    const PX_GridStructure good = desk.grid->getStructure();
    struct Case {
        const char* what;
        uint32_t magic;
        int32_t columns, rows;
        const char* logged;
    };
    const Case cases[] = {
        {"no magic", 0x44495247u, 2, 2, "non-Grid parameter structure"},
        {"zero columns", PX_GridStructure::kMagic, 0, 2, "refused (1 to 4 columns"},
        {"five columns", PX_GridStructure::kMagic, 5, 2, "refused (1 to 4 columns"},
        {"negative columns", PX_GridStructure::kMagic, -1, 2, "refused (1 to 4 columns"},
        {"zero rows", PX_GridStructure::kMagic, 2, 0, "refused (1 to 4 columns"},
        {"17 rows", PX_GridStructure::kMagic, 2, 17, "refused (1 to 4 columns"},
        {"huge rows", PX_GridStructure::kMagic, 2, 0x7FFFFFFF, "refused (1 to 4 columns"},
    };
    for (const Case& c : cases) {
        PX_Test::LogCapture log;
        PX_GridStructure bad = makeGrid(c.columns, c.rows);
        bad.magic = c.magic;
        put(bad, 0, 0, "Spread", Flag::kActive);
        desk.arrive(bad);
        BOOST_TEST(std::memcmp(&desk.grid->getStructure(), &good, sizeof good) == 0, c.what);
        BOOST_TEST(desk.grid->columns == 4, c.what);
        BOOST_TEST(!desk.shown("Spread"), c.what);
        BOOST_TEST(countLines(log, c.logged) == 1, c.what);
    }
    PX_Test::LogCapture log;
    desk.grid->setParameterValue(0, nullptr);
    BOOST_TEST(countLines(log, "value NULL") == 1);
    // A parameter whose block is shorter than the structure is never read as one.
    desk.grid->connectParameterPort(desk.grid->getPort(0),
                                    desk.gridBridge.getParameterInfo(desk.gridBridge.shortBlock, false));
    const PX_GridStructure valid = fourByFour();
    log.clear();
    desk.grid->setParameterValue(0, reinterpret_cast<const float*>(&valid));
    BOOST_TEST(countLines(log, "holds 100 bytes, a grid structure needs 780") == 1);
    BOOST_TEST(std::memcmp(&desk.grid->getStructure(), &good, sizeof good) == 0);
    // The reader itself: no data, a short block.
    PX_GridStructure out = good;
    BOOST_TEST(!PX_View_Grid::readStructure(nullptr, 780, &out));
    BOOST_TEST(!PX_View_Grid::readStructure(&valid, 779, &out));
    BOOST_TEST(std::memcmp(&out, &good, sizeof good) == 0);
    BOOST_TEST(PX_View_Grid::readStructure(&valid, 780, &out));
}

// The value sets the rack's units and the modules' in-use marks: a slot is on when active and
// inside the used rows and columns, so one active in row 5 of a 4-row grid is off. An 8-byte name
// is read without a terminator.
BOOST_AUTO_TEST_CASE(active_slots_show_their_units) {
    GridDesk desk;
    PX_GridStructure s = fourByFour();
    put(s, 1, 5, "Spread", Flag::kActive);
    put(s, 3, 0, "ABCDEFGH", Flag::kActive);
    desk.arrive(s);
    BOOST_TEST(desk.shown("Tape"));
    BOOST_TEST(desk.shown("Echo"));
    BOOST_TEST(!desk.shown("Chorus"));
    BOOST_TEST(!desk.shown("Spread"));
    BOOST_TEST(desk.shown("ABCDEFGH"));
    BOOST_TEST(desk.gridBridge.isModuleUsed("Tape"));
    BOOST_TEST(!desk.gridBridge.isModuleUsed("Spread"));
    BOOST_TEST(nameAt(desk.grid, 3, 0) == "ABCDEFGH");
}

// Dragging a slot from (0, 0) to (2, 1) in a 4-column grid swaps the two records; a slot with
// "same" takes the input of its new column; the whole structure goes to the parameter.
BOOST_AUTO_TEST_CASE(drag_swaps_cells_and_same_follows_the_column) {
    GridDesk desk;
    desk.arrive(fourByFour());
    const int32_t writes = desk.gridBridge.blockWrites;
    desk.drag(0, 0, 2, 1);
    BOOST_TEST(desk.gridBridge.blockWrites == writes + 1);
    const PX_GridStructure s = desk.stored();
    char text[9];
    BOOST_TEST(std::string(s.at(2, 1).copyName(text)) == "Tape");
    BOOST_TEST(std::string(s.at(0, 0).copyName(text)) == "Echo");
    BOOST_TEST(s.at(2, 1).flags == (Flag::kActive | Flag::kInputSame | (Flag::kInputBase << 2)));
    BOOST_TEST(s.at(0, 0).flags == (Flag::kActive | Flag::kInputBase));
    BOOST_TEST(desk.grid->pressedColumn == -1);
    BOOST_TEST(std::string(desk.grid->selectedName) == "Tape");
}

// With one column, dragging row 0 to row 3 moves rows 1 to 3 up by one.
BOOST_AUTO_TEST_CASE(single_column_drag_reorders_rows) {
    GridDesk desk;
    PX_GridStructure s = makeGrid(1, 4);
    const char* names[] = {"Tape", "Echo", "Chorus", "Spread"};
    for (int32_t row = 0; row < 4; ++row) put(s, 0, row, names[row], Flag::kActive);
    desk.arrive(s);
    desk.drag(0, 0, 0, 3);
    std::vector<std::string> order;
    for (int32_t row = 0; row < 4; ++row) order.push_back(nameAt(desk.grid, 0, row));
    BOOST_TEST(order == (std::vector<std::string>{"Echo", "Chorus", "Spread", "Tape"}),
               boost::test_tools::per_element());
}

// A permanent slot clicked without moving toggles its active switch (its unit follows); a normal
// slot does not. A double click toggles any present slot; alt-click too, without taking the click.
BOOST_AUTO_TEST_CASE(clicks_that_toggle_active) {
    GridDesk desk;
    PX_GridStructure s = fourByFour();
    s.at(2, 1).flags |= Flag::kPermanent;
    desk.arrive(s);
    desk.drag(2, 1, 2, 1);
    BOOST_TEST((desk.grid->getStructure().at(2, 1).flags & Flag::kActive) == 0u);
    BOOST_TEST(!desk.shown("Echo"));
    desk.drag(0, 0, 0, 0);
    BOOST_TEST((desk.grid->getStructure().at(0, 0).flags & Flag::kActive) != 0u);
    desk.grid->mouseDoubleClick({25, 25}, 0);
    BOOST_TEST((desk.grid->getStructure().at(0, 0).flags & Flag::kActive) == 0u);
    BOOST_TEST(!desk.shown("Tape"));
    BOOST_TEST(!desk.grid->mouseDown({25, 25}, PX_Modifier::kAlt));
    BOOST_TEST((desk.grid->getStructure().at(0, 0).flags & Flag::kActive) != 0u);
    BOOST_TEST(desk.shown("Tape"));
    BOOST_TEST(!desk.grid->mouseDown({25, 25}, PX_Modifier::kShift));
    BOOST_TEST(desk.grid->pressedColumn == -1);
}

// A press on an empty cell offers the removed modules by their order number; inserting one makes
// it active with its input from that cell's column and selects it.
BOOST_AUTO_TEST_CASE(inserting_a_removed_module) {
    GridDesk desk;
    desk.arrive(fourByFour());
    BOOST_TEST(!desk.grid->mouseDown({175, 75}, 0)); // cell (3, 1)
    const auto& items = desk.viewMan->items;
    BOOST_TEST_REQUIRE(items.size() == 2u);
    BOOST_TEST(items[0].text == "Chorus");
    BOOST_TEST(items[1].text == "Spread");
    BOOST_TEST(items[0].value == (PX_View_Grid::kInsertCommand + 3 + 1 * 4) * 65536 + 5);
    desk.presenter.choice = "Spread";
    desk.grid->mouseDown({175, 75}, 0);
    const PX_GridStructure s = desk.stored();
    char text[9];
    BOOST_TEST(std::string(s.at(3, 1).copyName(text)) == "Spread");
    BOOST_TEST(s.at(3, 1).flags == (Flag::kActive | (Flag::kInputBase << 3)));
    BOOST_TEST(!s.at(3, 3).isNamed());
    BOOST_TEST(desk.shown("Spread"));
    BOOST_TEST(std::string(desk.grid->selectedName) == "Spread");
}

// The right button's routing menu and its commands: an input column, "same", a side chain,
// "remove"; a permanent slot offers no "remove".
BOOST_AUTO_TEST_CASE(routing_menu) {
    GridDesk desk;
    PX_GridStructure s = fourByFour();
    s.at(2, 1).flags |= Flag::kSideChain | (Flag::kSideChainBase << 1);
    desk.arrive(s);
    desk.viewMan->items.clear();
    BOOST_TEST(!desk.grid->mouseDown({125, 75}, PX_Modifier::kRightButton));
    std::vector<std::string> texts;
    for (const auto& item : desk.viewMan->items) texts.push_back(item.text);
    BOOST_TEST(texts == (std::vector<std::string>{"Input 1", "Input 2", "Input 3", "Input 4", "same", "-",
                                                  "SideChain 1", "SideChain 2", "SideChain 3", "SideChain 4",
                                                  "-", "active", "-", "remove"}),
               boost::test_tools::per_element());
    BOOST_TEST((desk.viewMan->items[0].flags & PX_MenuFlag::kChecked) != 0u);
    BOOST_TEST((desk.viewMan->items[7].flags & PX_MenuFlag::kChecked) != 0u);

    // Each command chosen from the menu edits the slot and goes to the parameter.
    struct Step {
        const char* choice;
        uint32_t expected;
    };
    const uint32_t kept = Flag::kSideChain;
    for (const Step& step :
         {Step{"Input 4", kept | Flag::kActive | (Flag::kSideChainBase << 1) | (Flag::kInputBase << 3)},
          Step{"same", kept | Flag::kActive | (Flag::kSideChainBase << 1) | (Flag::kInputBase << 2) |
                           Flag::kInputSame},
          Step{"SideChain 1",
               kept | Flag::kActive | Flag::kSideChainBase | (Flag::kInputBase << 2) | Flag::kInputSame},
          Step{"active", kept | Flag::kSideChainBase | (Flag::kInputBase << 2) | Flag::kInputSame},
          Step{"remove",
               kept | Flag::kSideChainBase | (Flag::kInputBase << 2) | Flag::kInputSame | Flag::kRemoved}}) {
        desk.presenter.choice = step.choice;
        desk.grid->mouseDown({125, 75}, PX_Modifier::kRightButton);
        BOOST_TEST(desk.stored().at(2, 1).flags == step.expected, step.choice);
    }
    // A permanent slot offers no "remove".
    PX_GridStructure permanent = fourByFour();
    permanent.at(0, 0).flags |= Flag::kPermanent;
    desk.arrive(permanent);
    desk.viewMan->items.clear();
    desk.presenter.choice.clear();
    desk.grid->mouseDown({25, 25}, PX_Modifier::kRightButton);
    BOOST_TEST(desk.viewMan->items.back().text == "active");
}

// Message 31: a client rack or pane that goes is let go. Skin lines name the clients and are
// read back by name; a missing name is logged.
BOOST_AUTO_TEST_CASE(clients_skin_lines_and_going_away) {
    GridDesk desk;
    desk.grid->clientPane = desk.root;
    const std::string lines = written(desk.grid);
    BOOST_TEST(has(lines, "CONTROL type='Grid' name='grid'"));
    BOOST_TEST(has(lines, "\nPROPERTY control='grid' name='clientRack' id='1' value='units'"
                          "\nPROPERTY control='grid' name='clientPane' id='1' value='root'"));
    desk.grid->receive(desk.rack, PX_ViewMsg::kControlGoing, 0, desk.rack);
    BOOST_TEST(desk.grid->clientRack == nullptr);
    desk.grid->receive(desk.root, PX_ViewMsg::kControlGoing, 0, desk.root);
    BOOST_TEST(desk.grid->clientPane == nullptr);
    PX_Test::LogCapture log;
    desk.grid->setProperty("clientRack", 1, "units");
    desk.grid->setProperty("clientPane", 1, "root");
    BOOST_TEST(desk.grid->clientRack == desk.rack);
    BOOST_TEST(desk.grid->clientPane == desk.root);
    desk.grid->setProperty("clientRack", 1, "nowhere");
    BOOST_TEST(countLines(log, "WOOOPS... grid wants clientpane nowhere") == 1);
    desk.grid->setProperty("clientRack", 1, "root");
    BOOST_TEST(desk.grid->clientRack == desk.rack);
}

// The grid drawn: active, inactive, removed and empty cells, the selected slot, the routing lines
// and curves (a straight input, one from another column, a side chain), and a press in progress.
BOOST_AUTO_TEST_CASE(golden_grid) {
    GridDesk desk;
    const std::vector<std::pair<const char*, uint32_t>> colours = {
        {"Background", 0x1C2026FF},   {"Border", 0x8890A0FF},      {"Dot", 0x000000FF},
        {"Line", 0x60C0E0FF},         {"Text", 0xE0E0E0FF},        {"Moduleback", 0x3A4656FF},
        {"Moduleborder", 0x50586AFF}, {"Moduleshade", 0xFFFFFFFF}, {"ModuleSelect", 0xC08020FF},
        {"TextSelect", 0x000000FF},   {"TextOff", 0x808080FF}};
    int32_t slot = 0;
    for (const auto& [slotName, rgba] : colours) desk.grid->setColour(desk.colour(slotName, rgba), slot++);
    desk.grid->getBoundsRef() = {0, 0, 240, 200};
    PX_GridStructure s = makeGrid(3, 4);
    put(s, 0, 0, "Tape1", Flag::kActive | Flag::kInputBase | Flag::kInputSame | Flag::kDropFinalOne);
    put(s, 1, 0, "Echo", Flag::kActive | (Flag::kInputBase << 1));
    put(s, 0, 1, "Chorus", Flag::kActive | Flag::kInputBase);
    put(s, 1, 2, "Spread",
        Flag::kActive | (Flag::kInputBase << 0) | Flag::kSideChain | (Flag::kSideChainBase << 1));
    put(s, 2, 1, "ABCDEFGH", 0);
    put(s, 2, 3, "Gone", Flag::kRemoved);
    desk.arrive(s);
    desk.grid->selectSlotName("Echo");
    PX_AGG_Context context(250, 210);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 250, 210});
    desk.grid->draw(&context);
    GuiKit::checkGoldenPicture("grid", context);

    BOOST_TEST_REQUIRE(desk.grid->mouseDown({40, 75}, 0)); // Chorus
    desk.grid->mouseDrag({120, 170});
    PX_AGG_Context pressed(250, 210);
    pressed.setPaintColour(0xFFFFFFFFu);
    pressed.fillRect({0, 0, 250, 210});
    desk.grid->draw(&pressed);
    GuiKit::checkGoldenPicture("grid_dragging", pressed);
}

BOOST_AUTO_TEST_SUITE_END()
