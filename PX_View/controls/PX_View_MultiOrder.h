// PX_View_MultiOrder ("MultiOrder"): a strip of 16 cells, each a thumbnail of one wave of a
// multipoint editor, its client (PX_View_Multipoint). A click selects the wave in the client; a
// control-drag moves a wave to another place; an alt-drag or "morph" fills the waves between two
// cells by interpolation; "duplicate" and "exchange" copy or move a wave onto the clicked cell.
// Cells glide to their places and the highlight of the previous selection walks towards the new
// one, one step per timer tick; one stale thumbnail is read from the client per tick.
//
// The strip is the client's companion (PX_WaveCompanion): the two hold each other without owning
// and each lets go when the other goes (message 31) or when it goes itself. A strip narrower than
// its 16 cells' margins (36 pixels) or without height shows no cells and takes no input, logged
// once. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/editors/PX_WaveCompanion.h"

#include <cstdint>

class PX_View_Multipoint;

class PX_View_MultiOrder : public PX_ViewControl, public PX_WaveCompanion {
public:
    static constexpr int32_t kCells = 16;
    static constexpr int32_t kPreviewSamples = 20;
    // A new cell starts at 8/17 of the strip.
    static constexpr float kEntryPosition = 8.0f / 17.0f;
    static constexpr int32_t kItemKind = 5;
    enum Item : int32_t { kMorph = 1, kDuplicate = 2, kExchange = 3 };
    enum DragKind : int32_t { kSelect = 0, kMove = 1, kMorphRange = 2 };
    enum Colour : int32_t {
        kBackgroundColour,
        kBorderColour,
        kDotColour,
        kLineColour,
        kTextColour,
        kSelectBorderColour,
        kTweenBorderColour,
    };

    PX_View_MultiOrder(PX_ViewMan* viewManager, const PX_Rect* rect);
    // Lets go of the client.
    ~PX_View_MultiOrder() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_WaveCompanion ----------------------------------------------------------------------
    void markStale(int32_t wave) override;
    // The client's current wave: selected and anchor, no walk.
    void setSelection(int32_t wave) override;
    void waveEditorGone() override;

    //--- own operations ------------------------------------------------------------------------
    void layoutCell(int32_t i);
    // The client (none lets go); the old one is told to forget the strip, the new one to take it.
    void setClient(PX_View_Multipoint* newClient);
    PX_View_Multipoint* getClient() const { return client; }
    // The cell holding the point, lowest first; -1 none. During a drag only x counts.
    int32_t hitCell(PX_Point point, bool dragging) const;
    // The cells can be laid out (width above 36, height above 1); logs the first refusal.
    bool cellsUsable() const;

    //--- PX_ViewControl ------------------------------------------------------------------------
    // Message 31 from the client lets go of it.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    void setParameterValue(int32_t, const float*) override {}
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float, int32_t) override {}
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // The base entries and "Attach MultiPoint".
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    // Shown again: every cell glides in anew and reads its thumbnail again.
    void setVisible(bool on, int32_t mask, bool withSiblings) override;
    void layout() override;
    void writeProperties(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------
    float position[kCells];
    float target[kCells];
    PX_Rect cellRect[kCells];
    int32_t stale[kCells] = {};
    int32_t staleCount = 0;
    float thumbnail[kCells][kPreviewSamples];
    int32_t selected = 0;
    int32_t anchor = 0;
    int32_t dropIndex = 0;
    int32_t dragKind = kSelect;
    int32_t walkDelay = 0;
    int32_t menuTarget = -1;
    PX_Point lastMouse;

private:
    void restartEntry();
    void markAllStale();
    void markBetween(int32_t a, int32_t b);
    void selectCell(int32_t cell, bool moveAnchor);
    void dropMovedCell();

    PX_View_Multipoint* client = nullptr;
    mutable bool refusalLogged = false;
};
