// The patch bay: modulation routings shown as cables the user plugs with the mouse.
//
// PX_View_WireOut ("Wire Out") is a source jack, found by its name "Wire@" + the source's name.
// PX_View_WireIn ("Wire In") is a destination jack: its port "Wire Param" is bound to an integer
// parameter whose value selects the source (0: none), and its cable runs from the source's Wire
// Out, or from another Wire In of the same source (a chain). One Wire In, the boss, has its two
// text ports bound and keeps the chains and the cable colours in the plug-in's state (the sequence
// text and the colour map, PX_WireTexts), with a registry of every Wire In under a short id.
//
// Cables are drawn above every control through the view manager's overlay list; a "natural"
// cable is shaded by the wire paint thread into the wire's cache (PX_WirePainter) and replayed.
// The weight, transparency, shading values, colour counter, gesture flags and the last menu wire
// are process-wide: every editor of the process runs on the one editor thread. The pointers a
// wire keeps (source jack, chain predecessor, boss, registry entries, last menu wire) are dropped
// when the control they point at goes (message 31) or is destroyed.
// editor thread only (the paint thread touches only a wire's cache, under its lock).
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/editors/PX_WireDrawing.h"
#include "PX_View/editors/PX_WirePainter.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PX_SerializableDictionary;
class PX_View_WireIn;

// Object-tree messages between wires, and the one the preferences menu sends them.
namespace PX_WireMsg {
constexpr int32_t kCount = PX_ViewMsg::kWireCount;
constexpr int32_t kBossSearch = PX_ViewMsg::kWireBossSearch;
constexpr int32_t kRegister = PX_ViewMsg::kWireRegister;
constexpr int32_t kMoveAll = PX_ViewMsg::kWireMoveAll;
constexpr int32_t kHandOver = PX_ViewMsg::kWireHandOver;
constexpr int32_t kPreferencesChanged = PX_ViewMsg::kWirePreferencesChanged;
constexpr intptr_t kBossCount = 99; // argument of the boss's count: every Wire In counts itself
} // namespace PX_WireMsg

class PX_View_WireOut : public PX_ViewControl {
public:
    static constexpr int32_t kPreviewPoints = 128;
    static constexpr int32_t kRenameItem = 1;
    static constexpr int32_t kItemKind = 5;
    // The straight line of a move-all drag.
    static constexpr float kMoveAllWidth = 5.0f;

    PX_View_WireOut(PX_ViewMan* viewManager, const PX_Rect* rect);
    // Leaves the overlay list.
    ~PX_View_WireOut() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    const PX_ControlPrototype* getPrototype() const override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    using PX_ViewControl::buildEditMenu;
    bool buildEditMenu(PX_Point point, bool show) override;
    void draw(PX_Context* context) override;
    void paintInRect(PX_Context* context, const PX_Rect* rect) override;
    // The rectangle joined with the preview cable's redraw rectangle (or the move-all line's).
    PX_Rect getPaintBounds() const override;

    virtual void setWireColour(PX_Colour* colour);
    virtual PX_Colour* getWireColour() const;
    // Recomputes the preview from the start to the end point (when asked) and redraws its area.
    virtual void updateWirePath(bool recompute);

    // The source name this jack stands for (its name after "Wire@"); "" for another name.
    const char* sourceName() const;

    bool moveAll = false;
    PX_Point startPoint;
    PX_Point endPoint;
    int32_t previewCount = 0;
    PX_Point preview[kPreviewPoints];
    int32_t colourIndex = 0;

private:
    PX_Rect moveAllRect() const;
    // The edit-menu names offered for renaming (owned here until the menu is shown).
    std::vector<std::string> offeredNames;
};

class PX_View_WireIn : public PX_ViewControl {
public:
    static constexpr int32_t kPathPoints = PaintWireJob::kMaxPoints;
    static constexpr int32_t kMaxSourceNames = 256;
    static constexpr int32_t kMaxMenuRange = 20;
    static constexpr int32_t kItemKind = 5;
    static constexpr int32_t kSourceKind = 23;
    static constexpr int32_t kWeightItem = 50;
    static constexpr int32_t kTransparencyItem = 60;
    static constexpr int32_t kCloneSourcesItem = 1;
    static constexpr int32_t kNoneItem = 65535;
    // A release this soon after the press on the jack is a click (it changes the colour).
    static constexpr auto kClickTime = std::chrono::milliseconds(250);
    static constexpr int32_t kMaxColourSteps = 6;
    // A plug within this of another cable raises that cable above it.
    static constexpr float kCrossingDistance = 20.0f;
    static constexpr int32_t kRaiseRecord = 127;
    // Text buffers of the boss: 1 to 64 KiB.
    static constexpr int32_t kMaxTextCapacity = 65536;
    static constexpr int32_t kOrphanEntries = 500;
    static const char kWeightNames[5][32];
    static const char kTransparencyNames[4][32];

    struct RegistryEntry {
        char id[4] = {};
        PX_View_WireIn* wire = nullptr;
    };

    PX_View_WireIn(PX_ViewMan* viewManager, const PX_Rect* rect);
    // Stops the paint thread, drops this wire's jobs, frees the boss data; forgets being the last
    // menu wire; the last Wire In of the process frees the replay context.
    ~PX_View_WireIn() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // Messages 31 (drop pointers), 63 (start-up), 79 to 83 and 88.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    void setParameterValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    using PX_ViewControl::buildEditMenu;
    bool buildEditMenu(PX_Point point, bool show) override;
    void draw(PX_Context* context) override;
    void paintInRect(PX_Context* context, const PX_Rect* rect) override;
    void layout() override { updateWirePath(true); }
    using PX_ViewControl::overlayListChanged;
    // Raises the connected cables that cross this wire's plugs (see the source).
    void overlayListChanged(PX_ViewControl** list, PX_ViewControl** raiseRecord, bool on,
                            int32_t raise) override;
    // The rectangle joined with the cable's redraw rectangle.
    PX_Rect getPaintBounds() const override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;
    void getPreferences(std::vector<const PX_PreferenceDefinition*>& definitions) override;

    //--- the wire's own operations -------------------------------------------------------------
    virtual void buildSourceMenu();
    virtual void rebuildWireSequence(PX_View_WireIn* wire);
    virtual void notifyBossAboutWireColourChange(PX_View_WireIn* wire);
    virtual void notifyBossAboutWireColourRemoval(PX_View_WireIn* wire);
    virtual PX_View_WireIn* findWireById(const char* id);
    virtual void reSequenceWires();
    virtual void setWireColour(PX_Colour* colour);
    virtual void nextWireColour();
    virtual void drawShadedInto(PX_Context* context);
    virtual void requestCacheUpdate();
    virtual void updateWirePath(bool recompute);
    virtual void invalidateWire();
    virtual void getWirePath(const PX_Point** points, int32_t* count) const;
    virtual void setCachePending(bool on);
    virtual bool isCachePending();
    void removeOrphanWires();

    //--- queries ---------------------------------------------------------------------------------
    bool isConnected() const { return value != 0 && sourceJack != nullptr; }
    bool isBoss() const;
    PX_View_WireIn* getBoss() const { return boss; }
    PX_View_WireOut* getSourceJack() const { return sourceJack; }
    PX_View_WireIn* getChainPredecessor() const { return chainPredecessor; }
    const std::vector<RegistryEntry>& getRegistry() const { return registry; }
    // The source names kept (at most kMaxSourceNames), from the minimum up.
    const std::vector<std::string>& getSourceNames() const { return sourceNames; }
    // The boss's texts as last received or written ("" without a buffer).
    std::string getSequenceText() const;
    std::string getColourMapText() const;
    PX_SerializableDictionary* getColourMap() const { return colourMap.get(); }
    PX_WireCache& getCache() { return *cache; }

    // Process-wide settings.
    static PX_WireStyle& style();
    static PX_View_WireIn* getLastMenuWire();
    static bool isWireGestureActive();
    // Colour index of the next new colour (the counter), and the provisional colour seed.
    static int32_t& colourCounter();
    static int32_t& colourSeed();

    //--- fields ----------------------------------------------------------------------------------
    std::vector<std::string> sourceNames;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t defaultValue = 0;
    int32_t value = 0;
    PX_View_WireOut* sourceJack = nullptr;
    PX_View_WireIn* chainPredecessor = nullptr;
    PX_View_WireIn* boss = nullptr;
    PX_Point startPoint;
    PX_Point endPoint;
    PX_Point lastPaintedStart;
    PX_Point lastPaintedEnd;
    PX_Point path[kPathPoints];
    char wireId[4] = {};
    int32_t pathCount = 0;
    bool sourceLookupPending = false;
    bool dragFromSource = false;
    bool dragging = false;
    int32_t colourIndex = 0;
    bool ready = false;
    std::chrono::steady_clock::time_point pressTime;

    // Boss data.
    std::vector<RegistryEntry> registry;
    std::vector<char> sequence;
    std::vector<char> colourMapBuffer;
    std::unique_ptr<PX_SerializableDictionary> colourMap;
    bool resequencePending = false;
    // A colour map arrived during a wire gesture: applied at the first tick after it.
    bool colourMapDeferred = false;

private:
    bool portBound(int32_t port) const;
    // The source name of a value; "" outside the kept names.
    std::string sourceNameOf(int32_t v) const;
    PX_View_WireOut* findSourceJack(const std::string& sourceName) const;
    PX_ViewControl* controlAt(PX_Point point) const;
    PX_Colour* wireColourOf(int32_t index) const;
    PX_WireRGBA wireRGBA() const;
    void addParameterUndo();
    // Undo step, value 0, the boss forgets the colour.
    void unplug();
    void setColourIndex(int32_t index);
    void startUp();
    void registerWith(PX_View_WireIn* sender, int32_t count, RegistryEntry* entries);
    void findBossLate();
    // Matches the two preferences against their choices; true when the transparency matched.
    bool readPreferences();
    void handOver(PX_View_WireIn* from, PX_View_WireIn* to);
    void moveAllTo(PX_View_WireOut* from, const char* newSource);
    // Writes the text to the port as a zero-filled block of the parameter's size.
    void writeText(int32_t port, const std::string& text, std::vector<char>& buffer);
    void writeColourMap();
    bool bindTextBuffer(const ParameterInfo* info, std::vector<char>& buffer);
    void receiveText(int32_t port, const float* value);
    // Whether chaining wire behind predecessor would close a ring.
    bool closesRing(const PX_View_WireIn* wire, const PX_View_WireIn* predecessor) const;
    void chainTo(PX_View_WireIn* predecessor);
    PX_Point centreOf(const PX_ViewControl* control) const;
    std::unique_ptr<PX_WireCache> cache;
};
