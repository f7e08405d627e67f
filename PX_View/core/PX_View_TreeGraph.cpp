/*
 * Lists the visible direct children of one control, shownParent, as rows under a header, and lets
 * the mouse navigate, hide, select and reorder them. getRowControl maps a y offset below the
 * header to the control on that row, and drawing and every mouse handler go through it; it also
 * picks a default shownParent and clamps scroll. mouseDown chooses a paintMode (and, for a move,
 * draggedControl), and mouseDrag applies that mode to each row the pointer crosses. mouseUp drops
 * a moved control before or after the row under the pointer and resets the gesture. receive clears
 * either pointer when its control goes away.
 */
#include "PX_View/core/PX_View_TreeGraph.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr char kColourNames[][32] = {"BackGround", "Border", "Text", "Cell back", "Cell selected"};
// The indices follow the order of kColourNames.
constexpr int32_t kBackground = 0, kBorder = 1, kText = 2, kCellBack = 3, kCellSelected = 4;
constexpr float kFontSize = 12.0f;
constexpr float kNameFontSize = 10.0f;
constexpr float kDepthInset = 12.0f;
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool isHidden(const PX_ViewControl* control) {
    return (control->getFlags() & PX_ControlFlag::kHiddenStrict) != 0;
}

// The long name of the first bound parameter, else the attached label's text; none without.
const char* rowText(PX_ViewControl* control) {
    for (const PX_ControlPort& port : control->ports)
        if (port.parameter) return port.parameter->longName;
    const char* label = control->getAttachedLabelText();
    return label && *label ? label : nullptr;
}

} // namespace

PX_View_TreeGraph::PX_View_TreeGraph(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "TreeGraph %d", serialNumber);
    init(0, 0, nullptr, 0, nullptr, static_cast<int32_t>(std::size(kColourNames)), kColourNames, 0, nullptr,
         false);
}

PX_ViewControl* PX_View_TreeGraph::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_TreeGraph(viewManager, rect);
}

const PX_ControlPrototype* PX_View_TreeGraph::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("TreeGraph");
}

void PX_View_TreeGraph::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == PX_ViewMsg::kControlGoing && sender) {
        // Only the pointers are compared: the control may be half destroyed.
        if (static_cast<PX_Object*>(shownParent) == sender) {
            shownParent = nullptr;
            scroll = 0;
        }
        if (static_cast<PX_Object*>(draggedControl) == sender) {
            draggedControl = nullptr;
            // Setting paintMode to kHide ends a move, so draw stops painting the band.
            paintMode = kHide;
        }
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

// The next rows list this control's children from the top; with a null control, the next
// getRowControl picks a default.
void PX_View_TreeGraph::showChildrenOf(PX_ViewControl* control) {
    shownParent = control;
    scroll = 0;
    invalidate();
}

//--- rows ----------------------------------------------------------------------------------------

int32_t PX_View_TreeGraph::getRowCount() const {
    // Counts whole rows below the header: a 200-high graph with a 20-pixel header and 30-pixel
    // rows shows 6. A header taller than the graph, or a row height of zero or less, gives 0.
    if (rowHeight <= 0) return 0;
    const float rows = (bounds.h - static_cast<float>(headerHeight)) / static_cast<float>(rowHeight);
    return rows > 0.0f ? static_cast<int32_t>(rows) : 0;
}

int32_t PX_View_TreeGraph::countShownChildren() const {
    int32_t count = 0;
    // Only visible children count, the same ones getRowControl walks, so the count and the rows
    // agree.
    for (PX_Tree* c = shownParent ? shownParent->firstChild : nullptr; c; c = c->next)
        if (const PX_ViewControl* child = asControl(c); child && child->isVisible(false)) ++count;
    return count;
}

PX_ViewControl* PX_View_TreeGraph::getRowControl(float y, int32_t* depthOut) {
    if (depthOut) *depthOut = 0;
    const int32_t rows = getRowCount();
    // A negative or NaN y fails the test and gives no row.
    if (!(y >= 0.0f) || rows <= 0) return nullptr;
    const int32_t row = static_cast<int32_t>(y / static_cast<float>(rowHeight));
    if (row >= rows) return nullptr;
    // With no shown parent, the first lookup picks the selected control's parent, or the design
    // root when nothing is selected.
    if (!shownParent && viewMan) {
        PX_ViewControl* selected = viewMan->getSelection();
        shownParent = selected ? asControl(selected->parent) : viewMan->getDesignRoot();
    }
    if (!shownParent) return nullptr;
    const int32_t count = countShownChildren();
    // When the rows past scroll do not fill the view, scroll is pulled back so the last child sits
    // on the last row; for example, 10 children, 6 rows and scroll 8 become scroll 4. Because draw
    // calls this too, drawing can change scroll and request another redraw.
    if (count - scroll < rows) {
        const int32_t pulled = std::max(0, count - rows);
        if (pulled != scroll) {
            scroll = pulled;
            invalidate();
        }
    }
    int32_t n = row + scroll;
    if (n >= count) return nullptr;
    for (PX_Tree* c = shownParent->firstChild; c; c = c->next) {
        PX_ViewControl* child = asControl(c);
        if (!child || !child->isVisible(false)) continue;
        // Only visible children use up row numbers, so hidden ones leave no gaps.
        if (n-- == 0) return child;
    }
    return nullptr;
}

void PX_View_TreeGraph::mouseWheel(float amount, int32_t) {
    if (!std::isfinite(amount)) return;
    // Positive amounts scroll towards the first row, and the cap at one million keeps the value
    // within int range before the cast.
    const float scrolled = static_cast<float>(scroll) - amount;
    scroll = scrolled > 0.0f ? static_cast<int32_t>(std::min(scrolled, 1.0e6f)) : 0;
    getRowControl(0.0f, nullptr); // clamps the scroll
    invalidate();
}

//--- mouse ---------------------------------------------------------------------------------------

void PX_View_TreeGraph::setHidden(PX_ViewControl* control, bool hidden) {
    control->setFlags(PX_ControlFlag::kHiddenStrict, hidden);
    control->invalidate();
    invalidate();
}

bool PX_View_TreeGraph::mouseDown(PX_Point point, int32_t modifiers) {
    // Every press starts by ending any move.
    draggedControl = nullptr;
    invalidate();
    const float dy = point.y - bounds.y;
    // A click in the header goes up one level, to shownParent's parent, when there is one.
    if (dy < static_cast<float>(headerHeight)) {
        if (PX_ViewControl* up = shownParent ? asControl(shownParent->parent) : nullptr) {
            shownParent = up;
            scroll = 0;
        }
        return false;
    }
    PX_ViewControl* c = getRowControl(dy - static_cast<float>(headerHeight), nullptr);
    if (!c) return false;
    PX_STD::print("TOUCH %s", c->getName());
    const float dx = point.x - bounds.x;
    // A click in the rightmost rowHeight pixels of a row that has children opens those children.
    if (dx > bounds.w - static_cast<float>(rowHeight) && c->firstChild) {
        shownParent = c;
        scroll = 0;
        return true;
    }
    // The leftmost rowHeight pixels toggle the eye, and paintMode records the new state so that
    // dragging gives the same state to each row crossed. For example, clicking a hidden row shows
    // it and sets kShow.
    if (dx < static_cast<float>(rowHeight)) {
        const bool wasHidden = isHidden(c);
        setHidden(c, !wasHidden);
        paintMode = wasHidden ? kShow : kHide;
        return true;
    }
    const bool shift = (modifiers & PX_Modifier::kShift) != 0;
    // On a selected row, shift removes it from the selection and makes the drag deselect; without
    // shift, the row becomes the control being moved and the selection is kept.
    if (c->isSelected()) {
        if (shift) {
            if (viewMan) viewMan->selectControl(c, false);
            paintMode = kDeselect;
        } else {
            paintMode = kMove;
            draggedControl = c;
            dragY = point.y;
        }
        return true;
    }
    // On an unselected row, shift adds it and makes the drag select more; without shift, the
    // selection is cleared first and the row is both selected and moved.
    paintMode = kSelect;
    if (!shift) {
        if (viewMan) viewMan->selectControl(nullptr, false);
        paintMode = kMove;
        draggedControl = c;
        dragY = point.y;
    }
    if (viewMan) viewMan->selectControl(c, true);
    c->updateInspector();
    return true;
}

void PX_View_TreeGraph::mouseDrag(PX_Point point) {
    PX_STD::print("PX_View_TreeGraph::mouseDrag");
    const float dx = point.x - bounds.x;
    // Moves outside the graph's width are ignored.
    if (dx < 0.0f || dx > bounds.w) return;
    const float dy = point.y - bounds.y;
    // Each drag event over the header scrolls one row towards the top, and each one below the last
    // row scrolls one row further down.
    if (dy < static_cast<float>(headerHeight)) {
        mouseWheel(1.0f, 0);
        return;
    }
    PX_ViewControl* c = getRowControl(dy - static_cast<float>(headerHeight), nullptr);
    if (!c) {
        mouseWheel(-1.0f, 0);
        return;
    }
    switch (paintMode) {
    case kHide:
    case kShow:
        // Hide and show paint the state chosen in mouseDown onto each row crossed.
        setHidden(c, paintMode == kHide);
        break;
    case kSelect:
        PX_STD::print("k_TreeViewPaintMode_Select");
        if (!c->isSelected()) {
            PX_STD::print("yep");
            if (viewMan) viewMan->selectControl(c, true);
            c->invalidate();
            c->updateInspector();
            invalidate();
        }
        break;
    case kDeselect:
        if (c->isSelected()) {
            if (viewMan) viewMan->selectControl(c, false);
            c->invalidate();
            invalidate();
        }
        break;
    case kMove:
        // A move only tracks the pointer; the list changes on release.
        dragY = point.y;
        invalidate();
        break;
    default:
        break;
    }
}

void PX_View_TreeGraph::mouseUp(PX_Point point) {
    const float dx = point.x - bounds.x;
    if (dx >= 0.0f && dx <= bounds.w) {
        const float dy = point.y - bounds.y;
        // Releasing over the header or below the rows scrolls as mouseDrag does, and no move is
        // dropped.
        if (dy < static_cast<float>(headerHeight)) {
            mouseWheel(1.0f, 0);
            paintMode = kHide;
            return;
        }
        PX_ViewControl* c = getRowControl(dy - static_cast<float>(headerHeight), nullptr);
        if (!c) {
            mouseWheel(-1.0f, 0);
            paintMode = kHide;
            return;
        }
        if (paintMode == kMove && draggedControl) {
            // rows is the drop position in row units, measured from the top of the first row, and
            // its fraction picks the side: 2.3 inserts before the row under the pointer, 2.7 after
            // it.
            const float rows =
                (dragY - (bounds.y + static_cast<float>(headerHeight))) / static_cast<float>(rowHeight);
            if (c == draggedControl) {
                PX_STD::print("on same!");
            } else if (c->parent != draggedControl->parent) {
                // Rows list the children of one parent: a control from elsewhere is not moved in.
                PX_STD::print("PX_View_TreeGraph: %s is not a sibling of %s", draggedControl->getName(),
                              c->getName());
            } else if (rows - std::floor(rows) < 0.5f) {
                PX_STD::print("inserting before %s", c->getName());
                draggedControl->insertBefore(c);
            } else {
                PX_STD::print("inserting after %s", c->getName());
                draggedControl->insertAfter(c);
            }
        }
    }
    // Every release ends the gesture and redraws both the graph and the shown parent, whose
    // children may have been reordered.
    paintMode = kHide;
    draggedControl = nullptr;
    invalidate();
    if (shownParent) shownParent->invalidate();
}

//--- drawing -------------------------------------------------------------------------------------

float PX_View_TreeGraph::drawRowGraphic(PX_Context* context, const char* graphicName, float x, float rowTop) {
    // Returns the width drawn, or -1 when there is no view manager or no graphic of that name;
    // callers advance x only when it succeeds.
    PX_Graphic* graphic = viewMan ? viewMan->findGraphic(graphicName) : nullptr;
    if (!graphic) return -1.0f;
    const float w = graphic->getWidth(), h = graphic->getHeight();
    // The graphic is centred in the row, less a pixel at the top and bottom: a 16-high graphic in
    // a 30-pixel row starts 7 pixels below the row's top.
    const float top = rowTop + 1.0f + (static_cast<float>(rowHeight) - 2.0f - h) * 0.5f;
    graphic->draw(context, {x, top, w, h}, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    return w;
}

void PX_View_TreeGraph::drawThumbnail(PX_Context* context, PX_ViewControl* control, float* x, float rowTop) {
    auto* parentControl = asControl(control->parent);
    if (!parentControl) return;
    const PX_Rect p = parentControl->getBounds(), c = control->getBounds();
    // The scaled area starts at the top-left corner shared by both rectangles and spans both
    // vertically, while its width is the parent's.
    const float left = std::min(p.x, c.x), top = std::min(p.y, c.y);
    const float height = std::max(p.y + p.h, c.y + c.h) - top;
    if (!(height > 0.0f) || !(p.w > 0.0f)) return;
    // The scale fits that height into the row less 6 pixels, and the parent's width into 2 *
    // rowHeight - 2. For example, with 30-pixel rows a height of 400 gives 0.06, and a parent 1000
    // wide then caps the scale at 0.058.
    float s = (static_cast<float>(rowHeight) - 2.0f - 4.0f) / height;
    const float widest = 2.0f * static_cast<float>(rowHeight) - 2.0f;
    if (p.w * s > widest) s = widest / p.w;
    const float originX = *x, originY = rowTop + 3.0f;
    const PX_Rect frame{originX + (p.x - left) * s, originY + (p.y - top) * s, p.w * s, p.h * s};
    // The control's mark is at least 2 pixels each way, so tiny controls still show.
    const PX_Rect inner{originX + (c.x - left) * s, originY + (c.y - top) * s, std::max(2.0f, c.w * s),
                        std::max(2.0f, c.h * s)};
    context->setPaintColour(kBlack);
    context->drawRect(frame, 1.0f);
    context->setPaintColour(kWhite);
    context->fillRect(inner);
    *x += frame.w + 12.0f;
}

void PX_View_TreeGraph::drawRow(PX_Context* context, PX_ViewControl* c, float rowTop, PX_Colour* textColour) {
    const auto rh = static_cast<float>(rowHeight);
    const float rowLeft = bounds.x + 1.0f, rowWidth = bounds.w - 2.0f;
    if (PX_Colour* cell = getColour(c->isSelected() ? kCellSelected : kCellBack)) {
        context->setPaintColour(cell);
        context->fillRect({rowLeft, rowTop, rowWidth, rh});
    }
    if (PX_Colour* border = getColour(kBorder)) {
        context->setPaintColour(border);
        context->drawLine({rowLeft, rowTop}, {rowLeft + rowWidth, rowTop}, 1.0f);
        context->setPaintColour(kBlack);
        context->drawLine({rowLeft, rowTop + rh - 1.0f}, {rowLeft + rowWidth, rowTop + rh - 1.0f}, 1.0f);
    }
    float x = rowLeft + 1.0f; // no inset: only direct children are listed
    const float eye = drawRowGraphic(context, isHidden(c) ? "empty" : "eye", x, rowTop);
    if (eye < 0.0f)
        PX_STD::print("no eye");
    else
        x += eye;
    const PX_ControlPrototype* type = c->getPrototype();
    char iconName[64];
    std::snprintf(iconName, sizeof iconName, "GUI_ItemIcon%s", type ? type->name : "");
    float icon = drawRowGraphic(context, iconName, x, rowTop);
    if (icon < 0.0f) icon = drawRowGraphic(context, "GUI_ItemIcon", x, rowTop);
    if (icon < 0.0f)
        PX_STD::print("no icon");
    else
        x += icon;
    drawThumbnail(context, c, &x, rowTop);

    // Controls with kind bits take a fixed text colour; other controls use textColour, or black
    // when none was found.
    if ((c->typeMask & kKindBits) != 0)
        context->setPaintColour(kKindTextColour);
    else if (textColour)
        context->setPaintColour(textColour);
    else
        context->setPaintColour(kBlack);
    // Text stops before the rightmost rowHeight square, which holds the child count.
    const float textWidth = std::max(0.0f, bounds.x + bounds.w - rh - x);
    // When there is a parameter name or label, it goes on the upper half and the control's name
    // goes smaller on the lower half, after which the main font size is restored. Otherwise the
    // name fills the row.
    if (const char* text = rowText(c)) {
        context->drawText(text, {x, rowTop + 4.0f, textWidth, rh * 0.5f - 4.0f}, 0, true);
        context->setFontSize(kNameFontSize);
        context->drawText(c->getName(), {x, rowTop + rh * 0.5f, textWidth, rh * 0.5f - 2.0f}, 0, true);
        context->setFontSize(kFontSize);
    } else {
        context->drawText(c->getName(), {x, rowTop + 1.0f, textWidth, rh - 2.0f}, 0, true);
    }
    if (const int32_t children = c->getNumChildren(); children > 0) {
        char count[16];
        std::snprintf(count, sizeof count, "> %d", children);
        context->drawText(count, {bounds.x + bounds.w - rh, rowTop + 1.0f, rh - 2.0f, rh - 2.0f}, 0, true);
    }
}

void PX_View_TreeGraph::draw(PX_Context* context) {
    if (!context || rowHeight <= 0) return;
    if (PX_Colour* background = getColour(kBackground)) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    }
    PX_Colour* textColour = getColour(kText);
    // A missing Text colour falls back to the view manager's colour named black.
    if (!textColour && viewMan) textColour = viewMan->findColour("black");
    context->setFontSize(kFontSize);
    const auto rh = static_cast<float>(rowHeight);
    const float firstRow = bounds.y + static_cast<float>(headerHeight);
    // As many rows as the clicks map (getRowCount).
    const int32_t rows = getRowCount();
    for (int32_t i = 0; i < rows; ++i) {
        // Rows stop at the first empty one, once the visible children run out.
        PX_ViewControl* c = getRowControl(static_cast<float>(i) * rh, nullptr);
        if (!c) break;
        drawRow(context, c, firstRow + static_cast<float>(i) * rh, textColour);
    }
    if (paintMode == kMove) {
        context->setPaintColour(kMoveBandColour);
        context->fillRect({bounds.x + 1.0f, dragY - rh * 0.5f, bounds.w - 2.0f, rh});
        const float boundary = firstRow + rh * std::round((dragY - firstRow) / rh);
        context->setPaintColour(kBlack);
        context->drawLine({bounds.x + 1.0f, boundary}, {bounds.x + bounds.w - 1.0f, boundary}, 2.0f);
    }
}
