/*
 * Implements the skin's root control, together with the view manager's design-grid snapping and
 * edit-mode switch. The root handles three messages and builds the design menu, whose item values
 * put a command number in the high 16 bits over kind 5 in the low bits; performMenuCommand decodes
 * these values to toggle the grid, change spacing or clone mode, flip the design switches, or
 * broadcast tool keys. The settings fields are bound to inspector controls by bindInspectorFields
 * and read by drawLock and snapToGrid, which the view manager reaches through designRoot.
 * setEditMode keeps the skin's top control, the manager's flag and the timer chain in step.
 */
#include "PX_View/core/PX_RootView.h"
#include "PX_View/core/PX_View_Pane.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <typeinfo>

namespace {

// Holds 25 spacings plus a terminator row of value -1; buildEditMenu stops at the first negative
// value, so that extra row is what ends its loop. A spacing item's target points at its row, from
// which performMenuCommand reads the new spacing.
constexpr PX_RootView::GridSpacingRow kGridSpacings[PX_RootView::kNumGridSpacings + 1] = {
    {8, "8px"},   {9, "9px"},   {10, "10px"}, {11, "11px"}, {12, "12px"}, {13, "13px"}, {14, "14px"},
    {15, "15px"}, {16, "16px"}, {17, "17px"}, {18, "18px"}, {19, "19px"}, {20, "20px"}, {21, "21px"},
    {22, "22px"}, {23, "23px"}, {24, "24px"}, {25, "25px"}, {26, "26px"}, {27, "27px"}, {28, "28px"},
    {29, "29px"}, {30, "30px"}, {31, "31px"}, {32, "32px"}, {-1, ""},
};

// The table is indexed by cloneMode. Each text also serves as its menu item's target, and
// performMenuCommand recovers the index by comparing strings.
constexpr char kCloneModeNames[PX_RootView::kNumCloneModes][32] = {
    "empty instance", "Param +1",  "Param +2",  "Param +3",  "Param +4",  "Param +5",
    "Param +6",       "Param +7",  "Param +8",  "Param +9",  "Param +10", "Param +11",
    "Param +12",      "Param +13", "Param +14", "Param +15", "Param +16", "next Module",
};

// The grid switch's names for 0 and 1.
constexpr char kGridSwitchNames[2][32] = {"off", "on"};

// The six listener declarations: the editor-wide settings the root view redraws for.
constexpr int32_t kFloatKinds[] = {k_float};
constexpr int32_t kIntegerKinds[] = {k_integer};
// These are passed to init; listenerChanged invalidates on any of them, whatever the index or
// value.
constexpr PX_PortDefinition kListeners[] = {
    {0, "Gamma", 1, kFloatKinds},        {1, "FontGamma", 1, kFloatKinds}, {2, "FontWeight", 1, kFloatKinds},
    {3, "FontRenderer", 1, kFloatKinds}, {4, "FontFace", 1, kFloatKinds},  {5, "GridSize", 1, kIntegerKinds},
};

// The key texts of the design menu's tool and history items.
struct ToolItem {
    const char* text;
    const char* key;
};
// Each tool and history entry becomes a kToolItem whose target is the key text; choosing it
// broadcasts that text as a kKeyText message.
constexpr ToolItem kTools[] = {
    {"Inspector", "i"}, {"ColurLab", "c"}, {"TreeView", "t"}, {"Transform", "x"}, {"ShapeLab", "s"},
};
constexpr ToolItem kHistory[] = {
    {"Undo", "@u"}, {"Redo", "@r"}, {"Delete Selection", "\b"}, {"+", "+"}, {"-", "-"},
};

// Menu targets are void*, so const is cast away to pass the constant table entries;
// performMenuCommand reads them back through the target.
void* asTarget(const void* text) {
    return const_cast<void*>(text);
}

} // namespace

const PX_RootView::GridSpacingRow* PX_RootView::getGridSpacingTable() {
    return kGridSpacings;
}

const char (*PX_RootView::getCloneModeNames())[32] {
    return kCloneModeNames;
}

PX_RootView::PX_RootView(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
    setName("root");
    // Only the listener count and table are supplied; the other slots are zero, null or false.
    init(0, 0, nullptr, static_cast<int32_t>(std::size(kListeners)), kListeners, 0, nullptr, 0, nullptr,
         false);
    // The root starts locked, not resizable and in edit mode.
    setFlags(PX_ControlFlag::kEditMode | PX_ControlFlag::kLocked | PX_ControlFlag::kNoResize, true);
    clipsChildrenFlag = true;
}

//--- messages ------------------------------------------------------------------------------------

void PX_RootView::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    case PX_ViewMsg::kWriteProperties: // '!'
        // The control base writes them in edit mode; the root's settings go with every skin.
        if ((flags & PX_ControlFlag::kEditMode) == 0) {
            writeProperties(static_cast<PX_VirtualFile*>(pointer));
            PX_STD::print("RootControl outputs properties anyway :-p");
        }
        break;
    case '7':
        toggleGrid();
        break;
    case '?':
        bindInspectorFields();
        break;
    default:
        break;
    }
    // Every message, whether handled above or not, still reaches the base.
    PX_ViewControl::receive(sender, message, argument, pointer);
}

void PX_RootView::toggleGrid() {
    // showGrid is kept at 0 or 1, matching the 0-to-1 range that bindInspectorFields gives the
    // grid switch.
    showGrid = showGrid ? 0 : 1;
    if (viewMan) {
        // Status record 0 receives the grid state and spacing, for example "Grid ON" and "pix:
        // 20".
        if (PX_StatusRecord* record = viewMan->getStatusRecord(0)) {
            record->owner = this;
            PX_STD::StrncpyWhole(record->title, showGrid ? "Grid ON" : "Grid OFF", sizeof record->title);
            std::snprintf(record->detail, sizeof record->detail, "pix: %.0f",
                          static_cast<double>(gridSpacing));
        }
    }
    invalidate();
    // The record is shown after the redraw request even when getStatusRecord returned none.
    if (viewMan) viewMan->showStatusRecord(0, false);
}

void PX_RootView::bindInspectorFields() {
    // The inspector controls are looked up from the view manager's root control, which may be a
    // different control from this view.
    PX_ViewControl* top = viewMan ? viewMan->getRootControl() : nullptr;
    if (!top) return;
    struct Field {
        const char* name;
        const char* label;
        int32_t* target;
        const char (*names)[32];
        int32_t minimum;
        int32_t maximum;
    };
    // Each row names an inspector control, an optional label, the field it edits, optional value
    // names and the allowed range.
    const Field fields[] = {
        {"*i*GridMenu", "Grid px", &gridSpacing, nullptr, 8, 32},
        {"*i*GridSwitch", "show Grid", &showGrid, kGridSwitchNames, 0, 1},
        {"*i*TF_x", nullptr, &transformX, nullptr, -100, 100},
        {"*i*TF_y", nullptr, &transformY, nullptr, -100, 100},
        {"*i*TF_w", nullptr, &transformW, nullptr, 25, 400},
        {"*i*TF_h", nullptr, &transformH, nullptr, 25, 400},
        {"*i*CloneMode", nullptr, &cloneMode, kCloneModeNames, 0, kNumCloneModes - 1},
        {"*i*CloneArray", nullptr, &cloneArrayCount, nullptr, 2, 16},
    };
    // A control that findByName32 does not find, or that is not a PX_ViewControl, is skipped; a
    // found one is bound to the field's address with its names and range.
    for (const Field& field : fields)
        if (auto* control = dynamic_cast<PX_ViewControl*>(top->findByName32(field.name)))
            control->bindNumber(this, field.label, field.target, field.names, field.minimum, field.maximum);
}

//--- the design menu -----------------------------------------------------------------------------

bool PX_RootView::buildEditMenu(PX_Point point, bool topLevel) {
    // Without a view manager no menu can be built, and false is returned.
    if (!viewMan) return false;
    // A top-level call begins a design-owner menu titled "root"; a nested call adds its items to a
    // menu begun elsewhere.
    if (topLevel) {
        viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
        viewMan->addMenuItem(0, 0, "root", 0, 0, nullptr);
    }
    // The base's items come first, added without showing the menu.
    PX_ViewControl::buildEditMenu(point, false);

    constexpr uint32_t kCheckable = PX_MenuFlag::kCheckable;
    constexpr uint32_t kChecked = PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked;
    auto separator = [this] { viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr); };
    auto item = [this](int32_t parent, int32_t value, const char* text, uint32_t itemFlags,
                       const void* target) {
        viewMan->addMenuItem(parent, value, text, 0, itemFlags, asTarget(target));
    };

    separator();
    item(0, kShowGridItem, "show Grid", showGrid ? kChecked : kCheckable, nullptr);
    const int32_t spacings = viewMan->addSubMenu(0, "Grid Spacing", 0);
    // The loop ends at the terminator row. Only the row equal to gridSpacing gets flags (checked);
    // the others get 0.
    for (const GridSpacingRow* row = kGridSpacings; row->value >= 0.0f; ++row)
        item(spacings, kGridSpacingItem, row->text,
             row->value == static_cast<float>(gridSpacing) ? kChecked : 0, row);
    item(0, kHistoryItem, "Construction History", viewMan->isConstructionHistoryOn() ? kChecked : kCheckable,
         nullptr);
    item(0, kLiveScaleItem, "Live Scale", viewMan->isLiveScaleOn() ? kChecked : kCheckable, nullptr);
    item(0, kFirstClickItem, "First Click", viewMan->isFirstClickOn() ? kChecked : kCheckable, nullptr);

    separator();
    const int32_t cloning = viewMan->addSubMenu(0, "Cloning", 0);
    // The clone modes follow the same pattern; each item's target is its own name text.
    for (int32_t i = 0; i < kNumCloneModes; ++i)
        item(cloning, kCloneModeItem, kCloneModeNames[i], i == cloneMode ? kChecked : 0, kCloneModeNames[i]);

    separator();
    // In edit mode the menu offers saving and leaving; otherwise it offers only the return to edit
    // mode.
    if (viewMan->isEditMode()) {
        item(0, kSaveItem, "save changes", 0, nullptr);
        separator();
        item(0, kEditModeItem, "check out", 0, nullptr);
    } else {
        item(0, kEditModeItem, "back to edit", 0, nullptr);
    }

    separator();
    for (const ToolItem& tool : kTools) item(0, kToolItem, tool.text, 0, tool.key);
    separator();
    for (const ToolItem& step : kHistory) item(0, kToolItem, step.text, 0, step.key);

    return topLevel ? viewMan->showMenu(0) : true;
}

bool PX_RootView::performMenuCommand(PX_Point point, int32_t menuValue, int32_t index, void* item) {
    // Index 0 means nothing was chosen.
    if (index == 0) return true;
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // A missing record or manager, another owner, or a kind other than 5 all go to the base.
    if (!record || !viewMan || menuValue != PX_MenuFlag::kDesignOwner ||
        (record->value & 0xFFFF) != kCommandKind)
        return PX_ViewControl::performMenuCommand(point, menuValue, index, item);
    // This holds for values of 0xB0000 and above, so kind-5 values beyond kToolItem are swallowed.
    // For example, 0xB0005 - 0x10000 = 0xA0005, which is at least 0xA0000, so true is returned
    // with no action.
    if (record->value - 0x10000 >= 0xA0000) return true;
    switch (record->value) {
    case kShowGridItem:
        showGrid = showGrid ? 0 : 1;
        invalidate();
        return true;
    case kGridSpacingItem:
        // The spacing comes from the row the item points at. The view is redrawn only when the
        // grid is visible, because only then does the spacing show.
        if (const auto* row = static_cast<const GridSpacingRow*>(record->target)) {
            gridSpacing = static_cast<int32_t>(row->value);
            if (showGrid) invalidate();
        }
        return true;
    case kSaveItem:
        viewMan->saveScript(nullptr);
        return true;
    case kEditModeItem:
        viewMan->setEditMode(!viewMan->isEditMode());
        return true;
    case kCloneModeItem: {
        const auto* chosen = static_cast<const char*>(record->target);
        // The chosen text is matched against the names; a null target or an unmatched text leaves
        // cloneMode unchanged.
        for (int32_t i = 0; chosen && i < kNumCloneModes; ++i) {
            if (std::strcmp(chosen, kCloneModeNames[i]) != 0) continue;
            cloneMode = i;
            PX_STD::print("cloning mode %s", kCloneModeNames[i]);
            viewMan->setCloneMode(i);
            invalidate();
        }
        return true;
    }
    case kHistoryItem:
        viewMan->setConstructionHistory(!viewMan->isConstructionHistoryOn());
        return true;
    case kLiveScaleItem:
        viewMan->setLiveScale(!viewMan->isLiveScaleOn());
        return true;
    case kFirstClickItem:
        viewMan->setFirstClick(!viewMan->isFirstClickOn());
        return true;
    case kToolItem: {
        // The target is the tool's key text, for example "x" for Transform or "@u" for Undo; it is
        // broadcast unchanged.
        auto* key = static_cast<char*>(record->target);
        if (!key) return true;
        if (std::strcmp(key, "i") == 0) PX_STD::print("fake inspector i pressed");
        broadcast(0, PX_ViewMsg::kKeyText, 0, key);
        return true;
    }
    default:
        return PX_ViewControl::performMenuCommand(point, menuValue, index, item);
    }
}

//--- drawing -------------------------------------------------------------------------------------

void PX_RootView::drawEditOverlay(PX_Context* context) {
    // Nothing is drawn in run mode; the test uses the root's own flags.
    if (!context || (flags & PX_ControlFlag::kEditMode) == 0) return;
    // The skin's top control is drawn over the surface next: when it is a pane that paints every
    // pixel of the context opaquely (a whole repaint), nothing of the surface would show.
    auto* top = dynamic_cast<PX_View_Pane*>(firstChild);
    // The typeid test excludes subclasses, so the surface is skipped only for a plain PX_View_Pane
    // that covers the context.
    if (top && typeid(*top) == typeid(PX_View_Pane) && top->coversContext(*context)) return;
    // The rectangle is inset by half a pixel and shrunk by one, so the 1-pixel frame falls on
    // pixel centres inside the bounds.
    const PX_Rect surface{bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f};
    context->setPaintColour(kSurfaceColour);
    context->fillRect(surface);
    context->setPaintColour(kSurfaceFrameColour);
    context->drawRect(surface, 1.0f);
}

void PX_RootView::drawLock(PX_Context* context) {
    // No grid is drawn outside edit mode, while hidden, or with a zero or negative spacing, which
    // would otherwise divide the bounds below.
    if (!context || (flags & PX_ControlFlag::kEditMode) == 0 || !showGrid || gridSpacing <= 0) return;
    const auto g = static_cast<float>(gridSpacing);
    const float left = bounds.x + 0.5f, top = bounds.y + 0.5f;
    // Every fourth line counted from the edge is drawn in the strong colour; with spacing 20 that
    // is every 80 pixels.
    const auto shade = [context](int32_t line) {
        context->setPaintColour(line % 4 == 0 ? kStrongGridColour : kGridColour);
    };
    // Lines start at i=1 and stop before the far edge, so neither edge gets one. With width 100
    // and spacing 20, lines fall at 20, 40, 60 and 80.
    for (int32_t i = 1; static_cast<float>(i) < bounds.w / g; ++i) {
        const float x = left + static_cast<float>(i) * g;
        shade(i);
        context->drawLine({x, top}, {x, top + bounds.h}, 1.0f);
    }
    for (int32_t j = 1; static_cast<float>(j) < bounds.h / g; ++j) {
        const float y = top + static_cast<float>(j) * g;
        shade(j);
        context->drawLine({left, y}, {left + bounds.w, y}, 1.0f);
    }
}

//--- snapping ------------------------------------------------------------------------------------

bool PX_RootView::snapToGrid(PX_Point point, PX_Point* offset) {
    if (!showGrid || !offset || gridSpacing <= 0) return false;
    const auto g = static_cast<float>(gridSpacing);
    const auto snap = [g](float coordinate, float* out) {
        // r is the distance from the grid line at or toward zero from the coordinate. With spacing
        // 20, x 43 gives r 3 and offset -3, landing on 40; x 57 gives r 17 and does not snap; x
        // -43 gives r -3 and offset 3.
        const float r = coordinate - std::trunc(coordinate / g) * g;
        // NaN fails this test as well, so it never snaps.
        if (!(std::fabs(r) < kSnapDistance)) return false;
        *out = -r;
        return true;
    };
    // Both axes are always tried, because the calls come before the || that combines them.
    const bool x = snap(point.x, &offset->x);
    const bool y = snap(point.y, &offset->y);
    return x || y;
}

//--- the view manager's design-mode side ---------------------------------------------------------

bool PX_ViewMan::snapToDesignGrid(PX_Point point, PX_Point* offset) {
    // Snapping happens only when designRoot is a PX_RootView; otherwise the answer is false and
    // the offset is untouched.
    auto* root = dynamic_cast<PX_RootView*>(designRoot);
    return root && root->snapToGrid(point, offset);
}

void PX_ViewMan::snapToDesignGrid(PX_Rect* target) {
    if (!target) return;
    PX_Point offset;
    // Only the rectangle's top-left corner is snapped; its width and height are kept.
    if (snapToDesignGrid(PX_Point{target->x, target->y}, &offset)) {
        target->x += offset.x;
        target->y += offset.y;
    }
}

void PX_ViewMan::setEditMode(bool on) {
    // The skin's top control is the design root's first child; it is switched only when its
    // edit-mode flag differs from the request.
    auto* top = designRoot ? dynamic_cast<PX_ViewControl*>(designRoot->firstChild) : nullptr;
    if (top) {
        const bool inEditMode = (top->getFlags() & PX_ControlFlag::kEditMode) != 0;
        if (on != inEditMode) top->setEditMode(on, true);
    }
    editMode = on;
    // Controls in edit mode get no timer ticks.
    updateTimerChain();
    // The redraw goes out even when there is no top control to switch.
    if (designRoot) designRoot->invalidate();
}
