// The numbers the GUI toolkit's objects exchange: object-tree messages between GUI objects, the
// view manager's four-character commands, the control flags and type-mask bits, modifier bits and
// menu item flags. Header only; values, any thread.
#pragma once

#include "PlexarFrame/runtime/PX_Types.h"

#include <cstdint>

namespace PX_ViewMsg {
// Object-tree messages between GUI objects (broadcast to controls with the mask 0x800).
constexpr int32_t kInterCom = 3;           // an InterCom message as a broadcast
constexpr int32_t kCollect = 26;           // answer the sender with the message given as argument
constexpr int32_t kQuerySelected = 27;     // query answered by the selected controls
constexpr int32_t kUnitSwitched = 28;      // a page or unit (pointer) turns on (1) or off (0)
constexpr int32_t kDisposedGoing = 30;     // disposed controls announce that they are gone
constexpr int32_t kControlGoing = 31;      // the sender goes away: drop every link to it
constexpr int32_t kWriteControls = 32;     // write control lines into the skin (pointer: writer)
constexpr int32_t kWriteProperties = 33;   // write property lines into the skin (pointer: writer)
constexpr int32_t kMasterInset = 35;       // a design master was inset (clones follow)
constexpr int32_t kMasterGraphic = 36;     // a design master got a graphic
constexpr int32_t kMasterColour = 37;      // a design master got a colour
constexpr int32_t kLayerSwitched = 38;     // a layered container switched its layer
constexpr int32_t kMasterButton = 39;      // a master button's value
constexpr int32_t kCollectLayered = 40;    // design menu: layered panes
constexpr int32_t kCollectOfType = 42;     // design menu: controls of a type
constexpr int32_t kCollectAttach = 43;     // containers for "Attach Pane"
constexpr int32_t kCollectColours = 44;    // design menu: colours
constexpr int32_t kCollectPorts = 45;      // design menu: port providers
constexpr int32_t kPortChanged = 46;       // a port changed value (listeners)
constexpr int32_t kGraphicChanged = 47;    // a graphic changed
constexpr int32_t kColourChanged = 49;     // a colour changed
constexpr int32_t kEmbed = 52;             // embed a control into a container
constexpr int32_t kStatusShown = 53;       // a status record was shown
constexpr int32_t kPresetNameChanged = 54; // the preset name changed
constexpr int32_t kTextEntryDone = 58;     // a text entry finished
constexpr int32_t kRemapPorts = 59;        // remap the ports of a parameter family
constexpr int32_t kPresetChanged = 61;     // PX_Message_PresetChanged
constexpr int32_t kPresetFolderChanged = 62;
constexpr int32_t kViewInitialized = 63; // PX_Message_ViewInitialized: a skin finished loading
constexpr int32_t kScaleChanged = 64;    // the GUI scale changed
constexpr int32_t kHintText = 66;        // show the layer or unit of that name
constexpr int32_t kWireCount = 79;       // 'O': count the Wire Ins of a source (pointer: int32 counter)
constexpr int32_t kWireBossSearch = 80;  // 'P': the wire boss answers into the slot (pointer)
constexpr int32_t kWireRegister = 81;    // 'Q': register with the boss (count, registry)
constexpr int32_t kWireMoveAll = 82;     // 'R': move a source's cables (pointer: new jack's name)
constexpr int32_t kWireHandOver = 83;    // 'S': a chain hangs from another Wire In (pointer)
constexpr int32_t kWirePreferencesChanged = 88; // 'X': PX_Message_WirePreferencesChanged
constexpr int32_t kRackReassigned = 86;         // a rack member was reassigned
constexpr int32_t kShowYourself = 87;           // a child asks to become visible
constexpr int32_t kSizeFigures = 90;            // sum the size figures of the controls
constexpr int32_t kImageMap = 91;               // write the hotspot image map
constexpr int32_t kColourSelect = 94;           // a colour view selects a colour
constexpr int32_t kColourAssign = 95;           // assign a chosen colour
constexpr int32_t kInspectorField = 96;         // an inspector field changed
constexpr int32_t kShowJunkQuery = 98;          // the preset selector's "show Junk" setting
constexpr int32_t kContinueLoading = 99;        // continue loading
constexpr int32_t kDotLine = 161;               // a skin line beginning with '.'
constexpr int32_t kCollectLinks = 162;          // a control link collects candidate controls
constexpr int32_t kMidiAssignChanged = 163;
constexpr int32_t kKeyText = 'A'; // a key text handled as a key press
} // namespace PX_ViewMsg

// Four-character commands of the view manager, in reading order ('undo' is 0x756E646F).
namespace PX_ViewCmd {
constexpr uint32_t fourCC(const char (&text)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}
constexpr uint32_t kNextPreset = fourCC("nepr");
constexpr uint32_t kPrevPreset = fourCC("pvpr");
constexpr uint32_t kUndo = fourCC("undo");
constexpr uint32_t kRedo = fourCC("redo");
constexpr uint32_t kTransform = fourCC("xfrm");
constexpr uint32_t kArray = fourCC("xarr");
constexpr uint32_t kAlignTop = fourCC("alnt");
constexpr uint32_t kAlignLeft = fourCC("alnl");
constexpr uint32_t kAlignRight = fourCC("alnr");
constexpr uint32_t kAlignBottom = fourCC("alnb");
constexpr uint32_t kWebsite = fourCC("_web");
constexpr uint32_t kLink = fourCC("_lnk");
constexpr uint32_t kFolder = fourCC("_dir");
constexpr uint32_t kClearMidiAssigns = fourCC("rmaM");
constexpr uint32_t kBoxConfirm = fourCC("mmCC");
constexpr uint32_t kBoxAbort = fourCC("mmDC");
constexpr uint32_t kBoxDisagree = fourCC("mmAC");
static_assert(kUndo == 0x756E646Fu, "commands are written in reading order");
} // namespace PX_ViewCmd

// Bits of a control's flags word.
namespace PX_ControlFlag {
constexpr uint32_t kDragMove = 0x1;
constexpr uint32_t kDragLeft = 0x2;
constexpr uint32_t kDragTop = 0x4;
constexpr uint32_t kDragRight = 0x8;
constexpr uint32_t kDragBottom = 0x10;
constexpr uint32_t kDragBits = 0x1F;
constexpr uint32_t kEditMode = 0x10000;
constexpr uint32_t kLocked = 0x20000;
constexpr uint32_t kNoLockItem = 0x40000;
constexpr uint32_t kNoResize = 0x80000;
constexpr uint32_t kSelected = 0x100000;
constexpr uint32_t kInsideSelected = 0x200000;
constexpr uint32_t kMouseInEditMode = 0x800000;
constexpr uint32_t kDisposed = 0x1000000;
constexpr uint32_t kHiddenStrict = 0x2000000;
} // namespace PX_ControlFlag

// Type-mask bits of controls (beside PX_Object's kTypeViewControl 0x800).
namespace PX_ControlType {
constexpr uint32_t kSurface = 0x4000;
constexpr uint32_t kGraphicFilter = 0x8000;
constexpr uint32_t kLightOrPrimitive = 0x10000;
constexpr uint32_t kWantsTimer = 0x80000;
constexpr uint32_t kStatusDisplay = 0x800000;
} // namespace PX_ControlType

// Whole type words of the complex parameters controls bind (kind 4 in the low byte, the sort of
// data in the second); a port takes a parameter only when the whole word matches.
namespace PX_ComplexType {
constexpr uint32_t kData = 0x104;
constexpr uint32_t kCurve = 0x204;
constexpr uint32_t kScale = 0x304;
constexpr uint32_t kWave = 0x404;
constexpr uint32_t kEnvelope = 0x504;
constexpr uint32_t kText = 0x604;
constexpr uint32_t kPointPairs = 0x704;
} // namespace PX_ComplexType

// Parameter flag bits as the editor reads them: the bits of PX_ParamFlag under the editor's names,
// and the two bits only the editor reads.
namespace PX_EditorParamFlag {
constexpr uint32_t kSmallRange = PX_ParamFlag::Continuous;
constexpr uint32_t kGesture = PX_ParamFlag::Published; // the host wants begin and end around a gesture
constexpr uint32_t kMetaAssignable = PX_ParamFlag::ListedFloat;
constexpr uint32_t kNotLearnable = PX_ParamFlag::NotInPreset;
constexpr uint32_t kNoKeyEntry = PX_ParamFlag::NotInState; // no keyboard entry, no MIDI learn
constexpr uint32_t kLocked = PX_ParamFlag::Locked;
constexpr uint32_t kDrivesEditor = PX_ParamFlag::DrivesOthers;
constexpr uint32_t kNotLockable = PX_ParamFlag::InstanceSetting;
constexpr uint32_t kNotOffered = 0x1000000; // not offered for MIDI learn
constexpr uint32_t kNoUndo = PX_ParamFlag::NoUndo;
constexpr uint32_t kStateUndo = PX_ParamFlag::StateUndo;
} // namespace PX_EditorParamFlag

// Modifier bits of every mouse and key event.
namespace PX_Modifier {
constexpr int32_t kShift = 1;
constexpr int32_t kRightButton = 2;
constexpr int32_t kControl = 4;
constexpr int32_t kAlt = 8;
} // namespace PX_Modifier

// Menu item flags; the low byte is the index of the parent submenu.
namespace PX_MenuFlag {
constexpr uint32_t kParentMask = 0xFF;
constexpr uint32_t kSubMenu = 0x10000;
constexpr uint32_t kCheckable = 0x20000;
constexpr uint32_t kChecked = 0x40000;
constexpr uint32_t kSeparator = 0x80000;
constexpr uint32_t kOwnedText = 0x100000;
constexpr uint32_t kAllSelected = 0x200000;
constexpr int32_t kDesignOwner = 0x7FFFFFFF;
} // namespace PX_MenuFlag

// Gives a flag a value for the lifetime of a scope and another one on every way out of it (by
// default the value it had): the view manager's guards against re-entry and walks.
class PX_FlagScope {
public:
    PX_FlagScope(bool& flag, bool value, bool after) : flag(flag), after(after) { flag = value; }
    PX_FlagScope(bool& flag, bool value) : PX_FlagScope(flag, value, flag) {}
    ~PX_FlagScope() { flag = after; }
    PX_FlagScope(const PX_FlagScope&) = delete;
    PX_FlagScope& operator=(const PX_FlagScope&) = delete;

private:
    bool& flag;
    bool after;
};
