// PX_ViewControl: the base of every control of the editor (knobs, sliders, buttons, labels, panes,
// wires, graphs). A control is a GUI object of its view manager (type-mask bit 0x800) with a
// rectangle in editor coordinates, a layer mask, a flags word, named colour and graphic slots,
// ports that bind it to plug-in parameters through the view manager's bridge, and listener slots
// that bind it to other controls' ports.
//
// Values flow both ways: from the plug-in to the control through setParameterValue (the bridge
// calls it for every connected port), and from the user's edit to the plug-in through changeValue,
// which maps a position through the parameter's travel curve (convertValue) and writes it with
// setParameter. Every port sits in at most one slot of the bridge's table: a port is taken off its
// old parameter before it is bound to another, and every port lets go when the control goes.
//
// A subclass constructor runs this constructor, sets `creator` and calls init once with its static
// tables; a parent's addControl then registers it with the view manager. The control owns its
// slot, port and listener arrays and (as every tree node) its first child and next sibling.
// editor thread only.
#pragma once

#include "ObjectLibrary/PX_View_IPreferenceListener.h"
#include "PX_VST/common/PX_ViewManBase.h"
#include "PX_View/core/PX_ViewDefs.h"
#include "PX_View/render/PX_Rect.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstdint>
#include <vector>

class PX_ViewMan;
class PX_View_Interface;
class PX_ViewControl;
class PX_Colour;
class PX_Graphic;
class PX_Context;
class PX_VirtualFile;
struct PX_MenuItem;

// Makes and initialises a control of one class inside the rectangle, unparented.
using PX_ControlCreator = PX_ViewControl* (*)(PX_ViewMan* viewManager, const PX_Rect* rect);

// The static description of a control type, one constant record per control class; the registry
// keeps a copy of each registered one, chained through `next`.
struct PX_ControlPrototype {
    char name[32];      // type name of CONTROL lines and menus, at most 31 characters
    float defaultWidth; // size of a control made without bounds
    float defaultHeight;
    uint32_t flags; // bits 8 to 13: placement code of the attached name label; 0 none
    PX_ControlCreator creator;
    PX_ControlPrototype* next; // the registry's chain; none in the constant record
    uint32_t size;             // the registry's size figure; 0 in the constant record

    // The placement code of the attached name label (bits 8 to 13 of flags).
    int32_t labelCode() const { return static_cast<int32_t>((flags >> 8) & 0x3F); }
};

// One inspector and skin property of a control.
struct PX_PropertyDescriptor {
    enum Type : int32_t { kFloat = 0, kInteger = 1, kText = 2, kYesNo = 3 };
    int32_t type = kFloat;
    char name[32] = {};
    const char (*valueNames)[32] = nullptr; // integer values written and read as names; ends empty
    void* member = nullptr;                 // float, int32_t, char buffer or bool of the control
    int32_t capacity = 0;                   // bytes of a text member, terminator included
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float defaultValue = 0.0f;
    float step = 0.0f;

    // Puts the descriptor at list[count] when count is below room; answers the new count. One
    // past the room is refused with a log line.
    static int32_t append(PX_PropertyDescriptor* list, int32_t count, int32_t room,
                          const PX_PropertyDescriptor& descriptor);
};

// What the control base asks of a caption label: the "Label" type implements it, so that a
// control can make, name and read its attached label.
class PX_CaptionLabel {
public:
    virtual ~PX_CaptionLabel() = default;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() const = 0;
    // Marks the label as the caption of its parent control.
    virtual void setParentLabel(bool on) = 0;
};

// The record of message 35 (a design master was inset): the first value is 0, then the four
// amounts of inset.
struct PX_InsetRecord {
    float zero = 0.0f;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// The record of message 42 (design menu: controls of a type): the type name and the control the
// asking menu marks as chosen.
struct PX_ControlTypeQuery {
    char typeName[32] = {};
    const PX_ViewControl* current = nullptr;
};

// What the inspector asks of its rows: the inspector's value fields bind themselves to one setting
// of the inspected control (none: the row shows nothing).
class PX_InspectorRow {
public:
    virtual ~PX_InspectorRow() = default;
    virtual void bindColourSlot(PX_ViewControl* owner, int32_t slot) = 0;
    virtual void bindGraphicSlot(PX_ViewControl* owner, int32_t slot) = 0;
    virtual void bindParameterPort(PX_ViewControl* owner, int32_t port) = 0;
    virtual void bindDescriptor(PX_ViewControl* owner, const PX_PropertyDescriptor* descriptor) = 0;
    virtual void bindText(PX_ViewControl* owner, char* text, int32_t length, const char* label) = 0;
    // The owner's layer of that index (a composite view's layers); a row without layers ignores it.
    virtual void bindLayer(PX_ViewControl* /*owner*/, int32_t /*layer*/) {}
};

class PX_ViewControl : public PX_ViewControlBase, public PX_View_IPreferenceListener {
public:
    // Callers of getPropertyDescriptors provide room for this many descriptors.
    static constexpr int32_t kMaxDescriptors = 100;
    static constexpr int32_t kNumMenuParameters = 20;
    // Slot, port and listener counts are bytes.
    static constexpr int32_t kMaxSlots = 255;
    // Menu commands of the items controls offer: a container to attach, a port to listen to.
    static constexpr int32_t kAttachCommand = 16;
    static constexpr int32_t kListenerCommand = 20;
    // Design-mode drawing: the focus frame, the lock text, the kind bits that pick the frame's
    // colour and show the name.
    static constexpr uint32_t kFocusColour = 0xFF800080u;
    static constexpr uint32_t kLockColour = 0xFF8800FFu;
    static constexpr uint32_t kKindBits =
        PX_ControlType::kSurface | PX_ControlType::kGraphicFilter | PX_ControlType::kLightOrPrimitive;
    // The smallest side inset leaves.
    static constexpr float kMinInsetSide = 6.0f;
    // The skin names of the blend modes (the drawing context's modes 1 to 10; 0 "selected" keeps
    // the context's mode), index 0 to 10, ending with an empty name.
    static const char kBlendModeNames[12][32];

    explicit PX_ViewControl(PX_ViewMan* viewManager, const PX_Rect* rect = nullptr);
    // Takes every port off the bridge; a disposed control also leaves the timer and display chains
    // and tells every object that it is gone (message 31).
    ~PX_ViewControl() override;

    // Declares the control: kind bits, ports, listener slots, colour and graphic slots, and the
    // timer wish. Called once by every subclass constructor.
    void init(uint32_t typeMaskBits, int32_t numPorts, const PX_PortDefinition* portDefinitions,
              int32_t numListeners, const PX_PortDefinition* listenerDefinitions, int32_t numColours,
              const char (*colourNames)[32], int32_t numGraphics, const char (*graphicNames)[32],
              bool wantsTimer);
    // Ports only.
    void init(uint32_t typeMaskBits, int32_t numPorts, const PX_PortDefinition* portDefinitions) {
        init(typeMaskBits, numPorts, portDefinitions, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }

    //--- object tree ---------------------------------------------------------------------------
    // The control's messages (selection query, removal of a control, skin writing, design
    // masters, menu collections, listeners, redraws, remap, layout, size figures), then the GUI
    // object's handling.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // The control's type; none for a control without one (it is not written to a skin).
    virtual const PX_ControlPrototype* getPrototype() const { return nullptr; }

    //--- ports and listeners -------------------------------------------------------------------
    // Binds the port to the parameter (none unbinds it). A parameter whose type word is not one
    // of the port's types is refused (logged) and the port keeps its binding.
    virtual void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info);
    // Whether the port takes the parameter: its whole type word is one of the port's types. A
    // subclass copies a parameter's range or texts only for a parameter its port takes.
    static bool portAccepts(const PX_ControlPort* port, const ParameterInfo* info);
    // Rebinds every bound port to the parameter of the same short name in the module of that
    // index; then the children, and the later siblings when asked.
    virtual void reassignPorts(int32_t moduleIndex, bool withSiblings);
    virtual int32_t getNumPorts() const { return static_cast<int32_t>(ports.size()); }
    virtual const PX_PortDefinition* getPortDefinition(int32_t i) const;
    // Exact match; none when absent.
    virtual PX_ControlPort* getPortByName(const char* portName);
    // None at or beyond the port count.
    virtual PX_ControlPort* getPort(int32_t port);
    virtual void changeListenerCount(int32_t portIndex, bool add);
    // The parameter's current value from the bridge; none when unbound or beyond the ports.
    virtual const float* getParameterValue(int32_t port);
    virtual const PX_NamedValue* getValueStringList(int32_t) { return nullptr; }

    //--- values --------------------------------------------------------------------------------
    // A value arrives for the port (from the plug-in, or from changeValue).
    void setParameterValue(int32_t port, const float* value) override;
    // The user moved the control to the position `value` (in the parameter's range).
    virtual void changeValue(int32_t port, const float* value);
    // Writes the value to the bound parameter and shows its text.
    virtual void setParameter(int32_t port, const float* value);
    // Shows the value's text in status record 0.
    void showValueText(int32_t port, const float* value) override;
    // The largest data block a complex parameter may declare for writeParameterBlock.
    static constexpr int32_t kMaxParameterBlock = 1 << 20;
    // Writes a record to a complex parameter (kind 4), whose bridge reads a block of the declared
    // size (maxValue bytes) from the pointer it is handed: the block holds the record first, then
    // the rest of the parameter's data as last read from the bridge, or zeros for a text parameter
    // (0x604), whose text is cut to leave a terminating zero. The port form goes through
    // changeValue (status text, redraw); the parameter form hands the block to the bridge
    // directly. False, logged, for a missing or unbound parameter, one of another kind, a declared
    // size below 1 or above kMaxParameterBlock; a record longer than the block is cut.
    bool writeParameterBlock(int32_t port, const void* record, int32_t recordSize);
    bool writeParameterBlock(const ParameterInfo* info, const void* record, int32_t recordSize);
    // Direction 0: a position to the parameter's value; 1: a value to its position.
    virtual float convertValue(int32_t port, int32_t direction, float value);
    virtual float getValue(int32_t port);
    virtual float getMinValue(int32_t port);
    virtual float getMaxValue(int32_t port);
    virtual const ParameterInfo* getParamInfo(int32_t port);
    virtual int32_t getNumListeners() const { return static_cast<int32_t>(listeners.size()); }
    virtual const PX_PortDefinition* getListenerDefinition(int32_t i) const;
    // Points listener slot i at the port (none empties it), keeping the ports' listener counts.
    virtual void setListener(int32_t i, PX_ControlPort* port);
    virtual void listenerChanged(int32_t, const float*) {}
    // -1 when absent.
    virtual int32_t getListenerIndex(const char* listenerName) const;

    //--- colour and graphic slots --------------------------------------------------------------
    virtual void setGraphicByName(PX_Graphic* graphic, const char* slotName);
    // An index beyond the slots is logged and ignored.
    virtual void setGraphic(PX_Graphic* graphic, int32_t index);
    virtual void setColourByName(PX_Colour* colour, const char* slotName);
    // An index beyond the slots is logged and ignored.
    virtual void setColour(PX_Colour* colour, int32_t index);
    virtual const char* getGraphicName(int32_t i) const;
    virtual PX_Graphic* getGraphic(int32_t i) const;
    virtual const char* getColourName(int32_t i) const;
    virtual PX_Colour* getColour(int32_t i) const;

    //--- mouse, wheel, drag and drop, keys, timer ----------------------------------------------
    virtual void mouseDoubleClick(PX_Point, int32_t) {}
    // True to track the mouse until the button is released.
    virtual bool mouseDown(PX_Point, int32_t) { return false; }
    virtual void mouseDrag(PX_Point) {}
    virtual void mouseUp(PX_Point) {}
    virtual void mouseDragDropFinished(int32_t) {}
    // Passes the wheel to the parent.
    virtual void mouseWheel(float amount, int32_t modifiers);
    // Sets the wheel-edit flag. Unless a mouse gesture of this control is open or the control does
    // not want the wheel, it opens the host gesture of every bound port and a "Wheel Parameter"
    // undo step for each that can be undone.
    virtual void beginWheelEdit();
    // Ends the host gestures and closes the undo group that beginWheelEdit opened (nothing when it
    // opened none), then clears the wheel-edit flag.
    virtual void endWheelEdit();
    virtual bool wantsMouseWheel() { return wheelFlag; }
    virtual int32_t dragOver(PX_Point, int32_t, int32_t) { return 0; }
    virtual void dragLeave() {}
    virtual void drop(PX_Point, int32_t, int32_t, int32_t, const void*) {}
    // The data an outgoing drag carries, and its size; none in the base.
    virtual const void* getDragData(int32_t* size) {
        if (size) *size = 0;
        return nullptr;
    }
    // Keyboard entry on port 0's integer or float parameter: digits and '.' build a number that
    // Enter writes, '+'/'s', '-'/'a', 'w', 'q', 'x', 'y' step the value. True when the key was
    // used (a digit, or Enter with a number); stepping keys and other keys answer false.
    virtual bool handleKey(int32_t key, int32_t modifiers);
    virtual void timer() {}
    virtual bool wantsTimer() const { return (typeMask & PX_ControlType::kWantsTimer) != 0; }
    virtual void setWantsTimer(bool on);

    //--- gestures and menus --------------------------------------------------------------------
    // The edit menu's commands (owner 0x7FFFFFFF) and the context menu's (owner 0) of the item
    // (a PX_MenuItem: command in the low 16 bits of its value, index in the high 16 bits); nothing
    // when chosen is 0. False for unknown commands (PX_ViewControl_Design.cpp).
    virtual bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item);
    // The view manager's routing of a gesture. Outside edit mode the control opens the host
    // gestures of its flag-0x4 parameters and an undo step per parameter, then its own mouseDown
    // decides tracking; a declined gesture is closed at once.
    virtual bool handleMouseDown(PX_Point point, int32_t modifiers);
    virtual void handleMouseDrag(PX_Point point);
    // Outside edit mode: mouseUp, the host gestures of the mouse-down end, the undo group closes.
    // In edit mode only the drag bits are cleared.
    virtual void handleMouseUp(PX_Point point);
    // The design-mode edit menu, shown (buildEditMenu(point, true)).
    virtual void buildEditMenu(PX_Point point);
    // The meta-slot items of the ports (menu, unused).
    virtual void addAssignMenu(int32_t menu, int32_t);
    // Opens the run-time context menu at the point with the parameter items of the first ports.
    virtual void buildContextMenu(PX_Point point);
    // The MIDI learn items of the learnable parameters (menu, unused).
    virtual void buildLearnMenu(int32_t menu, int32_t);

    //--- drawing -------------------------------------------------------------------------------
    virtual PX_Rect getPaintBounds() const { return bounds; }
    virtual void draw(PX_Context*) {}
    // Design mode: the frame in the colour of the control's kind and selection, the eight resize
    // handles of a selected control, the name of a control with kind bits. Otherwise the focus
    // frame of the keyboard's focus control.
    virtual void drawEditOverlay(PX_Context* context);
    // The plain face of a control: the bounds filled with the fill colour, then a border of width
    // 1 inside them (inset 0.5 at the left and top, 1 narrower and lower); each only when given.
    void drawFace(PX_Context* context, PX_Colour* fill, PX_Colour* border);
    // The lock mark of a control whose parameter is locked: the skin's graphic "Lock", else the
    // text "locked".
    virtual void drawLock(PX_Context* context);
    virtual void paintInRect(PX_Context*, const PX_Rect*) {}
    // The frame (and with fill the area) of the control's rectangle inset by 1, a circle for a
    // round control; a colour of 0 keeps the context's paint colour.
    virtual void drawStateMarker(PX_Context* context, bool fill, uint32_t frameColour, uint32_t fillColour);
    // The marker of the control's learnable parameters: filled when one has a MIDI assignment,
    // framed in "CC select" while one is being learned, else in "CC unset".
    virtual void drawMidiLearnState(PX_Context* context);
    // Hands the control's area to the view manager's dirty rectangles.
    virtual void invalidate();
    virtual bool hasFocusMark() const { return focusMarkFlag; }
    virtual bool isRound() const { return false; }
    // With the view manager's keyboard control on: whether port 0 is bound to an integer or float
    // parameter that takes keyboard entry (never for a container or a control without ports).
    virtual bool canTakeKeyFocus();
    // Shows port 0's value in status record 0 when the control could take the key focus.
    virtual void showFocusValue();
    virtual bool isKeyReceiver() const { return false; }
    // The visible controls of the subtree (and the later siblings) that meet the rectangle, edges
    // included; a control outside it still draws its children in edit mode or when it does not clip
    // them.
    virtual void drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                            bool withSiblings);
    // The subtree (and the later siblings) without any test.
    virtual void drawTree(PX_Context* context, bool withSiblings);
    virtual PX_Context* getOffScreenContext() { return nullptr; }

    //--- geometry and layers -------------------------------------------------------------------
    // Shows or hides the control and its subtree when the mask meets its layers; the later
    // siblings too when asked (with the same mask).
    virtual void setVisible(bool on, int32_t mask, bool withSiblings);
    // Strict: a control with flag 0x2000000 answers false.
    virtual bool isVisible(bool strict) const {
        return visible && !(strict && (flags & PX_ControlFlag::kHiddenStrict) != 0);
    }
    // Moves the control with its subtree (and the later siblings, and the rest of the selection
    // when asked), then redraws the old and the new place.
    virtual void moveBy(float dx, float dy, bool withSiblings, bool withSelection);
    virtual void moveTo(PX_Point point, bool withSelection) {
        moveBy(point.x - bounds.x, point.y - bounds.y, false, withSelection);
    }
    // Grows the rectangle by the four amounts (negative ones shrink it); sides stay at least 6.
    virtual void inset(float left, float top, float right, float bottom, bool withSelection);
    // Scales the size and the children's distances from the control's origin.
    virtual void scale(float sx, float sy, bool withSiblings, bool withSelection);
    virtual void layout() {}
    // The receiver gets the message from this control and from each later control of the
    // selection list.
    virtual void sendForSelection(PX_Object* receiver, int32_t message, intptr_t argument, void* pointer);
    virtual void sendForSelection(int32_t, intptr_t, void*) {}
    virtual void overlayListChanged() {}
    // The view manager's overlay list changed for this control: put in (on) or taken out, with the
    // caller's argument; list and secondList are the view manager's two arrays of 128 entries.
    // The base passes it on to overlayListChanged().
    virtual void overlayListChanged(PX_ViewControl** /*list*/, PX_ViewControl** /*secondList*/, bool /*on*/,
                                    int32_t /*argument*/) {
        overlayListChanged();
    }
    // The deepest control at the point, from this control through its later siblings and the
    // children, above the candidate by z-level and overlay order.
    virtual PX_ViewControl* getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate);
    // The nearest earlier sibling that is visible and holds the point.
    virtual PX_ViewControl* getNextControlInPoint(PX_Point point);
    // The first visible control in tree order (children before their parent) that meets the
    // rectangle, edges included.
    virtual PX_ViewControl* getControlInRect(const PX_Rect* rect, bool logRelative);
    // Appends the child (on the layers of the mask), registers it with the view manager.
    virtual void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent);
    // A "Label" child with this control's name, placed by the alignment code flags / 256.
    virtual PX_ViewControl* createAttachedLabel(uint32_t flags);
    virtual void setAttachedLabelText(const char* text);
    virtual const char* getAttachedLabelText();
    virtual void setLayerMask(int32_t mask) { layerMask = mask; }
    virtual int32_t getLayerMask() const { return layerMask; }
    virtual bool clipsChildren() const { return clipsChildrenFlag; }
    virtual int32_t getNumLayers() const { return numLayers; }
    virtual int32_t getCurrentLayer() const { return currentLayer; }
    virtual void setLayer(int32_t) {}
    virtual const char* getLayerName(int32_t) { return nullptr; }
    virtual void createLayer(const char*) {}
    virtual int32_t getZLevel() const { return zLevel; }
    virtual void setZLevel(int32_t level) { zLevel = level; }
    // Moves the control to its place inside the rectangle by a PX_Rect alignment code.
    virtual void alignInRect(const PX_Rect* rect, int32_t code, bool withSelection);
    // Adds the offset to this control, its children get this control's new position, the later
    // siblings the same offset: positions relative to their parents become absolute.
    virtual void moveTreeBy(PX_Point offset);
    virtual PX_Rect& getBoundsRef() { return bounds; }
    virtual PX_Rect getVisibleBounds();
    virtual PX_Rect getBounds() const { return bounds; }
    virtual float getRelativeX() const;
    virtual float getRelativeY() const;
    // Unite: joined with the control and its later siblings; in edit mode the children too.
    virtual void getTotalBounds(PX_Rect* out, bool unite);

    //--- design mode ---------------------------------------------------------------------------
    virtual void setEditMode(bool on, bool withSiblings);
    virtual void setFlags(uint32_t bits, bool on) {
        if (on)
            flags |= bits;
        else
            flags &= ~bits;
    }
    virtual uint32_t getFlags() const { return flags; }
    virtual void select(bool) {}
    //--- selection walk and tree list (the view manager's input) ----------------------------
    // The design root's walk over this control, its subtree and its later siblings: with
    // clearFirst both selection flags go; the target becomes selected; a control inside a
    // selected one carries the inside flag; every selected control that is not inside another is
    // appended at *listTail. Answers the list's new tail.
    virtual PX_ViewControl** select(PX_ViewControl** listTail, PX_ViewControl* target, bool insideSelected,
                                    bool clearFirst);
    // A list of a control's children (the tree view) shows the children of that control; nothing
    // in the base.
    virtual void showChildrenOf(PX_ViewControl*) {}
    // Logs "selected: %s\n" for this control and each later one of the selection list.
    virtual void printSelection();
    virtual PX_ViewControl* getNextSelected() const { return nextSelected; }
    virtual bool isSelected() const { return (flags & PX_ControlFlag::kSelected) != 0; }
    // The long name of the parameter menu's selected module (shared by every control); none
    // without a bridge or groups. Setting by long name; an unknown name selects module 0.
    virtual const char* getSelectedModule();
    virtual void setSelectedModule(const char* longName);
    // In edit mode status record 1 shows "Bounds" and the rectangle, without redraw.
    virtual void showBoundsInfo();
    // Fills the inspector panels of the design setup script with this control's colours,
    // graphics, ports and properties.
    virtual void updateInspector();
    // Pushes this control's undo step of the kind to the view manager's history: 0 a resize and 1
    // a move step (the rectangle), 4 a delete step (the control, its parent and its previous
    // sibling); other kinds push nothing (PX_ViewControl_Undo.cpp). Then the children (with their siblings)
    // when asked, the later siblings when asked, and the rest of the selection list.
    virtual void createUndo(const char* stepName, int32_t kind = 1, bool withChildren = false,
                            bool withSiblings = false);
    // A copy of this control and its subtree at the same place, in newParent (none: this
    // control's parent); see clone(withSiblings, newParent, dx, dy). None when the copy failed.
    virtual PX_ViewControl* clone(PX_ViewControl* newParent);
    //--- root view: inspector value fields --------------------------------------------------------
    // Binds an inspector value field to a whole-number setting of the owner, with a label (none
    // keeps the field's own), the names of the values minimum to maximum (none: shown as numbers)
    // and the range. The edit-menu field takes it; other controls ignore it.
    virtual void bindNumber(PX_ViewControl* /*owner*/, const char* /*label*/, int32_t* /*target*/,
                            const char (* /*names*/)[32], int32_t /*minimum*/, int32_t /*maximum*/) {}
    virtual void copyFontSettings(PX_ViewControl*) {}
    // A "delete control" step for this control and the rest of the selection list; the control
    // leaves the tree when the undo group closes.
    virtual void deleteControl();
    virtual void setDisposed(bool on) { setFlags(PX_ControlFlag::kDisposed, on); }
    virtual void setDesignMaster(PX_ViewControl* master) { designMaster = master; }
    virtual PX_ViewControl* getDesignMaster() const { return designMaster; }

    // Remembers the control as the one being renamed, with its present name; the end of the text
    // entry (message 58) then names it, unless the new name is too short or taken.
    static void beginRename(PX_ViewControl* control);

    //--- skin lines (PX_ViewControl_Skin.cpp) -------------------------------------------------
    // This control's lines when it is mutable, then its children's (none below an immutable
    // control); then the later siblings'.
    virtual void writeControlTree(PX_VirtualFile* writer);
    // The CONTROL line, the colour and graphic slots as PROPERTY lines, a PARAMETER line per bound
    // port. A control without a prototype writes nothing.
    virtual void writeControl(PX_VirtualFile* writer);
    // The same walk as writeControlTree with writeProperties.
    virtual void writePropertiesTree(PX_VirtualFile* writer);
    // The design master, the LISTENER lines, then every descriptor that differs from its default
    // (texts always).
    virtual void writeProperties(PX_VirtualFile* writer);
    // The skin's PROPERTY line: "prototype" names the design master, "colours" and "graphics"
    // fill a slot (an id beyond the slots is logged and ignored), any other name is a property
    // descriptor's (unknown names change nothing; a text is cut to its member's capacity).
    virtual void setProperty(const char* propertyName, int32_t id, const char* value);
    // Appends the class's descriptors to the list after its base class's, never beyond `room`
    // entries (PX_PropertyDescriptor::append); answers the new total (0 in the base).
    virtual int32_t getPropertyDescriptors(PX_PropertyDescriptor*, int32_t) { return 0; }
    // The skin's PARAMETER line.
    virtual void connectParameter(const char* portName, const char* moduleName, const char* parameterName,
                                  const char* formatterName);
    virtual int32_t getMouseDownModifiers() const { return mouseDownModifiers; }
    virtual bool isMidiLearnable() { return false; }
    // Appends the bound parameters that MIDI learn can take; answers the port count.
    virtual int32_t collectLearnableParameters(std::vector<const ParameterInfo*>& list);
    virtual void findControlsOfType(const char* typeName, std::vector<PX_ViewControl*>& list);
    // Stores the defaults of the control's preferences that are missing and listens to its own;
    // then the children, and the later siblings when asked.
    virtual void registerPreferences(bool withSiblings, std::vector<const PX_PreferenceDefinition*>& list);
    virtual void unregisterPreferences(bool withSiblings);

    //--- run-time input: values in units, the timer chain (PX_ViewControl_Input.cpp) ---------------
    // A value in the parameter's units for the port (typed or stepped): held in the range, whole
    // for an integer parameter, mapped back through the travel curve to a position and handed to
    // changeValue, so that the parameter receives that value. False, logged, for a value that is
    // not a number or a port without an integer or float parameter.
    virtual bool enterValue(int32_t port, float value);
    // From this control along the timer links: each control's timer, then the rest of the chain. A
    // control met again while its own tick runs logs "circular timer!" and ends the walk there.
    static void runTimerChain(PX_ViewControl* control);
    // Ends the number being typed: the next digit on any control starts a new number.
    static void endNumberEntry();

    //--- design mode: gestures, menus, cloning, inspector, MIDI learn (PX_ViewControl_Design.cpp)
    // Edit-menu commands (low 16 bits of an item's value).
    enum EditCommand : int32_t {
        kCreateControl = 1,
        kRenameControl = 2,
        kCreateModuleControls = 3,
        kSetGraphic = 4,
        kBindParameter = 6,
        kSelectModule = 7,
        kSelectChildren = 8,
        kToggleLocked = 11,
        kFrontOrBack = 12,
        kSetLayer = 13,
        kCreateLayer = 14,
        kToggleLayerBit = 15,
        kSetColour = 18,
        kSizeToFit = 21,
        kReassignChildren = 22,
    };
    // Context-menu commands (owner 0).
    enum ContextCommand : int32_t {
        kAssignMeta = 24,
        kSetValue = 25,
        kMidiLearn = 26,
        kMidiUnlearn = 27,
        kLockParameters = 28,
        kWheelRaster = 29,
    };
    // The parameter menu lists every group's parameters per port up to this many groups x ports.
    static constexpr int32_t kMaxParameterMenuCells = 100;
    // Resize handles: 7 pixels for a control wider and taller than 14, else 5.
    static constexpr float kLargeHandle = 7.0f;
    static constexpr float kSmallHandle = 5.0f;
    static constexpr float kLargeHandleFrom = 14.0f;
    // The edit menu; with show the menu is started (the control's name as title) and shown,
    // without it the items are added to the menu a subclass started. Answers false.
    virtual bool buildEditMenu(PX_Point point, bool show);
    // Starts the edit menu a control fills with its own items: with show, the menu with the
    // control's name as its title. Answers false without a view manager (nothing started).
    bool beginEditMenu(PX_Point point, bool show);
    // Adds the context items of the first kNumMenuParameters ports to the menu.
    virtual void buildContextMenu(int32_t menu);
    // The lock, MIDI learn and wheel items for the parameters (menuParameters of the owner);
    // count at most kNumMenuParameters. Answers whether the lock item was added.
    static bool addParameterMenuItems(int32_t menu, PX_ViewMan* viewManager,
                                      const ParameterInfo* const* parameters, int32_t count);
    static bool isLockable(const ParameterInfo* info);
    static bool isLearnable(const ParameterInfo* info);
    // Copies this control (see clone(newParent)) moved by dx, dy; with withSiblings the later
    // siblings are copied into newParent too, and the rest of the selection list into their own
    // parents. Answers the copy of this control. A control without a creator fails the assertion.
    PX_ViewControl* clone(bool withSiblings, PX_ViewControl* newParent, float dx, float dy);
    // The edge bits the point hits among the resize handles (0x6 top left ... 0x2 left); 0 none.
    uint32_t hitResizeHandle(PX_Point point) const;
    // The nearest ancestor whose type name is "Rack"; none.
    PX_ViewControl* findRack();
    // In pre-order over this control and its subtree: the visible controls at or below the
    // z-level that the root's hit test finds at their own centre.
    void collectControlsBelow(int32_t level, std::vector<PX_ViewControl*>& list);
    // The parameter menu's selected module (an index), shared by every control.
    static int32_t getSelectedModuleIndex();
    static void setSelectedModuleIndex(int32_t index);
    // The control being renamed; none.
    static PX_ViewControl* getRenameTarget();

    //--- fields ----------------------------------------------------------------------------------
    PX_Rect bounds;
    int32_t layerMask = -1;
    uint8_t numLayers = 0;
    uint8_t currentLayer = 0;
    bool focusMarkFlag = false;
    bool gestureFlag = false;
    bool wheelEditFlag = false;
    bool wheelFlag = false;
    bool visible = false;
    bool timerGuard = false;
    bool clipsChildrenFlag = false;
    PX_ViewControl* timerLink = nullptr;
    PX_ViewControl* displayLink = nullptr;
    PX_Point mouseDownPoint;
    int32_t mouseDownModifiers = 0;
    int32_t zLevel = 0;
    const char (*graphicNames)[32] = nullptr;
    std::vector<PX_Graphic*> graphics;
    const char (*colourNames)[32] = nullptr;
    std::vector<PX_Colour*> colours;
    std::vector<PX_ControlPort> ports;
    std::vector<PX_ControlPort*> listeners;
    const PX_PortDefinition* listenerDefinitions = nullptr;
    PX_ViewControl* nextSelected = nullptr;
    uint32_t flags = PX_ControlFlag::kEditMode;
    PX_Rect boundsAtMouseDown;
    PX_ControlCreator creator = nullptr;
    PX_ViewControl* designMaster = nullptr;
    const ParameterInfo* menuParameters[kNumMenuParameters] = {};

protected:
    // The view manager's bridge; none without one.
    PX_View_Interface* getProvider() const;

private:
    // Takes the port off its current binding at the bridge, then binds it anew.
    void rebind(PX_ControlPort& port, const ParameterInfo* info);
    // The block writeParameterBlock hands on: empty when the parameter cannot take one.
    std::vector<uint8_t> parameterBlock(const ParameterInfo* info, const void* record, int32_t recordSize);
    void remapPorts(int32_t baseParameter, int32_t offset);
    void dropListenersOf(const PX_Object* going);
    // Handles the design-mode messages (menus, design masters, redraws); true when the
    // message was one of them.
    bool receiveDesignMessage(PX_Object* sender, int32_t message, intptr_t argument, void* pointer);
    // Offers the ports that the asking control's listener declaration accepts (controls named
    // "_..." only), as a sub-menu of the menu given as pointer.
    void offerPorts(PX_ViewControl* asking, int32_t declaration, void* subMenu);
    // Adds this control to the menu as a command-16 item, checked when asked.
    void offerAsMenuItem(intptr_t menu, bool checked);
    // The colour of the design-mode frame by kind bits and selection state.
    uint32_t overlayColour() const;
    // Whether the control lies above the candidate by z-level and overlay order.
    bool liesAbove(const PX_ViewControl* candidate) const;
    // The end of a rename: the entered text becomes the name unless it is unchanged, of at most 2
    // characters (the old name comes back) or another control's name (logged, the old name stays).
    void finishRename(const char* entered);
    // Broadcasts a design change to the clones (messages 35 to 37) while construction history is on.
    void tellClones(int32_t message, intptr_t argument, void* pointer);
    // Set while the control tells its clones of a change or follows its master's: a control does
    // not follow a change it is part of, so masters that name each other cannot recurse.
    bool relaying = false;
    // Whether i is a slot of the array of that count; logs the rest.
    bool checkSlot(int32_t i, std::size_t count, const char* operation, const char* kind) const;

    //--- run-time input (PX_ViewControl_Input.cpp) -------------------------------------------------
    // The parameters whose host gesture the mouse-down or the wheel edit began: exactly these end.
    std::vector<int32_t> mouseGestures;
    std::vector<int32_t> wheelGestures;
    // Set while a wheel edit that beginWheelEdit opened runs.
    bool wheelEditOpen = false;
    // Port 0's parameter when it takes keyboard entry (integer or float, without flag 0x400).
    const ParameterInfo* keyEntryParameter();
    // Ends the listed host gestures at the bridge and empties the list.
    void endHostGestures(std::vector<int32_t>& gestures);
    // Opens the host gesture of the parameter and lists it.
    void beginHostGesture(const ParameterInfo* info, std::vector<int32_t>& gestures);
    // Steps port 0's value by the amount (negative: down), held at the range's ends.
    void stepValue(float amount);

    //--- design mode (PX_ViewControl_Design.cpp) ------------------------------------------------
    bool designMouseDown(PX_Point point, int32_t modifiers);
    void designMouseDrag(PX_Point point);
    bool performEditCommand(PX_Point point, int32_t command, int32_t index, const PX_MenuItem* item);
    bool performContextCommand(int32_t command, int32_t index, const PX_MenuItem* item);
    void addParameterMenu(int32_t parent);
    // A colour's answer to the colour menu's request {slot menu, value, standard, default}.
    void addColourItem(PX_Object* sender, const int32_t* request);
    void addLayerMenus(int32_t parent);
    // The status record 1 text of the rectangle.
    void fillBoundsRecord(bool redraw);
    // Copies this control alone (with its subtree) into the parent; none when it failed.
    PX_ViewControl* copyInto(PX_ViewControl* newParent);
    void bindClonePorts(PX_ViewControl* copy);
    // The inspector's control of that name, from the root; none.
    PX_ViewControl* findInspectorControl(const char* format, int32_t number);
    // Sizes the pane to the rows and places it below its rider.
    void sizeInspector(PX_ViewControl* rider, PX_ViewControl* pane, int32_t rows);
    // Binds the rows "<prefix><i>" to the slots (colours, graphics, ports), cloning a missing row
    // of an existing slot from the previous one; answers the rows counted.
    int32_t fillInspectorRows(const char* rowFormat, int32_t rowLimit, int32_t count, const char* cloneText,
                              void (*bind)(PX_InspectorRow&, PX_ViewControl*, int32_t));
    void fillInspectorProperties();
};

// The tree node as a control; none for a node of another kind (or none).
inline PX_ViewControl* asControl(PX_Tree* node) {
    return dynamic_cast<PX_ViewControl*>(node);
}
