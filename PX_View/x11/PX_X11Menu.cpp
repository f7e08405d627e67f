/*
 * Shows a popup menu as a cascade of override-redirect windows and blocks until an item is picked
 * or the menu is dismissed. presentMenu turns the flat item table into one row list per level with
 * buildLevels. run then opens the top level at the pointer, grabs the pointer and the keyboard,
 * and serves only the events of the open windows until it has a result. Each open level is a heap
 * Level in `open`, ordered from the top menu to the deepest submenu; openLevel appends and
 * closeLevelsFrom pops from the back, so closing a level also closes every deeper one.
 * measureLevel, drawLevel and hit all place rows with rowTop, so drawing and hit-testing agree.
 */
#include "PX_View/x11/PX_X11Menu.h"

#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/x11/PX_X11Support.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A row is a separator either by flag or by the text "-"; a null text is never a separator by
// text.
bool isSeparator(const PX_MenuItem& item) {
    return (item.flags & PX_MenuFlag::kSeparator) || (item.text && std::strcmp(item.text, "-") == 0);
}

int32_t rowHeight(const PX_X11Menu::Row& row) {
    return row.separator ? PX_X11Menu::kSeparatorHeight : PX_X11Menu::kItemHeight;
}

// Sums the heights of the rows before `index`, below the top border; an index past the end is
// clamped, so rowTop(rows, rows.size()) gives the bottom of the last row. For example, rows item,
// separator, item give 2, 22, 30 for indexes 0, 1, 2. This is linear in `index`, and callers run
// it once per row.
int32_t rowTop(const std::vector<PX_X11Menu::Row>& rows, int32_t index) {
    int32_t top = PX_X11Menu::kBorder;
    for (int32_t i = 0; i < index && i < static_cast<int32_t>(rows.size()); ++i) top += rowHeight(rows[i]);
    return top;
}

// Only separators are excluded: every other row can be highlighted and chosen.
bool choosable(const PX_X11Menu::Row& row) {
    return !row.separator;
}

} // namespace

// One open menu window. `rows` points into the levels built by presentMenu and is valid only while
// that call runs. `height` is the window's height, capped to the screen; `contentHeight` is the
// full height of the rows. `scroll` is the pixel offset of the content, and `hot` is the
// highlighted row (-1 for none).
struct PX_X11Menu::Level {
    Window window = 0;
    std::unique_ptr<PX_AGG_Context> context;
    const std::vector<Row>* rows = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0, contentHeight = 0;
    int32_t scroll = 0;
    int32_t hot = -1;
};

// The table is read from index 1 to `count` inclusive, so `items` must hold count + 1 entries and
// items[0] is never read. A submenu index outside 1..kMaxSubMenus is dropped, so that row opens
// nothing. A valid one grows `levels` at once, so the submenu has a level even if no item names it
// as parent. For example, items 1 "Copy" and 2 "More" (submenu 1) under parent 0, and 3 "A" under
// parent 1, give levels[0] = {1, 2→1} and levels[1] = {3}.
std::vector<std::vector<PX_X11Menu::Row>> PX_X11Menu::buildLevels(const PX_MenuItem* items, int32_t count) {
    std::vector<std::vector<Row>> levels(1);
    for (int32_t i = 1; items && i <= count; ++i) {
        const PX_MenuItem& item = items[i];
        const size_t parent = item.flags & PX_MenuFlag::kParentMask;
        if (parent >= levels.size()) levels.resize(parent + 1);
        int32_t subMenu = 0;
        if (item.flags & PX_MenuFlag::kSubMenu) {
            subMenu = item.value;
            if (subMenu <= 0 || subMenu > PX_ViewMan::kMaxSubMenus) subMenu = 0;
            if (subMenu > 0 && static_cast<size_t>(subMenu) >= levels.size())
                levels.resize(static_cast<size_t>(subMenu) + 1);
        }
        levels[parent].push_back({i, isSeparator(item), subMenu});
    }
    return levels;
}

void PX_X11Menu::measureLevel(PX_Context* context, const PX_MenuItem* items, const std::vector<Row>& rows,
                              int32_t* width, int32_t* height) {
    // The 44 extra pixels are 22 on the left for the check mark and 22 on the right for the
    // submenu arrow; drawLevel puts the text at x 22 with width w - 44. The floor of 60 also
    // applies without a context, which gives a width of 104. Three items and one separator give a
    // height of 2 + 60 + 8 + 2 = 72.
    float widest = 60.0f;
    for (const Row& row : rows)
        if (!row.separator && items[row.item].text)
            widest = std::max(widest, context ? context->getTextWidth(items[row.item].text) : 0.0f);
    *width = static_cast<int32_t>(std::ceil(widest)) + 44;
    *height = rowTop(rows, static_cast<int32_t>(rows.size())) + kBorder;
}

void PX_X11Menu::drawLevel(PX_Context* context, const PX_MenuItem* items, const std::vector<Row>& rows,
                           int32_t width, int32_t height, int32_t scroll, int32_t hot) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    context->setPaintColour(0.94f, 0.94f, 0.94f, 1.0f);
    context->fillRect({0, 0, w, h});
    context->setPaintColour(0.45f, 0.45f, 0.45f, 1.0f);
    context->drawRect({0.5f, 0.5f, w - 1.0f, h - 1.0f}, 1.0f);
    for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
        const Row& row = rows[static_cast<size_t>(i)];
        const float top = static_cast<float>(rowTop(rows, i) - scroll);
        const float rh = static_cast<float>(rowHeight(row));
        // Rows wholly scrolled above or below the window are skipped; partly visible rows are
        // drawn and clipped by the window.
        if (top + rh <= 0.0f || top >= h) continue;
        if (row.separator) {
            context->setPaintColour(0.7f, 0.7f, 0.7f, 1.0f);
            context->fillRect({6.0f, top + rh / 2.0f - 0.5f, w - 12.0f, 1.0f});
            continue;
        }
        const PX_MenuItem& item = items[row.item];
        const bool lit = i == hot;
        if (lit) {
            context->setPaintColour(0.22f, 0.42f, 0.75f, 1.0f);
            context->fillRect({2.0f, top, w - 4.0f, rh});
        }
        // The text, check and arrow are drawn white on the blue highlight and near-black
        // otherwise.
        const float ink = lit ? 1.0f : 0.08f;
        context->setPaintColour(ink, ink, ink, 1.0f);
        if (item.flags & PX_MenuFlag::kChecked) {
            const PX_Point check[] = {{6.0f, top + 10.0f}, {9.0f, top + 14.0f}, {15.0f, top + 6.0f}};
            context->strokePolyline(check, 3, 1.8f, false);
        }
        if (row.subMenu) {
            const PX_Point arrow[] = {
                {w - 14.0f, top + 6.0f}, {w - 8.0f, top + 10.0f}, {w - 14.0f, top + 14.0f}};
            context->fillPolygon(arrow, 3);
        }
        context->drawText(item.text ? item.text : "", {22.0f, top, w - 44.0f, rh}, 0, true);
    }
}

// A null folder becomes empty, and openLevel then leaves the context's font folder as it is.
PX_X11Menu::PX_X11Menu(Display* d, const char* folder) : display(d), fontFolder(folder ? folder : "") {}

// This closes any levels still open, in case the menu object goes away while a menu is showing.
PX_X11Menu::~PX_X11Menu() {
    closeLevelsFrom(0);
}

// XFlush pushes the drawing out at once, because run mostly waits in poll rather than in an Xlib
// call that would flush.
void PX_X11Menu::paintLevel(const PX_MenuItem* items, Level& level) {
    PX_AGG_Context& context = *level.context;
    context.beginPaint();
    drawLevel(&context, items, *level.rows, level.width, level.height, level.scroll, level.hot);
    context.flush({0, 0, static_cast<float>(level.width), static_cast<float>(level.height)}, false);
    context.endPaint();
    XFlush(display);
}

// The 1x1 context exists only to measure the text; it is resized once the level's size is known. A
// level taller than the screen gets the screen's height and scrolls.
void PX_X11Menu::openLevel(const PX_MenuItem* items, const std::vector<Row>& rows, int32_t x, int32_t y) {
    auto level = std::make_unique<Level>();
    level->rows = &rows;
    level->context = std::make_unique<PX_AGG_Context>(1, 1);
    if (!fontFolder.empty()) level->context->setFontFolder(fontFolder.c_str());
    measureLevel(level->context.get(), items, rows, &level->width, &level->contentHeight);
    const int screen = DefaultScreen(display);
    const int32_t screenW = DisplayWidth(display, screen), screenH = DisplayHeight(display, screen);
    level->height = std::min(level->contentHeight, screenH);
    // A submenu that would run off the right edge opens on the left of its parent, overlapping it
    // by 2 pixels. For example, a parent at x 1700 and 150 wide puts a 120-wide child at 1848; on
    // a 1920-wide screen that ends at 1968, so the child moves to 1582. The clamps below then keep
    // every level on screen.
    if (!open.empty() && x + level->width > screenW) x = open.back()->x - level->width + 2; // to the left
    level->x = std::max(0, std::min(x, screenW - level->width));
    level->y = std::max(0, std::min(y, screenH - level->height));
    level->context->setSize(level->width, level->height);

    XSetWindowAttributes attributes{};
    // override_redirect keeps the window manager from placing or decorating the menu. save_under
    // asks the server to keep what lies beneath. The windows listen only for Expose and focus
    // changes, because the grab reports pointer and key events to the top level.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.event_mask = ExposureMask | FocusChangeMask;
    level->window = XCreateWindow(display, DefaultRootWindow(display), level->x, level->y,
                                  static_cast<unsigned>(level->width), static_cast<unsigned>(level->height),
                                  0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWSaveUnder | CWEventMask, &attributes);
    XMapRaised(display, level->window);
    level->context->setWindow(display, level->window);
    // `open` owns the Level through a raw pointer from here on; closeLevelsFrom deletes it.
    open.push_back(level.release());
}

void PX_X11Menu::closeLevelsFrom(size_t first) {
    while (open.size() > first) {
        Level* level = open.back();
        open.pop_back();
        level->context.reset(); // lets go of the window's image first
        PX_X11::ErrorTrap trap(display);
        XDestroyWindow(display, level->window);
        delete level;
    }
}

// Levels are searched from the deepest down, because a submenu overlaps its parent and the topmost
// window must win. The row is found in content coordinates (scroll added). rowIndex stays -1 for a
// point in a border, and the function still returns true.
bool PX_X11Menu::hit(int32_t rootX, int32_t rootY, size_t* levelIndex, int32_t* rowIndex) {
    for (size_t l = open.size(); l-- > 0;) {
        const Level& level = *open[l];
        if (rootX < level.x || rootX >= level.x + level.width || rootY < level.y ||
            rootY >= level.y + level.height)
            continue;
        *levelIndex = l;
        *rowIndex = -1;
        const int32_t y = rootY - level.y + level.scroll;
        for (int32_t i = 0; i < static_cast<int32_t>(level.rows->size()); ++i) {
            const int32_t top = rowTop(*level.rows, i);
            if (y >= top && y < top + rowHeight((*level.rows)[static_cast<size_t>(i)])) *rowIndex = i;
        }
        return true;
    }
    return false;
}

// Answers 0 for dismissal, for bad input, for a menu with no top-level rows, for a failed grab and
// for an exception. Teardown runs in every one of these cases after run starts. The probe context
// exists only to put the saved text size back.
int32_t PX_X11Menu::presentMenu(const PX_MenuItem* items, int32_t count, PX_Point, int32_t) {
    if (!display || !items || count <= 0) return 0;
    const std::vector<std::vector<Row>> levels = buildLevels(items, count);
    if (levels[0].empty()) return 0;
    // The text size is process-wide: the menu's own is put back afterwards.
    const float textSize = PX_AGG_Context::getProcessTextSize();
    int32_t chosen = 0;
    try {
        chosen = run(items, levels);
    } catch (...) {
        PX_STD::print("PX_X11Menu: the menu ended in an exception");
    }
    closeLevelsFrom(0);
    XUngrabPointer(display, CurrentTime);
    XUngrabKeyboard(display, CurrentTime);
    XFlush(display);
    PX_AGG_Context probe(1, 1);
    probe.setFontSize(textSize);
    return chosen;
}

namespace {

// The predicate for XCheckIfEvent: it takes only events of the open level windows, so the editor's
// own events stay queued in order.
Bool isMenuEvent(Display*, XEvent* event, XPointer argument) {
    const auto& windows = *reinterpret_cast<const std::vector<Window>*>(argument);
    return std::find(windows.begin(), windows.end(), event->xany.window) != windows.end() ? True : False;
}

} // namespace

int32_t PX_X11Menu::run(const PX_MenuItem* items, const std::vector<std::vector<Row>>& levels) {
    int rootX = 0, rootY = 0;
    PX_X11::queryPointer(display, &rootX, &rootY, nullptr);
    // Setting the font size on any context changes the process-wide text size, so the measuring in
    // openLevel uses kTextSize.
    PX_AGG_Context sizing(1, 1);
    sizing.setFontSize(kTextSize);
    openLevel(items, levels[0], rootX, rootY);
    Window grabWindow = open[0]->window;
    const unsigned pointerMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    bool grabbed = false;
    // A fresh override-redirect window may not be viewable at once: a few tries.
    for (int attempt = 0; attempt < 20 && !grabbed; ++attempt) {
        XSync(display, False);
        grabbed = XGrabPointer(display, grabWindow, False, pointerMask, GrabModeAsync, GrabModeAsync, None,
                               None, CurrentTime) == GrabSuccess;
        if (grabbed)
            grabbed = XGrabKeyboard(display, grabWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                      GrabSuccess;
        if (!grabbed) ::poll(nullptr, 0, 10);
    }
    if (!grabbed) {
        PX_STD::print("PX_X11Menu: the pointer and keyboard cannot be grabbed; no menu");
        return 0;
    }
    for (Level* level : open) paintLevel(items, *level);
    // This keeps the release of the button that opened the menu from choosing whatever lies under
    // the pointer.
    bool armed = false; // a release chooses only after the pointer moved or a button went down in the menu

    const auto openSubMenu = [&](size_t l, int32_t row) {
        const Level& level = *open[l];
        const Row& r = (*level.rows)[static_cast<size_t>(row)];
        // A submenu that is already open as the next level is left alone, so moving within its row
        // does not flicker it. The new level's y makes its first row line up with the parent's row
        // on screen: its own kBorder is subtracted.
        if (!r.subMenu || static_cast<size_t>(r.subMenu) >= levels.size()) return;
        if (open.size() > l + 1 && open[l + 1]->rows == &levels[static_cast<size_t>(r.subMenu)]) return;
        closeLevelsFrom(l + 1);
        openLevel(items, levels[static_cast<size_t>(r.subMenu)], level.x + level.width - 2,
                  level.y + rowTop(*level.rows, row) - level.scroll - kBorder);
        paintLevel(items, *open.back());
    };
    const auto setHot = [&](size_t l, int32_t row) {
        Level& level = *open[l];
        if (row >= 0) {
            // Keep the row in view.
            const int32_t top = rowTop(*level.rows, row);
            const int32_t bottom = top + rowHeight((*level.rows)[static_cast<size_t>(row)]);
            if (top - level.scroll < 0) level.scroll = top - kBorder;
            if (bottom - level.scroll > level.height) level.scroll = bottom + kBorder - level.height;
        }
        if (level.hot == row) return;
        level.hot = row;
        paintLevel(items, level);
    };
    const auto step = [&](int32_t direction) {
        Level& level = *open.back();
        const int32_t n = static_cast<int32_t>(level.rows->size());
        int32_t row = level.hot;
        for (int32_t tries = 0; tries < n; ++tries) {
            // This wraps around and skips separators, with at most n tries. For example, with n =
            // 4, hot 3 and direction +1 the next row is (3 + 1 + 4) % 4 = 0, and from 0 upward it
            // is 3. With no rows, `hot` stays -1.
            row = row < 0 ? (direction > 0 ? 0 : n - 1) : (row + direction + n) % n;
            if (choosable((*level.rows)[static_cast<size_t>(row)])) break;
        }
        setHot(open.size() - 1, row);
    };

    for (;;) {
        // The list is rebuilt on each pass because levels open and close inside the loop.
        std::vector<Window> windows;
        for (Level* level : open) windows.push_back(level->window);
        XEvent event;
        if (!XCheckIfEvent(display, &event, &isMenuEvent, reinterpret_cast<XPointer>(&windows))) {
            XFlush(display);
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, 25);
            continue;
        }
        switch (event.type) {
        case Expose:
            for (Level* level : open)
                if (level->window == event.xexpose.window && event.xexpose.count == 0)
                    paintLevel(items, *level);
            break;
        case FocusOut:
            // The keyboard grab ended without us (the grab window went away, a server grab).
            if (event.xfocus.mode == NotifyUngrab && event.xfocus.window == grabWindow) {
                PX_STD::print("PX_X11Menu: the menu lost its grab");
                return 0;
            }
            break;
        case MotionNotify: {
            // Under the pointer grab every pointer event arrives on grabWindow, so queued motion
            // there is coalesced to the latest. Rows are found from root coordinates for the same
            // reason.
            while (XCheckTypedWindowEvent(display, grabWindow, MotionNotify, &event)) {}
            armed = true;
            size_t l = 0;
            int32_t row = -1;
            if (!hit(event.xmotion.x_root, event.xmotion.y_root, &l, &row)) break;
            // Over a separator or a border the highlight is cleared. A plain row closes deeper
            // levels; a border leaves them open.
            setHot(l, row >= 0 && choosable((*open[l]->rows)[static_cast<size_t>(row)]) ? row : -1);
            if (row >= 0 && (*open[l]->rows)[static_cast<size_t>(row)].subMenu)
                openSubMenu(l, row);
            else if (row >= 0)
                closeLevelsFrom(l + 1);
            break;
        }
        case ButtonPress: {
            size_t l = 0;
            int32_t row = -1;
            const bool inside = hit(event.xbutton.x_root, event.xbutton.y_root, &l, &row);
            if (!inside) return 0; // a click outside the menu
            if (event.xbutton.button == Button4 || event.xbutton.button == Button5) {
                Level& level = *open[l];
                // The wheel scrolls one item height within 0..contentHeight - height; for example,
                // content 900 high in a 768-high window gives 0..132. Deeper levels are closed
                // because their position came from the old scroll.
                const int32_t most = std::max(0, level.contentHeight - level.height);
                level.scroll = std::clamp(
                    level.scroll + (event.xbutton.button == Button4 ? -kItemHeight : kItemHeight), 0, most);
                closeLevelsFrom(l + 1);
                paintLevel(items, level);
                break;
            }
            armed = true;
            break;
        }
        case ButtonRelease: {
            // Releases of the wheel buttons 4 and 5 are ignored.
            if (event.xbutton.button > Button3) break;
            if (!armed) {
                armed = true;
                break;
            }
            size_t l = 0;
            int32_t row = -1;
            if (!hit(event.xbutton.x_root, event.xbutton.y_root, &l, &row) || row < 0) break;
            const Row& r = (*open[l]->rows)[static_cast<size_t>(row)];
            if (choosable(r) && !r.subMenu) return r.item;
            break;
        }
        case KeyPress: {
            // Index 0 gives the unshifted keysym, so modifiers do not change the keys.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            Level& level = *open.back();
            if (key == XK_Escape) return 0;
            if (key == XK_Down) step(1);
            if (key == XK_Up) step(-1);
            // Left closes the deepest level but never the top one. `level` then refers to a
            // deleted Level, and the key matches no later test.
            if (key == XK_Left && open.size() > 1) closeLevelsFrom(open.size() - 1);
            const bool enter = key == XK_Return || key == XK_KP_Enter;
            if ((key == XK_Right || enter) && level.hot >= 0) {
                const Row& r = (*level.rows)[static_cast<size_t>(level.hot)];
                if (r.subMenu) {
                    openSubMenu(open.size() - 1, level.hot);
                    // When a new level opened, its first choosable row is highlighted so the arrow
                    // keys work in it at once.
                    if (open.back() != &level) step(1);
                } else if (enter && choosable(r)) {
                    return r.item;
                }
            }
            break;
        }
        default:
            break;
        }
    }
}
