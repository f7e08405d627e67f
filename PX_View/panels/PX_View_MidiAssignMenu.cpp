/*
 * Shows the editor's copy of the MIDI assign map as a scrolling table whose columns are parameter,
 * channel, controller, mode, type and a delete box, plus a pending new row and Add and Delete All
 * buttons. The constructor collects the assignable parameters and module names from the provider
 * once. Layout turns the skin properties into column positions and bounds. Draw stores the
 * scrollbar geometry that the mouse handlers later read. Clicks open popups or start drags, and
 * each edit goes to the "Preferences" receiver as an inter-com message. The watch reloads the copy
 * when the shared change counter moves, and currentRow, firstRow, newRow and deleteAllPane are the
 * state all handlers share.
 */
#include "PX_View/panels/PX_View_MidiAssignMenu.h"

#include "ObjectLibrary/PX_PreferencesView.h"
#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/panels/PX_ListPanel.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Skin colour names, in the same order as the Colour enum below, so each name's index is the slot
// it fills in colours and resolved.
constexpr char kColourNames[][32] = {"Background",         "Border",         "Text",
                                     "BackgroundInactive", "BorderInactive", "TextInactive",
                                     "TextHighLight",      "ScrollbarBG",    "ScrollbarHandle",
                                     "HeaderTextColour",   "currentRowBG",   "currentRowText",
                                     "toolbarInactiveBG"};
// Indexes colours and resolved; kNumColours (13) is the count passed to init together with
// kColourNames.
enum Colour : int32_t {
    kBackground,
    kBorder,
    kText,
    kBackgroundInactive,
    kBorderInactive,
    kTextInactive,
    kTextHighLight,
    kScrollbarBG,
    kScrollbarHandle,
    kHeaderTextColour,
    kCurrentRowBG,
    kCurrentRowText,
    kToolbarInactiveBG,
    kNumColours
};
// Graphic slots: 0 and 1 are the scroll arrows handed to drawScrollbarFrame, and 2 is drawn inside
// every row's delete box.
constexpr char kGraphicNames[][32] = {"ScrollUp", "ScrollDown", "Delete"};
// Size limit passed to writer->fprintf for one property line.
constexpr int32_t kLine = 512;
// Low-half command kind used by the mode and type popups; performMenuCommand matches it to
// recognise their items.
constexpr int32_t kKindOwn = 5;
// Modes the popup searches a chosen "selected"/"fineSelected" among.
constexpr int32_t kSearchedModes = 9;
// Highest mode index offered in the mode popup without extended modes; the popup loop starts at 1,
// so mode 0 is never offered.
constexpr int32_t kLastPlainMode = 3;
constexpr int32_t kLastExtendedMode = 5;
// Pixels of drag per step: 8.5 for the channel, 7 for the controller.
constexpr float kChannelStep = 0.11764706f;
constexpr float kControllerStep = 0.14285715f;

// Packs the menu into the high 16 bits and the kind into the low 16, e.g. kind 5, menu 2 gives
// 0x00020005; performMenuCommand unpacks with & 0xFFFF and >> 16.
int32_t command(int32_t kind, int32_t menu) {
    return static_cast<int32_t>((static_cast<uint32_t>(menu) << 16) | static_cast<uint32_t>(kind));
}

// Every popup item is checkable, and it is also checked when on is true.
uint32_t checkFlags(bool on) {
    return on ? PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked : PX_MenuFlag::kCheckable;
}

// All four edges count as inside, so a point exactly on r.x + r.w is a hit.
bool inside(PX_Point at, const PX_Rect& r) {
    return at.x >= r.x && at.x <= r.x + r.w && at.y >= r.y && at.y <= r.y + r.h;
}

} // namespace

PX_View_MidiAssignMenu::PX_View_MidiAssignMenu(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_FontControl(viewManager, rect) {
    // Lets the framework create further instances of this control through the static create.
    creator = &create;
    PX_STD::Sprintf(name, "MidiAssignMenu %d", serialNumber);
    init(0, 0, nullptr, 0, nullptr, kNumColours, kColourNames, 3, kGraphicNames, true);
    visible = true;

    // Skips meter, complex and paramRef kinds, parameters with any of the three listed flag bits
    // set, and parameters whose max equals their min, because such a parameter has no range to map
    // a controller onto.
    if (PX_View_Interface* provider = getProvider()) {
        const int32_t count = provider->getNumParameters(true);
        for (int32_t i = 0; i < count; ++i) {
            const ParameterInfo* info = provider->getParameterInfo(i, true);
            if (!info) continue;
            const uint32_t kind = info->getKind();
            if (kind == k_meter || kind == k_complex || kind == k_paramRef) continue;
            if ((info->flags & (0x100u | 0x400u | 0x1000000u)) != 0 || info->maxValue == info->minValue)
                continue;
            // The parameter is kept even when its module row is missing or nameless; those cases
            // only leave moduleNames unchanged, and the popup then offers the parameter only if
            // its moduleID matches a listed module.
            parameterList.push_back(info);
            const PX_ModuleNameRow* row = provider->getParameterGroup(info->moduleID);
            if (!row) {
                PX_STD::print("no module info???");
                continue;
            }
            // longName is copied into a zero-filled buffer one byte larger, so the copy always
            // ends in '\0' even when the source fills its whole field.
            char moduleName[sizeof row->longName + 1] = {};
            std::memcpy(moduleName, row->longName, sizeof row->longName);
            if (!moduleName[0]) {
                PX_STD::print("what?? no module name?");
                continue;
            }
            // Linear search keeps each module name once.
            if (std::find(moduleNames.begin(), moduleNames.end(), moduleName) == moduleNames.end())
                moduleNames.emplace_back(moduleName);
        }
    }
    // Sorted by longName; stable_sort keeps the provider's order among equal names.
    std::stable_sort(parameterList.begin(), parameterList.end(),
                     [](const ParameterInfo* a, const ParameterInfo* b) {
                         return std::strcmp(a->longName, b->longName) < 0;
                     });
    std::stable_sort(moduleNames.begin(), moduleNames.end(), moduleNameLess);
    // With exactly one module, draw drops the "module:" prefix and addParameterItems puts that
    // module's items in the top menu instead of a submenu.
    if (moduleNames.size() == 1) singleModule = moduleNames.front();
    // Computes the geometry now, so bounds are valid before the first draw.
    layout();
}

PX_View_MidiAssignMenu::~PX_View_MidiAssignMenu() = default;

PX_ViewControl* PX_View_MidiAssignMenu::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_MidiAssignMenu(viewManager, rect);
}

const PX_ControlPrototype* PX_View_MidiAssignMenu::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("MidiAssignMenu");
}

// Orders numbered names naturally. When lengths differ and the longer name starts with the shorter
// one minus its last character, the shorter name sorts first. For example, with "Osc2" and "Osc10"
// the stem "Osc" matches, so "Osc2" comes first, whereas plain < would put "Osc10" first. All
// other pairs compare lexicographically.
bool PX_View_MidiAssignMenu::moduleNameLess(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        const std::string& shorter = a.size() < b.size() ? a : b;
        const std::string& longer = a.size() < b.size() ? b : a;
        // An empty shorter name gives stem 0, so the zero-length compare matches and the empty
        // name sorts first.
        const std::size_t stem = shorter.empty() ? 0 : shorter.size() - 1;
        if (longer.compare(0, stem, shorter, 0, stem) == 0) return &shorter == &a;
    }
    return a < b;
}

// Null when there is no view manager or no preference store; every map access below tolerates
// that.
MidiAssignMap* PX_View_MidiAssignMenu::getMap() const {
    PX_PreferencesView* store = viewMan ? viewMan->getPreferenceStore() : nullptr;
    return store ? store->getMidiAssignMap() : nullptr;
}

int32_t PX_View_MidiAssignMenu::numAssigns() const {
    const MidiAssignMap* map = getMap();
    return map ? map->getNumberOfMIDIassigns() : 0;
}

int32_t PX_View_MidiAssignMenu::shownRows() const {
    return numAssigns() + (newRowShown ? 1 : 0);
}

// The index equal to the assign count always maps to newRow, whether or not it is shown. Indices 0
// to count-1 map to map entries, and anything else gives null.
MidiAssignEntry* PX_View_MidiAssignMenu::rowRecord(int32_t row) {
    if (row == numAssigns()) return &newRow;
    MidiAssignMap* map = getMap();
    if (!map || row < 0 || row > numAssigns()) return nullptr;
    return &map->getEntries()[row];
}

//--- messages ------------------------------------------------------------------------------------

void PX_View_MidiAssignMenu::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // A finished text entry only needs a repaint and is not passed on to the base class.
    if (message == PX_ViewMsg::kTextEntryDone) {
        invalidate();
        return;
    }
    // When the attached pane is going away, the pointer is dropped so later visibility checks
    // never touch it; the message is still forwarded.
    if (message == PX_ViewMsg::kControlGoing && sender && sender == deleteAllPane) {
        deleteAllPane = nullptr;
        deleteAllActive = false;
    }
    PX_FontControl::receive(sender, message, argument, pointer);
}

// The view manager reloads the editor's copy, and the repaint shows the new rows.
void PX_View_MidiAssignMenu::reloadMap() {
    if (viewMan) viewMan->reloadMidiAssignMap();
    invalidate();
}

void PX_View_MidiAssignMenu::receiveCom(const char* subject, const char* body) {
    // The owner string is used only in the watch's log line.
    if (watch.answer("PX_View_MidiAssignMenu", subject, body)) reloadMap();
}

// Runs on each timer call. The watch polls the shared counter, and a Delete All highlight that
// draw set while the pane was open is cleared once the pane is hidden or detached.
void PX_View_MidiAssignMenu::timer() {
    if (watch.poll(isVisible(false))) reloadMap();
    if (deleteAllActive && !paneOpen()) {
        PX_STD::print(
            "PX_View_MidiAssignMenu::timer resetting button state because client pane is null / not visible");
        invalidate();
        deleteAllActive = false;
    }
}

bool PX_View_MidiAssignMenu::paneOpen() const {
    return deleteAllPane && deleteAllPane->isVisible(false);
}

// Every edit goes to the "Preferences" receiver; without a provider nothing is sent.
void PX_View_MidiAssignMenu::send(const char* subject, const char* body) {
    if (PX_View_Interface* provider = getProvider())
        provider->sendInterComMessage("Preferences", subject, body);
}

// writeAssignLine formats the entry as one line; false means there is nothing to send.
bool PX_View_MidiAssignMenu::assignLine(const MidiAssignEntry& entry, char* out, int32_t size) {
    return writeAssignLine(out, size, entry, getProvider());
}

void PX_View_MidiAssignMenu::sendAdd() {
    char line[kMidiAssignLineSize];
    if (assignLine(newRow, line, sizeof line)) send("ADD_MIDI_ASSIGN", line);
}

// The pending new row is never sent as a change. The body is the zero-based row, "->" and the
// line, e.g. row 3 gives "3->" followed by the formatted entry.
void PX_View_MidiAssignMenu::sendChanged(int32_t row) {
    const MidiAssignEntry* entry = rowRecord(row);
    char line[kMidiAssignLineSize];
    if (!entry || entry == &newRow || !assignLine(*entry, line, sizeof line)) return;
    // Sixteen extra bytes hold the row number and "->" ahead of the line.
    char body[kMidiAssignLineSize + 16];
    PX_STD::Sprintf(body, "%d->%s", row, line);
    send("SINGLE_MIDI_ASSIGN_CHANGED", body);
}

//--- layout --------------------------------------------------------------------------------------

void PX_View_MidiAssignMenu::layout() {
    // Row height scales with the font, e.g. 1.2 × 12 = 14.4 px; the delete column is a square of
    // that size.
    rowHeight = rowHeightFactor * FontSize;
    const float g = gapXColumn;
    widthDelete = rowHeight;
    columnX[kParameter] = offsetXRowIndex;
    columnWidth[kParameter] = widthParamName;
    // widths is indexed by column, so this relies on the Column enum running kParameter through
    // kDelete consecutively. Each column starts after the previous column's width plus the gap,
    // e.g. offset 10, name width 10 and gap 10 put the channel column at x 30.
    const float widths[] = {widthParamName, widthChannel,    widthControllerNr,
                            widthMode,      widthResolution, rowHeight};
    for (int32_t c = kChannel; c <= kDelete; ++c) {
        columnX[c] = columnX[c - 1] + widths[c - 1] + g;
        columnWidth[c] = widths[c];
    }
    // The scrollbar sits after the delete square, one more gap and an extra skin offset.
    columnX[kScrollbar] = columnX[kDelete] + rowHeight + g + offsetXScrollbar;
    columnWidth[kScrollbar] = widthScrollbar;
    const auto rows = static_cast<float>(maxDisplayedRows);
    // The row heights plus the gaps between them, e.g. 15 rows of 14.4 px with gap 10 give 14 × 10
    // + 15 × 14.4 = 356.
    rowsAreaHeight = (rows - 1.0f) * gapYRow + rows * rowHeight;
    rowPitch = gapYRow + rowHeight;
    // Both buttons sit 20 px below the rows area, side by side.
    const float buttonY = headerOffsetY + 20.0f + rowsAreaHeight;
    addButton = {offsetXRowIndex, buttonY, widthAddButton, rowHeight};
    deleteAllButton = {widthAddButton + offsetXRowIndex + offsetXDeleteAll, buttonY, widthDeleteAll,
                       rowHeight};
    // Bounds are truncated to whole pixels and include a 5 px margin.
    bounds.w = std::trunc(widthScrollbar + columnX[kScrollbar] + 5.0f);
    bounds.h = std::trunc(20.0f + rowsAreaHeight + rowHeight + headerOffsetY + 5.0f);
}

void PX_View_MidiAssignMenu::clampFirstRow() {
    if (numAssigns() == 0) firstRow = 0;
    // Keeps firstRow between 0 and max(0, shownRows - maxDisplayedRows), e.g. 20 rows with 15
    // displayed allow 0 to 5.
    firstRow = std::clamp(firstRow, 0, std::max(0, shownRows() - maxDisplayedRows));
}

// The row is y / rowPitch with the gaps ignored, so a click in a gap counts as the row above, and
// the row is not bounded here; callers check it. The column is the first inclusive x range that
// matches, and a click between columns returns false.
bool PX_View_MidiAssignMenu::hitTest(PX_Point at, Column* column, int32_t* row) const {
    const float y = at.y - headerOffsetY;
    // The rowPitch check avoids dividing by zero before layout has run.
    if (y < 0.0f || rowPitch <= 0.0f) return false;
    *row = static_cast<int32_t>(y / rowPitch);
    for (int32_t c = kParameter; c < kNumColumns; ++c)
        if (at.x >= columnX[c] && at.x <= columnX[c] + columnWidth[c]) {
            *column = static_cast<Column>(c);
            return true;
        }
    return false;
}

//--- drawing -------------------------------------------------------------------------------------

void PX_View_MidiAssignMenu::resolveColours() {
    using L = PX_ListPanel;
    // Unset slots are filled from named colours or from other slots, so the order matters: kBorder
    // and kText are settled before the slots that copy them.
    for (int32_t i = 0; i < kNumColours; ++i) resolved[i] = colours[static_cast<std::size_t>(i)];
    resolved[kBorder] = L::orNamed(viewMan, resolved[kBorder], "black");
    resolved[kText] = L::orNamed(viewMan, resolved[kText], "white");
    resolved[kBorderInactive] = L::orNamed(viewMan, resolved[kBorderInactive], "black");
    resolved[kTextInactive] = L::orNamed(viewMan, resolved[kTextInactive], "white");
    resolved[kTextHighLight] = L::orNamed(viewMan, resolved[kTextHighLight], "red");
    if (!resolved[kScrollbarHandle]) resolved[kScrollbarHandle] = resolved[kBorder];
    if (!resolved[kHeaderTextColour]) resolved[kHeaderTextColour] = resolved[kBorder];
    if (!resolved[kCurrentRowBG])
        resolved[kCurrentRowBG] = L::orNamed(viewMan, resolved[kBackground], "blue");
    if (!resolved[kCurrentRowText]) resolved[kCurrentRowText] = resolved[kText];
    if (!resolved[kToolbarInactiveBG]) resolved[kToolbarInactiveBG] = resolved[kBackgroundInactive];
    // After this, colours are resolved again only in edit mode, so skin edits show at once.
    coloursResolved = true;
}

void PX_View_MidiAssignMenu::drawHeader(PX_Context* context) {
    PX_Colour* text = resolved[kHeaderTextColour];
    // Without a header colour no titles are drawn.
    if (!text) return;
    context->pushClip();
    context->setPaintColour(text);
    context->setFontSize(headerFontSize);
    const float ox = bounds.x, oy = bounds.y + 1.0f, h = headerFontSize * rowHeightFactor;
    context->drawText("Parameter", {ox + columnX[kParameter], oy, columnWidth[kParameter], h}, 0, false);
    const char* titles[] = {"Channel", "Controller", "Mode", "Type"};
    // The four titles map to kChannel through kType in enum order.
    for (int32_t c = kChannel; c <= kType; ++c)
        context->drawText(titles[c - kChannel], {ox + columnX[c], oy, columnWidth[c], h}, FontAlignment,
                          false);
    context->setFontSize(FontSize);
    context->popClip();
}

// Stores trackTop, trackHeight, bottomTop, handleTop, handleHeight and rowPixelStep, which
// mouseDown and mouseDrag use for hit tests and dragging.
void PX_View_MidiAssignMenu::drawScrollbar(PX_Context* context) {
    using L = PX_ListPanel;
    const float sw = widthScrollbar, x = bounds.x + columnX[kScrollbar], y = bounds.y + headerOffsetY;
    const L::Scrollbar bar = L::drawScrollbarFrame(context, x, y, sw, rowsAreaHeight, resolved[kBorder],
                                                   resolved[kScrollbarBG], graphics[0], graphics[1]);
    trackTop = bar.trackTop;
    trackHeight = bar.trackHeight;
    bottomTop = bar.bottomTop;
    const int32_t n = shownRows();
    // The handle moves only while there are more rows than fit; it fills the track otherwise.
    const bool scrolls = n > maxDisplayedRows;
    // The handle is proportional to the visible share, e.g. 15 of 30 rows on a 300 px track gives
    // 150 px. It is never shorter than twice the bar width unless the track itself is shorter.
    handleHeight =
        scrolls ? std::clamp(static_cast<float>(maxDisplayedRows) * bar.innerHeight / static_cast<float>(n),
                             std::min(2.0f * sw, bar.innerHeight), bar.innerHeight)
                : bar.innerHeight;
    // Pixels of handle travel per row scrolled, e.g. (300 - 150) / (30 - 15) = 10.
    rowPixelStep =
        scrolls ? (bar.innerHeight - handleHeight) / static_cast<float>(n - maxDisplayedRows) : 0.0f;
    handleTop = bar.innerTop + (scrolls ? static_cast<float>(firstRow) * rowPixelStep : 0.0f);
    L::drawHandle(context, x, y, sw, handleTop, handleHeight, resolved[kScrollbarHandle]);
}

void PX_View_MidiAssignMenu::drawButton(PX_Context* context, const PX_Rect& rect, const char* text,
                                        bool active, PX_Colour* inactiveFill) {
    const PX_Rect at{bounds.x + rect.x, bounds.y + rect.y, rect.w, rect.h};
    // Active buttons use the normal colours; inactive ones use the given fill with the inactive
    // border and text.
    PX_ListPanel::drawCell(context, at, active ? resolved[kBackground] : inactiveFill,
                           active ? resolved[kBorder] : resolved[kBorderInactive],
                           active ? resolved[kText] : resolved[kTextInactive], text, *this, 1);
}

void PX_View_MidiAssignMenu::draw(PX_Context* context) {
    if (!context) return;
    const bool design = (flags & PX_ControlFlag::kEditMode) != 0;
    // In edit mode, colours and layout are recomputed on every draw so property edits show
    // immediately.
    if (!coloursResolved || design) resolveColours();
    if (paneOpen()) deleteAllActive = true;
    context->setFontSize(FontSize);
    if (design) layout();
    drawHeader(context);
    // Clamped before drawing because a reload may have shrunk the map since the last draw.
    clampFirstRow();

    using L = PX_ListPanel;
    const int32_t assigns = numAssigns();
    const int32_t drawn = std::min(maxDisplayedRows, shownRows());
    PX_View_Interface* provider = getProvider();
    const float ox = bounds.x, oy = bounds.y, h = rowHeight;
    for (int32_t i = 0; i < drawn; ++i) {
        const int32_t r = firstRow + i;
        const float y = static_cast<float>(i) * rowPitch + headerOffsetY;
        // The new row is the index just past the last assign and is drawn with the inactive
        // colours.
        const bool isNew = r == assigns;
        const MidiAssignEntry* record = rowRecord(r);
        if (!record) continue;
        PX_Colour* border = resolved[isNew ? kBorderInactive : kBorder];
        PX_Colour* fill = resolved[isNew ? kBackgroundInactive : kBackground];
        PX_Colour* text = resolved[isNew ? kTextInactive : kText];
        if (!isNew && r == currentRow) {
            fill = resolved[kCurrentRowBG];
            text = resolved[kCurrentRowText];
        }
        char rowName[128];
        if (isNew) {
            PX_STD::Sprintf(rowName, "%s", " -not assigned- ");
        } else if (record->mode == MidiAssignMap::kModeSelected ||
                   record->mode == MidiAssignMap::kModeFineSelected) {
            PX_STD::Sprintf(rowName, "%s", MidiAssignMap::kModeNames[record->mode]);
        } else {
            const ParameterInfo* info = provider && record->parameter >= 0
                                            ? provider->getParameterInfo(record->parameter, false)
                                            : nullptr;
            const PX_ModuleNameRow* module =
                info && provider ? provider->getParameterGroup(info->moduleID) : nullptr;
            // sizeof does not evaluate module, so this is valid even when module is null.
            char moduleName[sizeof module->longName + 1] = {};
            if (module) std::memcpy(moduleName, module->longName, sizeof module->longName);
            if (!info)
                PX_STD::Sprintf(rowName, "%s", "none");
            else if (!module || singleModule == moduleName)
                PX_STD::Sprintf(rowName, "%s", info->longName);
            else
                PX_STD::Sprintf(rowName, "%s:%s", moduleName, info->longName);
        }
        L::drawCell(context, {ox + columnX[kParameter], oy + y, columnWidth[kParameter], h}, fill, border,
                    text, rowName, *this, 0);
        char number[16];
        // Row numbers shown to the user are one-based, so row 0 displays as "1".
        PX_STD::Sprintf(number, "%d", r + 1);
        if (resolved[kHeaderTextColour]) {
            context->setPaintColour(resolved[kHeaderTextColour]);
            context->drawText(number, {ox, oy + y + FontVOffset, 4.0f * FontSize, h}, 2, FontVAlignment == 1);
        }
        char channel[8], controller[8];
        PX_STD::Sprintf(channel, "%d", record->channel);
        PX_STD::Sprintf(controller, "%d", record->controller);
        // Out-of-range stored values show the last name rather than reading past the name tables.
        const int32_t mode = std::min<int32_t>(record->mode, MidiAssignMap::kNumModes - 1);
        const int32_t type = std::min<int32_t>(record->type, MidiAssignMap::kNumTypes - 1);
        const struct {
            Column column;
            const char* text;
            int32_t alignment;
        } cells[] = {{kChannel, channel, 1},
                     {kController, controller, 1},
                     {kMode, MidiAssignMap::kModeNames[mode], FontAlignment},
                     {kType, MidiAssignMap::kTypeNames[type], FontAlignment}};
        for (const auto& cell : cells)
            L::drawCell(context, {ox + columnX[cell.column], oy + y, columnWidth[cell.column], h}, fill,
                        border, text, cell.text, *this, cell.alignment);
        const PX_Rect box{ox + columnX[kDelete], oy + y, h, h};
        L::drawBox(context, box, nullptr, border);
        if (graphics[2]) graphics[2]->draw(context, box, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    }
    drawScrollbar(context);
    // Add is active only while no new row is pending. Delete All is active only when a pane is
    // attached, hidden, and at least one assign exists.
    drawButton(context, addButton, "Add", !newRowShown, resolved[kBackgroundInactive]);
    const bool canDeleteAll = deleteAllPane && !deleteAllPane->isVisible(false) && assigns > 0;
    drawButton(context, deleteAllButton, "Delete All", canDeleteAll, resolved[kToolbarInactiveBG]);
}

//--- mouse ---------------------------------------------------------------------------------------

bool PX_View_MidiAssignMenu::mouseDown(PX_Point point, int32_t) {
    invalidate();
    // Kept as the origin for channel and controller drags.
    lastPoint = point;
    const PX_Point at{point.x - bounds.x, point.y - bounds.y};
    if (at.y < headerOffsetY) return false;
    const float y = at.y - headerOffsetY;
    const int32_t assigns = numAssigns();
    // The rows area accepts clicks up to 3 px below its bottom edge.
    if (y <= rowsAreaHeight + 3.0f) {
        Column column = kParameter;
        int32_t row = 0;
        if (!hitTest(at, &column, &row)) return false;
        if (column == kScrollbar) {
            // Above the track scrolls up one row, and at or below the bottom arrow scrolls down
            // one. Anywhere else on the track starts a drag; grabOffset is updated only when the
            // click lands on the handle.
            if (y <= trackTop) {
                if (firstRow > 0) --firstRow;
            } else if (y >= bottomTop) {
                if (firstRow <= std::max(0, assigns - maxDisplayedRows)) ++firstRow;
            } else {
                dragScroll = true;
                if (y >= handleTop && y <= handleTop + handleHeight) grabOffset = y - handleTop;
                // True is returned only where a drag follows: the scroll handle, channel or
                // controller.
                return true;
            }
            invalidate();
            return false;
        }
        // Clicks below the last displayed row, or below the rows that exist, are ignored.
        if (row >= maxDisplayedRows || row >= shownRows()) return false;
        // currentRow is an absolute index into the rows, not an on-screen position.
        currentRow = firstRow + row;
        invalidate();
        if (viewMan) viewMan->paint(nullptr);
        PX_STD::print("\tcurrentRow: %d", currentRow);
        MidiAssignEntry* record = rowRecord(currentRow);
        if (!record || !viewMan) return false;
        switch (column) {
        case kParameter:
            viewMan->beginMenu(this, point, 0);
            addParameterItems();
            viewMan->showMenu(0);
            return false;
        case kChannel:
        case kController:
            (column == kChannel ? dragChannel : dragController) = true;
            return true;
        case kMode:
            viewMan->beginMenu(this, point, 0);
            addNameItems(kModeMenu, *record);
            viewMan->showMenu(0);
            return false;
        case kType:
            viewMan->beginMenu(this, point, 0);
            addNameItems(kTypeMenu, *record);
            viewMan->showMenu(0);
            return false;
        case kDelete:
            // Deleting the pending new row only hides it; nothing is sent.
            if (record == &newRow) {
                newRowShown = false;
            } else {
                // The clicked row leaves the copy now, as the audio side removes it: later rows
                // move up, so a second delete before the reload names the row the user sees.
                if (MidiAssignMap* map = getMap()) map->removeAssign(record);
                char body[16];
                PX_STD::Sprintf(body, "%d", currentRow);
                send("SINGLE_MIDI_ASSIGN_DELETED", body);
                // No row stays selected after a delete.
                currentRow = kNoRow;
            }
            invalidate();
            return false;
        default:
            return false;
        }
    }
    // Button hit areas are enlarged by 2 px on every side.
    const auto hit = [&](const PX_Rect& r) {
        return inside(at, {r.x - 2.0f, r.y - 2.0f, r.w + 4.0f, r.h + 4.0f});
    };
    if (hit(addButton)) {
        newRowShown = true;
        // Scrolls to the bottom so the new row is visible, e.g. 20 assigns plus the new row with
        // 15 displayed give firstRow 6.
        firstRow = 2000;
        clampFirstRow();
        // A pending row left in a selected mode falls back to mode 1, because those modes assign
        // no parameter and are sent as soon as they are chosen.
        if (newRow.mode == MidiAssignMap::kModeSelected || newRow.mode == MidiAssignMap::kModeFineSelected)
            newRow.mode = 1;
        invalidate();
    } else if (hit(deleteAllButton)) {
        if (deleteAllPane && !deleteAllPane->isVisible(false) && assigns > 0) {
            deleteAllPane->setVisible(true, -1, false);
            // The pane is registered as an overlay only when its z-level is above 0.
            if (deleteAllPane->getZLevel() > 0 && viewMan) viewMan->addOverlay(deleteAllPane, true, 0);
            deleteAllPane->invalidate();
        }
    }
    return false;
}

void PX_View_MidiAssignMenu::mouseDrag(PX_Point point) {
    if (dragChannel || dragController) {
        // Dragging up gives a negative dy and raises the value, since steps are subtracted. Steps
        // are truncated, and lastPoint jumps to the current point, so a 25 px channel drag gives
        // 25 × 0.1176 = 2.94, makes 2 steps and drops the remainder.
        const float dy = point.y - lastPoint.y;
        const float factor = dragChannel ? kChannelStep : kControllerStep;
        if (std::fabs(dy * factor) < 1.0f) return; // smaller movements accumulate
        const auto steps = static_cast<int32_t>(dy * factor);
        MidiAssignEntry* record = rowRecord(currentRow);
        if (record) {
            uint8_t& value = dragChannel ? record->channel : record->controller;
            const int32_t top = dragChannel ? 16 : 127;
            // Channel stays within 1 to 16 and controller within 1 to 127.
            const auto moved = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(value) - steps, 1, top));
            // Only existing rows are marked for sending; the pending row keeps its values locally
            // until it is added.
            if (moved != value && record != &newRow) changed = true;
            value = moved;
            invalidate();
        }
        lastPoint = point;
        return;
    }
    if (!dragScroll) return;
    // Positions are measured from the top of the rows area, and moves outside the track are
    // ignored.
    const float py = std::trunc(point.y - bounds.y) - headerOffsetY;
    if (py < trackTop || py > trackTop + trackHeight) return;
    float d = py - (handleTop + grabOffset);
    const int32_t start = firstRow;
    // Each loop moves one row per rowPixelStep of distance from the grab point, e.g. step 10 and d
    // of -25 move up two rows.
    while (d < -1.0f && rowPixelStep > 0.0f && rowPixelStep < std::fabs(d) && firstRow > 0) {
        --firstRow;
        d += rowPixelStep;
    }
    while (d > 1.0f && rowPixelStep > 0.0f && rowPixelStep < std::fabs(d) &&
           firstRow <= numAssigns() - maxDisplayedRows) {
        ++firstRow;
        d -= rowPixelStep;
    }
    if (firstRow != start) invalidate();
}

void PX_View_MidiAssignMenu::mouseUp(PX_Point) {
    // A drag sends at most one change, on release, and then every drag flag is cleared.
    if (changed) sendChanged(currentRow);
    dragChannel = dragController = dragScroll = changed = false;
}

void PX_View_MidiAssignMenu::mouseWheel(float amount, int32_t) {
    // Wheel amounts within ±1 are ignored; larger ones scroll by one row.
    if (amount > 1.0f && firstRow > 0) {
        --firstRow;
        invalidate();
    } else if (amount < -1.0f && firstRow <= numAssigns() - maxDisplayedRows) {
        ++firstRow;
        invalidate();
    }
}

//--- popups --------------------------------------------------------------------------------------

void PX_View_MidiAssignMenu::addParameterItems() {
    PX_View_Interface* provider = getProvider();
    if (!provider || !viewMan) return;
    const bool isNew = currentRow == numAssigns();
    const MidiAssignEntry* record = rowRecord(currentRow);
    const bool selectedMode = record && (record->mode == MidiAssignMap::kModeSelected ||
                                         record->mode == MidiAssignMap::kModeFineSelected);
    for (const std::string& moduleName : moduleNames) {
        const PX_ModuleNameRow* module = provider->findParameterGroupByName(moduleName.c_str());
        if (!module) continue;
        std::vector<const ParameterInfo*> members;
        for (const ParameterInfo* info : parameterList) {
            // Parameters are matched to a module by comparing moduleID with the module's
            // moduleIndex.
            if (info->moduleID != module->moduleIndex) continue;
            if (info->moduleID == 0) PX_STD::print("currentModuleID == 0 for %s", info->longName);
            members.push_back(info);
        }
        if (members.empty()) continue;
        // A single module's items go straight into the top menu, menu 0.
        const int32_t menu = moduleName == singleModule ? 0 : viewMan->addSubMenu(0, moduleName.c_str(), 0);
        for (const ParameterInfo* info : members) {
            if (info->ParamID > kMaxMenuParameter || info->ParamID < 0) {
                // The identifier would not fit the command's high half.
                PX_STD::print("PX_View_MidiAssignMenu: parameter %d (%s) cannot be offered", info->ParamID,
                              info->longName);
                continue;
            }
            // Only an existing row that is not in a selected mode shows a checked parameter.
            const bool checked = record && !isNew && !selectedMode && record->parameter == info->ParamID;
            // The info pointer travels as the item's target, and performMenuCommand reads it back.
            viewMan->addMenuItem(menu, command(kParameterKind, info->ParamID), info->longName, 0,
                                 checkFlags(checked), const_cast<ParameterInfo*>(info));
        }
    }
    if (isNew) {
        viewMan->addMenuItem(0, kSelectedCommand, "selected", 0,
                             checkFlags(newRow.mode == MidiAssignMap::kModeSelected), nullptr);
        viewMan->addMenuItem(0, kFineSelectedCommand, "fineSelected", 0,
                             checkFlags(newRow.mode == MidiAssignMap::kModeFineSelected), nullptr);
    }
}

// All items share one command value, so performMenuCommand tells them apart by their text. The
// type popup lists every type, a row in a selected mode sees only its own mode, and other rows see
// modes 1 through last.
void PX_View_MidiAssignMenu::addNameItems(int32_t menu, const MidiAssignEntry& record) {
    const int32_t value = command(kKindOwn, menu);
    if (menu == kTypeMenu) {
        for (int32_t t = 0; t < MidiAssignMap::kNumTypes; ++t)
            viewMan->addMenuItem(0, value, MidiAssignMap::kTypeNames[t], 0, checkFlags(record.type == t),
                                 nullptr);
        return;
    }
    if (record.mode == MidiAssignMap::kModeSelected || record.mode == MidiAssignMap::kModeFineSelected) {
        viewMan->addMenuItem(0, value, MidiAssignMap::kModeNames[record.mode], 0, checkFlags(true), nullptr);
        return;
    }
    const int32_t last = viewMan->hasExtendedMidiModes() ? kLastExtendedMode : kLastPlainMode;
    for (int32_t m = 1; m <= last; ++m)
        viewMan->addMenuItem(0, value, MidiAssignMap::kModeNames[m], 0, checkFlags(record.mode == m),
                             nullptr);
}

bool PX_View_MidiAssignMenu::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    auto* menuItem = static_cast<PX_MenuItem*>(item);
    // A choice of 0 means the menu was dismissed.
    if (chosen == 0 || !menuItem) return true;
    const int32_t kind = menuItem->value & 0xFFFF;
    const auto menu = static_cast<int32_t>(static_cast<uint32_t>(menuItem->value) >> 16);
    const bool runTime = owner == 0, design = owner == PX_MenuFlag::kDesignOwner;
    // Items from the Attach Pane submenu carry the chosen pane as their target, and it becomes
    // deleteAllPane.
    if ((runTime || design) && kind == kAttachKind && menu == 0) {
        deleteAllPane = static_cast<PX_ViewControl*>(menuItem->target);
        invalidate();
        return true;
    }
    MidiAssignEntry* record = rowRecord(currentRow);
    const bool isNew = record == &newRow;
    if ((runTime || design) && kind == kParameterKind) {
        const auto* info = static_cast<const ParameterInfo*>(menuItem->target);
        if (!info || !record) return true;
        // Choosing a parameter completes the pending row: it is sent as an add and hidden, and the
        // map copy itself changes only on the next reload.
        if (isNew) {
            newRow.parameter = info->ParamID;
            sendAdd();
            newRowShown = false;
        } else {
            // Picking a real parameter takes a row out of the selected modes.
            if (record->mode == MidiAssignMap::kModeSelected ||
                record->mode == MidiAssignMap::kModeFineSelected)
                record->mode = 1;
            record->parameter = info->ParamID;
            sendChanged(currentRow);
        }
        invalidate();
        return true;
    }
    if (runTime && kind == kKindOwn && menu >= kModeMenu && menu <= 6) {
        if (!record) return true;
        const char* text = menuItem->text ? menuItem->text : "";
        const bool isType = menu == kTypeMenu;
        // Modes are looked up among the first kSearchedModes names, so any offered mode name maps
        // back to its index.
        const int32_t count = isType ? MidiAssignMap::kNumTypes : kSearchedModes;
        int32_t found = -1;
        for (int32_t i = 0; i < count && found < 0; ++i)
            if (std::strcmp(isType ? MidiAssignMap::kTypeNames[i] : MidiAssignMap::kModeNames[i], text) == 0)
                found = i;
        if (found < 0) return true;
        uint8_t& field = isType ? record->type : record->mode;
        field = static_cast<uint8_t>(found);
        // An existing row is sent as a change for any of these menus; a pending row in a lower
        // menu only takes the value and stays pending.
        if (menu >= 5 && isNew) {
            // "selected" and "fineSelected" assign no parameter.
            newRow.parameter = -1;
            sendAdd();
            newRow.mode = 1;
            newRowShown = false;
        } else if (!isNew) {
            sendChanged(currentRow);
        }
        invalidate();
        return true;
    }
    // Other commands go to the base class, and in edit mode the layout is recomputed because they
    // may have changed properties.
    const bool result = PX_FontControl::performMenuCommand(point, owner, chosen, item);
    if (flags & PX_ControlFlag::kEditMode) {
        layout();
        invalidate();
    }
    return result;
}

bool PX_View_MidiAssignMenu::buildEditMenu(PX_Point point, bool show) {
    if (!beginEditMenu(point, show)) return false;
    PX_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    const int32_t panes = viewMan->addSubMenu(0, "Attach Pane", 0);
    // The Attach Pane submenu is filled by the controls that answer the broadcast, with the
    // current pane passed along.
    broadcast(kTypeViewControl, PX_ViewMsg::kCollectAttach, panes, deleteAllPane);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    if (show) viewMan->showMenu(0);
    // Always returns false, whether or not the menu was shown.
    return false;
}

//--- showing and the skin ------------------------------------------------------------------------

void PX_View_MidiAssignMenu::setVisible(bool on, int32_t mask, bool withSiblings) {
    PX_FontControl::setVisible(on, mask, withSiblings);
    // Showing this control hides a visible "PresetBrowserOVL" overlay found by name under the
    // root.
    if (!on || !viewMan || !viewMan->getRootControl()) return;
    auto* overlay =
        dynamic_cast<PX_ViewControl*>(viewMan->getRootControl()->findByName32("PresetBrowserOVL"));
    if (overlay && overlay->isVisible(false)) overlay->setVisible(false, -1, false);
}

void PX_View_MidiAssignMenu::writeProperties(PX_VirtualFile* writer) {
    if (!writer) return;
    PX_FontControl::writeProperties(writer);
    // The pane is saved by name; setProperty looks it up again in the root when the skin is
    // loaded.
    if (deleteAllPane)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='deleteAllPane' id='1' value='%s'", name,
                        deleteAllPane->getName());
}

void PX_View_MidiAssignMenu::setProperty(const char* propertyName, int32_t id, const char* value) {
    if (!propertyName || !value) return;
    PX_FontControl::setProperty(propertyName, id, value);
    PX_ListPanel::holdToRange(this, propertyName);
    const auto is = [&](const char* key) { return std::strcmp(propertyName, key) == 0; };
    if (is("deleteAllPane")) {
        // An unknown name leaves the pane detached and only logs the problem.
        deleteAllPane = PX_ListPanel::findInRoot(viewMan, value);
        if (!deleteAllPane)
            PX_STD::print("WOOOPS... %s wants deleteAllPane %s, but it doesn't exist...\n", name, value);
    } else {
        PX_ListPanel::setDisplayTextProperty(*this, displayTextSize, propertyName, value);
    }
    // Any property may change the geometry, so the layout is recomputed after each one.
    layout();
    invalidate();
}

int32_t PX_View_MidiAssignMenu::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    int32_t n = PX_FontControl::getPropertyDescriptors(list, room);
    // Without a list, only the base class count is returned.
    if (!list) return n;
    const auto add = [&](int32_t type, const char* key, void* member, float minValue, float maxValue,
                         float defaultValue, float step) {
        n = PX_PropertyDescriptor::append(
            list, n, room,
            PX_View_Knob::describe(type, key, nullptr, member, minValue, maxValue, defaultValue, step));
    };
    using D = PX_PropertyDescriptor;
    // Each entry gives min, max, default and step, e.g. maxDisplayedRows runs from 1 to 70 with a
    // default of 15.
    add(D::kFloat, "headerFontSize", &headerFontSize, 10, 50, 10, 1);
    add(D::kInteger, "maxDisplayedRows", &maxDisplayedRows, 1, 70, 15, 1);
    add(D::kFloat, "gapYRow", &gapYRow, 1, 50, 10, 1);
    add(D::kFloat, "gapXColumn", &gapXColumn, 1, 50, 10, 1);
    add(D::kFloat, "rowHeightFactor", &rowHeightFactor, 1, 10, 1.2f, 0.1f);
    add(D::kFloat, "headerOffsetY", &headerOffsetY, 1, 200, 10, 1);
    add(D::kFloat, "offsetXRowIndex", &offsetXRowIndex, 1, 200, 10, 1);
    add(D::kFloat, "widthParamName", &widthParamName, 1, 200, 10, 1);
    add(D::kFloat, "widthChannel", &widthChannel, 1, 200, 10, 1);
    add(D::kFloat, "widthControllerNr", &widthControllerNr, 1, 200, 10, 1);
    add(D::kFloat, "widthMode", &widthMode, 1, 200, 10, 1);
    add(D::kFloat, "widthResolution", &widthResolution, 1, 200, 10, 1);
    add(D::kFloat, "widthDelete", &widthDelete, 1, 200, 10, 1);
    add(D::kFloat, "widthScrollbar", &widthScrollbar, 1, 200, 10, 1);
    add(D::kFloat, "offsetXScrollbar", &offsetXScrollbar, 0, 200, 0, 1);
    add(D::kFloat, "widthAddButton", &widthAddButton, 0, 200, 100, 1);
    add(D::kFloat, "widthDeleteAll", &widthDeleteAll, 1, 200, 100, 1);
    add(D::kFloat, "offsetXDeleteAll", &offsetXDeleteAll, 0, 200, 50, 1);
    return n;
}
