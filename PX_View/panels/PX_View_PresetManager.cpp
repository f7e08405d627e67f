/*
 * Two preset panels share the PX_View_PresetPanel base, which handles the label properties, the
 * background and a vertical scrollbar: the preset manager shows a list's folder tree, and the
 * preset selector shows the presets of the current folder in one or more columns. Neither panel
 * keeps a copy of the list. Each draw and each hit test asks the provider from bridge() for the
 * records by the panel's list name. Pointers a panel keeps between events (dropHighlight,
 * clickedPreset) are cleared by forgetListRecords when the list name changes or a folder-changed
 * message arrives. The manager selects, collapses and creates folders, keeps its expansion level
 * as an editor preference, and takes dropped preset files, which it copies later in timer(). The
 * selector loads presets, selects them with Alt or Shift, tags favourites and junk, drags file
 * paths out and converts presets to the save format. Both read and write the file-wide show-junk
 * flag and new-folder text.
 */
#include "PX_View/panels/PX_View_PresetManager.h"

#include "PX_Files/PX_File.h"
#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_IModalMessageBox.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/ModulePresetList.h"
#include "Presets/PresetFilters.h"
#include "Presets/PresetFolder.h"
#include "Presets/PresetListItem.h"
#include "platform/PX_FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The broadcast mask convert() uses to send its list-changed and preset-changed messages to every
// object under the root control.
constexpr uint32_t kAllObjects = 0xFFFFFFFFu;
// Paint colour used by setTextColour when the requested colour slot holds no colour.
constexpr uint32_t kOpaqueBlack = 0x000000FFu;
// Buffer length given to writer->fprintf for each PROPERTY line written to the skin.
constexpr int kPropertyLine = 512;
// Low 16 bits of every menu value these panels add; performMenuCommand passes any item whose low
// half differs to the base control.
constexpr int32_t kOwnCommand = 5;
constexpr int32_t kPresetFileDrag = 1;
// The single port "MPreset" takes text values; the selector writes the loaded preset's name into
// port 0 of itself and of its linked control.
constexpr int32_t kTextKinds[] = {static_cast<int32_t>(PX_ComplexType::kText)};
constexpr PX_PortDefinition kPresetPorts[] = {{0, "MPreset", 1, kTextKinds}};

// Colour slot names handed to init together with their count, 6; the trailing five are the text,
// highlight and scrollbar colours.
constexpr char kManagerColours[][32] = {
    "PresetManagerBackground", "Text", "HiliteBack", "HiliteText", "ScrollBorder", "ScrollBar"};
constexpr char kManagerGraphics[][32] = {"PresetManagerBackground"};
// The selector's 14 colour slots add text and background colours, plain and highlighted, for
// favourite and junk presets.
constexpr char kSelectorColours[][32] = {"PresetSelectorBackground",
                                         "Text",
                                         "HiliteBack",
                                         "HiliteText",
                                         "ScrollBorder",
                                         "ScrollBar",
                                         "FavText",
                                         "FavHiliteText",
                                         "FavBack",
                                         "FavHiliteBack",
                                         "JunkText",
                                         "JunkHiliteText",
                                         "JunkBack",
                                         "JunkHiliteBack"};
// Background graphic plus the two icons drawPresetRow places at the left of favourite and junk
// rows.
constexpr char kSelectorGraphics[][32] = {"PresetSelectorBackground", "FavIcon", "JunkIcon"};
// Section, key and id of the preference that holds the manager's expansion level as one of the
// kExpansionLevelNames texts.
constexpr const char* kExpansionSection = "PresetManager";
constexpr const char* kExpansionKey = "Folder Expansion Level";
constexpr int32_t kExpansionId = 1;
constexpr int32_t kExpansionKind = 1;
// Tag names passed to tagPreset and tagSelectedPresets when presets are marked or unmarked.
constexpr const char* kFavourites = "Favourites";
constexpr const char* kJunk = "Junk";
// formatName returns this text for the NKS save format, and convert() compares against it to
// decide whether to show the rescan notice.
constexpr const char* kNKSFormatName = "nksf";

// A null on either side counts as unequal, so is(nullptr, nullptr) is false.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Puts the command index in the high 16 bits and the command in the low 16 bits: menuValue(3, 5)
// is 196613, and performMenuCommand gets back 5 with value & 0xFFFF and 3 with value >> 16.
constexpr int32_t menuValue(int32_t index, int32_t command) {
    return index * 65536 + command;
}

// Half-open test: a point on the right or bottom edge is outside, so rectangles stacked next to
// each other never both match.
bool contains(const PX_Rect& r, PX_Point p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// The process-wide state of the panels: the selectors' show-Junk flag and the managers' new-folder
// text.
bool showJunkPresets = false;
// One buffer for every manager: beginTextInput writes the entered folder name here, and
// finishNewFolder reads it back.
char newFolderText[PX_View_PresetManager::kFolderNameSize] = {};

//--- folders --------------------------------------------------------------------------------------

bool hasChildren(const PresetFolder* folder) {
    // The folders form one list in order, with a depth for each entry; a folder has children
    // exactly when the entry after it is deeper.
    return folder && folder->getNext() && folder->getNext()->getDepth() > folder->getDepth();
}

// The next folder that is shown: the folders inside a collapsed folder are passed over.
PresetFolder* nextShownFolder(const PresetFolder* folder) {
    // From a collapsed folder, every following deeper entry is skipped, so the walk lands on the
    // next sibling or on a shallower folder.
    PresetFolder* next = folder->getNext();
    if (folder->isCollapsed())
        while (next && next->getDepth() > folder->getDepth()) next = next->getNext();
    return next;
}

// The shown folder at a row from the first; none beyond the shown ones.
PresetFolder* shownFolderAt(PresetFolder* first, int32_t row) {
    // Row 0 is the first folder; each step goes through nextShownFolder, so rows count only shown
    // folders, and a row past the end gives null.
    PresetFolder* folder = first;
    for (int32_t i = 0; folder && i < row; ++i) folder = nextShownFolder(folder);
    return folder;
}

//--- presets --------------------------------------------------------------------------------------

PresetListItem* firstShownPreset(PresetListItem* items) {
    // A junk item at the head is passed over while junk is hidden; every later step goes through
    // nextShownPreset, which hands the flag to getNext.
    if (items && items->isJunk() && !showJunkPresets) return items->getNext(false);
    return items;
}

PresetListItem* nextShownPreset(const PresetListItem* item) {
    // All preset walks in the selector go through here, so the show-junk flag decides whether junk
    // presets take rows, get counted and get selected.
    return item->getNext(showJunkPresets);
}

// The label of a row: the name of a native preset, else the name with the format it has.
std::string presetLabel(const PresetListItem* preset, bool multiColumn) {
    // Native "pxt" presets show the bare name; other known formats get a tag, so "Pad" with "fxp"
    // becomes "Pad (VST)". "nksf" is tagged "(NKS)" only in multi-column mode; a single column
    // shows "Pad.nksf".
    const char* name = preset->getName();
    const char* extension = preset->getExtension();
    // Room for the name, the extension and the added tag text.
    char text[PresetListItem::kNameSize + PresetListItem::kExtensionSize + 16];
    if (is(extension, "pxt"))
        PX_STD::Sprintf(text, sizeof text, "%s", name);
    else if (is(extension, "aupreset"))
        PX_STD::Sprintf(text, sizeof text, "%s (AU)", name);
    else if (is(extension, "vstpreset"))
        PX_STD::Sprintf(text, sizeof text, "%s (VST3)", name);
    else if (is(extension, "fxp"))
        PX_STD::Sprintf(text, sizeof text, "%s (VST)", name);
    else if (is(extension, "nksf") && multiColumn)
        PX_STD::Sprintf(text, sizeof text, "%s (NKS)", name);
    else
        PX_STD::Sprintf(text, sizeof text, "%s.%s", name, extension);
    return text;
}

std::string fullPath(const PresetListItem* preset) {
    // A preset without a file gives an empty path; getDragData then adds only a separator for it.
    return preset->getFile() ? preset->getFile()->systemPath() : std::string();
}

int32_t ceilDivide(int32_t a, int32_t b) {
    // Rounds up: ceilDivide(10, 3) is 4. A divisor of zero or less gives 0 instead of dividing.
    return b > 0 ? (a + b - 1) / b : 0;
}

} // namespace

//--- what both panels share -----------------------------------------------------------------------

PX_View_PresetPanel::PX_View_PresetPanel(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {}

// A null name becomes an empty one. Pointers into the old list's records are dropped because the
// next draw reads a different list.
void PX_View_PresetPanel::setListName(const char* name) {
    PX_STD::StrncpyWhole(listName, name ? name : "", kListNameSize);
    forgetListRecords();
    invalidate();
}

void PX_View_PresetPanel::setLabelText(const char* text) {
    // The length given includes the terminator, so at most kMaxLabelText characters are kept.
    PX_STD::StrncpyWhole(labelText, text ? text : "", kMaxLabelText + 1);
    invalidate();
}

void PX_View_PresetPanel::setLabelTextSize(float size) {
    labelTextSize = size;
    invalidate();
}

void PX_View_PresetPanel::setLabelTextAlignment(int32_t alignment) {
    labelTextAlignment = alignment;
    invalidate();
}

void PX_View_PresetPanel::setLabelTextVAlignment(int32_t alignment) {
    labelTextVAlignment = alignment;
    invalidate();
}

void PX_View_PresetPanel::setLabelTextVOffset(float offset) {
    labelTextVOffset = offset;
    invalidate();
}

// The label PROPERTY lines follow the base control's own lines, and are left out when the control
// has no prototype. Sizes and offsets are written with two decimals.
void PX_View_PresetPanel::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    if (!writer || !getPrototype()) return;
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='labeltext' id='%d' value='%s'", name, 0,
                    labelText);
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='labelTextAlignment' id='%d' value='%d'",
                    name, 0, labelTextAlignment);
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='labelTextVAlignment' id='%d' value='%d'",
                    name, 0, labelTextVAlignment);
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='labelTextSize' id='%d' value='%.2f'", name,
                    0, static_cast<double>(labelTextSize));
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='labelTextVOffset' id='%d' value='%.2f'",
                    name, 0, static_cast<double>(labelTextVOffset));
}

void PX_View_PresetPanel::setProperty(const char* propertyName, int32_t id, const char* value) {
    // The base sees every property first; this method adds only the label names, and labeltext is
    // stored without any checks.
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    if (is(propertyName, "labeltext")) {
        PX_STD::StrncpyWhole(labelText, value, kMaxLabelText + 1);
        return;
    }
    // Alignments are 0 to 2; sizes and offsets must be numbers (a skin's "nan" is refused).
    int32_t whole = 0;
    float number = 0.0f;
    // A value sscanf cannot read leaves the field unchanged. Alignments are clamped, so "5"
    // becomes 2 and "-1" becomes 0.
    if (is(propertyName, "labelTextAlignment") && std::sscanf(value, "%d", &whole) == 1)
        labelTextAlignment = std::clamp(whole, 0, 2);
    else if (is(propertyName, "labelTextVAlignment") && std::sscanf(value, "%d", &whole) == 1)
        labelTextVAlignment = std::clamp(whole, 0, 2);
    else if (is(propertyName, "labelTextSize") && std::sscanf(value, "%f", &number) == 1 &&
             std::isfinite(number))
        labelTextSize = number;
    else if (is(propertyName, "labelTextVOffset") && std::sscanf(value, "%f", &number) == 1 &&
             std::isfinite(number))
        labelTextVOffset = number;
}

// The clone receives the four label layout values through the setters, each of which also
// invalidates the copy.
PX_ViewControl* PX_View_PresetPanel::clone(PX_ViewControl* newParent) {
    PX_ViewControl* made = PX_ViewControl::clone(newParent);
    if (auto* copy = dynamic_cast<PX_View_PresetPanel*>(made)) {
        copy->setLabelTextSize(labelTextSize);
        copy->setLabelTextAlignment(labelTextAlignment);
        copy->setLabelTextVAlignment(labelTextVAlignment);
        copy->setLabelTextVOffset(labelTextVOffset);
    }
    return made;
}

// Every preset and folder access goes through this provider, and each caller handles a null
// result.
PX_View_Interface* PX_View_PresetPanel::bridge() const {
    return getProvider();
}

// Falls back to opaque black so that text is still drawn when the slot is empty.
void PX_View_PresetPanel::setTextColour(PX_Context* context, int32_t slot) const {
    PX_Colour* colour = getColour(slot);
    if (colour)
        context->setPaintColour(colour);
    else
        context->setPaintColour(kOpaqueBlack);
}

// Fills a slot only when it is empty and a view manager exists, using the manager's colour named
// "black"; both constructors call it for the text slot.
void PX_View_PresetPanel::fillEmptyTextSlot(int32_t slot) {
    if (!getColour(slot) && viewMan) setColour(viewMan->findColour("black"), slot);
}

// Sets the font size for all text drawn after it in this pass. Graphic 0 is drawn first and the
// slot's colour is filled over it, so a skin that sets both gets the colour on top.
void PX_View_PresetPanel::drawBackground(PX_Context* context, int32_t slot) {
    context->setFontSize(labelTextSize);
    if (PX_Graphic* graphic = getGraphic(0))
        graphic->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (PX_Colour* colour = getColour(slot)) {
        context->setPaintColour(colour);
        context->fillRect(bounds);
    }
}

// The frame is 11 wide and inset 2.5 at the top and bottom. The thumb takes visible/total of the
// travel, and the returned step is the thumb movement for one row. Example: a frame height of 195
// gives a travel of 194; with 12 of 48 rows the thumb is 48.5 tall and the step is (194-48.5)/36,
// about 4.04. Callers only draw the bar when total exceeds visible.
float PX_View_PresetPanel::drawVerticalScrollbar(PX_Context* context, float frameX, int32_t visible,
                                                 int32_t total, int32_t first, PX_Rect& frame,
                                                 PX_Rect& thumb) {
    frame = {frameX, bounds.y + 2.5f, 11.0f, bounds.h - 5.0f};
    if (PX_Colour* border = getColour(kScrollBorderSlot)) context->setPaintColour(border);
    context->drawRect(frame, 1.0f);
    const float travel = frame.h - 1.0f;
    const float thumbHeight = static_cast<float>(visible) / static_cast<float>(total) * travel;
    const float step = (travel - thumbHeight) / static_cast<float>(total - visible);
    thumb = {frame.x + 0.5f, frame.y + 0.5f + static_cast<float>(first) * step, 10.0f, thumbHeight};
    if (PX_Colour* bar = getColour(kScrollBarSlot)) context->setPaintColour(bar);
    context->fillRect(thumb);
    return step;
}

//=== the preset manager ==============================================================================

const char PX_View_PresetManager::kExpansionLevelNames[kNumExpansionLevels][32] = {
    "top level only", "one down", "two down", "three down", "all levels"};

// The serial number makes each name distinct, and the name is also the first label text.
PX_View_PresetManager::PX_View_PresetManager(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_View_PresetPanel(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "PresetManager %d", serialNumber);
    setLabelText(name);
    init(0, 1, kPresetPorts, 0, nullptr, 6, kManagerColours, 1, kManagerGraphics, false);
    fillEmptyTextSlot(kText);
    visible = true;
    const char* stored =
        viewMan ? viewMan->getPreference(kExpansionSection, kExpansionKey, kExpansionId) : nullptr;
    // With no stored preference the level is 0, top level only; a stored text that is not one of
    // the names gives levelOfText's -1.
    expansionLevel = stored ? levelOfText(stored) : 0;
}

PX_View_PresetManager::~PX_View_PresetManager() = default;

PX_ViewControl* PX_View_PresetManager::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_PresetManager(viewManager, rect);
}

const PX_ControlPrototype* PX_View_PresetManager::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("PresetManager");
}

// Returns the index of the matching level name, or -1 when no name matches.
int32_t PX_View_PresetManager::levelOfText(const char* text) {
    for (int32_t i = 0; i < kNumExpansionLevels; ++i)
        if (is(text, kExpansionLevelNames[i])) return i;
    return -1;
}

// The drop highlight points into folder records that a rescan or a list change replaces.
void PX_View_PresetManager::forgetListRecords() {
    dropHighlight = nullptr;
}

//--- drawing ----------------------------------------------------------------------------------------

void PX_View_PresetManager::draw(PX_Context* context) {
    if (!context) return;
    drawBackground(context, kBackground);
    setTextColour(context, kText);
    const float x = bounds.x, y = bounds.y, h = bounds.h;
    // One row per 16 units of height, truncated: a height of 200 gives 12 rows.
    visibleRows = static_cast<int32_t>(h * 0.0625f);
    // The width is truncated to whole units before the scroll column is taken off, so text and
    // highlight never reach into the bar's column.
    const float rowWidth = static_cast<float>(static_cast<int32_t>(bounds.w) - kScrollColumnWidth);
    PX_View_Interface* provider = bridge();
    PresetFolder* first = provider ? provider->getPresetRootFolder(getListName()) : nullptr;
    scrollbarDrawn = false;
    if (!first) {
        PX_STD::print("presetFolders is NULL\n");
        return;
    }
    // Counts only shown folders, so rows inside collapsed folders do not make the list scroll.
    numShownFolders = countPresetFolders(first, false);
    // Pulls the first row back so the last screen has no empty rows: with 30 shown folders, 12
    // visible rows and a first row of 25, the first row becomes 18.
    if (numShownFolders - firstVisibleRow < visibleRows)
        firstVisibleRow = std::max(0, numShownFolders - visibleRows);
    PresetFolder* current = provider->getCurrentPresetFolder(getListName());
    const bool scrolls = numShownFolders > visibleRows;
    context->pushClip();
    // While a scrollbar is needed, folder text is clipped short of its column.
    context->clipRect({x, y, scrolls ? bounds.w - kScrollColumnWidth : bounds.w, h});
    float rowY = y + labelTextVOffset;
    int32_t row = 0;
    // The walk starts at the first folder, so rows above the scroll position are stepped over by
    // the continue, and the loop stops after the last visible row.
    for (PresetFolder* folder = first; folder && row < firstVisibleRow + visibleRows;
         folder = nextShownFolder(folder), ++row) {
        if (row < firstVisibleRow) continue;
        int32_t textSlot = kText;
        // The highlight fill sits 3 below the row top and is 15 tall; the text switches to the
        // highlight colour only when that slot is set.
        if (folder == current) {
            if (PX_Colour* back = getColour(kHiliteBack)) {
                context->setPaintColour(back);
                context->fillRect({x, rowY + 3.0f, rowWidth, 15.0f});
            }
            if (getColour(kHiliteText)) textSlot = kHiliteText;
        }
        setTextColour(context, textSlot);
        // Outlines the folder that a preset-file drag would drop into.
        if (folder == dropHighlight) context->drawRect({x + 0.5f, rowY + 3.5f, rowWidth - 1.0f, 14.0f}, 1.0f);
        const float indent = x + static_cast<float>(folder->getDepth()) * kIndent;
        // A filled square marks a collapsed parent and an outlined one an open parent; leaves get
        // no marker.
        if (hasChildren(folder)) {
            if (folder->isCollapsed())
                context->fillRect({indent + 2.0f, rowY + 5.0f, 8.0f, 8.0f});
            else
                context->drawRect({indent + 2.5f, rowY + 5.5f, 7.0f, 7.0f}, 1.0f);
        }
        // The name starts 16 to the right of the indent, past the expander; a vertical alignment
        // of 1 is passed on as the centred flag.
        context->drawText(folder->getDisplayName(), {indent + 16.0f, rowY, rowWidth, kRowHeight},
                          labelTextAlignment, labelTextVAlignment == 1);
        rowY += kRowHeight;
    }
    // Reset on every draw so that mouseDown and mouseDrag ignore the thumb when this draw shows no
    // scrollbar.
    rowStep = 0.0f;
    if (scrolls) {
        // The list clip is replaced with the whole bounds, because the bar lies in the column the
        // list clip left out.
        context->popClip();
        context->pushClip();
        context->clipRect(bounds);
        rowStep = drawVerticalScrollbar(context, x + rowWidth + 2.5f, visibleRows, numShownFolders,
                                        firstVisibleRow, scrollFrame, scrollThumb);
        scrollbarDrawn = true;
    }
    context->popClip();
}

//--- folders ------------------------------------------------------------------------------------------

PresetFolder* PX_View_PresetManager::folderAtPoint(PX_Point point) {
    // visibleRows is recomputed here so that hit tests before the first draw still see the height.
    // A point maps to the row under it counted from the first visible row and is checked against
    // the shown count.
    visibleRows = static_cast<int32_t>(bounds.h * 0.0625f);
    PX_View_Interface* provider = bridge();
    PresetFolder* first = provider ? provider->getPresetRootFolder(getListName()) : nullptr;
    if (!first) return nullptr;
    const int32_t row = firstVisibleRow + static_cast<int32_t>((point.y - bounds.y) / kRowHeight);
    if (row < 0 || row >= countPresetFolders(first, false)) return nullptr;
    return shownFolderAt(first, row);
}

// Walks backwards from the current folder: each earlier folder shallower than the last one found
// is the next ancestor up, and a collapsed ancestor means the current folder is hidden. At depth
// 2, earlier entries at depth 2 or more are skipped, the first at depth 1 is the parent, and the
// first at depth 0 after it is the grandparent.
bool PX_View_PresetManager::isCurrentFolderShown() {
    PX_View_Interface* provider = bridge();
    PresetFolder* first = provider ? provider->getPresetRootFolder(getListName()) : nullptr;
    if (!first) {
        PX_STD::print("presetFolders is NULL\n");
        return false;
    }
    PresetFolder* current = provider->getCurrentPresetFolder(getListName());
    if (!current) {
        PX_STD::print("currentFolder is NULL\n");
        return false;
    }
    int32_t depth = current->getDepth();
    for (PresetFolder* folder = current->getPrevious(); folder && depth > 0; folder = folder->getPrevious()) {
        if (folder->getDepth() >= depth) continue;
        if (folder->isCollapsed()) return false;
        depth = folder->getDepth();
    }
    return true;
}

// Only lists with more than kExpansionFolderThreshold folders are collapsed by level; smaller
// lists keep their state and are only scrolled.
void PX_View_PresetManager::applyExpansionLevel() {
    PX_View_Interface* provider = bridge();
    PresetFolder* first = provider ? provider->getPresetRootFolder(getListName()) : nullptr;
    if (!first) {
        PX_STD::print("presetFolders is NULL\n");
        return;
    }
    PresetFolder* current = provider->getCurrentPresetFolder(getListName());
    if (!current) {
        PX_STD::print("currentFolder is NULL\n");
        return;
    }
    const int32_t count = countPresetFolders(first, true);
    if (count > kExpansionFolderThreshold) {
        // Folders deeper than the limit are collapsed, which hides everything below them. At level
        // 1, "one down", depths 0 and 1 are open and depth-2 folders are shown collapsed. The last
        // level uses kAllLevelsDepth instead of its index.
        const int32_t limit = expansionLevel < kNumExpansionLevels - 1 ? expansionLevel : kAllLevelsDepth;
        for (PresetFolder* folder = first; folder; folder = folder->getNext())
            folder->setCollapsed(limit < folder->getDepth());
        // The current folder's ancestors open, whatever the level.
        int32_t depth = current->getDepth();
        // Walking backwards, the first folder one level shallower is the next ancestor. Opening
        // each ancestor makes sure the current folder is shown.
        for (PresetFolder* folder = current->getPrevious(); folder && depth > 0;
             folder = folder->getPrevious())
            if (folder->getDepth() == depth - 1) {
                folder->setCollapsed(false);
                depth = folder->getDepth();
            }
    }
    // Scroll to the current folder, or to the top-level folder above it when that is less than a
    // screen away.
    visibleRows = static_cast<int32_t>(bounds.h * 0.0625f);
    // The anchor is the last folder of depth 0 or 1 before the current one, counted in list order
    // with every folder included.
    int32_t position = 0, anchor = -1, i = 0;
    for (PresetFolder* folder = first; folder; folder = folder->getNext(), ++i) {
        if (folder == current) {
            position = i;
            break;
        }
        if (folder->getDepth() < 2) anchor = i;
    }
    firstVisibleRow = position;
    // Example: with the current folder at 20, the anchor at 15 and 12 visible rows, the gap of 5
    // fits on one screen, so the list starts at 15 and the top-level folder stays in view.
    if (anchor >= 0 && position - anchor < visibleRows) firstVisibleRow = anchor;
    // Keeps the last screen full, in the same way as draw.
    if (count - firstVisibleRow < visibleRows) firstVisibleRow = std::max(0, count - visibleRows);
}

//--- mouse --------------------------------------------------------------------------------------------

bool PX_View_PresetManager::mouseDown(PX_Point point, int32_t modifiers) {
    thumbDragActive = false;
    const bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    // The list area ends at the truncated width minus the scroll column, matching rowWidth in
    // draw.
    if (point.x < bounds.x + static_cast<float>(static_cast<int32_t>(bounds.w)) - kScrollColumnWidth) {
        PresetFolder* folder = folderAtPoint(point);
        if (!folder) return false;
        if (right) {
            showFolderMenu(point, folder);
            return false;
        }
        // The expander zone spans from the left edge to the folder's indent plus kExpanderWidth. A
        // click there on a parent only toggles it and does not select it.
        const bool inExpander =
            point.x - bounds.x < static_cast<float>(folder->getDepth()) * kIndent + kExpanderWidth;
        if (inExpander && hasChildren(folder)) {
            folder->setCollapsed(!folder->isCollapsed());
            invalidate();
            return false;
        }
        // A leaf clicked in its expander zone is opened before it is made the current folder.
        if (inExpander) folder->setCollapsed(false);
        if (PX_View_Interface* provider = bridge()) provider->setCurrentPresetFolder(folder, getListName());
        invalidate();
        return false;
    }
    if (right) {
        showFolderMenu(point, nullptr);
        return false;
    }
    // The thumb can only be grabbed as the last draw left it. Returning true asks for the
    // mouseDrag calls that follow.
    if (scrollbarDrawn && rowStep > 0.0f && contains(scrollThumb, point)) {
        thumbDragActive = true;
        thumbDragStart = point;
        return true;
    }
    return false;
}

// Double-clicking a parent toggles it. A leaf is only set open, without a redraw, because opening
// a folder with no children changes nothing on screen.
void PX_View_PresetManager::mouseDoubleClick(PX_Point point, int32_t) {
    PresetFolder* folder = folderAtPoint(point);
    if (!folder) return;
    if (hasChildren(folder)) {
        folder->setCollapsed(!folder->isCollapsed());
        invalidate();
    } else {
        folder->setCollapsed(false);
    }
}

void PX_View_PresetManager::mouseDrag(PX_Point point) {
    // A draw after the press may have taken the scrollbar away: then nothing moves.
    if (!thumbDragActive || !scrollbarDrawn || !(rowStep > 0.0f)) return;
    // Moves whole rows only, truncated toward zero. The start point advances by the rows actually
    // applied, so the remainder carries over: with a step of 4, a 10-unit drag moves 2 rows and
    // leaves 2 units pending.
    int32_t rows = static_cast<int32_t>((point.y - thumbDragStart.y) / rowStep);
    if (rows == 0) return;
    const int32_t last = std::max(0, numShownFolders - visibleRows);
    // Clamped between the top and the last full screen, so dragging past either end does not move
    // the start point further.
    rows = std::clamp(firstVisibleRow + rows, 0, last) - firstVisibleRow;
    firstVisibleRow += rows;
    thumbDragStart.y += static_cast<float>(rows) * rowStep;
    invalidate();
}

void PX_View_PresetManager::mouseWheel(float amount, int32_t) {
    // A positive amount scrolls up. Only the top is clamped here; the next draw pulls a first row
    // that is too large back.
    firstVisibleRow = std::max(0, firstVisibleRow - static_cast<int32_t>(amount));
    invalidate();
}

//--- menu ---------------------------------------------------------------------------------------------

void PX_View_PresetManager::showFolderMenu(PX_Point point, PresetFolder* folder) {
    if (!viewMan) return;
    // The create item is offered only on a folder shallower than kMaxCreateDepth. The reveal
    // item's target can be null when the click is in the scroll column, and the command then does
    // nothing.
    viewMan->beginMenu(this, point, 0);
    viewMan->addMenuItem(0, menuValue(kRefresh, kOwnCommand), "refresh", 0, 0, nullptr);
    if (folder && folder->getDepth() < kMaxCreateDepth) {
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        viewMan->addMenuItem(0, menuValue(kCreateFolder, kOwnCommand), "create new folder", 0, 0, folder);
    }
    viewMan->addMenuItem(0, menuValue(kReveal, kOwnCommand), "open in Explorer", 0, 0, folder);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    // One checkable item per expansion level in a submenu, with the stored level checked.
    const int32_t levels = viewMan->addSubMenu(0, "on open expand to", 0);
    for (int32_t i = 0; i < kNumExpansionLevels; ++i)
        viewMan->addMenuItem(
            levels, menuValue(kFirstExpansionLevel + i, kOwnCommand), kExpansionLevelNames[i], 0,
            PX_MenuFlag::kCheckable | (i == expansionLevel ? PX_MenuFlag::kChecked : 0u), nullptr);
    viewMan->showMenu(0);
}

bool PX_View_PresetManager::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Only items of the folder menu (owner 0) carrying this file's command are handled here; the
    // rest, and a cancelled menu, go to the base.
    if (chosen <= 0 || !record || owner != 0 || (record->value & 0xFFFF) != kOwnCommand)
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t index = record->value >> 16;
    PX_View_Interface* provider = bridge();
    // A new level is stored in the preference at once, but folders only change at the next
    // applyExpansionLevel: on refresh, on init, or when a folder change hides the current folder.
    if (index >= kFirstExpansionLevel && index < kFirstExpansionLevel + kNumExpansionLevels) {
        expansionLevel = index - kFirstExpansionLevel;
        if (viewMan)
            viewMan->setPreference(kExpansionSection, kExpansionKey, kExpansionLevelNames[expansionLevel],
                                   kExpansionId, kExpansionKind, true);
        return true;
    }
    switch (index) {
    case kRefresh:
        // Rescans before the level is applied again, so collapse states are set on the new folder
        // records.
        if (provider) provider->rescanModulePresets(getListName());
        applyExpansionLevel();
        invalidate();
        return true;
    case kCreateFolder:
        if (!viewMan) return true;
        // The entry starts with "new"; finishNewFolder treats an unchanged "new" like an empty
        // entry.
        PX_STD::StrncpyWhole(newFolderText, "new", kFolderNameSize);
        folderEntryOpen = true;
        // The length counts the terminator: at most 63 characters come back.
        viewMan->beginTextInput(this, kFolderNameSize, newFolderText, 0, false);
        // A refused entry (another one is open) sends nothing: the next end is not ours.
        if (viewMan->getTextEntryControl() != this && folderEntryOpen) folderEntryOpen = false;
        return true;
    case kReveal:
        if (auto* folder = static_cast<PresetFolder*>(record->target))
            if (folder->getDirectory() && provider) provider->revealFile(folder->getDirectory());
        return true;
    default:
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    }
}

void PX_View_PresetManager::finishNewFolder() {
    folderEntryOpen = false;
    PX_STD::print("New folder '%s'", newFolderText);
    // Nothing is created for an empty name or for the unchanged default.
    if (newFolderText[0] && !is(newFolderText, "new")) {
        if (PX_View_Interface* provider = bridge())
            provider->createPresetFolder(newFolderText, getListName());
    } else {
        PX_STD::print("zero length - preset folder creation discarted");
    }
    invalidate();
}

//--- messages -----------------------------------------------------------------------------------------

void PX_View_PresetManager::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // A text-entry end is taken here only while this manager's folder entry is open; otherwise it
    // goes on to the base control.
    switch (message) {
    case PX_ViewMsg::kTextEntryDone:
        if (folderEntryOpen) {
            finishNewFolder();
            return;
        }
        break;
    case PX_ViewMsg::kPresetFolderChanged:
        // Folders are re-applied only when the new current folder is hidden, so collapsing done by
        // hand survives changes that leave it in view.
        forgetListRecords();
        if (!isCurrentFolderShown()) applyExpansionLevel();
        invalidate();
        break;
    case PX_ViewMsg::kViewInitialized:
        applyExpansionLevel();
        break;
    default:
        break;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- drag and drop ------------------------------------------------------------------------------------

int32_t PX_View_PresetManager::dragOver(PX_Point point, int32_t, int32_t type) {
    // Only preset-file drags are answered. The result is 1 over a folder and 0 elsewhere, and the
    // view redraws only when the highlighted folder changes.
    if (type != kPresetFileDrag) return 0;
    PresetFolder* folder = folderAtPoint(point);
    if (folder != dropHighlight) {
        dropHighlight = folder;
        invalidate();
    }
    return folder ? 1 : 0;
}

void PX_View_PresetManager::dragLeave() {
    if (!dropHighlight) return;
    dropHighlight = nullptr;
    invalidate();
}

void PX_View_PresetManager::drop(PX_Point point, int32_t keyState, int32_t type, int32_t size,
                                 const void* data) {
    if (type == kPresetFileDrag) {
        PresetFolder* target = folderAtPoint(point);
        PX_View_Interface* provider = bridge();
        if (target && provider) {
            // Empty data and data larger than kMaxDropSize are refused whole.
            if (!data || size <= 0 || size > kMaxDropSize) {
                PX_STD::print("PX_View_PresetManager::drop: %d bytes refused", size);
            } else {
                // The data need not end in a zero byte: the copy is terminated.
                const auto* bytes = static_cast<const char*>(data);
                dropData.assign(bytes, bytes + size);
                dropData.push_back(0);
                // Holding Control at the drop asks copyPresetFiles to copy rather than move.
                dropCopies = (keyState & PX_Modifier::kControl) != 0;
                // The target is found again by its path when the timer runs: a rescan meanwhile
                // frees the folder records.
                char path[PX_View_Interface::kFolderPathSize];
                provider->buildFolderPath(target, path, sizeof path);
                dropTargetPath = path;
                // The list name is stored too, so the timer uses the list the drop was made on
                // even if the panel's list changes first.
                dropListName = listName;
                setWantsTimer(true);
            }
        }
    }
    // The highlight is cleared for every drop, including refused and foreign ones.
    dropHighlight = nullptr;
    invalidate();
}

// Splits the text at newlines, drops a trailing carriage return and empty lines, and keeps a line
// only when it is no longer than kMaxDropLine, names an existing file and passes the list's
// filter. The kept lines are joined with newlines: "a.pxt\r\nb.txt\n", with a filter that accepts
// only pxt files, gives "a.pxt". With no filter for the selector, any existing file is kept.
std::string PX_View_PresetManager::acceptedDropLines(const char* text, int32_t selector) {
    const PX_DirectoryIterator::FilterFunc filter = GetFilterFunc(selector);
    std::string accepted;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        bool keep = line.size() <= static_cast<std::size_t>(kMaxDropLine) &&
                    PX_Platform::objectKind(line.c_str()) == PX_Platform::kFile;
        if (keep && filter) {
            PX_File file(PX_FileObject::fromSystemPath(line));
            keep = filter(&file);
        }
        if (!keep) {
            PX_STD::print("PX_View_PresetManager: dropped '%s' is no preset file of the list, left out",
                          line.size() > static_cast<std::size_t>(kMaxDropLine) ? "(line too long)"
                                                                               : line.c_str());
            continue;
        }
        if (!accepted.empty()) accepted += '\n';
        accepted += line;
    }
    return accepted;
}

void PX_View_PresetManager::timer() {
    if (!dropData.empty()) {
        PX_View_Interface* provider = bridge();
        // An empty stored name becomes null, the form the provider takes for the default list.
        const char* list = dropListName.empty() ? nullptr : dropListName.c_str();
        ModulePresetList* presets = provider ? provider->getModulePresetList(list) : nullptr;
        PresetFolder* root = presets ? presets->getPresetFolders() : nullptr;
        // The folder is looked up again by the path built at drop time; if it has gone, the drop
        // is discarded with a message.
        PresetFolder* target = root ? root->findByPath(dropTargetPath.c_str()) : nullptr;
        if (!target) {
            PX_STD::print("PX_View_PresetManager: drop target '%s' is gone, drop dropped",
                          dropTargetPath.c_str());
        } else {
            const std::string lines = acceptedDropLines(dropData.data(), presets->getSelector());
            if (!lines.empty()) presets->copyPresetFiles(lines.c_str(), target, dropCopies);
        }
        // The pending drop is cleared whether or not it was copied, so each drop is handled once.
        dropData.clear();
        dropTargetPath.clear();
        if (provider && presets) provider->refreshPresetFolder(list);
    }
    // The timer is stopped every time, including runs with nothing pending.
    setWantsTimer(false);
}

//=== the preset selector =============================================================================

PX_View_PresetSelector::PX_View_PresetSelector(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_View_PresetPanel(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "PresetSelector %d", serialNumber);
    setLabelText(name);
    // Fourteen colours and three graphics, against the manager's six and one.
    init(0, 1, kPresetPorts, 0, nullptr, 14, kSelectorColours, 3, kSelectorGraphics, false);
    fillEmptyTextSlot(kText);
    visible = true;
}

PX_View_PresetSelector::~PX_View_PresetSelector() = default;

PX_ViewControl* PX_View_PresetSelector::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_PresetSelector(viewManager, rect);
}

const PX_ControlPrototype* PX_View_PresetSelector::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("PresetSelector");
}

// A single flag shared by every selector and by all preset walks in this file.
bool PX_View_PresetSelector::getShowJunk() {
    return showJunkPresets;
}

void PX_View_PresetSelector::setShowJunk(bool on) {
    showJunkPresets = on;
}

void PX_View_PresetSelector::forgetListRecords() {
    clickedPreset = nullptr;
}

// The count is clamped to 1 to kMaxColumns. Two or more columns switch multiColumn on; a later
// count of 1 does not clear it here.
void PX_View_PresetSelector::setColumns(int32_t count) {
    columns = std::clamp(count, 1, kMaxColumns);
    if (columns >= 2) multiColumn = true;
    invalidate();
}

PresetListItem* PX_View_PresetSelector::firstPreset() {
    PX_View_Interface* provider = bridge();
    // Passes over a junk head item while junk is hidden, so counts and positions start at the
    // first shown preset.
    return firstShownPreset(provider ? provider->getFirstPreset(getListName()) : nullptr);
}

int32_t PX_View_PresetSelector::countShown() {
    PresetListItem* first = firstPreset();
    return first ? first->countItems(showJunkPresets) : 0;
}

// Positions count shown presets from 0; a negative position or one past the end gives null.
PresetListItem* PX_View_PresetSelector::shownPresetAt(int32_t position) {
    if (position < 0) return nullptr;
    PresetListItem* preset = firstPreset();
    for (int32_t i = 0; preset && i < position; ++i) preset = nextShownPreset(preset);
    return preset;
}

// Walks every shown preset, clearing its selection when select is set. The first preset matching
// both the current name and the suffix wins; without one, the last name-only match is used. For
// example, with "Bass.fxp" at 0 and "Bass.pxt" at 1, a current "Bass"/"pxt" returns index 1. count
// receives the number of shown presets.
PresetListItem* PX_View_PresetSelector::findCurrentPreset(int32_t* count, int32_t* index, bool select) {
    if (count) *count = 0;
    if (index) *index = -1;
    PX_View_Interface* provider = bridge();
    const char* currentName = provider ? provider->getCurrentPresetName(getListName()) : nullptr;
    const char* currentSuffix = provider ? provider->getCurrentPresetSuffix(getListName()) : nullptr;
    if (!currentName || !currentSuffix) return nullptr;
    PresetListItem* exact = nullptr;
    PresetListItem* byName = nullptr;
    int32_t exactIndex = -1, nameIndex = -1, n = 0;
    for (PresetListItem* preset = firstPreset(); preset; preset = nextShownPreset(preset), ++n) {
        if (select) preset->setSelected(0);
        if (!is(preset->getName(), currentName)) continue;
        if (!exact && is(preset->getExtension(), currentSuffix)) {
            exact = preset;
            exactIndex = n;
        }
        byName = preset;
        nameIndex = n;
    }
    PresetListItem* found = exact ? exact : byName;
    if (count) *count = n;
    if (index) *index = exact ? exactIndex : nameIndex;
    if (found && select) found->setSelected(1);
    return found;
}

//--- drawing ----------------------------------------------------------------------------------------

void PX_View_PresetSelector::drawPresetRow(PX_Context* context, float x, float y, float width,
                                           PresetListItem* preset) {
    // Background: a selected row uses the highlight colour, replaced by the favourite and then the
    // junk highlight when they are set; with no selected colour set, the favourite then the junk
    // background are tried. A selected junk favourite with a junk highlight colour therefore gets
    // that colour.
    const bool fav = preset->isFavourite(), junk = preset->isJunk(), sel = preset->isSelected();
    // Background: the last that applies of each set; the plain set when the selected one gives none.
    PX_Colour* back = nullptr;
    if (sel) {
        back = getColour(kHiliteBack);
        if (fav && getColour(kFavHiliteBack)) back = getColour(kFavHiliteBack);
        if (junk && getColour(kJunkHiliteBack)) back = getColour(kJunkHiliteBack);
    }
    if (!back) {
        if (fav && getColour(kFavBack)) back = getColour(kFavBack);
        if (junk && getColour(kJunkBack)) back = getColour(kJunkBack);
    }
    if (back) {
        context->setPaintColour(back);
        context->fillRect({x, y + 3.0f, width, 14.0f});
    }
    int32_t textSlot = kText;
    // The later takeText calls win, so junk colours override favourite ones, and a slot without a
    // colour leaves the previous choice.
    const auto takeText = [this, &textSlot](bool applies, int32_t slot) {
        if (applies && getColour(slot)) textSlot = slot;
    };
    takeText(sel, kHiliteText);
    takeText(sel && fav, kFavHiliteText);
    takeText(!sel && fav, kFavText);
    takeText(sel && junk, kJunkHiliteText);
    takeText(!sel && junk, kJunkText);
    // Icons sit at the row's left edge, 1 below its top, at their own size, and the text starts 16
    // to the right.
    const auto icon = [this, context, x, y](bool applies, int32_t slot) {
        PX_Graphic* graphic = applies ? getGraphic(slot) : nullptr;
        if (graphic)
            graphic->draw(context, {x, y + 1.0f, graphic->getWidth(), graphic->getHeight()}, 1.0f, 0.0f, 1.0f,
                          nullptr, nullptr);
    };
    icon(fav, kFavIcon);
    icon(junk, kJunkIcon);
    setTextColour(context, textSlot);
    context->drawText(presetLabel(preset, multiColumn).c_str(), {x + 16.0f, y, width, kRowHeight},
                      labelTextAlignment, labelTextVAlignment == 1);
}

void PX_View_PresetSelector::draw(PX_Context* context) {
    if (!context) return;
    // Multi-column mode has its own layout and scrolling, with columns as the scroll unit.
    if (multiColumn) {
        drawMultiColumn(context);
        return;
    }
    drawBackground(context, kBackground);
    setTextColour(context, kText);
    const float x = bounds.x, y = bounds.y, h = bounds.h;
    const int32_t columnWidth =
        (static_cast<int32_t>(bounds.w) - static_cast<int32_t>(kScrollColumnWidth)) / columns;
    visibleRows = static_cast<int32_t>(h * 0.0625f);
    scrollbarDrawn = false;
    numShownPresets = countShown();
    if (numShownPresets == 0) return;
    // Every column holds rowsPerColumn rows: with 25 presets, 2 columns and 10 visible rows, that
    // is 13, so both columns scroll together by 3.
    rowsPerColumn = std::max(ceilDivide(numShownPresets, columns), visibleRows);
    if (rowsPerColumn - firstVisible < visibleRows) firstVisible = std::max(0, rowsPerColumn - visibleRows);
    // The first draw scrolls to the current preset and selects it through listChanged, because
    // rows and the view height are known only from here on.
    if (!drawn) {
        drawn = true;
        listChanged();
    }
    const float top = y + labelTextVOffset - static_cast<float>(firstVisible) * kRowHeight;
    float rowY = top;
    int32_t column = 0, row = 0;
    // Presets fill column 0 top to bottom, then start again at the top of the next column. Rows
    // outside the view, with an 8-unit margin, are stepped past without being drawn.
    for (PresetListItem* preset = firstPreset(); preset && column < columns;
         preset = nextShownPreset(preset)) {
        if (rowY > y - 8.0f && rowY < y + h - 8.0f)
            drawPresetRow(context, x + static_cast<float>(column * columnWidth), rowY,
                          static_cast<float>(columnWidth), preset);
        rowY += kRowHeight;
        if (++row == rowsPerColumn) {
            row = 0;
            ++column;
            rowY = top;
        }
    }
    // The bar is placed right of the last column, using rows per column as the total, so one
    // scroll step moves every column by one row.
    if (visibleRows < rowsPerColumn) {
        thumbStep = drawVerticalScrollbar(context, x + static_cast<float>(columns * columnWidth) + 2.5f,
                                          visibleRows, rowsPerColumn, firstVisible, scrollFrame, scrollThumb);
        scrollbarDrawn = true;
    }
}

void PX_View_PresetSelector::drawMultiColumn(PX_Context* context) {
    drawBackground(context, kBackground);
    setTextColour(context, kText);
    visibleRows = static_cast<int32_t>(bounds.h * 0.0625f);
    scrollbarDrawn = false;
    numShownPresets = countShown();
    if (numShownPresets == 0) return;
    if (!drawn) {
        drawn = true;
        listChanged();
    }
    // Presets run down columns of visibleRows each. When they do not all fit, the bottom row gives
    // way to the horizontal bar and firstVisible counts whole columns. Example: 50 presets, 3
    // columns, 10 rows: 30 cells do not fit, so 9 rows, 27 cells and 6 columns in all, with
    // firstVisible at most 3.
    int32_t cells = columns * visibleRows;
    int32_t totalColumns = 0;
    const bool scrolls = cells < numShownPresets;
    if (scrolls) {
        visibleRows = std::max(1, visibleRows - 1);
        cells = std::max(columns, cells - columns);
        totalColumns = ceilDivide(numShownPresets, visibleRows);
        firstVisible = std::max(0, std::min(firstVisible, totalColumns - columns));
    } else {
        firstVisible = 0;
    }
    // The first drawn preset is the top of the first visible column.
    PresetListItem* preset = shownPresetAt(firstVisible * visibleRows);
    for (int32_t i = 0; preset && i < cells; ++i, preset = nextShownPreset(preset))
        drawPresetCell(context, i / std::max(1, visibleRows), i % std::max(1, visibleRows), preset);
    if (!scrolls) {
        // With no bar, the step and both widths are zeroed so that later clicks never land on a
        // stale thumb.
        thumbStep = 0.0f;
        scrollFrame.w = 0.0f;
        scrollThumb.w = 0.0f;
        return;
    }
    scrollFrame = {bounds.x + 0.5f, bounds.y + bounds.h - 11.5f, bounds.w - 1.0f, 11.0f};
    if (PX_Colour* border = getColour(kScrollBorder)) context->setPaintColour(border);
    context->drawRect(scrollFrame, 1.0f);
    // One step for each column of the whole list; the thumb spans the visible columns, so at
    // firstVisible 3 of 6 with 3 columns it fills the right half.
    thumbStep = (scrollFrame.w - 1.0f) / static_cast<float>(totalColumns);
    scrollThumb = {scrollFrame.x + 0.5f + static_cast<float>(firstVisible) * thumbStep, scrollFrame.y + 0.5f,
                   static_cast<float>(columns) * thumbStep, 10.0f};
    if (PX_Colour* bar = getColour(kScrollBar)) context->setPaintColour(bar);
    context->fillRect(scrollThumb);
    scrollbarDrawn = true;
}

void PX_View_PresetSelector::drawPresetCell(PX_Context* context, int32_t column, int32_t row,
                                            PresetListItem* preset) {
    if (!context || !preset) return;
    // The cell width is the truncated total width divided by the column count, without a scroll
    // column, because the bar runs along the bottom.
    const float width = static_cast<float>(static_cast<int32_t>(bounds.w) / columns);
    drawPresetRow(context, bounds.x + static_cast<float>(column) * width,
                  bounds.y + static_cast<float>(row) * kRowHeight + labelTextVOffset, width, preset);
}

//--- hit tests --------------------------------------------------------------------------------------

PresetListItem* PX_View_PresetSelector::presetAtPoint(PX_Point point) {
    if (multiColumn) return presetAtPointMulti(point);
    // The point must be inside the bounds, minus the bar's column when one was drawn.
    const float areaWidth = bounds.w - (scrollbarDrawn ? kScrollColumnWidth : 0.0f);
    if (point.x < bounds.x || point.x >= bounds.x + areaWidth || point.y < bounds.y ||
        point.y >= bounds.y + bounds.h)
        return nullptr;
    const int32_t count = countShown();
    const int32_t columnWidth =
        (static_cast<int32_t>(bounds.w) - static_cast<int32_t>(kScrollColumnWidth)) / columns;
    if (columnWidth <= 0) return nullptr;
    const int32_t column = static_cast<int32_t>((point.x - bounds.x) / static_cast<float>(columnWidth));
    if (column >= columns) return nullptr;
    // Rows per column as draw reckons them: the preset count divided over the columns and rounded
    // up, but never fewer than fit in the height.
    const int32_t rows = std::max(ceilDivide(count, columns), static_cast<int32_t>(bounds.h / kRowHeight));
    const int32_t position =
        column * rows + firstVisible + static_cast<int32_t>((point.y - bounds.y) / kRowHeight);
    return position < count ? shownPresetAt(position) : nullptr;
}

PresetListItem* PX_View_PresetSelector::presetAtPointMulti(PX_Point point) {
    if (visibleRows < 1 || bounds.w <= 0.0f) return nullptr;
    const int32_t row = static_cast<int32_t>((point.y - bounds.y) / kRowHeight);
    if (row < 0 || row >= visibleRows) return nullptr;
    const int32_t column = static_cast<int32_t>(
        (point.x - bounds.x) * static_cast<float>(columns) / bounds.w + static_cast<float>(firstVisible));
    const int32_t position = column * visibleRows + row;
    return position >= 0 && position < countShown() ? shownPresetAt(position) : nullptr;
}

//--- loading ------------------------------------------------------------------------------------------

void PX_View_PresetSelector::load(PresetListItem* preset) {
    PX_View_Interface* provider = bridge();
    if (!preset || !provider) return;
    // An undo of the current state is recorded before the preset is loaded.
    if (viewMan) viewMan->addUndo(new PX_ViewControl_StateUndo(viewMan, this, "preset"));
    int32_t walked = 0;
    // Every shown preset is deselected, so the loaded preset ends up the only selected one.
    for (PresetListItem* shown = firstPreset(); shown; shown = nextShownPreset(shown), ++walked)
        shown->setSelected(0);
    if (walked != numShownPresets) PX_STD::print("n != numPresets %d, %d", walked, numShownPresets);
    preset->setSelected(1);
    // The load tells every view of the list; one of them may rescan it: the name is kept first.
    const std::string presetName = preset->getName();
    provider->loadPreset(preset, getListName(), false);
    writeName(this, presetName);
    // The linked control, if any, gets the name on its port 0 as well.
    if (linkedControl) writeName(linkedControl, presetName);
}

void PX_View_PresetSelector::writeName(PX_ViewControl* control, const std::string& text) {
    PX_ControlPort* port = control->getPort(0);
    // The name is written only when the control's port 0 is connected to a parameter.
    if (port && port->parameter)
        control->writeParameterBlock(0, text.c_str(), static_cast<int32_t>(text.size()));
}

void PX_View_PresetSelector::loadAt(int32_t position) {
    PresetListItem* preset = shownPresetAt(position);
    if (!preset) {
        PX_STD::print("Oh, can't go right... something's wrong!");
        return;
    }
    load(preset);
}

//--- mouse --------------------------------------------------------------------------------------------

bool PX_View_PresetSelector::mouseDown(PX_Point point, int32_t modifiers) {
    thumbDragState = 0;
    clickedPreset = nullptr;
    // The scrollbar acts only as the last draw left it, with a step that moves something.
    if (scrollbarDrawn && contains(scrollFrame, point)) {
        if (!(thumbStep > 0.0f)) return false;
        if (contains(scrollThumb, point)) {
            thumbDragState = 1;
            thumbDragStart = point;
            return true;
        }
        if (multiColumn) {
            // In multi-column mode a page is one column toward the click. In one column it is as
            // many rows as the thumb is tall: a 48.5-tall thumb with a step of about 4.04 moves 12
            // rows. Only the top is clamped here.
            firstVisible = std::max(0, firstVisible + (point.x < scrollThumb.x ? -1 : 1));
        } else {
            const int32_t page = static_cast<int32_t>(scrollThumb.h / thumbStep);
            firstVisible = std::max(0, firstVisible + (point.y < scrollThumb.y ? -page : page));
        }
        invalidate();
        return false;
    }
    PresetListItem* preset = presetAtPoint(point);
    // Kept for the context menu and for the drag check below, and cleared by forgetListRecords
    // when the list changes.
    clickedPreset = preset;
    if (modifiers & PX_Modifier::kRightButton) {
        showContextMenu(point);
        return false;
    }
    if (!preset) return false;
    // Alt toggles one preset and Shift extends the selection. A plain click on the only selected
    // preset loads it again, while a click on one of several selected presets keeps the selection
    // so it can be dragged.
    if (modifiers & PX_Modifier::kAlt) {
        preset->setSelected(preset->isSelected() ? 0 : 1);
    } else if (modifiers & PX_Modifier::kShift) {
        selectRange(preset);
    } else if (preset->isSelected()) {
        int32_t selected = 0;
        for (PresetListItem* shown = firstPreset(); shown; shown = nextShownPreset(shown))
            selected += shown->isSelected() ? 1 : 0;
        if (selected == 1) load(preset);
    } else {
        load(preset);
    }
    invalidate();
    // A selected preset can be dragged to a folder; when the pointer moved, the files may have
    // moved with it.
    if (clickedPreset && clickedPreset->isSelected() && viewMan &&
        viewMan->startDragAndDrop(this, kPresetFileDrag, 0, nullptr))
        if (PX_View_Interface* provider = bridge()) provider->refreshPresetFolder(getListName());
    return false;
}

// With a selected preset above the click, the range runs from the first selected preset down to
// the click; otherwise it runs from the click down to just before the next selected preset below.
// Example: selected at 2 and a click at 5 selects 2 to 5. Presets before the range are cleared,
// and those after it are left as they were.
void PX_View_PresetSelector::selectRange(PresetListItem* clicked) {
    int32_t clickedIndex = -1, firstSelected = -1, firstSelectedAfter = -1, i = 0;
    for (PresetListItem* preset = firstPreset(); preset; preset = nextShownPreset(preset), ++i) {
        if (preset == clicked) clickedIndex = i;
        if (preset->isSelected() && firstSelected < 0) firstSelected = i;
        if (preset->isSelected() && clickedIndex >= 0 && i > clickedIndex && firstSelectedAfter < 0)
            firstSelectedAfter = i;
    }
    // A clicked preset that is not among the shown ones leaves both ends at -1, and nothing
    // changes.
    int32_t from = clickedIndex, to = clickedIndex; // inclusive
    if (firstSelected >= 0 && firstSelected < clickedIndex)
        from = firstSelected;
    else if (firstSelectedAfter >= 0)
        to = firstSelectedAfter - 1;
    i = 0;
    for (PresetListItem* preset = firstPreset(); preset; preset = nextShownPreset(preset), ++i) {
        if (i < from) preset->setSelected(0);
        if (i >= from && i <= to) preset->setSelected(1);
    }
}

void PX_View_PresetSelector::mouseDoubleClick(PX_Point point, int32_t modifiers) {
    // Only a double click on the bar's track outside the thumb acts, repeating the page step.
    if (scrollbarDrawn && contains(scrollFrame, point) && !contains(scrollThumb, point))
        mouseDown(point, modifiers);
}

void PX_View_PresetSelector::mouseDrag(PX_Point point) {
    // A drag that did not start on the thumb is marked -1, so it can never take over the thumb
    // later in the same gesture.
    if (thumbDragState == 0) thumbDragState = -1;
    if (thumbDragState != 1 || !scrollbarDrawn || !(thumbStep > 0.0f)) return;
    if (multiColumn) {
        // Whole columns only, with the start point advanced by the columns applied; the upper end
        // is left to drawMultiColumn's clamp.
        const int32_t moved = static_cast<int32_t>((point.x - thumbDragStart.x) / thumbStep);
        if (moved == 0) return;
        firstVisible = std::max(0, firstVisible + moved);
        thumbDragStart.x += static_cast<float>(moved) * thumbStep;
    } else {
        int32_t moved = static_cast<int32_t>((point.y - thumbDragStart.y) / thumbStep);
        if (moved == 0) return;
        // Clamped to the last full screen of rows per column, so the start point stops following
        // once an end is reached.
        moved = std::clamp(firstVisible + moved, 0, std::max(0, rowsPerColumn - visibleRows)) - firstVisible;
        firstVisible += moved;
        thumbDragStart.y += static_cast<float>(moved) * thumbStep;
    }
    invalidate();
}

void PX_View_PresetSelector::mouseUp(PX_Point) {
    invalidate();
}

void PX_View_PresetSelector::mouseDragDropFinished(int32_t effect) {
    PX_STD::print("PX_View_PresetSelector::mouseDragDropFinished( %d )", effect);
    PX_STD::print("PX_View_PresetSelector::mouseDragDropFinished( %d ) 2", effect);
    invalidate();
    PX_STD::print("/ PX_View_PresetSelector::mouseDragDropFinished( %d )", effect);
}

void PX_View_PresetSelector::mouseWheel(float amount, int32_t) {
    const auto steps = static_cast<int32_t>(amount);
    // In multi-column mode a positive amount scrolls right, and in a single column it scrolls up.
    firstVisible = std::max(0, multiColumn ? firstVisible + steps : firstVisible - steps);
    invalidate();
}

//--- keys ---------------------------------------------------------------------------------------------

bool PX_View_PresetSelector::handleKey(int32_t key, int32_t modifiers) {
    PX_View_Interface* provider = bridge();
    // With several columns, Left and Right load the preset one column over, visibleRows positions
    // away: index 14 with 10 rows goes to 4. Right past the last preset scrolls by one instead.
    if ((key == kKeyLeft || key == kKeyRight) && columns >= 2) {
        int32_t count = 0, index = -1;
        // With no current preset the key is still consumed.
        if (!findCurrentPreset(&count, &index, false)) return true;
        const int32_t target = index + (key == kKeyLeft ? -visibleRows : visibleRows);
        if (key == kKeyLeft) {
            if (target >= 0) loadAt(target);
        } else if (target < count) {
            loadAt(target);
        } else {
            ++firstVisible;
            invalidate();
        }
        return true;
    }
    if (key == kKeyUp || key == kKeyDown) {
        // Up and Down step through presets in the provider's order, whatever the layout.
        if (provider) {
            if (key == kKeyUp)
                provider->goPreviousPreset(getListName());
            else
                provider->goNextPreset(getListName());
        }
        invalidate();
        return true;
    }
    // In one column, Left and Right are refused so that they are not handed to the base.
    if (key == kKeyLeft || key == kKeyRight) return false;
    return PX_ViewControl::handleKey(key, modifiers);
}

//--- menus ----------------------------------------------------------------------------------------------

bool PX_View_PresetSelector::isMainList() const {
    // A selector without a list name counts as showing the main list.
    return !getListName() || is(getListName(), PX_View_Interface::kPresetsListName);
}

std::string PX_View_PresetSelector::formatName(int32_t format) {
    // The core's format parameter names formats 0 to 2; the NKS form (3) lies beyond its texts.
    if (format == PX_View_Interface::kSaveFormatNKS) return kNKSFormatName;
    PX_View_Interface* provider = bridge();
    const ParameterInfo* info = provider ? provider->findParameter("PCore", "PForm") : nullptr;
    if (!info) return {};
    char text[PX_View_Interface::kTextSize] = {};
    const auto value = static_cast<float>(format);
    provider->getParameterText(info->ParamID, &value, text, sizeof text);
    return text;
}

void PX_View_PresetSelector::showContextMenu(PX_Point point) {
    if (!viewMan) return;
    PX_View_Interface* provider = bridge();
    PresetListItem* preset = clickedPreset;
    const auto item = [this](int32_t index, const char* text, void* target, uint32_t flags = 0) {
        viewMan->addMenuItem(0, menuValue(index, kOwnCommand), text, 0, flags, target);
    };
    const auto separator = [this] { viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr); };
    viewMan->beginMenu(this, point, 0);
    // When the clicked preset is selected, the tag items act on the whole selection and carry no
    // target; otherwise they act on the clicked preset alone.
    if (preset && preset->isSelected()) {
        if (preset->isFavourite())
            item(kUnFavouriteSelected, "un-favourite selected", nullptr);
        else
            item(kMakeFavouriteSelected, "make selected favourite", nullptr);
        if (preset->isJunk())
            item(kUnJunkSelected, "un-junk selected", nullptr);
        else
            item(kMakeJunkSelected, "mark selected as Junk", nullptr);
    } else if (preset) {
        if (preset->isFavourite())
            item(kUnFavourite, "un-favourite", preset);
        else
            item(kMakeFavourite, "make favourite", preset);
        if (preset->isJunk())
            item(kUnJunk, "un-junk", preset);
        else
            item(kMakeJunk, "mark as junk", preset);
    }
    if (preset) separator();
    // Select and deselect are offered when a preset was clicked or any preset is shown.
    if (preset || countShown() > 0) {
        item(kSelectAll, "select all", nullptr);
        item(kDeselect, "deselect", nullptr);
        separator();
    }
    if (showJunkPresets)
        item(kHideJunk, "hide Junk", nullptr);
    else
        item(kShowJunk, "show Junk", nullptr);
    if (preset) {
        separator();
        item(kReveal, "open in Explorer", preset);
        // Conversion is offered only on the main list and only when the core's format parameter
        // exists to name the target format.
        if (isMainList() && provider && provider->findParameter("PCore", "PForm")) {
            char text[64];
            PX_STD::Sprintf(text, sizeof text, "convert to %s",
                            formatName(provider->getSaveFormat()).c_str());
            item(kConvert, text, preset, PX_MenuFlag::kOwnedText);
        }
    }
    viewMan->showMenu(0);
}

bool PX_View_PresetSelector::buildEditMenu(PX_Point point, bool show) {
    // The column items go into the design menu after the base items; the base is called with show
    // false, so the menu is shown once, here.
    if (!beginEditMenu(point, show)) return false;
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    const char* texts[kMaxColumns] = {"1 Column", "2 Cols", "3 Cols", "4 Cols"};
    for (int32_t n = 1; n <= kMaxColumns; ++n)
        viewMan->addMenuItem(0, menuValue(n, kOwnCommand), texts[n - 1], 0,
                             PX_MenuFlag::kCheckable | (n == columns ? PX_MenuFlag::kChecked : 0u), nullptr);
    PX_ViewControl::buildEditMenu(point, false);
    if (show) viewMan->showMenu(0);
    return false;
}

bool PX_View_PresetSelector::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen <= 0 || !record || (record->value & 0xFFFF) != kOwnCommand)
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t index = record->value >> 16;
    // The design menu's owner handles the column counts 1 to kMaxColumns.
    if (owner == PX_MenuFlag::kDesignOwner) {
        if (index < 1 || index > kMaxColumns)
            return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
        setColumns(index);
        return true;
    }
    if (owner != 0) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    PX_View_Interface* provider = bridge();
    ModulePresetList* list = provider ? provider->getModulePresetList(getListName()) : nullptr;
    auto* preset = static_cast<PresetListItem*>(record->target);
    switch (index) {
    case kUnFavourite:
    case kMakeFavourite:
    case kUnJunk:
    case kMakeJunk:
        // Relies on the favourite commands being numbered at or below kMakeFavourite and the junk
        // commands above it; the bool is true for the make commands.
        if (list && preset)
            list->tagPreset(preset, index <= kMakeFavourite ? kFavourites : kJunk,
                            index == kMakeFavourite || index == kMakeJunk);
        break;
    case kUnFavouriteSelected:
    case kMakeFavouriteSelected:
    case kUnJunkSelected:
    case kMakeJunkSelected:
        if (list)
            list->tagSelectedPresets(index <= kMakeFavouriteSelected ? kFavourites : kJunk,
                                     index == kMakeFavouriteSelected || index == kMakeJunkSelected);
        break;
    case kSelectAll:
    case kDeselect:
        // Select and deselect take in junk presets only while junk is shown.
        if (PresetListItem* items = provider ? provider->getFirstPreset(getListName()) : nullptr)
            items->selectItems(index == kSelectAll, showJunkPresets);
        break;
    case kHideJunk:
    case kShowJunk:
        showJunkPresets = !showJunkPresets;
        break;
    case kReveal:
        // Reveal and convert return at once, skipping the invalidate that the other commands
        // reach.
        if (provider && preset && preset->getFile()) provider->revealFile(preset->getFile());
        return true;
    case kConvert:
        if (preset) convert(preset);
        return true;
    default:
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    }
    invalidate();
    return true;
}

//--- conversion -------------------------------------------------------------------------------------

namespace {

// Carries the provider and the number of presets saved through forEachSelected's argument pointer.
struct ConvertRun {
    PX_View_Interface* provider;
    int32_t written;
};

// Loads each selected preset into the main list and saves it under its own name; only saves that
// report success are counted.
void convertOne(PresetListItem* preset, void* argument, void*) {
    auto* run = static_cast<ConvertRun*>(argument);
    PX_STD::print("PresetConvertAction %s", preset->getName());
    run->provider->loadPreset(preset, nullptr, true);
    if (run->provider->savePreset(preset->getName(), nullptr, true, true)) ++run->written;
}

} // namespace

int32_t PX_View_PresetSelector::convert(PresetListItem* preset) {
    PX_View_Interface* provider = bridge();
    if (!provider || !viewMan) return 0;
    const std::string list = listName;
    const char* listArgument = list.empty() ? nullptr : list.c_str();
    // The sound being edited comes back after the conversion.
    PX_ViewControl_StateUndo snapshot(viewMan, this, "preset");
    ConvertRun run{provider, 0};
    // An unselected preset is converted alone, and its name is copied first; selected presets are
    // converted as a group.
    if (!preset->isSelected()) {
        const std::string presetName = preset->getName();
        provider->loadPreset(preset, listArgument, false);
        // Saving rescans the folder: the preset's record is gone afterwards.
        if (provider->savePreset(presetName.c_str(), listArgument, true, false)) run.written = 1;
    } else if (PresetListItem* items = provider->getFirstPreset(listArgument)) {
        items->forEachSelected(&convertOne, &run, nullptr, true);
    } else {
        PX_STD::print("ViewMan->getInterface()->getPresets( ModuleName ) is NULL");
    }
    snapshot.undo();
    // The list is rescanned below, so the clicked record is dropped before anything can use it.
    clickedPreset = nullptr;
    provider->scanPresetFiles(listArgument);
    // Every object is told that both the folder and the preset changed, with the list name as the
    // pointer; a null name stands for the main list.
    if (PX_ViewControl* root = viewMan->getRootControl()) {
        root->broadcast(kAllObjects, PX_ViewMsg::kPresetFolderChanged, 0, const_cast<char*>(listArgument));
        root->broadcast(kAllObjects, PX_ViewMsg::kPresetChanged, 0, const_cast<char*>(listArgument));
    }
    // Only presets actually written count: a box that reported failures as saves would mislead.
    if (run.written > 0 && formatName(provider->getSaveFormat()) == kNKSFormatName) {
        char text[512];
        PX_STD::Sprintf(
            text, sizeof text,
            "%d presets saved as .nksf. Please go to preferences in your NKS host and Rescan the %s "
            "preset directory.",
            run.written, viewMan->getPlugInName());
        viewMan->queueMessageBox(new PX_View_SimpleMessageBox(viewMan, "Preset Conversion", text));
    }
    return run.written;
}

//--- drag data ------------------------------------------------------------------------------------------

const void* PX_View_PresetSelector::getDragData(int32_t* outSize) {
    PX_STD::print("PX_View_PresetSelector::getDragData( UInt32 &outSize ) %d",
                  static_cast<int32_t>(dragData.size()));
    if (outSize) *outSize = 0;
    std::size_t size = 0;
    for (PresetListItem* preset = firstPreset(); preset; preset = nextShownPreset(preset))
        if (preset->isSelected()) size += fullPath(preset).size() + 1;
    if (size == 0) return nullptr;
    // The buffer is sized at twice the counted length plus 256; a path that would not fit is
    // skipped with a message.
    const std::size_t capacity = 2 * size + 256;
    dragData.assign(capacity, 0);
    std::size_t at = 0;
    for (PresetListItem* preset = firstPreset(); preset; preset = nextShownPreset(preset)) {
        if (!preset->isSelected()) continue;
        const std::string path = fullPath(preset);
        if (at + path.size() + 1 > capacity) {
            PX_STD::print("ALERT! PX_View_PresetSelector::getDragData has %d bytes but must only do %d",
                          static_cast<int32_t>(at + path.size() + 1), static_cast<int32_t>(capacity));
            continue;
        }
        std::memcpy(dragData.data() + at, path.data(), path.size());
        at += path.size();
        dragData[at++] = '\n';
    }
    if (at > 0) dragData[at - 1] = 0;
    PX_STD::print("%s", dragData.data());
    PX_STD::print("done PX_View_PresetSelector::getDragData( UInt32 &outSize )");
    if (outSize) *outSize = static_cast<int32_t>(size);
    return dragData.data();
}

//--- messages -----------------------------------------------------------------------------------------

void PX_View_PresetSelector::scrollIntoView(int32_t index) {
    if (index < 0) return;
    // In multi-column mode firstVisible is a column. An index before the view scrolls back to its
    // column, and one past it scrolls until its column is the last shown. With 9 rows, 3 columns
    // and index 40, the view starts at column 4.
    if (multiColumn) {
        const int32_t rows = std::max(1, visibleRows);
        if (rows * firstVisible > index) firstVisible = index / rows;
        if ((firstVisible + columns) * rows <= index) firstVisible = (index - columns + 1) / rows;
        firstVisible = std::max(0, firstVisible);
        return;
    }
    // In a single list, index modulo rows per column gives the row; a row outside the view is
    // brought to the middle: row 30 with 10 visible rows starts the view at 25.
    const int32_t rows =
        std::max({1, ceilDivide(numShownPresets, columns), static_cast<int32_t>(bounds.h / kRowHeight)});
    const int32_t row = index % rows;
    if (row >= firstVisible + visibleRows || row < firstVisible)
        firstVisible = std::max(0, row - visibleRows / 2);
}

void PX_View_PresetSelector::presetChanged() {
    int32_t count = 0, index = -1;
    // Selects only the current preset and scrolls to it; without a current preset, the view is
    // just redrawn.
    if (!findCurrentPreset(&count, &index, true))
        PX_STD::print("setFoundToCorrectNumber == NULL %s %d", "PX_View_PresetManager.cpp", __LINE__);
    else
        scrollIntoView(index);
    invalidate();
}

void PX_View_PresetSelector::listChanged() {
    // A new list starts at the top before the current preset is looked up.
    firstVisible = 0;
    presetChanged();
}

void PX_View_PresetSelector::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    case PX_ViewMsg::kControlGoing:
        // Drops the link before the linked control goes away.
        if (sender && sender == linkedControl) linkedControl = nullptr;
        break;
    case PX_ViewMsg::kTextEntryDone:
        // A rename of this selector is left to the base. Any other text-entry end only redraws,
        // and is not passed on.
        if (PX_ViewControl::getRenameTarget() == this) break;
        invalidate();
        return;
    case PX_ViewMsg::kPresetFolderChanged:
        PX_STD::print("PX_Message_PresetListChanged");
        forgetListRecords();
        firstVisible = 0;
        // Scrolls back to the top. The view updates only after the first draw, and only for a
        // message that names this selector's list; a selector without a list name takes every
        // message.
        if (drawn && namesThisList(static_cast<const char*>(pointer))) presetChanged();
        return;
    case PX_ViewMsg::kPresetChanged:
        PX_STD::print("PX_Message_PresetChanged");
        if (drawn && namesThisList(static_cast<const char*>(pointer))) presetChanged();
        return;
    case PX_ViewMsg::kShowJunkQuery:
        // The query only ever sets the answer to true.
        if (pointer && showJunkPresets) *static_cast<bool*>(pointer) = true;
        break;
    default:
        break;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

// An unnamed selector matches every list. A named one needs an equal name, so a null message list
// does not match it.
bool PX_View_PresetSelector::namesThisList(const char* messageList) const {
    return !getListName() || is(messageList, getListName());
}

void PX_View_PresetSelector::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    if (info && !ports.empty() && port == &ports[0] && portAccepts(port, info)) {
        // longName is copied into a zeroed buffer one byte longer, so the list name is terminated
        // even when longName fills its field.
        char longName[sizeof info->longName + 1] = {};
        std::memcpy(longName, info->longName, sizeof info->longName);
        setListName(longName);
        if (PX_View_Interface* provider = bridge())
            provider->openModulePresetList(longName, kPresetSelectorNative);
    }
    PX_ViewControl::connectParameterPort(port, info);
}

//--- skin -----------------------------------------------------------------------------------------------

void PX_View_PresetSelector::writeControl(PX_VirtualFile* writer) {
    PX_View_PresetPanel::writeControl(writer);
    // Columns are written only when more than one, so the default single column adds no line.
    if (writer && getPrototype() && columns > 1)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='Columns' id='1' value='%d'", name,
                        columns);
}

void PX_View_PresetSelector::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_View_PresetPanel::setProperty(propertyName, id, value);
    int32_t count = 0;
    // A column value is clamped by setColumns, so "9" becomes kMaxColumns.
    if (is(propertyName, "Columns") && value && std::sscanf(value, "%d", &count) == 1) setColumns(count);
}
