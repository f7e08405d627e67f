// The control base in design mode: resize handles and their edge bits, moves and resizes snapped
// by the design grid with the bounds text, the edit menu and its commands, the context menu's
// lock, learn and wheel items, cloning by the clone modes, deletion leaving the history, the
// inspector panels of a setup script, and the MIDI-learn pane's helpers.
#include "PX_View/core/PX_RootView.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/ControlFixture.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

using ControlKit::Box;

namespace {

// Snaps a corner to the multiples of 10 within 4 pixels, as a design grid would.
class GridViewMan : public ControlKit::RecordingViewMan {
public:
    using ControlKit::RecordingViewMan::RecordingViewMan;
    // Rounds each coordinate to the nearest multiple of 10 and keeps it only when it lies less
    // than 4 away. For example, 37 becomes 40 (3 away), 35 stays 35 (5 away) and 46 stays 46
    // (exactly 4 away). Width and height are left untouched.
    void snapToDesignGrid(PX_Rect* rect) override {
        const auto snap = [](float v) {
            const float line = std::round(v / 10.0f) * 10.0f;
            return std::fabs(line - v) < 4.0f ? line : v;
        };
        rect->x = snap(rect->x);
        rect->y = snap(rect->y);
    }
    // Writes the inherited cloning member directly, so the clone test can run each case with
    // cloning on or off.
    void cloningSwitch(bool on) { cloning = on; }
    // Sets the inherited designRoot member; the array test points it at a PX_RootView that carries
    // cloneArrayCount.
    void setDesignRoot(PX_ViewControl* control) { designRoot = control; }
};

// A box that others can copy: its creator makes another box.
class CloneBox : public Box {
public:
    // The creator pointer is what makes the control copyable: a plain Box has none, and its clone
    // answers null (see the end of the clone test).
    CloneBox(PX_ViewMan* viewManager, PX_Rect rect, const char* boxName, uint32_t kind = 0)
        : Box(viewManager, rect, boxName, kind) {
        creator = &create;
    }
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect) {
        // A copy starts with the name "copy" and depth 0. The clone test still expects depth 3.5
        // on the copy, so the value has to arrive after construction, and the descriptor below is
        // the only one this class lists.
        return new CloneBox(viewManager, *rect, "copy");
    }
    // Describes one float property, "depth", whose member points at this object's field. It
    // appends the descriptor at position 0 within room slots and answers whatever append returns.
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override {
        PX_PropertyDescriptor d;
        d.type = PX_PropertyDescriptor::kFloat;
        PX_STD::StrncpyWhole(d.name, "depth", sizeof d.name);
        d.member = &depth;
        return PX_PropertyDescriptor::append(list, 0, room, d);
    }
    float depth = 0.0f;
};

// A box with 24 ports, every one accepting floats.
constexpr int32_t kFloatOnly[] = {k_float};
// An immediately invoked lambda builds the table once, before any test runs: 24 definitions with
// ids 0 to 23, names P0 to P23, each paired with the one-entry kFloatOnly list.
const std::vector<PX_PortDefinition> kManyPorts = [] {
    std::vector<PX_PortDefinition> ports;
    for (int32_t i = 0; i < 24; ++i) {
        PX_PortDefinition port{i, "", 1, kFloatOnly};
        // The name starts empty in the initializer and is filled here, cut to the size of the name
        // field.
        std::snprintf(port.name, sizeof port.name, "P%d", i);
        ports.push_back(port);
    }
    return ports;
}();

class ManyPorts : public Box {
public:
    ManyPorts(PX_ViewMan* viewManager, PX_Rect rect, const char* boxName, uint32_t kind = 0)
        : Box(viewManager, rect, boxName, kind) {
        // Drops the ports the Box constructor set up before installing the 24, so port numbers 0
        // to 23 mean exactly these.
        ports.clear();
        init(0, 24, kManyPorts.data());
    }
};

// A bridge that keeps parameter locks as the editor's bridge does.
struct DesignDesk {
    // The order matters: parameters are added to the bridge before it is initialized with the view
    // manager. The parameter-menu test, which adds modules later, has to rebuild and re-initialize
    // the manager for them to show. Tape gets Drive, Wow, a meter and an instance-setting
    // parameter; Echo gets one Drive.
    DesignDesk() {
        tape = bridge.addModule("Tape", "Tape Machine");
        drive = bridge.addParameter(tape, ParameterInfo("Drive", "Drive", k_float, 0, 1, 0.5f, ""));
        wow = bridge.addParameter(tape, ParameterInfo("Wow", "Wow", k_float, 0, 1, 0.f, ""));
        // A k_meter parameter; the menu tests expect it never to be offered for the float ports.
        meter = bridge.addParameter(tape, ParameterInfo("Level", "Level", k_meter, 0, 1, 0, ""));
        instance = bridge.addParameter(
            tape,
            ParameterInfo("Inst", "Instance", k_float, 0, 1, 0, "").withFlags(PX_ParamFlag::InstanceSetting));
        echo = bridge.addModule("Echo", "Echo Unit");
        echoDrive = bridge.addParameter(echo, ParameterInfo("Drive", "Echo Drive", k_float, 0, 1, 0.5f, ""));
        viewMan = std::make_unique<GridViewMan>(&bridge);
        viewMan->registerBuiltIns();
        bridge.initialize(viewMan.get());
        // Edit mode and live scale are on by default; tests that need them off switch them off
        // themselves.
        viewMan->setEditMode(true);
        viewMan->setLiveScale(true);
        // The root is 200 x 150 and registered as a top-level control; the other helpers hang
        // their controls under it.
        root = top({0, 0, 200, 150}, "root");
        root->clipsChildrenFlag = true;
    }
    // Releases the view manager in the body, before any member is destroyed, while the bridge it
    // was created with is still alive.
    ~DesignDesk() { viewMan.reset(); }

    template <typename Control = CloneBox>
    Control* top(PX_Rect rect, const char* boxName) {
        auto* box = new Control(viewMan.get(), rect, boxName);
        // Registered as a top-level control rather than added under a parent.
        viewMan->registerControl(box, false);
        return box;
    }
    template <typename Control = CloneBox>
    Control* child(PX_ViewControl* parent, PX_Rect rect, const char* boxName) {
        auto* box = new Control(viewMan.get(), rect, boxName);
        // Index -1 appends after the existing children; the sibling-order tests rely on children
        // staying in creation order.
        parent->addControl(box, -1, false);
        // Children start in design mode so mouse gestures act on them as on selected design
        // controls.
        box->setEditMode(true, false);
        return box;
    }
    const ParameterInfo* info(int32_t number) { return bridge.getParameterInfo(number, false); }
    void bind(PX_ViewControl* control, int32_t port, int32_t number) {
        // Ties the control's port to the bridge's record for that parameter number; the tests
        // compare port parameters against the same info pointers.
        control->connectParameterPort(control->getPort(port), info(number));
    }
    // The texts of the recorded items under the parent, in order.
    std::vector<std::string> textsUnder(int32_t parent) {
        // Parent 0 collects the top-level items of a menu; any other parent is the 1-based index
        // of a sub-menu item.
        std::vector<std::string> texts;
        for (const auto& item : viewMan->items)
            if (item.parent == parent) texts.push_back(item.text);
        return texts;
    }
    // The recorded item's index (1 based, as addMenuItem answers) of the first item with the text.
    int32_t indexOf(const std::string& text) {
        // Answers 0 when no item has the text. Real indices start at 1, so 0 works as "absent", as
        // in the check that "Drive" is not listed.
        for (std::size_t i = 0; i < viewMan->items.size(); ++i)
            if (viewMan->items[i].text == text) return static_cast<int32_t>(i) + 1;
        return 0;
    }
    // Runs the command as the menu would hand it over.
    bool run(PX_ViewControl* control, int32_t owner, int32_t value, void* target = nullptr,
             uint32_t flags = 0) {
        // A single menu item with a local text buffer that outlives the call. The count is 1 and
        // the point is (0, 0); owner kEdit selects the edit-menu commands and 0 the context-menu
        // ones.
        PX_MenuItem item;
        char text[] = "item";
        item.text = text;
        item.value = value;
        item.target = target;
        item.flags = flags;
        return control->performMenuCommand({0, 0}, owner, 1, &item);
    }

    GuiKit::FakeBridge bridge;
    std::unique_ptr<GridViewMan> viewMan;
    CloneBox* root = nullptr;
    int32_t tape = 0, drive = 0, wow = 0, meter = 0, instance = 0, echo = 0, echoDrive = 0;
};

// The owner value that sends run() to the design edit menu's commands.
constexpr int32_t kEdit = PX_MenuFlag::kDesignOwner;

std::string text(const PX_Rect& r) {
    char out[64];
    // %g prints whole floats without decimals, so bounds read like "40 40 20 20".
    std::snprintf(out, sizeof out, "%g %g %g %g", r.x, r.y, r.w, r.h);
    return out;
}

int32_t value(int32_t command, int32_t index) {
    // Puts the index in the upper 16 bits and the command in the lower ones. For example, value(6,
    // 1) = 65536 + 6 = 65542, and value(24, 5 * 256) carries index 1280.
    return index * 65536 + command;
}

} // namespace

BOOST_AUTO_TEST_SUITE(control_design)

BOOST_AUTO_TEST_CASE(resize_handles_are_tested_in_order_with_their_edge_bits) {
    DesignDesk desk;
    CloneBox* big = desk.child(desk.root, {100, 100, 20, 20}, "big");
    CloneBox* small = desk.child(desk.root, {0, 0, 10, 10}, "small");
    struct Case {
        CloneBox* control;
        PX_Point point;
        uint32_t edges;
    };
    // Edge bits read from the cases: 0x2 left, 0x4 top, 0x8 right, 0x10 bottom. Corners combine
    // them: 0x6 is left and top, 0xC is top and right, 0x12 is left and bottom, 0x18 is right and
    // bottom.
    const Case cases[] = {
        // 20 x 20: 7-pixel handles, the inner area is no handle.
        {big, {110, 118}, 0x10},
        {big, {118, 110}, 0x8},
        {big, {101, 110}, 0x2},
        {big, {110, 101}, 0x4},
        {big, {101, 101}, 0x6},
        {big, {118, 101}, 0xC},
        {big, {101, 118}, 0x12},
        {big, {118, 118}, 0x18},
        {big, {106, 106}, 0x6},
        {big, {110, 110}, 0},
        // 10 x 10: 5-pixel handles; the middle handles overlap the corners and come first.
        {small, {1, 1}, 0x6},
        {small, {9, 1}, 0xC},
        {small, {4.5f, 0}, 0x4},
        {small, {9, 9}, 0x18},
        {small, {6, 9}, 0x10},
        {small, {0, 9.5f}, 0x12},
        {small, {9.8f, 4}, 0x8},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.control->getName() << " at " << c.point.x << "," << c.point.y) {
            BOOST_TEST(c.control->hitResizeHandle(c.point) == c.edges);
            // The gesture takes the same edges, or moves.
            desk.viewMan->setSelectionHead(c.control);
            // Marks the control selected as well as making it the selection head; the gesture only
            // resizes a selected control.
            c.control->setFlags(PX_ControlFlag::kSelected, true);
            BOOST_TEST(c.control->handleMouseDown(c.point, 0));
            // The low five flag bits hold the gesture: the edge bits of the handle hit, or
            // kDragMove when the point hits no handle.
            BOOST_TEST((c.control->getFlags() & 0x1F) == (c.edges ? c.edges : PX_ControlFlag::kDragMove));
            c.control->handleMouseUp(c.point);
            // Mouse up must clear every gesture bit, or the next case's mouse down would start
            // from a stale state.
            BOOST_TEST((c.control->getFlags() & 0x1F) == 0u);
            // Closes the gesture's undo group so each case is its own step.
            desk.viewMan->closeUndoGroup();
        }
    }
    // The 20 x 20 control at (6, 6) from its corner: a 7-pixel handle (a 5-pixel one would miss).
    CloneBox* corner = desk.child(desk.root, {0, 40, 20, 20}, "corner");
    // (6, 6) lies inside a 7-pixel corner handle but outside a 5-pixel one, so this tells which
    // handle size a 20 x 20 control uses.
    BOOST_TEST(corner->hitResizeHandle({6, 46}) == 0x6u);
    // Without live scaling, a locked or a no-resize control: no handles.
    desk.viewMan->setLiveScale(false);
    // (101, 101) is the top-left handle with live scale on; with it off the same press only moves
    // the control.
    BOOST_TEST(big->handleMouseDown({101, 101}, 0));
    BOOST_TEST((big->getFlags() & 0x1F) == PX_ControlFlag::kDragMove);
    big->setFlags(PX_ControlFlag::kLocked, true);
    // A locked control refuses the press altogether and sets no gesture bits.
    BOOST_TEST(!big->handleMouseDown({110, 110}, 0));
    BOOST_TEST((big->getFlags() & 0x1F) == 0u);
}

BOOST_AUTO_TEST_CASE(drags_move_and_resize_the_selection_onto_the_grid_and_undo_as_one_step) {
    DesignDesk desk;
    CloneBox* first = desk.child(desk.root, {20, 20, 20, 20}, "first");
    CloneBox* second = desk.child(desk.root, {60, 20, 20, 20}, "second");
    // Both controls are flagged selected, and nextSelected chains them behind the head, so moves
    // and resizes apply to both.
    for (CloneBox* box : {first, second}) box->setFlags(PX_ControlFlag::kSelected, true);
    desk.viewMan->setSelectionHead(first);
    first->nextSelected = second;

    // Move: (20, 20) by (17, 22) is (37, 42), which the grid pulls to (40, 40).
    BOOST_TEST(first->handleMouseDown({30, 30}, 0));
    // The second control moves by the snapped step of the first, (20, 20), not by the raw pointer
    // step: 60, 20 becomes 80, 40.
    first->handleMouseDrag({47, 52});
    BOOST_TEST(text(first->bounds) == "40 40 20 20");
    BOOST_TEST(text(second->bounds) == "80 40 20 20");
    // Status record 1 carries the bounds text while dragging; the detail shows x/y and then width
    // x height.
    const PX_StatusRecord* record = desk.viewMan->getStatusRecord(1);
    BOOST_TEST(std::string(record->title) == "Bounds");
    BOOST_TEST(std::string(record->detail) == "x/y 40/40 h/w 20x20");
    first->handleMouseUp({47, 52});
    desk.viewMan->closeUndoGroup();

    // Resize by the right handle: the right edge 60 + 8 snaps to 70; the selection grows alike.
    BOOST_TEST(first->handleMouseDown({59, 50}, 0));
    BOOST_TEST((first->getFlags() & 0x1F) == PX_ControlFlag::kDragRight);
    first->handleMouseDrag({67, 50});
    BOOST_TEST(text(first->bounds) == "40 40 30 20");
    BOOST_TEST(second->bounds.w == 30.0f);
    BOOST_TEST(std::string(record->detail) == "x/y 40/40 h/w 30x20");
    // Then the top-left handle: the corner follows the pointer onto the grid, the size makes up.
    first->handleMouseUp({67, 50});
    desk.viewMan->closeUndoGroup();
    // (41, 41) hits the top-left handle of 40, 40, 30, 20. The drag to (30, 29) moves the corner
    // by (-11, -12) to 29, 28, which snaps to 30, 30. The right and bottom edges stay at 70 and
    // 60, giving 40 x 30.
    BOOST_TEST(first->handleMouseDown({41, 41}, 0));
    first->handleMouseDrag({30, 29});
    BOOST_TEST(text(first->bounds) == "30 30 40 30");
    first->handleMouseUp({30, 29});
    desk.viewMan->closeUndoGroup();

    // Three closed groups make three undo steps: one undo leaves the resized 30 x 20, two more
    // restore both controls' original bounds.
    desk.viewMan->undo();
    BOOST_TEST(text(first->bounds) == "40 40 30 20");
    desk.viewMan->undo();
    desk.viewMan->undo();
    BOOST_TEST(text(first->bounds) == "20 20 20 20");
    BOOST_TEST(text(second->bounds) == "60 20 20 20");

    // Dragging the second selected control moves the whole selection with it, onto the grid.
    BOOST_TEST(second->handleMouseDown({70, 30}, 0));
    // The pointer step (9, 11) takes second from 60, 20 to 69, 31, which snaps to 70, 30; first
    // follows by the same (10, 10) from 20, 20.
    second->handleMouseDrag({79, 41});
    BOOST_TEST(text(second->bounds) == "70 30 20 20");
    BOOST_TEST(text(first->bounds) == "30 30 20 20");
}

BOOST_AUTO_TEST_CASE(edit_menu_lists_the_design_items_in_edit_mode_only) {
    DesignDesk desk;
    CloneBox* box = desk.child(desk.root, {10, 10, 20, 20}, "box");
    desk.viewMan->setEditMode(false);
    // Outside edit mode the menu holds only the control's name.
    box->buildEditMenu({12, 12}, true);
    BOOST_TEST(desk.textsUnder(0) == std::vector<std::string>{"box"});

    desk.viewMan->items.clear();
    desk.viewMan->setEditMode(true);
    desk.bind(box, 0, desk.drive);
    box->buildEditMenu({12, 12}, false);
    const std::vector<std::string> top = {"Parameters",     "Colours",      "Graphics", "LayerMask",     "-",
                                          "bring to front", "send to back", "locked",   "Rename Control"};
    std::vector<std::string> shown = desk.textsUnder(0);
    // Both lists are sorted, so only the set of top-level items is checked, not their order.
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> wanted = top;
    std::sort(wanted.begin(), wanted.end());
    BOOST_TEST(shown == wanted);
    // 2 groups x 2 ports: per port, per group, the accepted parameters (meters are not), the bound
    // one checked.
    const int32_t parameters = desk.indexOf("Parameters");
    // Value and Other are the box's two ports; each lists the two modules under it.
    BOOST_TEST(desk.textsUnder(parameters) == (std::vector<std::string>{"Value", "Other"}));
    const int32_t valuePort = desk.indexOf("Value");
    BOOST_TEST(desk.textsUnder(valuePort) == (std::vector<std::string>{"Tape Machine", "Echo Unit"}));
    const int32_t tape = desk.indexOf("Tape Machine");
    BOOST_TEST(desk.textsUnder(tape) == (std::vector<std::string>{"Drive", "Wow", "Instance"}));
    // indexOf is 1-based and items is 0-based, so items[tape] is the entry right after "Tape
    // Machine": its first child, Drive. The bound parameter carries command 6 for port 0 and is
    // checked.
    const auto& driveItem = desk.viewMan->items[static_cast<std::size_t>(tape)];
    BOOST_TEST(driveItem.value == value(6, 0));
    BOOST_TEST((driveItem.flags & PX_MenuFlag::kChecked) != 0u);
    // Colours: per slot "standard" (the fixed named colours), "default", "none" and the others.
    const std::vector<std::string> frame = desk.textsUnder(desk.indexOf("Frame"));
    BOOST_TEST_REQUIRE(frame.size() >= 3u);
    BOOST_TEST((std::vector<std::string>(frame.begin(), frame.begin() + 3)) ==
               (std::vector<std::string>{"standard", "default", "none"}));
    // The "standard" sub-menu holds 20 colours.
    BOOST_TEST(desk.textsUnder(desk.indexOf("standard")).size() == 20u);
    // The layer mask: 32 layers, a separator, "all layers".
    const std::vector<std::string> layers = desk.textsUnder(desk.indexOf("LayerMask"));
    // 34 entries are the 32 layers, one separator and "all layers"; position 31 is the 32nd layer.
    BOOST_TEST(layers.size() == 34u);
    BOOST_TEST(layers[31] == "Layer 32");
    BOOST_TEST(layers[33] == "all layers");

    // A container offers the control types and the modules.
    desk.viewMan->items.clear();
    // The root is checked as a container; it also offers the control types, the modules and the
    // reassign item.
    desk.root->buildEditMenu({0, 0}, false);
    const int32_t create = desk.indexOf("create control");
    BOOST_TEST(create > 0);
    BOOST_TEST(desk.textsUnder(desk.indexOf("module")) ==
               (std::vector<std::string>{"Tape Machine", "Echo Unit"}));
    BOOST_TEST(desk.indexOf("reassign children") > 0);
}

BOOST_AUTO_TEST_CASE(parameter_menu_over_100_cells_lists_the_selected_module) {
    DesignDesk desk;
    // 51 groups x 2 ports = 102 cells.
    for (int32_t i = 0; i < 49; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "M%d", i);
        desk.bridge.addModule(name, name);
    }
    // Rebuilt so the new modules reach the view manager through initialize; built-ins are not
    // registered this time.
    desk.viewMan.reset();
    desk.viewMan = std::make_unique<GridViewMan>(&desk.bridge);
    desk.bridge.initialize(desk.viewMan.get());
    desk.viewMan->setEditMode(true);
    auto* box = new CloneBox(desk.viewMan.get(), {0, 0, 20, 20}, "box");
    desk.viewMan->registerControl(box, false);
    // 70 lies beyond the 51 modules, and the menu build is expected to fall back to module 0.
    PX_ViewControl::setSelectedModuleIndex(70);
    box->buildEditMenu({0, 0}, false);
    const std::vector<std::string> texts = desk.textsUnder(desk.indexOf("Parameters"));
    BOOST_TEST(texts ==
               (std::vector<std::string>{"Module: Tape Machine", "Value", "Other", "Select Module"}));
    BOOST_TEST(PX_ViewControl::getSelectedModuleIndex() == 0);
    BOOST_TEST(desk.textsUnder(desk.indexOf("Value")) ==
               (std::vector<std::string>{"Drive", "Wow", "Instance"}));
    BOOST_TEST(desk.textsUnder(desk.indexOf("Select Module")).size() == 51u);
    // Command 7 with index 1 selects the second module, Echo Unit.
    BOOST_TEST(desk.run(box, kEdit, value(7, 1)));
    BOOST_TEST(PX_ViewControl::getSelectedModuleIndex() == 1);
    BOOST_TEST(std::string(box->getSelectedModule()) == "Echo Unit");
    // The selected module index is static, so it is put back to 0 for the tests that follow.
    PX_ViewControl::setSelectedModuleIndex(0);
}

BOOST_AUTO_TEST_CASE(edit_commands_change_the_control) {
    DesignDesk desk;
    CloneBox* a = desk.child(desk.root, {10, 10, 20, 20}, "a");
    CloneBox* b = desk.child(desk.root, {40, 10, 20, 20}, "b");

    // Layer bits: a bit toggles, the only bit stays, "Layer 32" and "all layers" give 0x7FFFFFFF.
    struct LayerCase {
        int32_t before;
        int32_t index;
        int32_t after;
    };
    // For example, index 0 on 0x3 clears bit 0 to give 0x2, and on 0x2 sets it again to give 0x3.
    // Index 30 on 0x1 adds bit 30 to give 0x40000001. Index 31 or 32, even from -1, gives
    // 0x7FFFFFFF.
    const LayerCase layerCases[] = {
        {0x3, 0, 0x2},         {0x2, 0, 0x3},         {0x2, 1, 0x2},        {0x1, 30, 0x40000001},
        {0x1, 31, 0x7FFFFFFF}, {0x1, 32, 0x7FFFFFFF}, {-1, 31, 0x7FFFFFFF},
    };
    for (const LayerCase& c : layerCases) {
        a->setLayerMask(c.before);
        BOOST_TEST(desk.run(a, kEdit, value(15, c.index)));
        BOOST_TEST(a->getLayerMask() == c.after, "mask " << c.before << " index " << c.index);
    }
    // Lock, bind, unbind, front and back.
    BOOST_TEST(desk.run(a, kEdit, 11));
    BOOST_TEST((a->getFlags() & PX_ControlFlag::kLocked) != 0u);
    // Command 6 for port 1 binds the item's target parameter; a null target unbinds the port.
    BOOST_TEST(desk.run(a, kEdit, value(6, 1), const_cast<ParameterInfo*>(desk.info(desk.wow))));
    BOOST_TEST(a->getPort(1)->parameter == desk.info(desk.wow));
    BOOST_TEST(desk.run(a, kEdit, value(6, 1), nullptr));
    BOOST_TEST(a->getPort(1)->parameter == nullptr);
    // Index 0 moves a behind b in the child order, so b becomes the first child; index 1 brings a
    // back to the head.
    BOOST_TEST(desk.run(a, kEdit, value(12, 0)));
    BOOST_TEST(desk.root->firstChild == b);
    BOOST_TEST(desk.run(a, kEdit, value(12, 1)));
    BOOST_TEST(desk.root->firstChild == a);
    // Unknown, nothing chosen, size to fit without a graphic: false.
    BOOST_TEST(!desk.run(a, kEdit, 99));
    BOOST_TEST(!desk.run(a, kEdit, 21));
    PX_MenuItem item;
    item.value = 11;
    // A valid lock value still fails when the item count is 0.
    BOOST_TEST(!a->performMenuCommand({0, 0}, kEdit, 0, &item));
    // Select children adds the visible children to the selection.
    CloneBox* inner = desk.child(b, {42, 12, 5, 5}, "inner");
    // Only visible children are added, so the child is made visible first.
    inner->visible = true;
    // Command 8 adds the box's visible children to the selection.
    BOOST_TEST(desk.run(b, kEdit, 8));
    BOOST_TEST(inner->isSelected());
}

BOOST_AUTO_TEST_CASE(context_menu_offers_lock_learn_and_the_wheel_by_the_rules) {
    DesignDesk desk;
    CloneBox* box = desk.child(desk.root, {10, 10, 20, 20}, "box");
    // The context menu is tested outside design mode.
    box->setEditMode(false, false);

    // Only a meter: no items.
    const ParameterInfo* onlyMeter[] = {desk.info(desk.meter)};
    // A meter alone is not learnable: the call answers false and records no item.
    BOOST_TEST(!PX_ViewControl::addParameterMenuItems(0, desk.viewMan.get(), onlyMeter, 1));
    BOOST_TEST(desk.viewMan->items.empty());

    // One learnable parameter: lock, separators around the two learn items, the wheel item.
    desk.bind(box, 0, desk.drive);
    box->buildContextMenu(0);
    BOOST_TEST(desk.textsUnder(0) == (std::vector<std::string>{"Lock", "-", "MidiLearn", "MidiUnLearn", "-",
                                                               "MouseWheel is rastered"}));
    // items[2] is "MidiLearn"; it carries command 26 for index 0.
    BOOST_TEST(desk.viewMan->items[2].value == value(26, 0));

    // Two: the learn sub-menus; a locked one shows "Locked" checked.
    desk.viewMan->items.clear();
    desk.bind(box, 1, desk.wow);
    // The lock is kept by the bridge; the first item then reads "Locked" and is checked.
    desk.bridge.setParameterLock(const_cast<ParameterInfo*>(desk.info(desk.wow)), true);
    box->buildContextMenu(0);
    BOOST_TEST(desk.textsUnder(0) == (std::vector<std::string>{"Locked", "-", "MidiLearn", "MidiUnLearn", "-",
                                                               "MouseWheel is rastered"}));
    BOOST_TEST(desk.textsUnder(desk.indexOf("MidiLearn")) == (std::vector<std::string>{"Drive", "Wow"}));
    BOOST_TEST((desk.viewMan->items[0].flags & PX_MenuFlag::kChecked) != 0u);

    // A MIDI-learn pane in the tree runs MIDI learn: only the lock item.
    desk.viewMan->items.clear();
    // Only the child's name marks it as the MIDI-learn pane; its presence anywhere under the root
    // drops the learn and wheel items.
    desk.child(desk.root, {0, 0, 5, 5}, "MidiLearnPane");
    box->buildContextMenu(0);
    BOOST_TEST(desk.textsUnder(0) == (std::vector<std::string>{"Locked"}));
}

BOOST_AUTO_TEST_CASE(context_menu_lists_the_parameters_of_the_first_20_ports) {
    DesignDesk desk;
    auto* box = desk.child<ManyPorts>(desk.root, {10, 10, 20, 20}, "many");
    box->setEditMode(false, false);
    // Port 20 is past the first 20 ports (0 to 19), so binding it alone yields an empty menu.
    desk.bind(box, 20, desk.drive);
    box->buildContextMenu(0);
    BOOST_TEST(desk.viewMan->items.empty());
    desk.bind(box, 19, desk.wow);
    box->buildContextMenu(0);
    // Port 19, the last one counted, fills the last slot of menuParameters.
    BOOST_TEST(box->menuParameters[19] == desk.info(desk.wow));
    BOOST_TEST(desk.indexOf("MidiLearn") > 0);
    BOOST_TEST(desk.indexOf("Drive") == 0);
}

BOOST_AUTO_TEST_CASE(context_commands_lock_assign_and_switch_the_wheel) {
    DesignDesk desk;
    CloneBox* box = desk.child(desk.root, {10, 10, 20, 20}, "box");
    desk.bind(box, 0, desk.drive);
    // Captures log output so the test can count the messages the commands write.
    PX_Test::LogCapture log;
    // Command 28 locks the bound parameters. Port 1 has none, hence the "Port 1 empty" message.
    BOOST_TEST(desk.run(box, 0, 28));
    BOOST_TEST((desk.info(desk.drive)->flags & PX_EditorParamFlag::kLocked) != 0u);
    BOOST_TEST(GuiKit::countLines(log, "LOCKING Drive") == 1);
    BOOST_TEST(GuiKit::countLines(log, "Port 1 empty") == 1);
    // With the item checked, the same command unlocks.
    BOOST_TEST(desk.run(box, 0, 28, nullptr, PX_MenuFlag::kChecked));
    BOOST_TEST((desk.info(desk.drive)->flags & PX_EditorParamFlag::kLocked) == 0u);
    desk.bind(box, 1, desk.instance);
    BOOST_TEST(desk.run(box, 0, 28));
    BOOST_TEST(GuiKit::countLines(log, "CAN NOT LOCK Instance") == 1);

    // The index keeps the port in its high byte: 5 * 256 names port 5, past the box's two ports,
    // and the command fails.
    BOOST_TEST(!desk.run(box, 0, value(24, 5 * 256)));
    BOOST_TEST(GuiKit::countLines(log, "AssignMeta Parameter Port exceeded") == 1);
    box->connectParameterPort(box->getPort(1), nullptr);
    // 1 * 256 + 2 names port 1, which was just unbound, so the command fails with "empty".
    BOOST_TEST(!desk.run(box, 0, value(24, 1 * 256 + 2)));
    BOOST_TEST(GuiKit::countLines(log, "AssignMeta Parameter Port empty") == 1);

    // Command 29 toggles the wheel preference between YES and NO; it answers false both times.
    BOOST_TEST(!desk.run(box, 0, value(29, 1)));
    BOOST_TEST(std::string(desk.viewMan->getPreference("All", "MouseWheel Raster", 0)) == "YES");
    BOOST_TEST(!desk.run(box, 0, value(29, 1)));
    BOOST_TEST(std::string(desk.viewMan->getPreference("All", "MouseWheel Raster", 0)) == "NO");
}

BOOST_AUTO_TEST_CASE(clones_bind_their_ports_by_the_clone_mode) {
    DesignDesk desk;
    CloneBox* source = desk.child(desk.root, {10, 10, 20, 20}, "source");
    CloneBox* inner = desk.child(source, {12, 12, 6, 6}, "inner");
    desk.bind(source, 0, desk.drive);
    source->depth = 3.5f;
    source->setFlags(PX_ControlFlag::kSelected, true);
    inner->setLayerMask(0x2);

    struct Case {
        bool cloning;
        int32_t mode;
        int32_t bound; // -1 unbound
    };
    const Case cases[] = {
        {true, 0, desk.drive}, {false, 0, -1}, {false, 1, desk.wow}, {false, 17, desk.echoDrive}};
    for (const Case& c : cases) {
        desk.viewMan->setCloneMode(c.mode);
        desk.viewMan->cloningSwitch(c.cloning);
        // Each clone takes the selection from its source, so the source is reselected before every
        // case; the copies pile up under the root.
        source->setFlags(PX_ControlFlag::kSelected, true);
        // The offset (30, 5) takes 10, 10 to 40, 15 and the inner child's 12, 12 to 42, 17.
        auto* copy = dynamic_cast<CloneBox*>(source->clone(false, nullptr, 30, 5));
        BOOST_TEST_REQUIRE(copy);
        BOOST_TEST(text(copy->bounds) == "40 15 20 20");
        BOOST_TEST(copy->parent == desk.root);
        BOOST_TEST(copy->getDesignMaster() == source);
        BOOST_TEST(copy->isSelected());
        BOOST_TEST(!source->isSelected());
        BOOST_TEST(copy->depth == 3.5f);
        const ParameterInfo* bound = copy->getPort(0)->parameter;
        BOOST_TEST(bound == (c.bound < 0 ? nullptr : desk.info(c.bound)), "mode " << c.mode);
        auto* innerCopy = dynamic_cast<PX_ViewControl*>(copy->firstChild);
        BOOST_TEST_REQUIRE(innerCopy);
        BOOST_TEST(text(innerCopy->bounds) == "42 17 6 6");
        BOOST_TEST(innerCopy->getLayerMask() == 0x2);
    }
    desk.viewMan->cloningSwitch(false);

    // A control without a creator is not copied, and nothing is thrown.
    auto* plain = new Box(desk.viewMan.get(), {0, 0, 5, 5}, "plain");
    desk.root->addControl(plain, -1, false);
    PX_Test::LogCapture log;
    BOOST_TEST(plain->clone(false, nullptr, 0, 0) == nullptr);
    // The failed copy logs a "creator != NULL" message once.
    BOOST_TEST(GuiKit::countLines(log, "creator != NULL") == 1);
}

BOOST_AUTO_TEST_CASE(array_command_continues_a_row_of_clones_with_their_parameters) {
    DesignDesk desk;
    auto* designRoot = new PX_RootView(desk.viewMan.get(), nullptr);
    desk.root->addControl(designRoot, -1, false);
    desk.viewMan->setDesignRoot(designRoot);
    // The array command reads its count from the design root set on the view manager.
    designRoot->cloneArrayCount = 4;
    CloneBox* master = desk.child(desk.root, {10, 10, 20, 20}, "master");
    desk.bind(master, 0, desk.drive);
    desk.viewMan->setCloneMode(1);
    // The first clone fixes the step (30, 5) and, with clone mode 1, moves the parameter on to
    // Wow.
    PX_ViewControl* first = master->clone(false, nullptr, 30, 5);
    desk.viewMan->selectControl(first, true);
    // kArray answers 1 and continues the row until four boxes stand, the master included.
    BOOST_TEST(desk.viewMan->runCommand(PX_ViewCmd::kArray, nullptr) == 1);
    // The row: master, its clone, and two more, each one step further and one parameter on.
    std::vector<std::string> row;
    for (PX_Tree* node = desk.root->firstChild; node; node = node->next)
        if (auto* box = dynamic_cast<CloneBox*>(node))
            row.push_back(text(box->bounds) + " " +
                          (box->getPort(0)->parameter ? box->getPort(0)->parameter->shortName : "-"));
    // The meter after "Wow" does not suit the port: that clone stays unbound, and so does its own.
    BOOST_TEST(row == (std::vector<std::string>{"10 10 20 20 Drive", "40 15 20 20 Wow", "70 20 20 20 -",
                                                "100 25 20 20 -"}),
               boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_deleted_control_leaving_the_history_leaves_no_rename_target_or_selection) {
    DesignDesk desk;
    CloneBox* keep = desk.child(desk.root, {10, 10, 20, 20}, "keep");
    CloneBox* going = desk.child(desk.root, {40, 10, 20, 20}, "going");
    CloneBox* last = desk.child(desk.root, {70, 10, 20, 20}, "last");
    for (CloneBox* box : {keep, going}) box->setFlags(PX_ControlFlag::kSelected, true);
    // The head is going and its next pointer is null, so going is the whole selection chain
    // although keep is also flagged.
    desk.viewMan->setSelectionHead(going);
    going->nextSelected = nullptr;

    BOOST_TEST(desk.run(going, kEdit, 2)); // rename: the text entry starts (and ends unshown)
    PX_ViewControl::beginRename(going);
    // The deletion becomes an undo step, so the control is kept alive while that step is in the
    // history.
    going->deleteControl();
    desk.viewMan->closeUndoGroup();
    BOOST_TEST(keep->next == last);
    desk.viewMan->undo();
    BOOST_TEST(keep->next == going); // back between the same siblings
    BOOST_TEST(going->next == last);
    // Redo removes the control again; the rename target still points at it while the step is held.
    desk.viewMan->redo();
    BOOST_TEST(PX_ViewControl::getRenameTarget() == going);
    // Once the step leaves the history, both the rename target and the selection must be gone, so
    // nothing points at the destroyed control.
    desk.viewMan->flushUndoHistory(); // the step leaves: the control is destroyed
    BOOST_TEST(PX_ViewControl::getRenameTarget() == nullptr);
    BOOST_TEST(desk.viewMan->getSelection() == nullptr);
}

BOOST_AUTO_TEST_CASE(midi_learn_helpers_find_the_rack_and_the_controls_beneath) {
    DesignDesk desk;
    desk.root->visible = true;
    CloneBox* a = desk.child(desk.root, {10, 10, 20, 20}, "a");
    CloneBox* b = desk.child(desk.root, {40, 10, 20, 20}, "b");
    CloneBox* covered = desk.child(desk.root, {70, 10, 20, 20}, "covered");
    CloneBox* cover = desk.child(desk.root, {70, 10, 20, 20}, "cover");
    CloneBox* high = desk.child(desk.root, {100, 10, 20, 20}, "high");
    // Z level 5 puts high above the level asked for below.
    high->setZLevel(5);
    for (CloneBox* box : {a, b, covered, cover, high}) {
        box->setEditMode(false, false);
        box->visible = true;
    }
    desk.root->setEditMode(false, false);
    std::vector<PX_ViewControl*> found;
    // The expected list is the root, a, b and cover: covered sits under cover at the same
    // rectangle, and high is above level 4.
    desk.root->collectControlsBelow(4, found);
    BOOST_TEST(found == (std::vector<PX_ViewControl*>{desk.root, a, b, cover}));
    // No rack exists in this tree, so the search answers null.
    BOOST_TEST(a->findRack() == nullptr);
}

BOOST_AUTO_TEST_CASE(selected_control_with_its_handles_after_a_resize) {
    DesignDesk desk;
    desk.root->visible = true;
    CloneBox* box = desk.child(desk.root, {20, 20, 30, 20}, "box");
    box->visible = true;
    box->setFlags(PX_ControlFlag::kSelected, true);
    desk.viewMan->setSelectionHead(box);
    // (49, 39) is one pixel inside the bottom-right corner (50, 40) of 20, 20, 30, 20. Dragging by
    // (9, 9) puts the edges at 59 and 49, which snap to 60 and 50, giving 40 x 30.
    BOOST_TEST(box->handleMouseDown({49, 39}, 0));
    box->handleMouseDrag({58, 48});
    box->handleMouseUp({58, 48});
    desk.viewMan->closeUndoGroup();
    BOOST_TEST(text(box->bounds) == "20 20 40 30");
    // The overlay is drawn on an 80 x 70 white canvas and compared with the stored picture
    // "control_design_handles".
    PX_AGG_Context context(80, 70);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 80, 70});
    box->drawEditOverlay(&context);
    GuiKit::checkGoldenPicture("control_design_handles", context);
}

BOOST_AUTO_TEST_SUITE_END()
