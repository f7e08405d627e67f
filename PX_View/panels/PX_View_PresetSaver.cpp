/*
 * Ties a preset button to the preset browser and to a process-wide copy buffer. With port 0 bound
 * to a module's preset parameter, a press points the browser controls found by name at that
 * module's list and offers a menu to copy, paste, save and load its presets. Unbound, a press
 * opens the save dialog, quick-saves with Alt, or shows the save-format menu on a right press.
 * Values arriving on port 0 become the shown name, and values on port 1 set the bridge's save
 * format. The attached client pane is stored by name and looked up again when properties are read;
 * it is dropped when it goes or is disposed.
 */
#include "PX_View/panels/PX_View_PresetSaver.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Label.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/panels/PX_View_PresetManager.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/PresetListItem.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kTextKinds[] = {static_cast<int32_t>(PX_ComplexType::kText)};
constexpr int32_t kFormatKinds[] = {k_integer};
constexpr int32_t kLockableKinds[] = {k_complex, static_cast<int32_t>(PX_ComplexType::kData)};
// Each entry gives the port index, its name, how many kinds it accepts and those kinds: port 0
// takes text, port 1 an integer and port 2 either of two kinds.
constexpr PX_PortDefinition kSaverPorts[] = {
    {0, "MPreset", 1, kTextKinds}, {1, "Format", 1, kFormatKinds}, {2, "Lockable", 2, kLockableKinds}};
// Only the first three slots are read in this file, through ColourSlot; the list still has to name
// all five because the constructor registers five colours.
constexpr char kSaverColours[][32] = {"Background", "Border", "Text", "BackgroundHilite", "TextHilite"};
constexpr char kSaverGraphics[][32] = {"PresetSaverBackground", "PresetSaverForeGround"};
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kText = 2 };
constexpr int32_t kBackgroundGraphic = 0;
// The buffer limit for each property line that writeProperties prints.
constexpr int kPropertyLine = 512;
// The parameter long name that marks tuning tables in getPresetKind and connectParameterPort.
constexpr const char* kTuningName = "Tuning";
// What the preset library records as the current preset before any was loaded or saved.
constexpr const char* kPlaceholderPreset = "...";

// Null-safe string equality: false whenever either side is null, even when both are.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Packs a menu index into the high 16 bits above a command kind, which performMenuCommand splits
// apart again. For example, index 3 gives 3 * 65536 = 196608 plus the kind.
constexpr int32_t menuValue(int32_t index, int32_t command) {
    return index * 65536 + command;
}

// The copy buffer every saver of the process shares: the copied state text with its own length,
// the name shown when it was copied and the module preset type of its list.
struct CopyBuffer {
    std::string state;
    char name[PX_View_PresetSaver::kDisplayTextSize] = {};
    char type[PX_View_Interface::kTextSize] = {};
    // The number of live savers, so that the destructor of the last one can empty the buffer.
    int32_t savers = 0;
};

// A function-local static, built on first use and shared by every saver in the process.
CopyBuffer& copyBuffer() {
    static CopyBuffer buffer;
    return buffer;
}

} // namespace

// Registers the three ports, five colours and two graphics, and counts this saver in the shared
// buffer.
PX_View_PresetSaver::PX_View_PresetSaver(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "PresetSaver %d", serialNumber);
    init(0, 3, kSaverPorts, 0, nullptr, 5, kSaverColours, 2, kSaverGraphics, false);
    visible = true;
    ++copyBuffer().savers;
}

PX_View_PresetSaver::~PX_View_PresetSaver() {
    CopyBuffer& shared = copyBuffer();
    // Other savers remain, so the copied state must stay available for their paste.
    if (--shared.savers > 0) return;
    shared.savers = 0;
    // Swapping with an empty string releases the storage, which clear alone would keep. The count
    // is also clamped at zero.
    std::string().swap(shared.state);
    shared.name[0] = 0;
    shared.type[0] = 0;
}

PX_ViewControl* PX_View_PresetSaver::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_PresetSaver(viewManager, rect);
}

const PX_ControlPrototype* PX_View_PresetSaver::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("PresetSaver");
}

// A reference into the shared buffer; the next copy by any saver changes what it shows.
const std::string& PX_View_PresetSaver::getCopiedState() {
    return copyBuffer().state;
}

const char* PX_View_PresetSaver::getCopiedName() {
    return copyBuffer().name;
}

const char* PX_View_PresetSaver::getCopiedType() {
    return copyBuffer().type;
}

int32_t PX_View_PresetSaver::getNumSavers() {
    return copyBuffer().savers;
}

//--- other controls --------------------------------------------------------------------------------

template <typename T>
T* PX_View_PresetSaver::findTyped(const char* controlName, const char* expected) {
    // Searches from the root control by name. A missing name gives none silently, while a control
    // of the wrong type is logged and also treated as none.
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    PX_GuiObject* found = root ? root->findByName32(controlName) : nullptr;
    if (!found) return nullptr;
    T* typed = dynamic_cast<T*>(found);
    if (!typed) PX_STD::print("%s: '%s' is no %s, left alone", name, controlName, expected);
    return typed;
}

PX_ViewControl* PX_View_PresetSaver::getClientPane() {
    // A pane deleted in design mode stays alive for its undo step, but is gone for the saver.
    if (clientPane && (clientPane->getFlags() & PX_ControlFlag::kDisposed) != 0) clientPane = nullptr;
    return clientPane;
}

void PX_View_PresetSaver::setClientPane(PX_ViewControl* pane) {
    clientPane = pane;
    invalidate();
}

void PX_View_PresetSaver::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // The pane pointer is dropped before the base handles the message, so nothing later in this
    // call uses a control that is going.
    if (message == PX_ViewMsg::kControlGoing && sender && sender == clientPane) clientPane = nullptr;
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- ports -----------------------------------------------------------------------------------------

int32_t PX_View_PresetSaver::getPresetKind() const {
    // No parameter on port 0, or the main list's name, means main presets; otherwise the long name
    // "Tuning" means tuning tables and any other name means module presets.
    const ParameterInfo* info = ports[kPresetPort].parameter;
    if (!info || is(listName, PX_View_Interface::kPresetsListName)) return kMainPresets;
    return is(info->longName, kTuningName) ? kTuningTables : kModulePresets;
}

void PX_View_PresetSaver::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    PX_View_Interface* provider = getProvider();
    // Unbinding port 0 empties the list name.
    if (port == getPort(kPresetPort) && !info) listName[0] = 0;
    if (port == getPort(kPresetPort) && info && portAccepts(port, info)) {
        // The parameter's long name becomes the list name, cut to fit kListNameSize.
        PX_STD::StrncpyWhole(listName, info->longName, kListNameSize);
        // For tuning, the list name is replaced by what the bridge opens, or left empty. The
        // module's "MTunT" table is then bound to the lockable port; that recursive call takes the
        // base path only, because the port differs.
        if (is(info->longName, kTuningName)) {
            const char* tuningList = provider ? provider->openTuningPresetList(info) : nullptr;
            PX_STD::StrncpyWhole(listName, tuningList ? tuningList : "", kListNameSize);
            const PX_ModuleNameRow* module = provider ? provider->getParameterGroup(info->moduleID) : nullptr;
            // One byte longer than the short-name field, so a name that fills the field still ends
            // in a zero.
            char moduleName[sizeof module->shortName + 1] = {};
            if (module) std::memcpy(moduleName, module->shortName, sizeof module->shortName);
            const ParameterInfo* table =
                provider && module ? provider->findParameter(moduleName, "MTunT") : nullptr;
            if (table)
                connectParameterPort(getPort(kLockablePort), table);
            else
                PX_STD::print("NO TUNINGTBALE FOUND - %s", moduleName);
        } else if (provider) {
            provider->openModulePresetList(listName, 2);
        }
    }
    // The base binding runs last in every case, including after the recursive lockable binding.
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_PresetSaver::setParameterValue(int32_t port, const float* value) {
    // The base runs first; the format branch below reads the port's stored value rather than the
    // argument.
    PX_ViewControl::setParameterValue(port, value);
    if (!value) return;
    if (port == kPresetPort && ports[kPresetPort].parameter) {
        // The block need not end in a zero byte: at most 62 characters are read.
        const auto* text = reinterpret_cast<const char*>(value);
        // The search looks at no more than 62 bytes: n is the offset of the first zero byte, or
        // 62. For "Bass" followed by a zero, n is 4 and displayText becomes "Bass".
        const void* end = std::memchr(text, 0, kMaxDisplayText);
        const std::size_t n = end ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                                  : static_cast<std::size_t>(kMaxDisplayText);
        const int32_t whole = PX_STD::wholeCharacterLength(text, static_cast<int>(n), kMaxDisplayText);
        std::memcpy(displayText, text, static_cast<std::size_t>(whole));
        displayText[whole] = 0;
        invalidate();
    } else if (port == kFormatPort && ports[kFormatPort].parameter) {
        const float v = ports[kFormatPort].value;
        // NaN and infinities give format 0. Other values truncate toward zero, so 2.7 gives 2 and
        // -1.5 gives -1.
        formatNumber = std::isfinite(v) ? static_cast<int32_t>(std::trunc(v)) : 0;
        if (PX_View_Interface* provider = getProvider()) provider->setSaveFormat(formatNumber);
    }
}

//--- drawing ---------------------------------------------------------------------------------------

void PX_View_PresetSaver::draw(PX_Context* context) {
    // Draws the background graphic and the face first; the name is drawn only with a text colour
    // and a bound port 0, and an empty name is drawn as "none".
    if (!context) return;
    if (PX_Graphic* background = graphics[kBackgroundGraphic])
        background->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawFace(context, colours[kBackground], colours[kBorder]);
    if (!colours[kText] || !ports[kPresetPort].parameter) return;
    context->setFontSize(textSize);
    context->setPaintColour(colours[kText]);
    // The last argument is true only when the vertical alignment is 1.
    context->drawText(displayText[0] ? displayText : "none",
                      {bounds.x, bounds.y + textVOffset, bounds.w, bounds.h}, textAlignment,
                      textVAlignment == 1);
}

//--- mouse -----------------------------------------------------------------------------------------

void PX_View_PresetSaver::mouseDoubleClick(PX_Point point, int32_t modifiers) {
    // A double click acts as a second press.
    mouseDown(point, modifiers);
}

// When bound, a right press, or a press whose retarget finds no manager, opens the module menu.
// When unbound, a right press with no format menu falls through to the quick-save or dialog path.
// The result is always false.
bool PX_View_PresetSaver::mouseDown(PX_Point point, int32_t modifiers) {
    const bool right = (modifiers & PX_Modifier::kRightButton) != 0;
    if (ports[kPresetPort].parameter) {
        if (right || !retargetBrowser()) showModuleMenu(point);
        return false;
    }
    if (right && showFormatMenu(point)) return false;
    if ((modifiers & PX_Modifier::kAlt) != 0)
        quickSave(modifiers);
    else if (viewMan)
        viewMan->showSavePresetDialog(nullptr);
    return false;
}

// The browser controls are found by the fixed names used here. The result is false only when the
// manager is missing; the selector, label and pane are each optional.
bool PX_View_PresetSaver::retargetBrowser() {
    auto* manager = findTyped<PX_View_PresetManager>("_PresetFolders", "preset manager");
    if (!manager) return false;
    manager->setListName(listName);
    manager->invalidate();
    bool wasLinked = false;
    if (auto* selector = findTyped<PX_View_PresetSelector>("_ModulePresets", "preset selector")) {
        // This is read before relinking, so a second press on the same saver closes a shown pane
        // instead of keeping it open.
        wasLinked = selector->getLinkedControl() == this;
        selector->setListName(listName);
        selector->setLinkedControl(this);
        selector->invalidate();
    }
    if (auto* label = findTyped<PX_View_Label>("_PresetType", "label")) label->setText(listName);
    if (PX_ViewControl* pane = getClientPane()) {
        // A shown browser switches to this list, or closes when it already showed it.
        if (!pane->isVisible(false))
            pane->setVisible(true, -1, false);
        else if (wasLinked)
            pane->setVisible(false, -1, false);
        pane->invalidate();
    }
    return true;
}

void PX_View_PresetSaver::showModuleMenu(PX_Point point) {
    PX_View_Interface* provider = getProvider();
    if (!viewMan || !provider) return;
    viewMan->beginMenu(this, point, 0);
    viewMan->addMenuItem(0, menuValue(kCopy, kOwnCommand), "copy", 0, 0, nullptr);
    if (canPaste()) viewMan->addMenuItem(0, menuValue(kPaste, kOwnCommand), "paste", 0, 0, nullptr);
    if (getPresetKind() != kTuningTables) {
        // The text lives in a member rather than in a local buffer like the format menu's texts,
        // which pass kOwnedText; this item passes no such flag.
        PX_STD::Sprintf(saveItemText, "save %s settings", listName);
        viewMan->addMenuItem(0, menuValue(kSaveSettings, kOwnCommand), saveItemText, 0, 0, nullptr);
    }
    // The first preset is listed whatever its tags; junk after it is left out.
    if (PresetListItem* first = provider->getFirstPreset(getListName())) {
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        // Each item carries its preset record as the target, which kLoadPreset hands to
        // loadPreset.
        for (PresetListItem* item = first; item; item = item->getNext(false))
            viewMan->addMenuItem(0, menuValue(kLoadPreset, kOwnCommand), item->getName(), 0, 0, item);
    }
    if (const ParameterInfo* lockable = ports[kLockablePort].parameter) {
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        // Only the first slot is filled; the count of 1 passed below matches it.
        std::fill(std::begin(menuParameters), std::end(menuParameters), nullptr);
        menuParameters[0] = lockable;
        addParameterMenuItems(0, viewMan, menuParameters, 1);
    }
    viewMan->showMenu(0);
}

bool PX_View_PresetSaver::showFormatMenu(PX_Point point) {
    PX_View_Interface* provider = getProvider();
    if (!viewMan || !provider) return false;
    // The format port is bound lazily, the first time this menu is asked for, to the core's
    // "PForm" parameter.
    if (!ports[kFormatPort].parameter)
        if (const ParameterInfo* format = provider->findParameter("PCore", "PForm"))
            connectParameterPort(getPort(kFormatPort), format);
    const ParameterInfo* format = ports[kFormatPort].parameter;
    if (!format) return false;
    viewMan->beginMenu(this, point, 0);
    const int32_t current = provider->getSaveFormat();
    const auto first = static_cast<int32_t>(format->minValue);
    const auto last = static_cast<int32_t>(format->maxValue);
    // There is one item per value from minValue to maxValue, numbered from kFirstFormat; with
    // minValue 0 and maxValue 2 that makes three items. The bridge's current format is checked.
    for (int32_t value = first, n = 0; value <= last; ++value, ++n) {
        char text[PX_View_Interface::kTextSize] = {};
        const auto v = static_cast<float>(value);
        provider->getParameterText(format->ParamID, &v, text, PX_View_Interface::kTextSize);
        const uint32_t checked = value == current ? PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked : 0u;
        viewMan->addMenuItem(0, menuValue(kFirstFormat + n, kOwnCommand), text, 0,
                             PX_MenuFlag::kOwnedText | checked, nullptr);
    }
    // Offers either to close a shown TagPane or to open a hidden one.
    if (auto* tags = findTyped<PX_ViewControl>("TagPane", "control")) {
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        if (tags->isVisible(false))
            viewMan->addMenuItem(0, menuValue(kCloseTags, kOwnCommand), "close Tags", 0, 0, nullptr);
        else
            viewMan->addMenuItem(0, menuValue(kTagThisPatch, kOwnCommand), "Tag this patch", 0, 0, nullptr);
    }
    viewMan->showMenu(0);
    return true;
}

void PX_View_PresetSaver::quickSave(int32_t modifiers) {
    PX_View_Interface* provider = getProvider();
    if (!provider || !viewMan) return;
    const char* current = provider->getCurrentPresetName(nullptr);
    // An empty current name, or the placeholder, never saves in place.
    if (!current || !current[0] || is(current, kPlaceholderPreset)) {
        // Nothing loaded or saved yet: a file named only by its extension is no preset.
        PX_STD::print("%s: no current preset to save in place, opening the save dialog", name);
        viewMan->showSavePresetDialog(nullptr);
        return;
    }
    const std::string presetName = current;
    // The save is made over the current preset's name. Ctrl then steps to the previous preset, or
    // Shift to the next one, with Ctrl taking precedence.
    provider->savePreset(presetName.c_str(), nullptr, true, false);
    if ((modifiers & PX_Modifier::kControl) != 0)
        provider->goPreviousPreset(nullptr);
    else if ((modifiers & PX_Modifier::kShift) != 0)
        provider->goNextPreset(nullptr);
}

//--- menu commands ---------------------------------------------------------------------------------

bool PX_View_PresetSaver::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    auto* record = static_cast<PX_MenuItem*>(item);
    // Without a chosen item or its record, the base handles the command.
    if (chosen <= 0 || !record) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t kind = record->value & 0xFFFF;
    const int32_t index = (record->value >> 16) & 0xFFFF;
    // In the design menu, the attach command takes the pane from the item's target.
    if (owner == PX_MenuFlag::kDesignOwner && kind == kAttachCommand) {
        PX_STD::print("adding clientPane to %s\n", name);
        clientPane = static_cast<PX_ViewControl*>(record->target);
        PX_STD::print("done adding clientPane to %s\n", name);
        invalidate();
        return true;
    }
    // Only this control's own menu (owner 0) with the own-command kind is handled here.
    if (owner != 0 || kind != kOwnCommand)
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    switch (index) {
    case kSaveSettings:
        if (viewMan) viewMan->showSavePresetDialog(listName);
        break;
    case kLoadPreset:
        loadPreset(record->target);
        break;
    case kCopy:
        copy();
        break;
    case kPaste:
        paste();
        break;
    case kTagThisPatch:
    case kCloseTags:
        showTagPane(index == kTagThisPatch);
        break;
    default:
        // Any index at or above kFirstFormat is a position in the format menu.
        if (index >= kFirstFormat) chooseFormat(index - kFirstFormat);
        break;
    }
    return true;
}

// The menu position n is turned back into a format value by adding the parameter's minValue: with
// minValue 1 and n 2, the format is 3. Without a bound parameter, n is passed on unchanged.
void PX_View_PresetSaver::chooseFormat(int32_t n) {
    PX_STD::print("menuCommand_FirstFormat -> %d", n);
    int32_t format = n;
    if (const ParameterInfo* info = ports[kFormatPort].parameter) {
        format = static_cast<int32_t>(static_cast<float>(n) + info->minValue);
        enterValue(kFormatPort, static_cast<float>(format));
        PX_STD::print("menuCommand_FirstFormat ParameterValueSet -> %f", static_cast<double>(format));
    }
    if (PX_View_Interface* provider = getProvider()) provider->setSaveFormat(format);
}

void PX_View_PresetSaver::loadPreset(void* item) {
    PX_View_Interface* provider = getProvider();
    auto* preset = static_cast<PresetListItem*>(item);
    if (!provider || !preset || !viewMan) return;
    // The load may rescan the folder: the name is kept first.
    const std::string presetName = preset->getName();
    // The undo step is recorded before the load, so undoing returns to the state before it.
    viewMan->addUndo(new PX_ViewControl_StateUndo(viewMan, this, "preset"));
    provider->loadPreset(preset, getListName(), false);
    writePresetName(presetName.c_str());
}

void PX_View_PresetSaver::writePresetName(const char* presetName) {
    // The name goes out with its terminating zero, so "Lead" is 5 bytes; nothing is written while
    // port 0 is unbound.
    if (ports[kPresetPort].parameter)
        writeParameterBlock(kPresetPort, presetName, static_cast<int32_t>(std::strlen(presetName) + 1));
}

void PX_View_PresetSaver::showTagPane(bool on) {
    if (auto* tags = findTyped<PX_ViewControl>("TagPane", "control")) {
        tags->setVisible(on, -1, false);
        tags->invalidate();
    }
}

//--- copy and paste --------------------------------------------------------------------------------

void PX_View_PresetSaver::copy() {
    PX_STD::print("void PX_View_PresetSaver::copy()");
    PX_View_Interface* provider = getProvider();
    if (!provider) return;
    CopyBuffer& shared = copyBuffer();
    const std::vector<char> state = provider->getStateInfo(getListName());
    shared.state.assign(state.begin(), state.end());
    PX_STD::StrncpyWhole(shared.name, displayText, kDisplayTextSize);
    if (!getListName()) {
        // The type of an earlier copy must not vouch for this text.
        shared.type[0] = 0;
        PX_STD::print("can't copy NULL for ModuleName");
        return;
    }
    PX_STD::StrncpyWhole(shared.type, provider->cutModulePath(listName), PX_View_Interface::kTextSize);
    PX_STD::print("%s is %s", listName, shared.type);
}

// Pasting is allowed only with a list name and a non-empty copied type equal to this list's cut
// module path, so savers of different lists that share a type can exchange state.
bool PX_View_PresetSaver::canPaste() {
    PX_View_Interface* provider = getProvider();
    if (!getListName() || !provider) {
        PX_STD::print("ModuleName = NULL");
        return false;
    }
    const char* type = provider->cutModulePath(listName);
    const CopyBuffer& shared = copyBuffer();
    if (shared.type[0] && is(type, shared.type)) {
        PX_STD::print("can paste!");
        return true;
    }
    PX_STD::print("%s is not %s", type, shared.type);
    return false;
}

void PX_View_PresetSaver::paste() {
    if (!canPaste()) return;
    PX_View_Interface* provider = getProvider();
    // Applying the state may reach other savers: this paste works on its own copy.
    const std::string state = copyBuffer().state;
    const std::string copiedName = copyBuffer().name;
    // The undo step is recorded before the state is applied; every control is refreshed
    // afterwards.
    if (viewMan) viewMan->addUndo(new PX_ViewControl_StateUndo(viewMan, this, "preset"));
    provider->setStateInfo(state.data(), static_cast<int32_t>(state.size()), listName, nullptr);
    writePresetName(copiedName.c_str());
    provider->updateAllControls();
}

//--- design mode and skin --------------------------------------------------------------------------

bool PX_View_PresetSaver::buildEditMenu(PX_Point point, bool show) {
    // The base entries are added without being shown, followed by an "Attach Pane" submenu. Its
    // handle and the current pane are broadcast to view controls, and the chosen entry arrives in
    // performMenuCommand as the attach command.
    if (!beginEditMenu(point, show)) return false;
    PX_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    const int32_t panes = viewMan->addSubMenu(0, "Attach Pane", 0);
    broadcast(kTypeViewControl, PX_ViewMsg::kCollectAttach, panes, getClientPane());
    return show ? viewMan->showMenu(0) : true;
}

// The pane is stored by its name, under the property id 1.
void PX_View_PresetSaver::writeProperties(PX_VirtualFile* writer) {
    PX_ViewControl::writeProperties(writer);
    if (PX_ViewControl* pane = getClientPane(); writer && pane)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='clientpane' id='1' value='%s'", name,
                        pane->getName());
}

void PX_View_PresetSaver::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!is(propertyName, "clientpane") || !value) return;
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    // The name is looked up again from the root; when none matches, the pane becomes none and the
    // miss is logged.
    clientPane = root ? asControl(root->findByName32(value)) : nullptr;
    if (!clientPane) PX_STD::print("%s: no client pane '%s'", name, value);
}
