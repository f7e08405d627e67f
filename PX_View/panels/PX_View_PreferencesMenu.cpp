/*
 * Builds and drives a scrollable preferences panel: it groups the preference store's records by
 * section, draws each group as a header with one name/value row per preference, and opens a popup
 * of choices when a value cell is clicked. rebuildGroups runs each time the panel is shown and
 * fills displayGroups; draw then lays out rows from displayGroups and records valueBoxes and each
 * group's expandButton, which mouseDown later hit-tests in control-local coordinates. A picked
 * choice comes back through performMenuCommand to chooseValue via currentEditPref, which mouseDown
 * sets just before the menu opens. Skin properties feed the group, naming and ignore rules through
 * setProperty, and writeProperties writes the same rules back in the form setProperty reads.
 */
#include "PX_View/panels/PX_View_PreferencesMenu.h"

#include "ObjectLibrary/PX_PreferenceRecord.h"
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
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Names for the skin colour slots; their order must match the Colour enum below, because colours[]
// is indexed by those enum values.
constexpr char kColourNames[][32] = {"Background",           "Border",           "Text",
                                     "BackgroundScrollPane", "BorderScrollPane", "ScrollbarBG",
                                     "ScrollbarHandle",      "HeaderTextColour", "HeaderColour",
                                     "PropertyNameColour"};
enum Colour : int32_t {
    kBackground,
    kBorder,
    kText,
    kBackgroundScrollPane,
    kBorderScrollPane,
    kScrollbarBG,
    kScrollbarHandle,
    kHeaderTextColour,
    kHeaderColour,
    kPropertyNameColour,
    kNumColours
};
// Graphic slots by index: graphics[0] and graphics[1] are handed to the scrollbar frame as its up
// and down arrows, graphics[2] is the group expand button.
constexpr char kGraphicNames[][32] = {"ScrollUp", "ScrollDown", "Expand"};
constexpr int32_t kLine = 512;
// Keys added to preferenceIgnoreList on every rebuild, so these preferences never get a row.
constexpr const char* kAlwaysIgnored[] = {"KeyControl", "NKS Colour Fit", "NKS Auto Map"};
constexpr const char* kLatencyKey = "BaseLatencyBuffer16";
constexpr const char* kLatencyInfo = "* We recommend leaving the 'Base Latency' setting at '16 samples' "
                                     "unless your host supports regular buffer "
                                     "sizes. Setting 'Base Latency' to 'off' may cause audio distortion.\n";

// Copies at most 31 characters (whole UTF-8 characters) of the text.
void copyText(char (&to)[PX_View_PreferencesMenu::kTextSize], const char* from, std::size_t length) {
    // The zeroed buffer, filled with at most sizeof cut - 1 bytes, always ends in a terminator, so
    // from may point into a longer string with length marking where the slice ends, as setProperty
    // does with the text before "->".
    char cut[PX_View_PreferencesMenu::kTextSize * 4] = {};
    std::memcpy(cut, from, std::min(length, sizeof cut - 1));
    PX_STD::StrncpyWhole(to, cut, PX_View_PreferencesMenu::kTextSize);
}

// Returns the text limited the same way as copyText, as a std::string.
std::string cutText(const char* text) {
    char cut[PX_View_PreferencesMenu::kTextSize];
    copyText(cut, text, std::strlen(text));
    return cut;
}

// Null-safe string equality: false when either side is null, so two nulls do not match.
bool same(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Falls back to the raw property key while no display name has been set on the record.
const char* shownName(const PX_PreferenceRecord* record) {
    return record->displayName[0] ? record->displayName : record->property;
}

} // namespace

// These four are static, so every preferences menu shares them; layout overwrites rowStep, and the
// descriptors edit headerHeight and gapYRow for all instances at once.
float PX_View_PreferencesMenu::headerHeight = 15.0f;
float PX_View_PreferencesMenu::gapYRow = 5.0f;
float PX_View_PreferencesMenu::gapXColumn = 10.0f;
// Starting value, 1.2 * 9 + 5 = 15.8, matches layout's formula for a row factor of 1.2 and a font
// size of 9.
float PX_View_PreferencesMenu::rowStep = 1.2f * 9.0f + 5.0f;

// Copies only the name and the section list, so each group rebuilt from a predefined one starts
// with no preferences gathered.
PX_View_PreferencesMenu::PreferencesMenuGroup::PreferencesMenuGroup(const PreferencesMenuGroup& predefined)
    : sections(predefined.sections) {
    std::memcpy(name, predefined.name, sizeof name);
}

bool PX_View_PreferencesMenu::PreferencesMenuGroup::hasSection(const char* section) const {
    // Exact, case-sensitive match against every listed section.
    return std::any_of(sections.begin(), sections.end(), [&](const std::string& s) { return s == section; });
}

PX_View_PreferencesMenu::PX_View_PreferencesMenu(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_FontControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "PreferencesMenu %d", serialNumber);
    // Registers kNumColours colour slots and the three graphic slots named above with the base
    // control.
    init(0, 0, nullptr, 0, nullptr, kNumColours, kColourNames, 3, kGraphicNames, false);
    visible = true;
    layout();
}

PX_View_PreferencesMenu::~PX_View_PreferencesMenu() = default;

PX_ViewControl* PX_View_PreferencesMenu::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_PreferencesMenu(viewManager, rect);
}

const PX_ControlPrototype* PX_View_PreferencesMenu::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("PreferencesMenu");
}

// A finished text entry only needs a repaint, so it is not passed on to the base control.
void PX_View_PreferencesMenu::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == PX_ViewMsg::kTextEntryDone) {
        invalidate();
        return;
    }
    PX_FontControl::receive(sender, message, argument, pointer);
}

//--- layout --------------------------------------------------------------------------------------

void PX_View_PreferencesMenu::layout() {
    // The width follows the content columns and never drops below 100; e.g. scrollbarOffsetX 0,
    // headerWidth 200, scrollbarWidth 15 and padding 1 give 0 + 200 + 15 + 2 = 217.
    bounds.w = std::max(100.0f,
                        scrollbarOffsetX + headerWidth + scrollbarWidth + 2.0f * static_cast<float>(padding));
    listRect = {bounds.x + static_cast<float>(padding), bounds.y + 1.0f, headerWidth, bounds.h - 2.0f};
    // Keeps the row step in line with the current font size, so scroll range and drawing use the
    // same row height.
    rowStep = rowHeightFactor * FontSize + gapYRow;
    controlHeight = bounds.h;
}

// Height of all groups stacked, truncated to whole pixels at each step as draw does; e.g. header
// 15, gap 5, rowStep 15.8 and one expanded group of 3 rows: h = 20, then trunc(47.4 + 20) = 67,
// total trunc(67 + 2.5) = 69, result 74.
float PX_View_PreferencesMenu::getContentHeight() const {
    float total = 0.0f;
    for (const auto& group : displayGroups) {
        float h = std::trunc(headerHeight + gapYRow);
        if (group->expanded) h = std::trunc(rowStep * static_cast<float>(group->preferences.size()) + h);
        total = std::trunc(total + h + gapYRow / 2.0f);
    }
    return std::trunc(total + gapYRow);
}

// scrollOffset is zero or negative: 0 shows the top, and e.g. content 74 in a list 50 high allows
// down to -24.
void PX_View_PreferencesMenu::clampScrollOffset(float contentHeight) {
    const float lowest = -std::max(0.0f, contentHeight - listRect.h);
    scrollOffset = std::clamp(scrollOffset, lowest, 0.0f);
}

float PX_View_PreferencesMenu::handleHeightFor(float contentHeight, float track) const {
    // While everything fits the handle fills the track (and nothing scrolls).
    if (contentHeight <= listRect.h) return track;
    // The handle shrinks with the visible fraction but stays at least two scrollbar widths, capped
    // at the track; e.g. list 50, content 100, track 40 gives 20, raised to 30 for a width of 15.
    return std::clamp(listRect.h / contentHeight * track, std::min(2.0f * scrollbarWidth, track), track);
}

//--- rules ---------------------------------------------------------------------------------------

bool PX_View_PreferencesMenu::isGroupIgnored(const char* section) const {
    // Compares each listed std::string to the section text for an exact match.
    return std::find(groupIgnoreList.begin(), groupIgnoreList.end(), section) != groupIgnoreList.end();
}

bool PX_View_PreferencesMenu::isPreferenceIgnored(const char* key) const {
    return std::find(preferenceIgnoreList.begin(), preferenceIgnoreList.end(), key) !=
           preferenceIgnoreList.end();
}

// One rule per key: an existing key gets its name replaced rather than a second rule added.
void PX_View_PreferencesMenu::setPreferenceDisplayName(const char* key, const char* displayName) {
    for (DisplayNameRule& rule : displayNameRules)
        if (same(rule.key, key)) {
            copyText(rule.name, displayName, std::strlen(displayName));
            return;
        }
    DisplayNameRule rule{};
    copyText(rule.key, key, std::strlen(key));
    copyText(rule.name, displayName, std::strlen(displayName));
    displayNameRules.push_back(rule);
}

// One rule per key and value pair; a repeated pair replaces the shown name.
void PX_View_PreferencesMenu::setValueDisplayName(const char* key, const char* value,
                                                  const char* displayName) {
    for (ValueNameRule& rule : valueNameRules)
        if (same(rule.key, key) && same(rule.value, value)) {
            copyText(rule.name, displayName, std::strlen(displayName));
            return;
        }
    ValueNameRule rule{};
    copyText(rule.key, key, std::strlen(key));
    copyText(rule.value, value, std::strlen(value));
    copyText(rule.name, displayName, std::strlen(displayName));
    valueNameRules.push_back(rule);
}

const char* PX_View_PreferencesMenu::findPreferenceDisplayName(const char* key) const {
    for (const DisplayNameRule& rule : displayNameRules)
        if (same(rule.key, key)) return rule.name;
    return nullptr;
}

// Rules for the key "All" are checked first and key-specific rules second, and the last match
// wins, so a rule for this key overrides an "All" rule for the same value.
const char* PX_View_PreferencesMenu::findValueDisplayName(const char* key, const char* value) const {
    const char* found = nullptr;
    for (const char* wanted : {"All", key})
        for (const ValueNameRule& rule : valueNameRules)
            if (same(rule.key, wanted) && same(rule.value, value)) found = rule.name;
    return found;
}

void PX_View_PreferencesMenu::addRule(std::vector<std::string>& list, const char* value) {
    // An entry already listed is not listed again: showing the menu adds the keys that are never
    // shown, and a skin written afterwards would otherwise carry them once more on every save.
    const std::string entry = cutText(value);
    if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

void PX_View_PreferencesMenu::rebuildGroups() {
    // Groups hold raw record pointers, so they are thrown away and regathered from the store on
    // each rebuild.
    displayGroups.clear();
    PX_PreferencesView* store = viewMan ? viewMan->getPreferenceStore() : nullptr;
    for (const auto& predefined : predefinedGroups)
        displayGroups.push_back(std::make_unique<PreferencesMenuGroup>(*predefined));
    for (const char* key : kAlwaysIgnored)
        if (!isPreferenceIgnored(key)) preferenceIgnoreList.emplace_back(key);
    if (store) {
        const int32_t count = store->getNumPreferences();
        for (int32_t i = 0; i < count; ++i) {
            PX_PreferenceRecord* record = store->getPreference(i);
            if (!record || isGroupIgnored(record->section) || isPreferenceIgnored(record->property)) continue;
            // Only preferences that list choices can be edited through the popup, so the others
            // are reported and skipped.
            if (record->uiInfo.numChoices <= 0 || !record->uiInfo.choices) {
                PX_STD::print(
                    "preference %s for control %s will not be shown in menu because there are no values "
                    "defined",
                    record->property, record->section);
                continue;
            }
            if (const char* shown = findPreferenceDisplayName(record->property))
                PX_STD::Strncpy(record->displayName, shown, static_cast<int>(sizeof record->displayName));
            bool taken = false;
            // A record is added to every group that lists its section, so one preference can
            // appear in several groups.
            for (const auto& group : displayGroups)
                for (const std::string& section : group->sections)
                    if (section == record->section) {
                        group->preferences.push_back(record);
                        taken = true;
                    }
            // Sections no predefined group claims get a group of their own, named after the
            // section.
            if (!taken) {
                auto group = std::make_unique<PreferencesMenuGroup>();
                copyText(group->name, record->section, std::strlen(record->section));
                group->sections.emplace_back(group->name);
                group->preferences.push_back(record);
                displayGroups.push_back(std::move(group));
            }
        }
    }
    for (const auto& group : displayGroups)
        std::stable_sort(group->preferences.begin(), group->preferences.end(),
                         [](const PX_PreferenceRecord* a, const PX_PreferenceRecord* b) {
                             return std::strcmp(shownName(a), shownName(b)) < 0;
                         });
}

//--- showing -------------------------------------------------------------------------------------

void PX_View_PreferencesMenu::setVisible(bool on, int32_t mask, bool withSiblings) {
    PX_FontControl::setVisible(on, mask, withSiblings);
    // Showing the menu regathers preferences so rows reflect the current store, and closes the
    // preset browser overlay found by that name.
    if (on) {
        rebuildGroups();
        layout();
        PX_ListPanel::hideIfShown(viewMan, "PresetBrowserOVL");
    }
    invalidate();
}

//--- drawing -------------------------------------------------------------------------------------

const char* PX_View_PreferencesMenu::valueText(const PX_PreferenceRecord& preference) const {
    // Order: a value display name rule, then the matching choice text itself, then a placeholder
    // when the stored value matches no choice.
    if (const char* named = findValueDisplayName(preference.property, preference.value)) return named;
    for (int32_t i = 0; i < preference.uiInfo.numChoices; ++i)
        if (same(preference.getChoice(i), preference.value)) return preference.getChoice(i);
    return "-select-";
}

void PX_View_PreferencesMenu::draw(PX_Context* context) {
    if (!context) return;
    PX_ViewControl* info = PX_ListPanel::findInRoot(viewMan, kInfoLabelName);
    auto* infoLabel = dynamic_cast<PX_CaptionLabel*>(info);
    // The info label is cleared every frame and only filled again if the latency row is drawn
    // below.
    if (infoLabel) infoLabel->setText("");

    using L = PX_ListPanel;
    // Skin colours fall back to named colours when unset.
    PX_Colour* border = L::orNamed(viewMan, colours[kBorder], "black");
    PX_Colour* text = L::orNamed(viewMan, colours[kText], "red");
    PX_Colour* names = L::orNamed(viewMan, colours[kPropertyNameColour], "white");
    layout();

    const float contentHeight = getContentHeight();
    clampScrollOffset(contentHeight);
    const float ox = bounds.x, oy = bounds.y, pad = static_cast<float>(padding);
    context->pushClip();
    context->setFontSize(FontSize);
    float y = std::trunc(scrollOffset + gapYRow);
    // Hit boxes are rebuilt on every draw, so mouseDown only sees the rows drawn last.
    valueBoxes.clear();

    const PX_Rect pane{listRect.x - pad, listRect.y, listRect.w + 2.0f * pad, listRect.h};
    L::drawBox(context, pane, colours[kBackgroundScrollPane], colours[kBorderScrollPane]);
    // Rows are clipped slightly inside the pane, 6 pixels down from its top and 2 above its
    // bottom.
    context->clipRect({listRect.x, listRect.y + 6.0f, listRect.w, listRect.h - 8.0f});

    const float rowHeight = FontSize * rowHeightFactor;
    // In edit mode each name box is outlined in red to show its layout.
    const bool design = (flags & PX_ControlFlag::kEditMode) != 0;
    for (const auto& group : displayGroups) {
        // Groups with no preferences get no header and take no space here.
        if (group->preferences.empty()) continue;
        drawGroupHeader(context, *group, pad, y, headerWidth, headerHeight);
        context->setFontSize(FontSize);
        y = std::trunc(y + headerHeight + gapYRow);
        if (!group->expanded) continue;
        for (PX_PreferenceRecord* preference : group->preferences) {
            char shown[kTextSize + 4];
            PX_STD::Sprintf(shown, "%s", shownName(preference));
            // The latency row gets a leading star and fills the info label with the note that the
            // star points to.
            if (same(preference->property, kLatencyKey) && infoLabel) {
                PX_STD::Sprintf(shown, "* %s", shownName(preference));
                infoLabel->setText(kLatencyInfo);
            }
            const float nameX = pad + propertyNameOffsetX;
            if (design) {
                if (PX_Colour* red = viewMan ? viewMan->findColour("red") : nullptr) {
                    context->setPaintColour(red);
                    context->drawRect(L::halfPixel({ox + nameX, oy + y, propertyNameWidth, rowHeight}), 0.5f);
                }
            }
            if (names) {
                context->setPaintColour(names);
                // Left-aligned text (alignment 0) is indented by half the font size.
                const float indent = nameTextAlignment == 0 ? FontSize / 2.0f : 0.0f;
                context->drawText(shown,
                                  {ox + nameX + indent, oy + y + FontVOffset, propertyNameWidth, rowHeight},
                                  nameTextAlignment, FontVAlignment == 1);
            }
            if (preference->uiInfo.uiKind != PX_PreferenceUIInfo::kNoChoices) {
                const float x = nameX + propertyNameWidth + gapXColumn;
                L::drawCell(context, {ox + x, oy + y, valueWidth, rowHeight}, colours[kBackground], border,
                            text, valueText(*preference), *this, valueTextAlignment);
                // Stored without the control origin and grown by one pixel on each side, to match
                // the local point mouseDown builds.
                valueBoxes.push_back({{x - 1.0f, y - 1.0f, valueWidth + 2.0f, rowHeight + 2.0f}, preference});
            }
            y = std::trunc(y + rowStep);
        }
        y = std::trunc(y + gapYRow / 2.0f);
    }
    context->popClip();
    // The scrollbar sits to the right of the header column and its padding.
    drawScrollbar(context, scrollbarOffsetX + headerWidth + 2.0f * pad, 0.0f);
}

void PX_View_PreferencesMenu::drawGroupHeader(PX_Context* context, PreferencesMenuGroup& group, float x,
                                              float y, float w, float h) {
    using L = PX_ListPanel;
    PX_Colour* border = L::orNamed(viewMan, colours[kBorder], "black");
    PX_Colour* headerText = L::orNamed(viewMan, colours[kHeaderTextColour], "black");
    PX_Colour* headerFill = L::orNamed(viewMan, colours[kHeaderColour], "white");
    const float ox = bounds.x, oy = bounds.y;
    context->pushClip();
    context->setFontSize(headerFontSize);
    L::drawBox(context, {ox + x, oy + y, w, h}, headerFill, border);
    const float indent = headerTextAlignment == 0 ? headerFontSize / 2.0f : 0.0f;
    const float textY = oy + y + static_cast<float>(headerTextVOffset);
    if (headerText) {
        context->setPaintColour(headerText);
        context->drawText(group.name, {ox + x + indent, textY, w - indent, h}, headerTextAlignment, true);
        if (HLUnderscoreLength > 0.0f) {
            const float lineY = oy + y + h + HLUnderscoreOffsetY;
            context->drawLine({ox + x + indent, lineY}, {ox + x + indent + HLUnderscoreLength, lineY},
                              HLUnderscoreWidth);
        }
    }
    context->popClip();
    if (!showExpandButtons) return;
    // The button is a square of expandButtonSizeFactor times the header height, centred vertically
    // and inset the same amount from the right; e.g. h 15 and factor 0.8 give side 12 and inset
    // 1.5.
    const float side = expandButtonSizeFactor * h;
    const float inset = (h - side) / 2.0f;
    // Kept in control-local coordinates for the hit test in mouseDown.
    group.expandButton = {x + w - inset - side, y + inset, side, side};
    const PX_Rect button{ox + group.expandButton.x, oy + group.expandButton.y, side, side};
    if (headerText) L::drawBox(context, button, nullptr, headerText);
    if (graphics[2])
        graphics[2]->draw(context, button, group.expanded ? 1.0f : 0.0f, 0.0f, 1.0f, nullptr, nullptr);
}

void PX_View_PreferencesMenu::drawScrollbar(PX_Context* context, float x, float y) {
    using L = PX_ListPanel;
    PX_Colour* border = L::orNamed(viewMan, colours[kBorder], "black");
    const float sw = scrollbarWidth;
    const L::Scrollbar bar = L::drawScrollbarFrame(context, bounds.x + x, bounds.y + y, sw, controlHeight,
                                                   border, colours[kScrollbarBG], graphics[0], graphics[1]);
    // Track geometry is kept for mouseDown, which tells arrow clicks from track clicks with it.
    trackTop = bar.trackTop;
    trackHeight = bar.trackHeight;
    bottomTop = bar.bottomTop;
    const float contentHeight = getContentHeight();
    handleHeight = handleHeightFor(contentHeight, bar.innerHeight);
    const float range = contentHeight - listRect.h;
    // The handle moves in proportion to the scroll: offset 0 puts it at innerTop, offset -range at
    // the bottom; e.g. innerHeight 40, handle 30, range 24, offset -12 gives innerTop + 5.
    handleTop =
        bar.innerTop + (range > 0.0f ? (bar.innerHeight - handleHeight) * -scrollOffset / range : 0.0f);
    L::drawHandle(context, bounds.x + x, bounds.y + y, sw, handleTop, handleHeight,
                  colours[kScrollbarHandle] ? colours[kScrollbarHandle] : border);
}

//--- mouse ---------------------------------------------------------------------------------------

bool PX_View_PreferencesMenu::mouseDown(PX_Point point, int32_t) {
    // All hit tests below use coordinates relative to the control's top-left corner.
    const PX_Point at{point.x - bounds.x, point.y - bounds.y};
    lastPress = at;
    // Cleared first, so a press that opens no menu leaves no stale record for performMenuCommand.
    currentEditPref = nullptr;
    for (const ValueBox& box : valueBoxes) {
        const PX_Rect& r = box.rect;
        if (at.x < r.x || at.x > r.x + r.w || at.y < r.y || at.y > r.y + r.h) continue;
        PX_PreferenceRecord* preference = box.preference;
        if (preference->uiInfo.uiKind == PX_PreferenceUIInfo::kNoChoices || !viewMan) continue;
        viewMan->beginMenu(this, point, 0);
        // The last choice equal to the stored value gets the check mark; the first item is checked
        // when none matches.
        int32_t current = 0;
        for (int32_t i = 0; i < preference->uiInfo.numChoices; ++i)
            if (same(preference->getChoice(i), preference->value)) current = i;
        for (int32_t i = 0; i < preference->uiInfo.numChoices; ++i) {
            const char* choice = preference->getChoice(i);
            const char* named = findValueDisplayName(preference->property, choice);
            const uint32_t itemFlags =
                i == current ? PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked : PX_MenuFlag::kCheckable;
            // The raw choice text travels as the item's target, so the chosen value reaches
            // chooseValue even when a display name is shown.
            viewMan->addMenuItem(0, kChoiceCommand, named ? named : choice, 0, itemFlags,
                                 const_cast<char*>(choice));
        }
        // Set before the menu opens; performMenuCommand and chooseValue depend on it.
        currentEditPref = preference;
        viewMan->showMenu(0);
        return false;
    }
    const float pad = static_cast<float>(padding);
    // Presses left of the scrollbar only toggle expand buttons; r.w > 0 skips groups whose button
    // has not been laid out.
    if (at.x < scrollbarOffsetX + headerWidth + 2.0f * pad) {
        for (const auto& group : displayGroups) {
            const PX_Rect& r = group->expandButton;
            if (r.w > 0.0f && at.x >= r.x && at.x <= r.x + r.w && at.y >= r.y && at.y <= r.y + r.h) {
                group->expanded = !group->expanded;
                invalidate();
            }
        }
        return false;
    }
    const float contentHeight = getContentHeight();
    const float handle = handleHeightFor(contentHeight, trackHeight);
    // Arrow clicks move by a fifth of the free track, at least 10 pixels.
    const float step = std::max(10.0f, 0.2f * (trackHeight - handle));
    if (at.y <= trackTop || at.y >= bottomTop) {
        // Above the track scrolls up (offset toward 0); below it scrolls down.
        scrollOffset += at.y <= trackTop ? step : -step;
        clampScrollOffset(contentHeight);
        invalidate();
        return false;
    }
    // Any other press in the scrollbar starts a drag; returning true marks the press as handled
    // for the drag that follows.
    dragging = true;
    // The grab point is only updated when the press lands on the handle.
    if (at.y >= handleTop && at.y <= handleTop + handleHeight) grabOffset = at.y - handleTop;
    return true;
}

void PX_View_PreferencesMenu::mouseDrag(PX_Point point) {
    if (!dragging) return;
    const float py = std::trunc(point.y - bounds.y);
    // Nothing moves while everything fits: the handle fills the track.
    if (getContentHeight() <= listRect.h) return;
    // Moves the content by the pointer's pixel distance from the grab point on the handle; the
    // offset is not clamped here but is clamped by the next draw.
    if (py >= trackTop && py <= trackTop + trackHeight) scrollOffset -= py - (grabOffset + handleTop);
    invalidate();
}

void PX_View_PreferencesMenu::mouseWheel(float amount, int32_t) {
    // The step is truncated and only used when its size is at least 2; e.g. amount 0.5 with speed
    // 3 gives 1.5, truncated to 1, and nothing moves.
    const float step = std::trunc(amount * scrollSpeed);
    const float contentHeight = getContentHeight();
    if (contentHeight < listRect.h) {
        scrollOffset = 0.0f;
    } else if (step > 1.0f || step < -1.0f) {
        // A positive wheel amount raises the offset toward 0, scrolling up.
        scrollOffset += step > 1.0f ? std::fabs(step) : -std::fabs(step);
        clampScrollOffset(contentHeight);
    }
    invalidate();
}

//--- choosing ------------------------------------------------------------------------------------

bool PX_View_PreferencesMenu::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    auto* menuItem = static_cast<PX_MenuItem*>(item);
    // With no chosen item or no item object there is nothing to handle.
    if (chosen == 0 || !menuItem) return true;
    const int32_t command = menuItem->value;
    // Value choices from the popup built in mouseDown are picked out by the command word; anything
    // else goes to the base control.
    if (owner == 0 && (command & 0xFFFF) == 5) {
        if ((command >> 16) != 1) return true;
        if (!currentEditPref || currentEditPref->uiInfo.uiKind == PX_PreferenceUIInfo::kNoChoices) {
            PX_STD::print("ERROR!! Well, currentEditPref should not be null at this point..");
            return true;
        }
        // The target is the choice text mouseDown attached to the item.
        return chooseValue(static_cast<const char*>(menuItem->target));
    }
    const bool result = PX_FontControl::performMenuCommand(point, owner, chosen, item);
    // In edit mode a base command may change layout properties, so the panel is laid out again.
    if (flags & PX_ControlFlag::kEditMode) {
        layout();
        invalidate();
    }
    return result;
}

// Needs currentEditPref set, which performMenuCommand checks before calling.
bool PX_View_PreferencesMenu::chooseValue(const char* chosen) {
    if (!chosen || !viewMan) return true;
    PX_PreferenceRecord& pref = *currentEditPref;
    // The store may take the record's value text as its own: keep a copy of what was chosen.
    char choice[kTextSize];
    PX_STD::Strncpy(choice, chosen, static_cast<int>(sizeof choice));
    char section[kTextSize], key[kTextSize];
    PX_STD::Strncpy(section, pref.section, static_cast<int>(sizeof section));
    PX_STD::Strncpy(key, pref.property, static_cast<int>(sizeof key));
    const int32_t id = pref.id, type = pref.type;

    // Gamma is applied by the index of the matching choice and not written to the store here.
    if (same(key, "Graphics Gamma")) {
        for (int32_t i = 0; i < pref.uiInfo.numChoices; ++i)
            if (same(pref.getChoice(i), choice)) viewMan->setGraphicsGamma(i);
        return false;
    }
    if (same(key, "DefaultUISize")) {
        // Applies the scale of the size whose name matches, then falls through to store the
        // preference normally.
        for (int32_t row = 0; row < PX_ViewMan::kNumGuiSizes; ++row)
            if (same(PX_ViewMan::getGuiSizeName(row), choice))
                viewMan->setScale(PX_ViewMan::getGuiSizeFactor(row));
    } else if (same(key, "DefaultSkin")) {
        // Walks themes until getScript returns null; only a theme whose name matches the choice is
        // loaded.
        for (int32_t n = 0; PX_ScriptRecord* theme = viewMan->getScript(n); ++n) {
            if (!same(theme->name, choice)) continue;
            PX_View_Interface* provider = getProvider();
            const ParameterInfo* file = provider ? provider->findParameter("PCore", "GFile") : nullptr;
            // The theme name is also written to the "PCore" / "GFile" parameter when the provider
            // has it.
            if (file) writeParameterBlock(file, theme->name, static_cast<int32_t>(std::strlen(theme->name)));
            viewMan->scheduleLoadTheme(n);
            // The skin choice is stored quietly and the function returns; a choice matching no
            // theme falls through to the normal store call below.
            viewMan->setPreferenceQuietly(section, key, choice, id, type, true);
            return false;
        }
    }
    viewMan->setPreference(section, key, choice, id, type, true);
    // Wire appearance changes are broadcast to view controls so they redraw with the new setting.
    if (same(key, "WireTransparency") || same(key, "WireWeight"))
        viewMan->getObjectHost()->broadcast(this, PX_Object::kTypeViewControl, kWirePreferencesChanged, 0,
                                            nullptr);
    // The whole view is repainted, since a preference may affect any control.
    if (PX_ViewControl* root = viewMan->getRootControl()) root->invalidate();
    return false;
}

//--- skin ----------------------------------------------------------------------------------------

void PX_View_PreferencesMenu::copyFontSettings(PX_ViewControl* target) {
    // Only the display text size is copied, and only onto another preferences menu.
    if (auto* copy = dynamic_cast<PX_View_PreferencesMenu*>(target)) copy->displayTextSize = displayTextSize;
}

void PX_View_PreferencesMenu::writeProperties(PX_VirtualFile* writer) {
    if (!writer) return;
    PX_FontControl::writeProperties(writer);
    // These integer settings are written on every save, whatever their value.
    const struct {
        const char* key;
        int32_t value;
    } always[] = {
        {"nameTextAlignment", nameTextAlignment},   {"headerTextAlignment", headerTextAlignment},
        {"valueTextAlignment", valueTextAlignment}, {"padding", padding},
        {"headerTextVOffset", headerTextVOffset},   {"showExpandButtons", showExpandButtons ? 1 : 0}};
    for (const auto& line : always)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='%s' id='0' value='%d'", name, line.key,
                        line.value);
    // Only predefined groups are written; groups made for unclaimed sections are rebuilt from the
    // store instead.
    for (const auto& group : predefinedGroups)
        for (const std::string& section : group->sections)
            writer->fprintf(kLine, "\nPROPERTY control='%s' name='AddToGroup' id='0' value='%s->%s'", name,
                            section.c_str(), group->name);
    for (const DisplayNameRule& rule : displayNameRules)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='PreferenceDisplayName' id='0' value='%s->%s'",
                        name, rule.key, rule.name);
    for (const ValueNameRule& rule : valueNameRules)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='ValueDisplayName' id='0' value='%s:%s->%s'",
                        name, rule.key, rule.value, rule.name);
    for (const std::string& entry : groupIgnoreList)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='AddToGroupIgnoreList' id='0' value='%s'", name,
                        entry.c_str());
    // Includes the keys rebuildGroups adds on its own; addRule keeps them from doubling when read
    // back.
    for (const std::string& entry : preferenceIgnoreList)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='AddToPreferenceIgnoreList' id='0' value='%s'",
                        name, entry.c_str());
}

void PX_View_PreferencesMenu::setProperty(const char* propertyName, int32_t id, const char* value) {
    if (!propertyName || !value) return;
    PX_FontControl::setProperty(propertyName, id, value);
    // Lets PX_ListPanel hold the named property within its allowed range after the base control
    // has set it.
    PX_ListPanel::holdToRange(this, propertyName);
    const auto is = [&](const char* key) { return std::strcmp(propertyName, key) == 0; };
    if (!PX_ListPanel::setDisplayTextProperty(*this, displayTextSize, propertyName, value) &&
        is("showExpandButtons"))
        showExpandButtons = std::strtol(value, nullptr, 10) != 0 || std::strcmp(value, "YES") == 0;

    const char* arrow = std::strstr(value, "->");
    const auto noDelimiter = [value](const char* delimiter) {
        PX_STD::print("PX_View_PreferencesMenu::setProperty no delimiter '%s' found, will ignore: %s",
                      delimiter, value);
    };
    if (is("AddToGroup")) {
        if (!arrow) {
            noDelimiter("->");
            return;
        }
        char section[kTextSize], group[kTextSize];
        // The section is the text before "->", the group name the text after; each is limited by
        // copyText.
        copyText(section, value, static_cast<std::size_t>(arrow - value));
        copyText(group, arrow + 2, std::strlen(arrow + 2));
        // A group name already known gets this section added rather than a second group made.
        for (const auto& existing : predefinedGroups)
            if (same(existing->name, group)) {
                existing->sections.emplace_back(section);
                return;
            }
        auto made = std::make_unique<PreferencesMenuGroup>();
        std::memcpy(made->name, group, sizeof group);
        made->sections.emplace_back(section);
        predefinedGroups.push_back(std::move(made));
        PX_STD::print("AddToGroup predefinedGroups: %d", static_cast<int32_t>(predefinedGroups.size()));
        return;
    }
    if (is("PreferenceDisplayName")) {
        if (!arrow) {
            noDelimiter("->");
            return;
        }
        char key[kTextSize];
        copyText(key, value, static_cast<std::size_t>(arrow - value));
        setPreferenceDisplayName(key, cutText(arrow + 2).c_str());
        return;
    }
    if (is("ValueDisplayName")) {
        // The first colon ends the key, so keys cannot hold a colon while the value part may.
        const char* colon = std::strchr(value, ':');
        if (!colon) {
            noDelimiter(":");
            return;
        }
        const char* valueArrow = std::strstr(colon + 1, "->");
        if (!valueArrow) {
            noDelimiter("->");
            return;
        }
        char key[kTextSize], shown[kTextSize];
        copyText(key, value, static_cast<std::size_t>(colon - value));
        // The value is the text between the colon and the "->" that follows it.
        copyText(shown, colon + 1, static_cast<std::size_t>(valueArrow - colon - 1));
        setValueDisplayName(key, shown, cutText(valueArrow + 2).c_str());
        return;
    }
    if (is("AddToGroupIgnoreList")) {
        addRule(groupIgnoreList, value);
        return;
    }
    if (is("AddToPreferenceIgnoreList")) {
        addRule(preferenceIgnoreList, value);
        return;
    }
    // The rule properties above return early; any other property may change geometry, so the panel
    // is laid out again.
    layout();
    invalidate();
}

int32_t PX_View_PreferencesMenu::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    int32_t n = PX_FontControl::getPropertyDescriptors(list, room);
    // Without a list only the base control's count is returned.
    if (!list) return n;
    const auto add = [&](int32_t type, const char* key, void* member, float minValue, float maxValue,
                         float defaultValue, float step) {
        // Each descriptor points straight at the member, so edits write into these fields, with
        // minimum, maximum, default and step as listed.
        n = PX_PropertyDescriptor::append(
            list, n, room,
            PX_View_Knob::describe(type, key, nullptr, member, minValue, maxValue, defaultValue, step));
    };
    using D = PX_PropertyDescriptor;
    add(D::kFloat, "headerWidth", &headerWidth, 1, 400, 200, 1);
    add(D::kFloat, "headerFontSize", &headerFontSize, 10, 50, 10, 1);
    // headerHeight is one of the shared statics, so editing it changes every preferences menu.
    add(D::kFloat, "headerHeight", &headerHeight, 10, 70, 10, 1);
    add(D::kInteger, "padding", &padding, 1, 30, 1, 1);
    add(D::kInteger, "headerTextVOffset", &headerTextVOffset, -30, 30, 0, 1);
    add(D::kInteger, "nameTextAlignment", &nameTextAlignment, 0, 2, 1, 1);
    add(D::kInteger, "headerTextAlignment", &headerTextAlignment, 0, 2, 1, 1);
    add(D::kInteger, "valueTextAlignment", &valueTextAlignment, 0, 2, 1, 1);
    add(D::kFloat, "gapYRow", &gapYRow, 1, 50, 10, 1);
    add(D::kFloat, "gapXColumn", &gapXColumn, 1, 100, 10, 1);
    add(D::kFloat, "rowHeightFactor", &rowHeightFactor, 1, 10, 1.2f, 0.1f);
    add(D::kFloat, "propertyNameOffsetX", &propertyNameOffsetX, 1, 300, 100, 1);
    add(D::kFloat, "valueWidth", &valueWidth, 1, 300, 100, 1);
    add(D::kFloat, "propertyNameWidth", &propertyNameWidth, 1, 300, 100, 1);
    // From 0, the initial value: a skin written with it reads back the same.
    add(D::kFloat, "scrollbarOffsetX", &scrollbarOffsetX, 0, 100, 10, 1);
    add(D::kFloat, "scrollbarWidth", &scrollbarWidth, 1, 100, 15, 1);
    add(D::kFloat, "expandButtonSizeFactor", &expandButtonSizeFactor, 0.1f, 1, 0.8f, 0.1f);
    add(D::kFloat, "scrollSpeed", &scrollSpeed, 1, 100, 1, 1);
    // Described as a yes/no setting over 0 to 1, defaulting to no.
    add(D::kYesNo, "showExpandButtons", &showExpandButtons, 0, 1, 0, 1);
    add(D::kFloat, "HLUnderscoreLength", &HLUnderscoreLength, 0, 300, 0, 1);
    add(D::kFloat, "HLUnderscoreOffsetY", &HLUnderscoreOffsetY, -50, 50, 0, 1);
    add(D::kFloat, "HLUnderscoreWidth", &HLUnderscoreWidth, 1, 10, 2, 0.1f);
    return n;
}
