/*
 * Shows a status panel: in idle state the current mode's first word and the preset name, and for a
 * while after a status message, that message's owner, title and detail. `receive` starts the
 * status period and a lock after preset loads; `timer` counts both down and polls the mode port.
 * Clicks open a menu of presets or channel layouts, MIDI-learn settings and modes, which
 * `performMenuCommand` decodes by kind and index. The skin stores the status-record mask and the
 * channel flag, plus four float properties that scale and place the text.
 */
#include "PX_View/editors/PX_View_InfoDisplay.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/PresetListItem.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Every port accepts only integer parameters.
constexpr int32_t kIntegerKinds[] = {k_integer};
// Port 0 is the mode, ports 1 and 2 are MIDI-learn mode and type, and port 3 shows MIDI pages;
// ports 1 to 3 are bound to "PCore" parameters in `setVisible` if the skin left them unbound.
constexpr PX_PortDefinition kInfoPorts[] = {{0, "integer", 1, kIntegerKinds},
                                            {1, "MIDILearnMode", 1, kIntegerKinds},
                                            {2, "MIDILearnType", 1, kIntegerKinds},
                                            {3, "Display PAGES", 1, kIntegerKinds}};
constexpr char kInfoColours[][32] = {"Background", "Border", "Text"};
constexpr char kInfoGraphics[][32] = {"Background"};
// Indices into `colours`, in the order of `kInfoColours`.
enum Slot : int32_t { kBackground = 0, kBorder = 1, kText = 2 };
// Packed RGBA, alpha in the low byte; used when the skin sets no text colour.
constexpr uint32_t kOpaqueBlack = 0x000000FFu;
// The longest line `writeProperties` asks `fprintf` to write.
constexpr int kPropertyLine = 512;
// Detail texts shorter than this are drawn large.
constexpr std::size_t kLargeDetail = 14;

const char* const kChannelLayouts[] = {"auto/surround", "multichannel",    "stereo 1+2",
                                       "stereo 3+4",    "stereo 5+6",      "stereo 7+8",
                                       "mono",          "stereo-surround", "mono-surround"};
const char* const kSurroundOptions[] = {"all channels", "no lfe", "dry c + lfe"};

// Characters (not bytes) of a UTF-8 text.
std::size_t characters(const char* text) {
    // Counts every byte that is not a continuation byte (10xxxxxx), so the two-byte "é" counts
    // once.
    std::size_t n = 0;
    for (; *text; ++text)
        if ((static_cast<unsigned char>(*text) & 0xC0) != 0x80) ++n;
    return n;
}

using PX_EditorHelpers::checkable;
using PX_EditorHelpers::menuValue;
using PX_EditorHelpers::nearest;
using PX_EditorHelpers::same;
using PX_EditorHelpers::truncated;

} // namespace

PX_View_InfoDisplay::PX_View_InfoDisplay(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_FontControl(viewManager, rect) {
    // Three colour slots and one graphic slot, matching the tables above.
    creator = &create;
    PX_STD::Sprintf(name, "InfoDisplay %d", serialNumber);
    init(PX_ControlType::kStatusDisplay, 4, kInfoPorts, 0, nullptr, 3, kInfoColours, 1, kInfoGraphics, true);
}

PX_ViewControl* PX_View_InfoDisplay::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_InfoDisplay(viewManager, rect);
}

const PX_ControlPrototype* PX_View_InfoDisplay::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("InfoDisplay");
}

// Ports 0 to 2 have value-text tables (filled in `connectParameterPort`); port 3 and any other
// port have none.
const PX_ValueTextTable* PX_View_InfoDisplay::getTexts(int32_t port) const {
    switch (port) {
    case 0:
        return &modeTexts;
    case 1:
        return &learnModeTexts;
    case 2:
        return &learnTypeTexts;
    default:
        return nullptr;
    }
}

//--- messages ----------------------------------------------------------------------------------------

void PX_View_InfoDisplay::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Status messages return early, so the base class never sees them; other messages reach it
    // after the cases below.
    switch (message) {
    case PX_ViewMsg::kStatusShown: {
        const auto n = static_cast<int64_t>(argument);
        // Record numbers outside 0 to 31 have no bit in `infodisplaytype` and are ignored.
        const bool known = n >= 0 && n < 32;
        // While `lockCountdown` runs after a preset change only record 1 can be shown; e.g. record
        // 0 arriving one tick after a load is dropped.
        if (known && (lockCountdown == 0 || n == 1) && (infodisplaytype & (1u << n)) != 0) {
            shownRecord = static_cast<int32_t>(n);
            displayCountdown = kStatusTicks;
            invalidate();
        }
        // The linked display gets every status message, even one this display ignores.
        if (displayLink) displayLink->receive(sender, message, argument, pointer);
        return;
    }
    case PX_ViewMsg::kPresetNameChanged:
        // The sender's buffer is rewritten by the next load: the name is copied.
        hasPresetName = pointer != nullptr;
        PX_STD::StrncpyWhole(presetName, pointer ? static_cast<const char*>(pointer) : "", kPresetNameSize);
        // Ends any status period so the new name appears at once in the idle view.
        displayCountdown = 0;
        invalidate();
        if (displayLink) displayLink->receive(sender, message, argument, pointer);
        // Reads the mode before the lock starts so the idle view shows the preset's mode.
        readMode();
        lockCountdown = kLockTicks;
        return;
    case PX_ViewMsg::kPresetChanged:
        // Falls through to the base class after starting the lock.
        lockCountdown = kLockTicks;
        break;
    default:
        break;
    }
    PX_FontControl::receive(sender, message, argument, pointer);
}

//--- ports -------------------------------------------------------------------------------------------

void PX_View_InfoDisplay::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Only integer parameters fill the text tables; the base still connects any other kind.
    if (port && info && info->getKind() == k_integer) {
        switch (port->number()) {
        case 0:
            // `drawIdle` shows a mode word only for values below this.
            modeMaximum = truncated(info->maxValue);
            modeTexts.build(getProvider(), info, " mode", " mode (native)");
            break;
        case 1:
            learnModeTexts.build(getProvider(), info);
            break;
        case 2:
            learnTypeTexts.build(getProvider(), info);
            break;
        default:
            break;
        }
    }
    PX_FontControl::connectParameterPort(port, info);
}

void PX_View_InfoDisplay::bindCore(int32_t port, const char* parameter) {
    PX_View_Interface* provider = getProvider();
    const ParameterInfo* info = provider ? provider->findParameter("PCore", parameter) : nullptr;
    // A name not found in "PCore" leaves the port unbound.
    if (info) connectParameterPort(getPort(port), info);
}

void PX_View_InfoDisplay::setVisible(bool on, int32_t mask, bool withSiblings) {
    PX_FontControl::setVisible(on, mask, withSiblings);
    // Binding needs the provider, so it is done when the control becomes visible, and only for the
    // four-port layout.
    if (!visible || ports.size() < 4) return;
    // Port 1 decides for both learn ports: if it is bound, port 2 is not rebound.
    if (!ports[1].parameter) {
        bindCore(1, "MidiL");
        bindCore(2, "MidiT");
    }
    if (!ports[3].parameter) bindCore(3, "PagesOn");
}

void PX_View_InfoDisplay::readMode() {
    // A hidden display keeps its old `modeValue`.
    if (ports.empty() || !ports[0].parameter || !isVisible(true)) return;
    if (const float* value = getParameterValue(0)) modeValue = truncated(*value);
}

int32_t PX_View_InfoDisplay::currentValue(int32_t port) {
    const float* value = getParameterValue(port);
    // An unavailable value reads as 0.
    return value ? truncated(*value) : 0;
}

//--- timer -------------------------------------------------------------------------------------------

void PX_View_InfoDisplay::timer() {
    // Each tick lowers the lock; the status period ends, with a redraw, on the tick it reaches 0.
    if (lockCountdown > 0) --lockCountdown;
    if (displayCountdown != 0 && --displayCountdown == 0) invalidate();
    // The mode is polled every `kPollTicks + 1` ticks and redrawn only when it changed; without a
    // mode parameter the countdown is not reset.
    if (--pollCountdown < 0 && !ports.empty() && ports[0].parameter) {
        const int32_t before = modeValue;
        readMode();
        if (modeValue != before) invalidate();
        pollCountdown = kPollTicks;
    }
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_InfoDisplay::draw(PX_Context* context) {
    if (!context) return;
    const PX_Rect& b = bounds;
    // The clip is pushed so drawing stays inside the bounds and the caller's clip is restored at
    // the end.
    context->pushClip();
    context->clipRect(b);
    // The graphic is drawn first and a background colour, if set, is filled over it.
    if (graphics[0]) graphics[0]->draw(context, b, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (colours[kBackground]) {
        context->setPaintColour(colours[kBackground]);
        context->fillRect(b);
    }
    context->setFont(font);
    context->setFontSize(FontSize);
    if (colours[kBorder]) {
        context->setPaintColour(colours[kBorder]);
        // The half-pixel inset puts the 1-pixel border on whole pixels inside the bounds.
        context->drawRect({b.x + 0.5f, b.y + 0.5f, b.w - 1.0f, b.h - 1.0f}, 1.0f);
    }
    // Text is inset 2 pixels left and right and 1 pixel from the top.
    const PX_Rect textRect{b.x + 2.0f, b.y + 1.0f, b.w - 4.0f, b.h};
    if (colours[kText])
        context->setPaintColour(colours[kText]);
    else
        context->setPaintColour(kOpaqueBlack);
    // A status message is drawn only while `displayCountdown` is positive.
    if (displayCountdown < 1)
        drawIdle(context, textRect);
    else
        drawStatus(context);
    context->popClip();
}

void PX_View_InfoDisplay::drawIdle(PX_Context* context, const PX_Rect& textRect) {
    const PX_Rect& b = bounds;
    char word[PX_ValueTextTable::kTextSize] = {};
    // The text index is relative to the table's first value; e.g. first value 1 and mode 3 gives
    // text 2.
    if (modeMaximum > 0 && modeValue < modeMaximum &&
        modeTexts.text(modeValue - modeTexts.firstValue(), word)) {
        // The first word: cut at the first blank after the first character.
        if (char* blank = word[0] ? std::strchr(word + 1, ' ') : nullptr) *blank = 0;
        PX_Colour* text = colours[kText];
        // The word is drawn faint behind the name: its alpha is a tenth of the text colour's, e.g.
        // 255 becomes 25. Without a text colour the black from `draw` stays.
        if (text)
            context->setPaintColour(
                (text->packedRGBA() & 0xFFFFFF00u) |
                static_cast<uint32_t>(static_cast<float>(text->packedRGBA() & 0xFF) * 0.1f));
        context->setFontSize(bigFontScale * FontSize);
        context->drawText(word, textRect, 2, false);
        context->setFontSize(FontSize);
        // Restores the full text colour for the preset name.
        if (text) context->setPaintColour(text);
    }
    // Init presets show no name.
    if (hasPresetName && !same(presetName, "initialize") && !same(presetName, "-- INIT --")) {
        // `bigOffset` is a fraction of the height; the default -0.1 on a 40-pixel display moves
        // the name up 4 pixels.
        const PX_Rect area{b.x, b.y + bigOffset * b.h, b.w, b.h};
        const std::size_t length = characters(presetName);
        // Sizes go by characters, not bytes. With the default `bigFontScale` 3, a 10-character
        // name is drawn at 3 × FontSize, a 20-character one at 2 × FontSize, and one over 26 at
        // 1.25 × FontSize.
        if (length > 26) {
            context->setFontSize(FontSize * 1.25f);
            context->drawText(presetName, area, 1, true);
        } else if (length >= 16) {
            context->setFontSize(bigFontScale * FontSize * 2.0f / 3.0f);
            context->drawText(presetName, area, 1, true);
        } else {
            context->setFontSize(bigFontScale * FontSize);
            context->drawText(presetName, area, 1, false);
        }
    }
}

void PX_View_InfoDisplay::drawStatus(PX_Context* context) {
    // Nothing is drawn if the view manager has no record of that number.
    const PX_StatusRecord* record = viewMan ? viewMan->getStatusRecord(shownRecord) : nullptr;
    if (!record) return;
    const PX_Rect& b = bounds;
    char first[64] = {};
    // Record 0's owner is read as a module name row, its long name cut to 24 characters; record
    // 1's owner is read as a GUI object. For any other record the first line is empty.
    if (record->owner && shownRecord == 0) {
        std::snprintf(first, sizeof first, "%.24s",
                      static_cast<const PX_ModuleNameRow*>(record->owner)->longName);
    } else if (record->owner && shownRecord == 1) {
        // A control or a vector shape: both are GUI objects with a name.
        PX_STD::StrncpyWhole(first, static_cast<const PX_GuiObject*>(record->owner)->getName(),
                             static_cast<int>(sizeof first));
    }
    // The record's fields are copied into buffers one byte longer, so the texts end in a zero even
    // if the fields fill their whole size.
    char title[PX_StatusRecord::kTextSize + 1] = {};
    char detail[PX_StatusRecord::kTextSize + 1] = {};
    std::memcpy(title, record->title, PX_StatusRecord::kTextSize);
    std::memcpy(detail, record->detail, PX_StatusRecord::kTextSize);
    const PX_Rect second{b.x, b.y + bottomOffset * b.h, b.w, b.h};
    context->drawText(first, {b.x, b.y + topOffset * b.h, b.w, b.h}, 0, false);
    context->drawText(title, second, 0, false);
    // A short detail (under 14 bytes) is drawn large on its own line; a longer one shares the
    // second line with the title at a different alignment.
    if (std::strlen(detail) < kLargeDetail) {
        context->setFontSize(bigFontScale * FontSize);
        context->drawText(detail, {b.x, b.y + bigOffset * b.h, b.w, b.h}, 2, false);
    } else {
        context->drawText(detail, second, 2, false);
    }
}

PX_ViewControl* PX_View_InfoDisplay::getControlInPoint(PX_Point point, bool logRelative,
                                                       PX_ViewControl* candidate) {
    // In run mode a channel display also takes clicks up to `kChannelHitExtra` below its bottom
    // edge; otherwise the base decides.
    if ((flags & PX_ControlFlag::kEditMode) == 0 && isVisible(true) && channel && point.x >= bounds.x &&
        point.x <= bounds.x + bounds.w && point.y >= bounds.y &&
        point.y <= bounds.y + bounds.h + kChannelHitExtra)
        return this;
    return PX_FontControl::getControlInPoint(point, logRelative, candidate);
}

//--- menus -------------------------------------------------------------------------------------------

void PX_View_InfoDisplay::addLearnItems(int32_t menu, int32_t port) {
    // Any port other than 1 uses the learn-type texts.
    const PX_ValueTextTable& texts = port == 1 ? learnModeTexts : learnTypeTexts;
    const ParameterInfo* info = ports[static_cast<std::size_t>(port)].parameter;
    const int32_t current = currentValue(port);
    // At most a quarter of the menu's item capacity is listed.
    const int32_t listed =
        texts.size() < PX_ViewMan::kNumMenuItems / 4 ? texts.size() : PX_ViewMan::kNumMenuItems / 4;
    for (int32_t k = 0; k < listed; ++k) {
        const int32_t v = texts.firstValue() + k;
        char text[PX_ValueTextTable::kTextSize];
        texts.text(k, text);
        const char* kept = texts.kept(k);
        // The item's value packs the parameter value with `kSetValueKind`; a text built into the
        // local buffer is flagged `kOwnedText`, a kept text is passed without it.
        viewMan->addMenuItem(menu, menuValue(v, kSetValueKind), kept ? kept : text, 0,
                             checkable(v == current) | (kept ? 0u : PX_MenuFlag::kOwnedText),
                             const_cast<ParameterInfo*>(info));
    }
}

void PX_View_InfoDisplay::addChannelItems() {
    PX_View_Interface* provider = getProvider();
    // Without a "ChLay" parameter neither layouts nor surround options are listed.
    const ParameterInfo* layout = provider ? provider->findParameter("PCore", "ChLay") : nullptr;
    if (!layout) return;
    const float* layoutValue = provider->getParameterValueAddress(layout->ParamID);
    const int32_t l = layoutValue ? truncated(*layoutValue) : 0;
    // Item k selects layout value k; `performMenuCommand` turns it back into a value by
    // subtracting `kChannelLayoutItem`.
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(kChannelLayouts)); ++k)
        viewMan->addMenuItem(0, menuValue(kChannelLayoutItem + k, kItemKind), kChannelLayouts[k], 0,
                             checkable(l == k), nullptr);
    const ParameterInfo* surround = provider->findParameter("PCore", "SurrO");
    if (!surround) return;
    const float* surroundValue = provider->getParameterValueAddress(surround->ParamID);
    const int32_t s = surroundValue ? truncated(*surroundValue) : 0;
    // The surround options follow only if "SurrO" exists.
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(kSurroundOptions)); ++k)
        viewMan->addMenuItem(0, menuValue(kSurroundItem + k, kItemKind), kSurroundOptions[k], 0,
                             checkable(s == k), nullptr);
}

bool PX_View_InfoDisplay::mouseDown(PX_Point point, int32_t modifiers) {
    // In edit mode the design menu is used instead, and without all four ports no menu is shown.
    if ((flags & PX_ControlFlag::kEditMode) != 0 || !viewMan || ports.size() < 4) return false;
    PX_View_Interface* provider = getProvider();
    const bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    PresetListItem* presets = provider ? provider->getFirstPreset(nullptr) : nullptr;
    // A right click on a display with a mode parameter lists modes instead of presets.
    if (right && ports[0].parameter) presets = nullptr;
    PX_STD::print("PRESETS: %X", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(presets)));
    viewMan->beginMenu(this, point, 0);

    // The learn submenu appears only without a MIDI-learn pane, on a right click, and with both
    // learn ports bound.
    if (!viewMan->hasMidiLearnPane()) {
        if (right && ports[1].parameter && ports[2].parameter) {
            const int32_t learn = viewMan->addSubMenu(0, "MIDI Controllers", 0);
            addLearnItems(learn, 1);
            viewMan->addMenuItem(learn, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
            addLearnItems(learn, 2);
            viewMan->addMenuItem(learn, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
            if (const ParameterInfo* pages = ports[3].parameter) {
                const int32_t c = currentValue(3);
                // The item's value is the opposite of the current one, so choosing it toggles:
                // with pages on (1) it writes 0.
                viewMan->addMenuItem(learn, menuValue(1 - c, kSetValueKind), "Show Midi pages", 0,
                                     checkable(c == 1), const_cast<ParameterInfo*>(pages));
            }
            viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        } else {
            PX_STD::print(
                "( inModifiers & PX_ctrl && ports[ 1 ].ParamInfo != NULL && ports[ 2 ].ParamInfo != NULL ) "
                "false");
        }
    }

    int32_t markedPreset = 0;
    // A channel display shows channel items instead of presets on a right click.
    if (channel && right) {
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        addChannelItems();
    } else if (presets) {
        const char* current = provider->getCurrentPresetName(nullptr);
        const char* suffix = provider->getCurrentPresetSuffix(nullptr);
        uint8_t showJunk = 0;
        // Other controls may set `showJunk` through the pointer; it starts as 0.
        broadcast(kTypeViewControl, PX_ViewMsg::kShowJunkQuery, 0, &showJunk);
        PresetListItem* item = presets;
        // Without junk shown, only the first item is checked here; `getNext(false)` skips junk
        // after it.
        if (!showJunk && item->isJunk()) item = item->getNext(false);
        for (; item; item = item->getNext(showJunk != 0)) {
            const bool isCurrent = same(item->getName(), current) && same(item->getExtension(), suffix);
            const int32_t index = viewMan->addMenuItem(0, menuValue(kPresetItem, kItemKind), item->getName(),
                                                       0, checkable(isCurrent), item);
            // Only the first matching preset is marked, so the menu opens on it.
            if (isCurrent && !markedPreset) markedPreset = index;
        }
    }

    int32_t markedMode = 0;
    // The modes are read fresh so the check mark matches the current value.
    if (right && ports[0].parameter && !modeTexts.empty()) {
        if (viewMan->getMenuItemCount() > 0)
            viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        readMode();
        const int32_t listed = modeTexts.size() < PX_ViewMan::kNumMenuItems / 4
                                   ? modeTexts.size()
                                   : PX_ViewMan::kNumMenuItems / 4;
        for (int32_t k = 0; k < listed; ++k) {
            char text[PX_ValueTextTable::kTextSize];
            modeTexts.text(k, text);
            const char* kept = modeTexts.kept(k);
            const bool isCurrent = modeTexts.firstValue() + k == modeValue;
            // Mode items carry their position k, not the value; `performMenuCommand` adds the
            // parameter's minimum back.
            const int32_t index =
                viewMan->addMenuItem(0, menuValue(k, kModeKind), kept ? kept : text, 0,
                                     checkable(isCurrent) | (kept ? 0u : PX_MenuFlag::kOwnedText), nullptr);
            if (isCurrent && !markedMode) markedMode = index;
        }
    }
    // A marked preset wins over a marked mode; 0 marks nothing.
    return viewMan->showMenu(markedPreset ? markedPreset : markedMode);
}

bool PX_View_InfoDisplay::buildEditMenu(PX_Point point, bool show) {
    if (!beginEditMenu(point, show)) return false;
    // The base items are added without showing the menu, then this control's items follow.
    PX_FontControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    // Items 1 and 2 are the bit masks they toggle: 1 for record 0 (parameter info), 2 for record 1
    // (edit info).
    viewMan->addMenuItem(0, menuValue(1, kItemKind), "parameter info", 0,
                         checkable((infodisplaytype & 1u) != 0), nullptr);
    viewMan->addMenuItem(0, menuValue(2, kItemKind), "edit info", 0, checkable((infodisplaytype & 2u) != 0),
                         nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    viewMan->addMenuItem(0, menuValue(kChannelInfoItem, kItemKind), "channel info", 0, checkable(channel),
                         nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool PX_View_InfoDisplay::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // A cancelled menu or an item without a record counts as handled.
    if (chosen <= 0 || !item) return true;
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // The value holds the kind in its low 16 bits and the index in the high 16 bits.
    const int32_t kind = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    if (owner == PX_MenuFlag::kDesignOwner && kind == kItemKind && index <= kChannelInfoItem) {
        // The index is XOR-ed in as a mask, so index 1 toggles bit 0 and index 2 toggles bit 1.
        if (index < kChannelInfoItem)
            infodisplaytype ^= static_cast<uint32_t>(index);
        else
            channel = !channel;
        invalidate();
        return true;
    }
    PX_View_Interface* provider = getProvider();
    if (owner == 0 && kind == kItemKind) {
        if (index == kPresetItem) {
            // The undo state is recorded before the load, so undo returns to the earlier preset.
            if (viewMan) viewMan->addUndo(new PX_ViewControl_StateUndo(viewMan, this, "preset"));
            if (provider) provider->loadPreset(static_cast<PresetListItem*>(record->target), nullptr, false);
        } else if (index >= kChannelLayoutItem && index <= kChannelLayoutItem + 9) {
            const ParameterInfo* layout = provider ? provider->findParameter("PCore", "ChLay") : nullptr;
            const auto value = static_cast<float>(index - kChannelLayoutItem);
            if (layout) provider->view_setParameter(layout->ParamID, &value);
        } else if (index >= kSurroundItem && index <= kSurroundItem + 9) {
            const ParameterInfo* surround = provider ? provider->findParameter("PCore", "SurrO") : nullptr;
            const auto value = static_cast<float>(index - kSurroundItem);
            if (surround) provider->view_setParameter(surround->ParamID, &value);
        }
        return true;
    }
    if (kind == kModeKind) {
        if (const ParameterInfo* info = ports.empty() ? nullptr : ports[0].parameter) {
            // The minimum is added back; e.g. minimum 1 and position 2 enter 3. Without a
            // parameter the position itself is written.
            enterValue(0, static_cast<float>(index) + info->minValue);
        } else {
            const auto value = static_cast<float>(index);
            changeValue(0, &value);
        }
        // Shortens the wait so the new mode is read within `kPollAfterChoice` ticks.
        if (pollCountdown > kPollAfterChoice) pollCountdown = kPollAfterChoice;
        return true;
    }
    return PX_FontControl::performMenuCommand(point, owner, chosen, item);
}

//--- skin lines --------------------------------------------------------------------------------------

void PX_View_InfoDisplay::writeProperties(PX_VirtualFile* writer) {
    PX_FontControl::writeProperties(writer);
    if (!writer) return;
    // The mask is written in hex, as `setProperty` reads it back.
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='infodisplaytype' id='0' value='%X'", name,
                    infodisplaytype);
    // The channel line is written only when it is on; any "channel" line turns it on on reading.
    if (channel)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='channel' id='0' value='YES'", name);
}

void PX_View_InfoDisplay::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_FontControl::setProperty(propertyName, id, value);
    if (same(propertyName, "infodisplaytype")) {
        unsigned int bits = 0;
        // A value that does not parse leaves the mask unchanged and logs it.
        if (value && std::sscanf(value, "%X", &bits) == 1)
            infodisplaytype = bits;
        else
            PX_STD::print("%s: infodisplaytype '%s' is no number", name, value ? value : "");
    } else if (same(propertyName, "channel")) {
        // The value is not read: the property's presence alone turns channel on.
        channel = true;
    }
}

int32_t PX_View_InfoDisplay::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    int32_t n = PX_FontControl::getPropertyDescriptors(descriptors, room);
    // Without a buffer only the base's count is returned.
    if (!descriptors) return n;
    const PX_EditorHelpers::FloatProperty rows[] = {
        {"bigFontScale", &bigFontScale, 1.0f, 5.0f, 3.0f, 0.1f},
        {"topOffset", &topOffset, -1.0f, 1.0f, 0.05f, 0.01f},
        {"bottomOffset", &bottomOffset, -1.0f, 1.0f, 0.52f, 0.01f},
        {"bigOffset", &bigOffset, -1.0f, 1.0f, -0.1f, 0.01f}};
    // Each row is appended after the base's descriptors, within `room`.
    for (const auto& row : rows) n = PX_EditorHelpers::appendFloatProperty(descriptors, n, room, row);
    return n;
}
