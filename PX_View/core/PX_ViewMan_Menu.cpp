// PX_ViewMan: the menu table that controls fill and a presenter shows, and the text entry whose
// window a presenter supplies. editor thread only.
#include "PX_View/core/PX_ViewMan.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Size of each buffer that addMenuItem allocates for an item flagged kOwnedText. Longer text is
// cut to fit by StrncpyWhole, and freeMenuTexts deletes the buffer.
constexpr int32_t kOwnedTextSize = 64;
// The header item's text; never written through the item's pointer.
char kMainMenuText[] = "MainMenu";

} // namespace

//--- menus -----------------------------------------------------------------------------------------

void PX_ViewMan::beginMenu(PX_ViewControl* owner, PX_Point point, int32_t value) {
    // The item array is allocated on the first begin and reused by every later menu. If a menu was
    // begun but never ended, its owned texts are released quietly. That must happen here, before
    // menuItemCount is reset below, because freeMenuTexts walks slots up to the old count.
    if (!menu)
        menu = new PX_MenuItem[kNumMenuItems];
    else
        freeMenuTexts(false); // a menu that was never ended
    menuItemCount = 0;
    subMenuCount = 0;
    menuPosition = point;
    menuOwner = owner;
    // Starting as true means a separator added first is dropped, because addMenuItem skips any
    // separator that follows another separator or the start.
    lastItemWasSeparator = true;
    // Slot 0 is the header. Its value is the value given here, which showMenu passes to
    // performMenuCommand as the menu's value. Real items start at slot 1.
    menu[0] = {kMainMenuText, PX_MenuFlag::kSubMenu, value, nullptr, 0};
}

// Hands out slots from 1 upward. Once the array is full, every further item reuses the last slot:
// its owned text is freed and the slot is cleared, so the newest item replaces the previous last
// one. menuItemCount then stays at kNumMenuItems - 1.
int32_t PX_ViewMan::nextMenuSlot() {
    if (menuItemCount < kNumMenuItems - 1) return ++menuItemCount;
    PX_STD::print("WARNING: more than max MenuItems!\n");
    PX_MenuItem& last = menu[kNumMenuItems - 1];
    if (last.flags & PX_MenuFlag::kOwnedText) delete[] last.text;
    last = {};
    return kNumMenuItems - 1;
}

// Answers the item's slot index. It answers 0 when no menu was begun or when the separator was
// dropped.
int32_t PX_ViewMan::addMenuItem(int32_t parent, int32_t value, const char* text, int32_t argument,
                                uint32_t flags, void* target) {
    if (!menu) {
        PX_STD::print("PX_ViewMan::addMenuItem: no menu begun");
        return 0;
    }
    const bool separator = (flags & PX_MenuFlag::kSeparator) != 0;
    // Two separators in a row, or one straight after beginMenu, collapse: the later separator is
    // dropped.
    if (separator && lastItemWasSeparator) return 0;
    lastItemWasSeparator = separator;
    // parent is a submenu number as answered by addSubMenu, in the range 1 to subMenuCount, or 0
    // for the top level.
    if (parent < 0 || parent > subMenuCount) {
        PX_STD::print("PX_ViewMan::addMenuItem: no submenu %d, the item goes to the top", parent);
        parent = 0;
    }
    const int32_t index = nextMenuSlot();
    // Without kOwnedText the item points at the caller's text, which must outlive the menu. With
    // the flag, a private copy is made, which freeMenuTexts deletes.
    char* stored = const_cast<char*>(text);
    if (flags & PX_MenuFlag::kOwnedText) {
        stored = new char[kOwnedTextSize];
        PX_STD::StrncpyWhole(stored, text ? text : "", kOwnedTextSize);
    }
    // The parent number replaces whatever the caller had in the kParentMask bits. For example,
    // parent 2 with flags kSeparator stores kSeparator | 2.
    menu[index] = {stored, (flags & ~PX_MenuFlag::kParentMask) | static_cast<uint32_t>(parent), value, target,
                   argument};
    return index;
}

// Answers the new submenu's number, not its slot index. Its children pass that number as their
// parent.
int32_t PX_ViewMan::addSubMenu(int32_t parent, const char* text, int32_t argument) {
    if (!menu) {
        PX_STD::print("PX_ViewMan::addSubMenu: no menu begun");
        return 0;
    }
    if (parent < 0 || parent > subMenuCount) {
        PX_STD::print("PX_ViewMan::addSubMenu: no submenu %d, the submenu goes to the top", parent);
        parent = 0;
    }
    const int32_t index = nextMenuSlot();
    // Past kMaxSubMenus the count stays where it is, so the new submenu shares the previous one's
    // number.
    if (subMenuCount < kMaxSubMenus)
        ++subMenuCount;
    else
        PX_STD::print("WARNING: more than max SubMenus!\n");
    lastItemWasSeparator = false;
    // A submenu entry keeps its number in value. Its text is always the caller's pointer, never a
    // copy.
    menu[index] = {const_cast<char*>(text), PX_MenuFlag::kSubMenu | static_cast<uint32_t>(parent),
                   subMenuCount, nullptr, argument};
    return subMenuCount;
}

void PX_ViewMan::sortMenus() {
    PX_STD::print("PX_ViewMan::sortMenus() is not yet ready to go (Cocoa menu Index bug)");
}

// The presenter answers the chosen slot, or 0 for none. The menu is ended whatever was chosen, and
// the result is false in every case.
bool PX_ViewMan::showMenu(int32_t mode) {
    if (!menu || !menuPresenter) return false;
    const int32_t chosen = menuPresenter->presentMenu(menu, menuItemCount, menuPosition, mode);
    if (chosen > 0 && chosen <= menuItemCount) {
        PX_MenuItem& item = menu[chosen];
        // Submenu entries (the header among them), separators and items whose text is exactly "-"
        // run no command.
        const bool choosable = !(item.flags & (PX_MenuFlag::kSubMenu | PX_MenuFlag::kSeparator)) &&
                               !(item.text && std::strcmp(item.text, "-") == 0);
        if (choosable) performMenuCommand(menuOwner, menuPosition, menu[0].value, chosen, &item);
    } else if (chosen != 0) {
        PX_STD::print("PX_ViewMan::showMenu: no item %d", chosen);
    }
    endMenu();
    return false;
}

bool PX_ViewMan::performMenuCommand(PX_ViewControl* owner, PX_Point point, int32_t menuValue, int32_t index,
                                    PX_MenuItem* item) {
    // With kAllSelected on the item and a selected owner, every control in the selection is
    // offered the command. The evaluation order makes each one run even after another has
    // answered. If none answers, the owner alone is asked.
    if (owner && owner->isSelected() && item && (item->flags & PX_MenuFlag::kAllSelected)) {
        bool answered = false;
        for (PX_ViewControl* control = selection; control; control = control->nextSelected)
            answered = control->performMenuCommand(point, menuValue, index, item) || answered;
        if (answered) return true;
    }
    return owner && owner->performMenuCommand(point, menuValue, index, item);
}

void PX_ViewMan::endMenu() {
    freeMenuTexts(true);
}

void PX_ViewMan::freeMenuTexts(bool log) {
    // Covers slots 0 through menuItemCount. Clearing the text pointer and the flags makes a second
    // call free nothing twice.
    for (int32_t i = 0; menu && i <= menuItemCount && i < kNumMenuItems; ++i) {
        PX_MenuItem& item = menu[i];
        if (!(item.flags & PX_MenuFlag::kOwnedText)) continue;
        if (log) PX_STD::print("PX_ViewMan::endMenu() freeing %s", item.text ? item.text : "");
        delete[] item.text;
        item.text = nullptr;
        item.flags = 0;
    }
}

//--- text entry ------------------------------------------------------------------------------------

void PX_ViewMan::beginTextInput(PX_ViewControl* control, int32_t maxLength, char* text, int32_t argument,
                                bool multiline) {
    // Only one entry may be open at a time. A request made while another is open is ignored, and
    // its control gets no kTextEntryDone.
    if (textEntryCount > 0) {
        PX_STD::print("not starting new text input, because there seems to be one other open input window");
        return;
    }
    ++textEntryCount;
    textEntryControl = control;
    // A negative length becomes 0. With 0, finishTextInput writes nothing into the buffer.
    textEntryMaxLength = std::max(maxLength, 0);
    textEntryArgument = argument;
    // The buffer is kept, not copied: finishTextInput writes the typed text back into it, so it
    // must stay valid while the entry is open.
    textEntryBuffer = text;
    // The window is placed at the control's top-left corner, or at the origin when there is no
    // control.
    const PX_Rect bounds = control ? control->getBounds() : PX_Rect{};
    const bool shown =
        textEntryPresenter &&
        textEntryPresenter->openTextEntry(this, getEntryDisplayText(text ? text : "", textEntryMaxLength),
                                          textEntryMaxLength, multiline, {bounds.x, bounds.y});
    if (!shown) {
        // An entry that cannot be shown answers Cancel: the control keeps its text.
        PX_STD::print("PX_ViewMan::beginTextInput: no text entry window; cancelled");
        abortTextInput();
    }
}

void PX_ViewMan::abortTextInput() {
    PX_STD::print("PX_ViewMan::abortTextInput()");
    PX_ViewControl* control = textEntryControl;
    const int32_t argument = textEntryArgument;
    char* buffer = textEntryBuffer;
    // Read before the count drops, so the presenter is asked to close only an entry that was
    // actually open.
    const bool wasOpen = textEntryCount > 0;
    // Cleared before the control hears of it, so that it may start the next entry at once.
    textEntryControl = nullptr;
    textEntryMaxLength = 0;
    textEntryArgument = 0;
    textEntryBuffer = nullptr;
    inEvent = false;
    if (textEntryCount > 0) --textEntryCount;
    if (wasOpen && textEntryPresenter) textEntryPresenter->closeTextEntry();
    // The control hears kTextEntryDone both on cancel (buffer unchanged) and after finishTextInput
    // has filled the buffer.
    if (control) control->receive(this, PX_ViewMsg::kTextEntryDone, argument, buffer);
    PX_STD::print("PX_ViewMan::abortTextInput called");
}

void PX_ViewMan::finishTextInput(const char* typed) {
    if (textEntryCount <= 0) {
        PX_STD::print("PX_ViewMan::finishTextInput: no text entry is open");
        return;
    }
    // At most maxLength - 1 characters plus the terminator are written. With maxLength 3, "abc"
    // becomes "ab".
    if (textEntryBuffer && textEntryMaxLength > 0) {
        // Line ends come back as one line feed each, whichever form the window gave them.
        const char* in = typed ? typed : "";
        int32_t out = 0;
        // For example, "a\r\nb" and "a\n\rb" both give "a\nb", while "a\r\rb" gives two line
        // feeds.
        while (*in && out < textEntryMaxLength - 1) {
            if (*in == '\r') {
                textEntryBuffer[out++] = '\n';
                in += in[1] == '\n' ? 2 : 1;
            } else if (*in == '\n') {
                textEntryBuffer[out++] = '\n';
                in += in[1] == '\r' ? 2 : 1;
            } else {
                textEntryBuffer[out++] = *in++;
            }
        }
        textEntryBuffer[out] = '\0';
    }
    // The entry ends the same way as a cancel; only the buffer's contents differ.
    abortTextInput();
}

// Parses a number typed for one port of a control and answers what enterValue answers. Text that
// is not a number answers false.
bool PX_ViewMan::enterTypedValue(PX_ViewControl* control, int32_t port, const char* typed) {
    if (!control) return false;
    const char* begin = typed ? typed : "";
    const char* end = begin + std::strlen(begin);
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
    // std::from_chars refuses a leading '+', so one is skipped first. For example, " +2.5\n" reads
    // as 2.5.
    if (begin < end && *begin == '+') ++begin;
    float value = 0.0f;
    const std::from_chars_result read = std::from_chars(begin, end, value);
    // The whole trimmed text must parse, so "2.5x" and "" are refused. "inf" and "nan" parse but
    // fail the finiteness test.
    if (begin == end || read.ec != std::errc() || read.ptr != end || !std::isfinite(value)) {
        PX_STD::print("PX_ViewMan::enterTypedValue: '%s' is not a number", typed ? typed : "");
        return false;
    }
    return control->enterValue(port, value);
}
