/*
 * Shows an integer parameter as text from its value table, as a frame of a graphic, or as a
 * parameter name, and edits it by menu, vertical drag, stepping, wheel or double click. When port
 * 0 holds a parameter reference, the value is a parameter index. The user picks that index from a
 * target menu grouped by module, or by dragging a beam onto a control whose parameter carries
 * kTargetFlag. The beam's region, target and menu text are namespace variables shared by every
 * Display. mouseDown starts the beam, mouseDrag moves it and finds its target, and mouseUp writes
 * the target's ParamID and ends it. An attached clientpane is switched to the layer that matches
 * the value, and the settings are read from and written to PROPERTY skin lines.
 */
#include "PX_View/editors/PX_View_Display.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Port 0 takes an integer or a parameter reference, port 1 a meter, and port 2 a float or an
// integer that other Displays' beams can target.
constexpr int32_t kValueKinds[] = {k_integer, k_paramRef};
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr int32_t kTargetKinds[] = {k_float, k_integer};
constexpr PX_PortDefinition kDisplayPorts[] = {
    {0, "integer", 2, kValueKinds}, {1, "meter", 1, kMeterKinds}, {2, "target", 2, kTargetKinds}};
constexpr char kDisplayColours[][32] = {"Background", "Border", "Text"};
constexpr char kDisplayGraphics[][32] = {"DisplayBackground", "DisplayValue"};
// These enums index kDisplayColours and kDisplayGraphics in the order those arrays list their
// names.
enum Slot : int32_t { kBackground = 0, kBorder = 1, kText = 2 };
enum GraphicSlot : int32_t { kDisplayBackground = 0, kDisplayValue = 1 };
// This is the text colour used when the skin sets no "Text" colour.
constexpr uint32_t kOpaqueBlack = 0x000000FFu;
// This is the line length passed to every fprintf in writeProperties.
constexpr int kPropertyLine = 512;
// Parameters a target menu and a beam offer.
constexpr uint32_t kTargetFlag = PX_EditorParamFlag::kMetaAssignable;
// Beam geometry: its region's margin, the loose end's reach, the end mark's ticks and circle.
constexpr float kBeamMargin = 3.0f;
// Ticks reach 15 from the pointer and the circle has radius 10, so growing the region by 16 covers
// the whole end mark.
constexpr float kBeamEndReach = 16.0f;
constexpr float kTickFrom = 5.0f;
constexpr float kTickTo = 15.0f;
constexpr float kEndCircle = 10.0f;
constexpr float kPi = 3.14159265358979f;

// The one beam of the process.
PX_Rect beamRegion;
// The target is cleared by the dragging Display's destructor, by kControlGoing from the target,
// and at each drag step and mouse up.
PX_ViewControl* beamTarget = nullptr;
// Kept outside buildTargetMenu so the pointer handed to addMenuItem stays valid after the function
// returns.
char targetText[PX_View_Display::kTargetTextSize] = {};

// "<a>: <b>" into the buffer, cut at a whole character.
template <std::size_t N>
void joinNames(char (&out)[N], const char* a, const char* b) {
    // Longer names are cut by snprintf at 255 characters before the copy into the caller's buffer.
    char joined[256];
    std::snprintf(joined, sizeof joined, "%s: %s", a, b);
    PX_STD::StrncpyWhole(out, joined, static_cast<int>(N));
}

// A module row's short name (8 bytes, not terminated at 8 characters).
std::string shortNameOf(const PX_ModuleNameRow& row) {
    // strnlen stops at the array's size, so an 8-character name without a terminator is read
    // correctly.
    return std::string(row.shortName, strnlen(row.shortName, sizeof row.shortName));
}

std::string longNameOf(const PX_ModuleNameRow& row) {
    // The long name is bounded the same way by its array's size.
    return std::string(row.longName, strnlen(row.longName, sizeof row.longName));
}

using PX_EditorHelpers::checkable;
using PX_EditorHelpers::menuValue;
using PX_EditorHelpers::nearest;
using PX_EditorHelpers::same;
using PX_EditorHelpers::truncated;

} // namespace

PX_View_Display::PX_View_Display(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_FontControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Display %d", serialNumber);
    // There are 3 ports, 3 colours and 2 graphics, matching the three namespace tables; the
    // trailing false differs from DataGraph's init.
    init(0, 3, kDisplayPorts, 0, nullptr, 3, kDisplayColours, 2, kDisplayGraphics, false);
    wheelFlag = true;
}

PX_View_Display::~PX_View_Display() {
    // The beam ends with the Display that drags it.
    if (beamActive) beamTarget = nullptr;
}

PX_ViewControl* PX_View_Display::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Display(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Display::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Display");
}

PX_Rect PX_View_Display::getBeamRegion() {
    return beamRegion;
}

PX_ViewControl* PX_View_Display::getBeamTarget() {
    return beamTarget;
}

// An out-of-range port gives null rather than an index past the end of ports.
const ParameterInfo* PX_View_Display::portParameter(int32_t port) const {
    return port >= 0 && port < static_cast<int32_t>(ports.size())
               ? ports[static_cast<std::size_t>(port)].parameter
               : nullptr;
}

bool PX_View_Display::isListParameter() const {
    const ParameterInfo* info = portParameter(0);
    return info && info->getKind() == k_paramRef;
}

void PX_View_Display::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // A going control is dropped from clientpane and the shared beam target before the base sees
    // the message, so neither pointer is used afterward.
    if (message == PX_ViewMsg::kControlGoing && sender) {
        if (static_cast<PX_Object*>(clientpane) == sender) clientpane = nullptr;
        if (static_cast<PX_Object*>(beamTarget) == sender) beamTarget = nullptr;
    }
    PX_FontControl::receive(sender, message, argument, pointer);
}

//--- ports and values --------------------------------------------------------------------------------

void PX_View_Display::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Port 0 always clears the value texts. Only an integer parameter sets the range and default
    // and rebuilds the texts, so a parameter reference keeps empty texts and uses the list paths.
    if (port && info && port->number() == 0) {
        texts.clear();
        if (info->getKind() == k_integer) {
            minimum = info->minValue;
            maximum = info->maxValue;
            defaultValue = info->defaultValue;
            texts.build(getProvider(), info);
        }
    } else if (port && info && port->number() == 1) {
        // The meter's range is taken from its parameter, and timer() is switched on to poll it.
        meterMinimum = info->minValue;
        meterMaximum = info->maxValue;
        meterValue = 0.0f;
        setWantsTimer(true);
    }
    PX_FontControl::connectParameterPort(port, info);
}

void PX_View_Display::timer() {
    // The meter is polled only while the Display is visible, and the control is invalidated only
    // when the value differs from the last one.
    if (!isVisible(false) || !portParameter(1)) return;
    const float* current = getParameterValue(1);
    if (current && *current != meterValue) {
        meterValue = *current;
        invalidate();
    }
}

bool PX_View_Display::showLayer(int32_t c) {
    // The call returns true only when the layer actually changes; an out-of-range or already
    // current layer gives false.
    if (!clientpane || c < 0 || c >= clientpane->getNumLayers() || c == clientpane->getCurrentLayer())
        return false;
    clientpane->setLayer(c);
    return true;
}

void PX_View_Display::setParameterValue(int32_t port, const float* newValue) {
    PX_FontControl::setParameterValue(port, newValue);
    if (port != 0 || !newValue) return;
    value = *newValue;
    // The layer is the value's offset from minimum, rounded. For example, minimum 1 and value 3
    // give truncated(2.5), which is layer 2. A real switch broadcasts kMidiAssignChanged.
    if (clientpane && showLayer(truncated(value - minimum + 0.5f)))
        broadcast(kTypeViewControl, PX_ViewMsg::kMidiAssignChanged, 0, nullptr);
}

void PX_View_Display::changeValue(int32_t port, const float* newValue) {
    PX_FontControl::changeValue(port, newValue);
    const ParameterInfo* info = portParameter(0);
    // Status record 0 is filled only when the view manager and a port-0 parameter both exist.
    PX_StatusRecord* record = viewMan && info ? viewMan->getStatusRecord(0) : nullptr;
    if (!record) return;
    PX_View_Interface* provider = getProvider();
    record->owner = provider ? provider->getParameterGroup(info->moduleID) : nullptr;
    PX_STD::StrncpyWhole(record->title, info->longName, PX_StatusRecord::kTextSize);
    record->detail[0] = 0;
    char text[PX_ValueTextTable::kTextSize] = {};
    // The detail text is chosen in this order: the value table text, then the "generic" formatter
    // for a parameter reference, then the plain integer.
    if (!texts.empty()) {
        // The table is indexed by the offset from minimum. For example, value 5 with minimum 2
        // reads entry 3.
        texts.text(nearest(value - minimum), text);
        PX_STD::StrncpyWhole(record->detail, text, PX_StatusRecord::kTextSize);
    } else if (info->getKind() == k_paramRef) {
        if (PX_ValueToStringObject* generic = viewMan->findValueToStringObject("generic"))
            generic->format(viewMan, info, &value, record->detail, PX_StatusRecord::kTextSize);
    } else {
        std::snprintf(record->detail, sizeof record->detail, "%d", nearest(value));
    }
    viewMan->showStatusRecord(0, true);
}

void PX_View_Display::stepValue() {
    float next = value + 1.0f;
    // The step wraps around. For example, with a range of 0 to 3, value 3 steps to 4, which is
    // above the maximum, so it becomes 0.
    if (next > maximum) next = minimum;
    enterValue(0, next);
}

//--- menus -------------------------------------------------------------------------------------------

int32_t PX_View_Display::buildValueMenu() {
    const ParameterInfo* info = portParameter(0);
    // No value texts means no value menu, and 0 is returned as the marked item.
    if (!info || !viewMan || texts.empty()) return 0;
    const int32_t current = nearest(value);
    // Parameters flagged kAlwaysWrite never get a check mark.
    const bool markable = (info->flags & kAlwaysWrite) == 0;
    // At most a quarter of the view manager's menu items are used for values.
    const int32_t listed = std::min(texts.size(), PX_ViewMan::kNumMenuItems / 4);
    int32_t markedItem = 0;
    for (int32_t i = 0; i < listed; ++i) {
        const int32_t k = upsideDown ? listed - 1 - i : i;
        char text[PX_ValueTextTable::kTextSize];
        texts.text(k, text);
        // "#hidden" entries are skipped but keep their index, so later items still map to their
        // own values.
        if (same(text, "#hidden")) continue;
        const int32_t v = texts.firstValue() + k;
        const char* kept = texts.kept(k);
        // performMenuCommand reads the item kind from the low 16 bits of the value and k from the
        // next 16 bits. A kept text is passed as it is; the local buffer is flagged kOwnedText.
        const int32_t index = viewMan->addMenuItem(
            0, menuValue(k, kValueKind), kept ? kept : text, 0,
            checkable(markable && v == current) | (kept ? 0u : PX_MenuFlag::kOwnedText), nullptr);
        if (markable && v == current) markedItem = index;
    }
    PX_STD::print("M_Select %d", markedItem);
    return markedItem;
}

void PX_View_Display::buildTargetMenu(PX_Point point) {
    PX_View_Interface* provider = getProvider();
    if (!viewMan) return;
    viewMan->beginMenu(this, point, 0);
    submenuNames.clear();
    const int32_t current = nearest(value);
    int32_t markedItem = 0;
    // Only the first checked item becomes the marked item.
    const auto note = [&](bool on, int32_t index) {
        if (on && !markedItem) markedItem = index;
    };
    const ParameterInfo* clicked = viewMan->getLastClickedParameter();
    // The last clicked parameter is offered at the top when it is a float with kTargetFlag.
    if (clicked && clicked->getKind() == k_float && (clicked->flags & kTargetFlag) != 0) {
        const PX_ModuleNameRow* group = provider ? provider->getParameterGroup(clicked->moduleID) : nullptr;
        joinNames(targetText, group ? longNameOf(*group).c_str() : "", clicked->longName);
        note(clicked->ParamID == current,
             viewMan->addMenuItem(0, menuValue(clicked->ParamID, kValueKind), targetText, 0,
                                  checkable(clicked->ParamID == current), nullptr));
    }
    // The "none" item carries kNoneItem, which performMenuCommand turns into the value -1.
    note(current == -1, viewMan->addMenuItem(0, menuValue(kNoneItem, kValueKind), "none", 0,
                                             checkable(current == -1), nullptr));
    const int32_t groups = provider ? provider->getNumParameterGroups() : 0;
    const int32_t parameters = provider ? provider->getNumParameters() : 0;
    // sections ends at the highest low byte among the group words. For example, low bytes 0, 2 and
    // 1 give sections 2, and the loop below runs for k = 0, 1 and 2.
    int32_t sections = -1;
    for (int32_t g = 0; g < groups; ++g)
        if (const PX_ModuleNameRow* row = provider->getParameterGroup(g))
            if (sections < static_cast<int32_t>(row->group & 0xFF)) ++sections;
    for (int32_t k = 0; k <= sections; ++k) {
        // Starting at -2 makes the first qualifying parameter run the module check.
        int32_t previous = -2;
        int32_t submenu = -1;
        bool firstOfSection = true;
        for (int32_t p = 0; p < parameters; ++p) {
            const ParameterInfo* info = provider->getParameterInfo(p, false);
            if (!info || info->getKind() != k_float || (info->flags & kTargetFlag) == 0) continue;
            // A new moduleID opens a submenu only if its group word has bit 0x100 set, its low
            // byte equals k and its top byte is below 0x80. Otherwise submenu stays -1 and that
            // module's parameters are skipped.
            if (info->moduleID != previous) {
                previous = info->moduleID;
                submenu = -1;
                const PX_ModuleNameRow* row = provider->getParameterGroup(info->moduleID);
                const auto word = row ? static_cast<uint32_t>(row->group) : 0u;
                if (row && (word & 0x100u) != 0 && static_cast<int32_t>(word & 0xFFu) == k &&
                    (word >> 24) < 0x80u) {
                    // A separator is placed before the first submenu of each section.
                    if (firstOfSection) viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
                    firstOfSection = false;
                    // The menu keeps the text's pointer until it is shown.
                    submenuNames.push_back(longNameOf(*row));
                    submenu = viewMan->addSubMenu(0, submenuNames.back().c_str(), 0);
                }
            }
            if (submenu < 0) continue;
            note(p == current, viewMan->addMenuItem(submenu, menuValue(p, kValueKind), info->longName, 0,
                                                    checkable(p == current), nullptr));
        }
    }
    if (sort) viewMan->sortMenus();
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    buildContextMenu(0);
    // The menu is shown with the first checked item marked.
    viewMan->showMenu(markedItem);
}

bool PX_View_Display::buildEditMenu(PX_Point point, bool show) {
    // The base's edit items go into the same menu without showing it. Then the "Attach Pane"
    // submenu is filled by a broadcast that carries the current clientpane.
    if (!beginEditMenu(point, show)) return false;
    PX_FontControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    broadcast(kTypeViewControl, PX_ViewMsg::kCollectLayered, viewMan->addSubMenu(0, "Attach Pane", 0),
              clientpane);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    viewMan->addMenuItem(0, menuValue(kIterateItem, kItemKind), "iterate", 0, checkable(iterate), nullptr);
    viewMan->addMenuItem(0, menuValue(kInvisibleDefaultItem, kItemKind), "invisible Default", 0,
                         checkable(invisibleDefault), nullptr);
    // With show false the menu is left open so a caller can add more items.
    return show ? viewMan->showMenu(0) : true;
}

bool PX_View_Display::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // A chosen value of 0 or below, or a missing item, is treated as handled.
    if (chosen <= 0 || !item) return true;
    const auto* record = static_cast<const PX_MenuItem*>(item);
    const int32_t kind = record->value & 0xFFFF;
    const int32_t k = (record->value >> 16) & 0xFFFF;
    const ParameterInfo* info = portParameter(0);
    if (owner == PX_MenuFlag::kDesignOwner) {
        if (kind == kItemKind && (k == kIterateItem || k == kInvisibleDefaultItem)) {
            (k == kIterateItem ? iterate : invisibleDefault) ^= true;
            invalidate();
            return true;
        }
        if (kind == PX_ViewControl::kAttachCommand) {
            // The attach command's record carries the control to attach as its pane.
            clientpane = static_cast<PX_ViewControl*>(record->target);
            invalidate();
            return true;
        }
    } else if (kind == kItemKind && (k == kLearnItem || k == kUnlearnItem)) {
        if (info && viewMan) {
            if (k == kLearnItem)
                viewMan->selectMidiLearnParameter(info->ParamID);
            else
                viewMan->sendMidiLearnParameter(info->ParamID);
        }
        return true;
    } else if (kind == kValueKind) {
        // For a list parameter, k is a parameter index, and kNoneItem becomes -1. For an integer,
        // k is an offset from minimum; for example, minimum 10 and k 3 give 13.
        const bool list = isListParameter();
        float wanted = static_cast<float>(k);
        if (list && k == kNoneItem) wanted = -1.0f;
        if (!list) wanted += minimum;
        const auto chosenValue = static_cast<float>(nearest(wanted));
        // The value is written only when it changes, unless the parameter is flagged kAlwaysWrite.
        // A list value goes through changeValue, an integer through enterValue.
        if (info && (nearest(value) != nearest(chosenValue) || (info->flags & kAlwaysWrite) != 0)) {
            PX_STD::print("ParameterValueSet ( 0, &inValue ); %f", static_cast<double>(chosenValue));
            if (list)
                changeValue(0, &chosenValue);
            else
                enterValue(0, chosenValue);
        }
        // The layer follows the chosen item's k, not the rounded value.
        showLayer(k);
        return true;
    }
    return PX_FontControl::performMenuCommand(point, owner, chosen, item);
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_Display::mouseDown(PX_Point point, int32_t modifiers) {
    const ParameterInfo* info = portParameter(0);
    // A missing parameter, an empty range or no view manager lets the click through.
    if (!info || info->minValue == info->maxValue || !viewMan) return false;
    const bool list = info->getKind() == k_paramRef;
    // A right click on a list parameter opens the target menu. On an integer it lists values only
    // when iterate is set or the range is below kMenuRange, then adds the context menu.
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        if (list) {
            buildTargetMenu(point);
            return false;
        }
        viewMan->beginMenu(this, point, 0);
        int32_t markedItem = 0;
        if (iterate || maximum - minimum < kMenuRange) {
            markedItem = buildValueMenu();
            viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        }
        if (sort) viewMan->sortMenus();
        buildContextMenu(0);
        return viewMan->showMenu(markedItem);
    }
    // A left click on a list parameter starts the beam at the Display's centre, registers it as an
    // overlay and invalidates its first region.
    if (list) {
        mousePoint = point;
        beamStart = {bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f};
        beamActive = true;
        viewMan->addOverlay(this, true, 0);
        updateBeamRegion(true);
        viewMan->invalidate(&beamRegion);
        return true;
    }
    if (iterate) {
        stepValue();
        return true;
    }
    // A wide range is edited by dragging; a narrow one opens the value menu.
    if (maximum - minimum > kDragRange) {
        dragMode = true;
        mousePoint = point;
        return true;
    }
    viewMan->beginMenu(this, point, 0);
    const int32_t markedItem = buildValueMenu();
    if (sort) viewMan->sortMenus();
    return viewMan->showMenu(markedItem);
}

PX_ViewControl* PX_View_Display::findNamed(const char* controlName) {
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    return root ? asControl(root->findByName(controlName)) : nullptr;
}

const ParameterInfo* PX_View_Display::targetParameter(PX_ViewControl* control) {
    if (!control) return nullptr;
    // A Display offers its target through port 2, and other controls through port 0. Either way
    // the parameter counts only if it carries kTargetFlag.
    const bool display = dynamic_cast<PX_View_Display*>(control) != nullptr;
    const PX_ControlPort* port = control->getPort(display ? 2 : 0);
    const ParameterInfo* info = port ? port->parameter : nullptr;
    return info && (info->flags & kTargetFlag) != 0 ? info : nullptr;
}

void PX_View_Display::mouseDrag(PX_Point point) {
    if (beamActive && viewMan) {
        // Both overlays are hidden during the drag, but only the hidden GeneralLinkOVL is recorded
        // for mouseUp to show again.
        for (const char* overlayName : {"PresetBrowserOVL", "GeneralLinkOVL"}) {
            PX_ViewControl* overlay = findNamed(overlayName);
            if (!overlay || !overlay->isVisible(false)) continue;
            overlay->setVisible(false, -1, false);
            if (same(overlayName, "GeneralLinkOVL")) overlayHidden = true;
        }
        // The region is first reset to the old beam and then united with the new one, so one
        // invalidation repaints both.
        updateBeamRegion(true);
        beamTarget = nullptr;
        mousePoint = point;
        PX_ViewControl* root = viewMan->getRootControl();
        PX_ViewControl* under = root ? root->getControlInPoint(point, false, nullptr) : nullptr;
        if (under && under != this) {
            if (dynamic_cast<PX_View_Display*>(under))
                PX_STD::print("current->getControlTypeInfo() == &ControlTypeInfoDisplay");
            if (targetParameter(under)) beamTarget = under;
        }
        updateBeamRegion(false);
        viewMan->invalidate(&beamRegion);
        return;
    }
    if (dragMode) {
        float dy = point.y - mousePoint.y;
        // normedMouseTravel is the percentage of the editor height that spans the whole range. For
        // example, with 50 and a height of 600, 300 pixels span the range, so 30 pixels over a
        // range of 100 move the value by 10.
        if (normedMouseTravel > 0) {
            PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
            const float height = root ? root->bounds.h : 0.0f;
            // Without an editor height there is no travel to measure the drag against.
            if (!(height > 0.0f)) return;
            dy = dy / (static_cast<float>(normedMouseTravel) * 0.01f * height) * (maximum - minimum);
        }
        // mousePoint moves only when a step of at least 1 is taken, so smaller moves add up.
        // Dragging down lowers the value.
        if (std::fabs(dy) >= 1.0f) {
            mousePoint = point;
            // Taking min and max of the two limits keeps the clamp valid when maximum is below
            // minimum.
            const float moved =
                std::clamp(value - dy, std::min(minimum, maximum), std::max(minimum, maximum));
            changeValue(0, &moved);
        }
        return;
    }
    if (iterate) {
        // Painting: the same value onto the matching Displays of the parent the pointer passes.
        auto* parentControl = asControl(parent);
        const ParameterInfo* mine = portParameter(0);
        for (PX_ViewControl* sibling = parentControl ? asControl(parentControl->firstChild) : nullptr;
             sibling && mine; sibling = asControl(sibling->next)) {
            if (sibling == this || !sibling->isVisible(false) || !sibling->bounds.holds(point)) continue;
            const PX_ControlPort* port = sibling->getPort(0);
            const ParameterInfo* theirs = port ? port->parameter : nullptr;
            // A sibling matches when it has the same size, the same range and the same first
            // letter of its short name; it then takes this Display's value.
            if (sibling->bounds.w == bounds.w && sibling->bounds.h == bounds.h && theirs &&
                theirs->minValue == mine->minValue && theirs->maxValue == mine->maxValue &&
                theirs->shortName[0] == mine->shortName[0])
                sibling->enterValue(0, value);
            // The loop stops at the first visible sibling under the pointer, whether or not it
            // matches.
            break;
        }
    }
}

void PX_View_Display::mouseUp(PX_Point) {
    if (!beamActive) return;
    // GeneralLinkOVL is shown again only if this beam drag hid it.
    if (PX_ViewControl* overlay = findNamed("GeneralLinkOVL");
        overlay && !overlay->isVisible(false) && overlayHidden) {
        overlay->setVisible(true, -1, false);
        overlayHidden = false;
    }
    // The region is reset while beamActive is still true, so the invalidation covers the whole
    // last beam.
    updateBeamRegion(true);
    beamActive = false;
    if (viewMan) {
        viewMan->removeOverlay(this);
        viewMan->invalidate(&beamRegion);
    }
    if (const ParameterInfo* target = targetParameter(beamTarget)) {
        const auto chosenValue = static_cast<float>(target->ParamID);
        // The target's ParamID is written only when it differs from the rounded current value.
        if (nearest(value) != target->ParamID) changeValue(0, &chosenValue);
    }
    beamTarget = nullptr;
}

void PX_View_Display::mouseDoubleClick(PX_Point, int32_t) {
    const ParameterInfo* info = portParameter(0);
    // Only integer parameters react. iterate steps the value, and drag mode returns it to the
    // rounded default.
    if (!info || info->getKind() != k_integer) return;
    if (iterate)
        stepValue();
    else if (dragMode)
        enterValue(0, static_cast<float>(nearest(defaultValue)));
}

void PX_View_Display::mouseWheel(float amount, int32_t) {
    // The view manager's wheel edit (beginWheelEdit) holds the undo step of the wheel.
    const ParameterInfo* info = portParameter(0);
    // kAlwaysWrite parameters and non-finite amounts are ignored.
    if (!info || info->getKind() != k_integer || (info->flags & kAlwaysWrite) != 0 || !std::isfinite(amount))
        return;
    // Each wheel event moves at most one unit from the rounded value, within the range in either
    // order.
    const float step = std::clamp(amount, -1.0f, 1.0f);
    const float wanted = std::clamp(static_cast<float>(nearest(value)) + step, std::min(minimum, maximum),
                                    std::max(minimum, maximum));
    if (wanted != value) enterValue(0, wanted);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_Display::getDisplayText(char (&out)[kTargetTextSize]) const {
    // The text comes from the value table if one exists. Otherwise a list parameter shows "none"
    // or "group: name". An integer without texts yields an empty string, which draw skips.
    out[0] = 0;
    if (!texts.empty()) {
        char text[PX_ValueTextTable::kTextSize];
        if (texts.text(truncated(value - minimum), text)) PX_STD::StrncpyWhole(out, text, kTargetTextSize);
        return;
    }
    if (!isListParameter()) return;
    const int32_t index = nearest(value);
    if (index == -1) {
        PX_STD::StrncpyWhole(out, "none", kTargetTextSize);
        return;
    }
    PX_View_Interface* provider = getProvider();
    const ParameterInfo* target = provider && index >= 0 && index < provider->getNumParameters()
                                      ? provider->getParameterInfo(index, false)
                                      : nullptr;
    if (!target) return;
    const PX_ModuleNameRow* group = provider->getParameterGroup(target->moduleID);
    // The short group name is used here, while the target menu uses the long one.
    joinNames(out, group ? shortNameOf(*group).c_str() : "", target->longName);
}

void PX_View_Display::draw(PX_Context* context) {
    if (!context) return;
    // With invisibleDefault set, nothing is drawn while the rounded value equals the rounded
    // default.
    if (invisibleDefault && nearest(value) == nearest(defaultValue)) return;
    const PX_Rect& b = bounds;
    context->setFont(font);
    context->setFontSize(FontSize);
    if (graphics[kDisplayBackground])
        graphics[kDisplayBackground]->draw(context, b, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawFace(context, colours[kBackground], colours[kBorder]);
    if (PX_Graphic* frames = graphics[kDisplayValue]) {
        // A range of 0 shows the first frame.
        const bool metered = portParameter(1) != nullptr;
        const float span = metered ? meterMaximum - meterMinimum : maximum - minimum;
        const float at = metered ? meterValue - meterMinimum : value - minimum;
        // The frame fraction comes from the meter when port 1 is bound, otherwise from the value.
        // For example, a range of 0 to 4 with value 1 gives 0.25.
        frames->draw(context, b, span != 0.0f ? at / span : 0.0f, 0.0f, 1.0f, nullptr, nullptr);
        return;
    }
    if (colours[kText])
        context->setPaintColour(colours[kText]);
    else
        context->setPaintColour(kOpaqueBlack);
    char text[kTargetTextSize];
    getDisplayText(text);
    if (!text[0]) return;
    // The last argument is true only when FontVAlignment is 1.
    context->drawText(text, {b.x, b.y + FontVOffset, b.w, b.h}, FontAlignment, FontVAlignment == 1);
}

PX_Rect PX_View_Display::getPaintBounds() const {
    PX_Rect area = bounds;
    // While the beam is active, the paint area includes the beam's region so the beam is redrawn.
    if (beamActive) area.unite(beamRegion);
    return area;
}

void PX_View_Display::updateBeamRegion(bool reset) {
    PX_Rect area;
    // The box spans the pointer and the beam start with a margin of 3. A reset adds the Display's
    // bounds, and the end mark's reach and any target's bounds are added too. A reset replaces the
    // stored region, otherwise the box is united with it.
    area.setFromPoints(mousePoint.x, mousePoint.y, beamStart.x, beamStart.y);
    area = {area.x - kBeamMargin, area.y - kBeamMargin, area.w + 2.0f * kBeamMargin,
            area.h + 2.0f * kBeamMargin};
    if (reset) area.unite(bounds);
    area.includePoint(mousePoint.x - kBeamEndReach, mousePoint.y - kBeamEndReach);
    area.includePoint(mousePoint.x + kBeamEndReach, mousePoint.y + kBeamEndReach);
    if (beamTarget) {
        const PX_Rect t = beamTarget->getBounds();
        area.unite(
            {t.x - kBeamMargin, t.y - kBeamMargin, t.w + 2.0f * kBeamMargin, t.h + 2.0f * kBeamMargin});
    }
    if (reset)
        beamRegion = area;
    else
        beamRegion.unite(area);
}

void PX_View_Display::paintInRect(PX_Context* context, const PX_Rect*) {
    if (!beamActive || !context) return;
    // The colour is "ModMatrixBeamOut" when the view manager has it, else the "Text" colour. Over
    // a target, "ModMatrixBeamOver" is used for the target's state marker.
    PX_Colour* beam = viewMan ? viewMan->findColour("ModMatrixBeamOut") : nullptr;
    if (beam)
        context->setPaintColour(beam);
    else if (colours[kText])
        context->setPaintColour(colours[kText]);
    if (beamTarget) {
        if (PX_Colour* over = viewMan ? viewMan->findColour("ModMatrixBeamOver") : nullptr)
            context->setPaintColour(over);
        beamTarget->drawStateMarker(context, false, 0, 0);
    }
    drawBeam(context, mousePoint, beamStart);
    drawBeamEnd(context, mousePoint);
}

void PX_View_Display::drawBeam(PX_Context* context, PX_Point from, PX_Point to) {
    PX_Colour* beam = viewMan ? viewMan->findColour("ModMatrixBeamOut") : nullptr;
    if (beam)
        context->setPaintColour(beam);
    else
        context->setPaintColour(kBeamColour);
    // A 3-wide line in the beam colour is drawn first, then a 1-wide highlight on top.
    context->drawLine(from, to, 3.0f);
    context->setPaintColour(kBeamHighlight);
    context->drawLine(from, to, 1.0f);
}

void PX_View_Display::drawBeamEnd(PX_Context* context, PX_Point point) {
    PX_Colour* beam = viewMan ? viewMan->findColour("ModMatrixBeamOut") : nullptr;
    for (const float width : {3.0f, 1.0f}) {
        if (width == 1.0f)
            context->setPaintColour(kBeamHighlight);
        else if (beam)
            context->setPaintColour(beam);
        else
            context->setPaintColour(kBeamColour);
        for (int32_t quarter = 0; quarter < 4; ++quarter) {
            // The quarters give angles 0, 90, 180 and 270 degrees, so the ticks point up, right,
            // down and left from 5 to 15 pixels out.
            const float angle = static_cast<float>(quarter) * kPi * 0.5f;
            const float s = std::sin(angle), c = std::cos(angle);
            context->drawLine({point.x + s * kTickFrom, point.y - c * kTickFrom},
                              {point.x + s * kTickTo, point.y - c * kTickTo}, width);
        }
        context->drawCircle(point, kEndCircle, width);
    }
}

//--- skin lines --------------------------------------------------------------------------------------

void PX_View_Display::copyFontSettings(PX_ViewControl* target) {
    PX_FontControl::copyFontSettings(target);
    // iterate is copied along with the font settings, but only to another Display.
    if (auto* other = dynamic_cast<PX_View_Display*>(target); other && other != this)
        other->iterate = iterate;
}

void PX_View_Display::writeProperties(PX_VirtualFile* writer) {
    PX_FontControl::writeProperties(writer);
    if (!writer) return;
    // Only settings that differ from their defaults are written as lines.
    if (clientpane)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='clientpane' id='1' value='%s'", name,
                        clientpane->getName());
    if (iterate)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='iterate' id='1' value='yes'", name);
    if (invisibleDefault)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='invisibleDefault' id='1' value='yes'",
                        name);
    if (normedMouseTravel != 0)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='normedMouseTravel' id='0' value='%i'",
                        name, normedMouseTravel);
}

void PX_View_Display::setProperty(const char* propertyName, int32_t id, const char* text) {
    PX_FontControl::setProperty(propertyName, id, text);
    if (!propertyName || !text) return;
    if (same(propertyName, "clientpane")) {
        // The pane is looked up by name under the root control, so it must already exist when this
        // line is read. A found pane is switched to the value's layer.
        clientpane = findNamed(text);
        if (!clientpane) {
            PX_STD::print("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", name, text);
            return;
        }
        if (portParameter(0)) showLayer(truncated(value - minimum + 0.5f));
        return;
    }
    if (same(propertyName, "iterate")) {
        // The property's presence alone sets the flag; its text is not read.
        iterate = true;
        return;
    }
    if (same(propertyName, "invisibleDefault")) {
        invisibleDefault = true;
        return;
    }
    // Each entry scans the text with its format straight into its member.
    const struct {
        const char* property;
        const char* format;
        void* member;
    } numbers[] = {{"displayTextAlignment", "%d", &FontAlignment},
                   {"displayTextVAlignment", "%d", &FontVAlignment},
                   {"displayTextSize", "%f", &FontSize},
                   {"displayTextVOffset", "%f", &FontVOffset},
                   {"normedMouseTravel", "%d", &normedMouseTravel}};
    for (const auto& entry : numbers)
        if (same(propertyName, entry.property)) {
            // sscanf returns 1 only when the single field was converted; otherwise the member
            // keeps its old value and a message is printed.
            if (std::sscanf(text, entry.format, entry.member) != 1)
                PX_STD::print("%s: %s '%s' is no number", name, propertyName, text);
            return;
        }
}

int32_t PX_View_Display::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    int32_t n = PX_FontControl::getPropertyDescriptors(descriptors, room);
    if (!descriptors) return n;
    const struct {
        PX_PropertyDescriptor::Type type;
        const char* name;
        void* member;
        float maxValue;
    } rows[] = {{PX_PropertyDescriptor::kYesNo, "Value Menu upside down", &upsideDown, 1.0f},
                {PX_PropertyDescriptor::kYesNo, "Sort Menu alphabetically", &sort, 1.0f},
                {PX_PropertyDescriptor::kInteger, "normedMouseTravel", &normedMouseTravel, 100.0f}};
    for (const auto& row : rows) {
        PX_PropertyDescriptor d;
        d.type = row.type;
        PX_STD::Strncpy(d.name, row.name, static_cast<int>(sizeof d.name));
        d.member = row.member;
        d.maxValue = row.maxValue;
        d.step = 1.0f;
        n = PX_PropertyDescriptor::append(descriptors, n, room, d);
    }
    return n;
}
