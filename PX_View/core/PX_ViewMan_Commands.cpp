// The view manager's four-character commands: the table that menus offer, and runCommand, which
// menus, buttons and skins call. Links and folders named by a skin are untrusted: they open only
// as an http or https address or an existing folder, always through xdg-open with an argument
// vector, never through a shell.
#include "PX_View/core/PX_ViewMan.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_RootView.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_View_IModalMessageBox.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_FileSystem.h"
#include "platform/PX_Process.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

using namespace PX_ViewCmd;

const PX_ViewMan::CommandRow kCommands[] = {
    {kNextPreset, "next preset"},
    {kPrevPreset, "prev preset"},
    {kUndo, "undo"},
    {kRedo, "redo"},
    {kTransform, "transform"},
    {kArray, "array"},
    {kAlignTop, "align top"},
    {kAlignLeft, "align left"},
    {kAlignRight, "align right"},
    {kAlignBottom, "align bottom"},
    {kWebsite, "go website"},
    {kClearMidiAssigns, "clear all MIDI assigns"},
    {kBoxConfirm, "message box confirm"},
    {kBoxAbort, "message box abort"},
    {kBoxDisagree, "message box disagree"},
    {0, ""},
};

// Offsets beyond this are no sensible move; it keeps the conversion defined.
constexpr int32_t kMaxTransformOffset = 1 << 20;

// An argument xdg-open could take for an option, or that holds no text at all.
bool refusedArgument(const char* text) {
    // A null or empty argument is refused as well as one that starts with '-', since xdg-open
    // could read a leading dash as an option rather than a target.
    return !text || !*text || *text == '-';
}

bool isWebAddress(const char* text) {
    const char* rest = nullptr;
    if (strncasecmp(text, "http://", 7) == 0)
        rest = text + 7;
    else if (strncasecmp(text, "https://", 8) == 0)
        rest = text + 8;
    // rest stays null when neither prefix matched, so any other scheme fails here.
    if (!rest || !*rest || *rest == '/') return false;
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

} // namespace

// Hands out the table above; a row whose code is 0 ends it.
const PX_ViewMan::CommandRow* PX_ViewMan::getCommandTable() {
    return kCommands;
}

// Adds one menu item per row until the zero row. The row's address travels with each item as its
// data, and the const_cast is needed only because addMenuItem takes a non-const pointer.
void PX_ViewMan::addCommandMenuItems(int32_t parent, int32_t value) {
    for (const CommandRow* row = kCommands; row->code; ++row)
        addMenuItem(parent, value, row->text, 0, 0, const_cast<CommandRow*>(row));
}

// Returns 1 when the command was taken and 0 when it was unknown or had nothing to act on. The
// modifiers are the ones enterEvent stored for the event now being handled, so Alt means Alt held
// during that event.
int32_t PX_ViewMan::runCommand(uint32_t code, const char* text) {
    const bool alt = (lastModifiers & PX_Modifier::kAlt) != 0;
    switch (code) {
    case kNextPreset:
        // With Alt, presetStepCount is set before the step, so the interface sees the walk count
        // when it moves to the next preset.
        if (alt) presetStepCount = kPresetWalk;
        if (viewInterface) viewInterface->goNextPreset(text);
        return 1;
    case kPrevPreset:
        if (alt) presetStepCount = -kPresetWalk;
        if (viewInterface) viewInterface->goPreviousPreset(text);
        return 1;
    case kUndo:
        undo();
        return 1;
    case kRedo:
        redo();
        return 1;
    case kTransform:
        // The design tools return their own result, which is 0 when there is no selection or root
        // to work on.
        return transformSelection();
    case kArray:
        return arraySelection();
    case kAlignTop:
        return alignSelection(2);
    case kAlignLeft:
        return alignSelection(12);
    case kAlignRight:
        return alignSelection(24);
    case kAlignBottom:
        return alignSelection(4);
    case kWebsite:
    // kLink and kFolder are not in the menu table and reach this switch only through direct calls.
    // A link with no text falls back to the maker's home page.
    case kLink:
        return openTarget(text && *text ? text : kMakerHomePage, false);
    case kFolder:
        // A folder with no text has no fallback and does nothing.
        return text && *text ? openTarget(text, true) : 0;
    case kClearMidiAssigns:
        clearMidiAssignments();
        return 1;
    case kBoxConfirm:
        return answerMessageBox(&PX_View_IModalMessageBox::onConfirmButtonClicked);
    case kBoxAbort:
        return answerMessageBox(&PX_View_IModalMessageBox::onDisagreeButtonClicked);
    case kBoxDisagree:
        return answerMessageBox(&PX_View_IModalMessageBox::onAbortButtonClicked);
    default:
        return 0;
    }
}

// Calls the chosen handler on the open message box, then closes the box. Returns 0 with no call
// when there is no box or it is already closed.
int32_t PX_ViewMan::answerMessageBox(void (PX_View_IModalMessageBox::*answer)()) {
    PX_View_IModalMessageBox* box = currentMessageBox;
    if (!box || box->isClosed()) return 0;
    (box->*answer)();
    box->close();
    return 1;
}

//--- design tools --------------------------------------------------------------------------------

int32_t PX_ViewMan::transformSelection() {
    // Offsets and percentages are read from the design root, so both a selection and a design root
    // of type PX_RootView are required.
    auto* root = dynamic_cast<PX_RootView*>(designRoot);
    if (!selection || !root) return 0;
    // The offsets are clamped to ±2^20 while they are still integers, so the conversion to float
    // stays exact.
    const auto dx =
        static_cast<float>(std::clamp(root->transformX, -kMaxTransformOffset, kMaxTransformOffset));
    const auto dy =
        static_cast<float>(std::clamp(root->transformY, -kMaxTransformOffset, kMaxTransformOffset));
    const int32_t w = std::clamp(root->transformW, kMinTransformPercent, kMaxTransformPercent);
    const int32_t h = std::clamp(root->transformH, kMinTransformPercent, kMaxTransformPercent);
    // A percentage of 100 on both axes means no scaling. For example w = 150 and h = 100 scales x
    // by 1.5 and leaves y unchanged, after the move.
    const bool scaling = w != 100 || h != 100;
    // Scaling changes the size of every selected control and the rectangles of their subtrees: a
    // resize step for each of them puts each rectangle back whole. A move is undone as a move.
    if (scaling)
        selection->createUndo("scale", 0, true, false);
    else
        selection->createUndo("move");
    // The move always runs, even with zero offsets, so a pure scale still goes through the same
    // undo group that closeUndoGroup ends.
    selection->moveBy(dx, dy, false, true);
    if (scaling)
        selection->scale(static_cast<float>(w) / 100.0f, static_cast<float>(h) / 100.0f, false, true);
    closeUndoGroup();
    return 1;
}

// Extends a master and its clone into a row of cloneArrayCount controls. The spacing is the
// distance from the master to the clone, taken from the current selection.
int32_t PX_ViewMan::arraySelection() {
    auto* root = dynamic_cast<PX_RootView*>(designRoot);
    const PX_ViewControl* master = selection ? selection->getDesignMaster() : nullptr;
    if (!root || !master) return 0;
    // The offset is the selection's position minus the master's. For example a master at x 10 and
    // a clone at x 40 give every new copy a step of 30.
    const PX_Point offset{selection->bounds.x - master->bounds.x, selection->bounds.y - master->bounds.y};
    const int32_t count = std::clamp(root->cloneArrayCount, kMinCloneArray, kMaxCloneArray);
    PX_STD::print("doing %d clones now...", count);
    // The first two of the row exist: the master and its clone.
    for (int32_t made = 2; made < count; ++made) {
        // Each copy is cloned from the current selection. The loop then selects the copy, so the
        // next one is made from the newest copy and lands one more offset along.
        PX_ViewControl* source = selection;
        PX_ViewControl* copy = source ? source->clone(nullptr) : nullptr;
        // When cloning fails the loop stops but the command still returns 1, and copies already
        // made remain.
        if (!copy) {
            PX_STD::print("PX_ViewMan: array stopped, %s was not cloned",
                          source ? source->getName() : "nothing");
            break;
        }
        copy->moveBy(offset.x, offset.y, false, false);
        // Clearing first leaves the new copy as the only selected control.
        selectControl(nullptr, false);
        selectControl(copy, true);
        setFocusControl(copy);
    }
    return 1;
}

int32_t PX_ViewMan::alignSelection(int32_t code) {
    PX_ViewControl* first = selection;
    // At least two controls must be selected. The first one's bounds are the rectangle the others
    // align to, under one "move" undo step.
    if (!first || !first->getNextSelected()) return 0;
    first->createUndo("move");
    const PX_Rect target = first->getBounds();
    first->alignInRect(&target, code, true);
    closeUndoGroup();
    return 1;
}

//--- links and folders ---------------------------------------------------------------------------

int32_t PX_ViewMan::startProgram(const std::vector<std::string>& argv) {
    // A nonzero result is read as an error code by openTarget.
    return PX_Platform::startProgram(argv);
}

// Returns 1 only when xdg-open was started. Returns 0 when the target is refused or the start
// fails, and in both cases the reason is printed.
int32_t PX_ViewMan::openTarget(const char* target, bool folder) {
    const char* kind = folder ? "folder" : "link";
    // Folders must already exist as folders in the file system; links must pass isWebAddress.
    // Either way a target starting with '-' is refused before that check.
    const bool allowed =
        !refusedArgument(target) &&
        (folder ? PX_Platform::objectKind(target) == PX_Platform::kFolder : isWebAddress(target));
    if (!allowed) {
        PX_STD::print("PX_ViewMan: refused to open %s '%s' (%s only)", kind, target ? target : "",
                      folder ? "existing folders" : "http or https addresses");
        return 0;
    }
    // The target is a separate argument vector entry, so no shell splits or expands it.
    if (const int32_t error = startProgram({"xdg-open", target})) {
        PX_STD::print("Error %d opening %s %s", error, kind, target);
        return 0;
    }
    return 1;
}
