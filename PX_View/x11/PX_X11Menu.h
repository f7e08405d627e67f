// PX_X11Menu: the editor's popup menu on X11, our own override-redirect windows at the pointer,
// drawn with an AGG context: one window per open level, a submenu cascading beside its item. The
// menu grabs the pointer and the keyboard and runs a loop of its own on the editor's display until
// an item is clicked (or chosen with Return), Escape, a click outside the menu or the loss of the
// grab; it answers the chosen item's index at once, like a modal popup. A level taller than the
// screen scrolls with the wheel and the arrow keys. Events of other windows stay queued for the
// editor. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewMan.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

class PX_AGG_Context;

class PX_X11Menu : public PX_MenuPresenter {
public:
    static constexpr int32_t kItemHeight = 20;
    static constexpr int32_t kSeparatorHeight = 8;
    static constexpr int32_t kBorder = 2;
    static constexpr float kTextSize = 12.0f;

    // One row of a level: the item's index in the menu table (0 for a separator).
    struct Row {
        int32_t item;
        bool separator;
        int32_t subMenu; // the submenu this row opens; 0 for none
    };
    // The rows of every submenu, by submenu index (0 the top menu): items in table order, each in the
    // level of its parent; "-" texts and separator items are separators of their own level.
    static std::vector<std::vector<Row>> buildLevels(const PX_MenuItem* items, int32_t count);
    // Draws a level of width x height pixels, scrolled by `scroll` pixels, with the row `hot`
    // highlighted (-1 none), into the context.
    static void drawLevel(PX_Context* context, const PX_MenuItem* items, const std::vector<Row>& rows,
                          int32_t width, int32_t height, int32_t scroll, int32_t hot);
    // The level's size: the widest text plus room for the check mark and the submenu arrow.
    static void measureLevel(PX_Context* context, const PX_MenuItem* items, const std::vector<Row>& rows,
                             int32_t* width, int32_t* height);

    // The menus open on the display (the editor's connection); font folder for the text.
    PX_X11Menu(Display* display, const char* fontFolder);
    ~PX_X11Menu() override;

    int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point position, int32_t mode) override;

private:
    struct Level;
    int32_t run(const PX_MenuItem* items, const std::vector<std::vector<Row>>& levels);
    void openLevel(const PX_MenuItem* items, const std::vector<Row>& rows, int32_t x, int32_t y);
    void closeLevelsFrom(size_t first);
    void paintLevel(const PX_MenuItem* items, Level& level);
    // The level and row under a root point; false outside every level.
    bool hit(int32_t rootX, int32_t rootY, size_t* level, int32_t* row);

    Display* display;
    std::vector<Level*> open;
    std::string fontFolder;
};
