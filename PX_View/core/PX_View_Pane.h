// PX_View_Pane: the container of every skin. It holds child controls, shows one of up to 32 named
// layers at a time (layer l shows the children whose layer mask has bit l), paints a background
// (colour, per-layer graphic, border, highlight frame), can be moved, collapsed, hidden at start
// and raised above other controls, and can composite its children through an off-screen context
// of its own, which it owns. "Pane", "CollPane" (collapsible) and "RoundedPane" (the shared
// "defaultRoundRect" shape as background) make panes.
//
// Off-screen buffers have the pane's whole-pixel size in editor units with the origin at minus the
// pane's position, so children draw into them at their own coordinates; the buffer is laid onto
// the target in the target's device pixels (scaled when the editor is). Both are controls of the
// control tree (their parent owns them). editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_View_Surface.h"

struct PX_MenuItem;

class PX_View_Pane : public PX_ViewControl {
public:
    static constexpr int32_t kNumLayers = 32;
    static constexpr int32_t kLayerNameSize = 32;
    static constexpr int32_t kNoHighlight = kNumLayers;
    // Clicks within this many pixels of a rack member's top or bottom edge reorder the rack.
    static constexpr float kRackEdge = 7.0f;
    // Menu kinds (low 16 bits of an item's value) of the standard menu.
    static constexpr int32_t kKindSize = 5; // also the design menu's commands
    static constexpr int32_t kKindModuleChoice = 22;
    static constexpr int32_t kKindScript = 23;
    static constexpr int32_t kKindAntialiasing = 30;
    static constexpr int32_t kKindGamma = 31;
    static constexpr int32_t kMakeDefault = 999;
    static constexpr int32_t kNumGuiSizes = 14;
    static constexpr int32_t kNumGammas = 5;
    // Design-menu commands (kind 5).
    enum DesignCommand : int32_t {
        kMovable = 1,
        kEmbed = 2,
        kHideOnInit = 3,
        kRenameLayer = 4,
        kRackMember = 5,
        kCollapsible = 6,
        kSaveToFile = 7,
        kEditScript = 8,
        kEnumerate = 9,
        kKeepCached = 10,
        kIntegerize = 11,
        kFiltersOnBackground = 12,
        kResize = 13,
        kUncache = 14,
        kInject = 16,
        kBlendModeBase = 100,
    };

    // One property descriptor (the pane's and the surface's tables).
    static PX_PropertyDescriptor describe(int32_t type, const char* propertyName,
                                          const char (*valueNames)[32], void* member, float maxValue,
                                          float defaultValue, float step);

    // The view-preferences menu at the point, run for the owner (the pane's standard menu and the
    // graphic switch's): the skins and themes (with "make default") when there are at least
    // minScripts of them, the sizes ("%s - %d x %d" of the root's size), "Text Antialiasing" and
    // the "Gamma" submenu; with trimInDesign the design mode shows neither "make default",
    // antialiasing nor gamma.
    static void openViewMenu(PX_ViewControl* owner, PX_Point point, int32_t minScripts, bool trimInDesign);
    // A chosen item of that menu: a size writes "GScale" (index - 4) and sets the scale; a skin
    // stores its name in "GFile" and then schedules its load (which resets the control tree, the
    // owner with it); "make default", antialiasing and gamma. False for an item of another kind
    // or an index outside the sizes.
    static bool performViewMenuCommand(PX_ViewControl* owner, int32_t command, int32_t kind);

    PX_View_Pane(PX_ViewMan* viewManager, const PX_Rect* rect);
    // Deletes the off-screen context.
    ~PX_View_Pane() override;
    // "Pane".
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);
    // "CollPane": a pane made collapsible.
    static PX_ViewControl* createCollapsible(PX_ViewMan* viewManager, const PX_Rect* rect);
    // "RoundedPane": a pane whose layer-0 background is the graphic "defaultRoundRect", made (with
    // the colours "defaultBackground" and "defaultBorder") and handed to the view manager when the
    // editor has none.
    static PX_ViewControl* createRounded(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ----------------------------------------------------------------------------
    // Messages 52 (embed the sender), 58 (a rename ended), 63 (the view is initialised), 66 (show a
    // layer by name) and 87 (a child asks to be shown); then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // "CollPane" for a collapsible pane, else "Pane".
    const PX_ControlPrototype* getPrototype() const override;
    bool clipsChildren() const override { return true; }
    // Port 0 selects the layer (outside the layers: layer 0).
    void setParameterValue(int32_t port, const float* value) override;
    // The background of the current layer; the index is ignored.
    void setGraphic(PX_Graphic* graphic, int32_t index) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    // Right button: the standard menu (unless disabled). Left: "#page<n>" layers select page n,
    // movable panes start moving, rack members reorder at their edges, else the parent's answer.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void timer() override {}
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void buildEditMenu(PX_Point point) override;
    // The background: fill, layer graphic, border, highlight frame; nothing while collapsed.
    void draw(PX_Context* context) override;
    // Whether drawing the pane into the context sets every pixel of it to an opaque colour of the
    // pane's own: a pane drawn in place, its fill a plain opaque colour over the whole buffer, and
    // the context's clip the whole buffer. What lay under it then never shows.
    bool coversContext(PX_Context& context);
    // The base overlay, then in edit mode "<name> - Layer <n>".
    void drawEditOverlay(PX_Context* context) override;
    // The overlay pass of a pane with a z-level above 0.
    void paintInRect(PX_Context* context, const PX_Rect* rect) override;
    // The tree with the pane's blend mode, through the off-screen context when the pane has one.
    void drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                    bool withSiblings) override;
    PX_Context* getOffScreenContext() override { return offScreenContext; }
    void setVisible(bool on, int32_t mask, bool withSiblings) override;
    // Sizes the off-screen context to the pane (made first when useOffscreen is on).
    void layout() override;
    // The base search; outside edit mode a clickThrough pane is not hit itself.
    PX_ViewControl* getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate) override;
    // A mask of -1 means the current layer's bit; a child off the current layer starts hidden.
    void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) override;
    // Writes the layer to the bound parameter of port 0, then selects it.
    void setLayer(int32_t layer) override;
    // None outside the 32 layers.
    const char* getLayerName(int32_t layer) override;
    // A new layer (named when a name is given), selected; refused (logged) beyond 32 layers.
    void createLayer(const char* layerName) override;
    PX_ViewControl* clone(PX_ViewControl* target) override;
    // The base lines, then the layer names, the layers' graphics and the switches.
    void writeControl(PX_VirtualFile* writer) override;
    // "layer", "graphics" by layer, the switches, "OScache", "FxOnback", then the descriptors.
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;

    //--- the pane's own operations -----------------------------------------------------------------
    // Sets collapsible and the timer wish.
    virtual void makeCollapsible();
    // Asks the view manager for an off-screen context of the pane's bounds (one already there is
    // replaced, logged) and lays it out.
    virtual void addOffScreenContext();
    // Names the layer (at most 31 characters); the current layer is applied again. Layers outside
    // 0 to 31 are refused with a log line.
    virtual void setLayerName(int32_t layer, const char* text);

    //--- shared with the rack ----------------------------------------------------------------------
    // Message 52 to a layered container: the sender moves into the container on the layers of the
    // mask, unless it is the container, the container is immutable or the sender holds the
    // container (logged). The move is logged as "<prefix><name> - <old x> <new x>"; true when the
    // control moved.
    static bool embedInto(PX_ViewControl* container, PX_Object* sender, int32_t mask, const char* prefix);
    // In edit mode, "<name> - Layer <current layer + 1>" over the container's bounds at size 12.
    static void drawLayerOverlay(PX_Context* context, PX_ViewControl* container);

    //--- fields ------------------------------------------------------------------------------------
    char layerNames[kNumLayers][kLayerNameSize] = {};
    int32_t highlight = kNoHighlight;
    PX_Context* offScreenContext = nullptr;
    float radius = 12.0f;
    float insetAmount = 0.0f;
    int32_t blendMode = 1;
    bool movable = false;
    bool hideOnInit = false;
    bool aboveOverlays = false;
    bool rackMember = false;
    bool collapsible = false;
    bool collapsed = false;
    bool forwardMouse = false;
    bool clickThrough = false;
    bool useOffscreen = false;
    bool cacheValid = false;
    bool keepOffscreenCached = true;
    bool filtersOnBackground = true;
    int32_t registeredZLevel = 0;
    bool drawingOverlay = false;
    bool disableStandardMenu = false;

private:
    // The rectangle draw() fills (the bounds less the inset), and its colour (none: a graphic).
    PX_Rect fillArea() const;
    PX_Colour* fillColour() const;
    static bool isLayer(int32_t layer) { return layer >= 0 && layer < kNumLayers; }
    static int32_t layerBit(int32_t layer) { return static_cast<int32_t>(1u << layer); }
    // The visibility of the pane itself (when the mask meets its layers) and its children's.
    void applyVisibility(bool on, int32_t mask);
    // Collapses (name "-") or expands a collapsible pane, resizing the parent once per change.
    void applyCollapse(const char* layerName);
    // Selects the layer: the children of the old layer hide, those of the new one show, message 38.
    void switchLayer(int32_t layer);
    bool performDesignCommand(int32_t command, int32_t kind, const PX_MenuItem* item);
    // The composite of the children through the off-screen context onto the target.
    void drawOffscreen(PX_Context* target, const PX_Rect* rect, bool drawSelf, bool drawOverlay);
    // Lays the off-screen context onto the target in the target's blend mode.
    void compositeInto(PX_Context* target);
    // Resizes the context to the pane's whole pixels (cache dropped when it changed) and sets its
    // origin to minus the pane's position.
    void fitOffscreen(PX_Context* context);

    char renameBuffer[kLayerNameSize + 1] = {};
};
