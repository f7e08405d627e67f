/*
 * Writes an HTML image map of the hotspot's parent panel to the log when the hotspot is clicked.
 * mouseDown prints the page head and the two fixed style rules, then asks for three parts in
 * order: style rules (0), links (1) and tip containers (2). The parent broadcasts the image-map
 * message with the part number, and each hotspot's receive answers through writeImageMapPart.
 * Every position is the hotspot's bounds taken relative to its parent's bounds. draw only paints
 * the single background graphic.
 */
#include "PX_View/controls/PX_View_Hotspot.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

namespace {

// The only graphic slot, which is why init is passed a graphic count of 1.
constexpr char kHotspotGraphics[][32] = {"HotSpotBackground"};

} // namespace

PX_View_Hotspot::PX_View_Hotspot(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Hotspot %d", serialNumber);
    // No ports and no colours, only the background graphic slot.
    init(0, 0, nullptr, 0, nullptr, 0, nullptr, 1, kHotspotGraphics, false);
    visible = true;
}

PX_ViewControl* PX_View_Hotspot::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Hotspot(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Hotspot::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Hotspot");
}

void PX_View_Hotspot::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    // The argument carries the part number. Values other than 0, 1 and 2 print nothing.
    case PX_ViewMsg::kImageMap:
        writeImageMapPart(static_cast<int32_t>(argument));
        break;
    // Its own lifetime still reaches the base: the host going, disposed controls announcing it.
    case PX_Object::kMessageHostGone:
    case PX_ViewMsg::kDisposedGoing:
    case PX_ViewMsg::kControlGoing:
        PX_ViewControl::receive(sender, message, argument, pointer);
        break;
    default:
        break;
    }
}

void PX_View_Hotspot::writeImageMapPart(int32_t part) {
    const PX_ViewControl* parentControl = asControl(parent);
    // Without a parent control the offset is 0, so the printed positions are absolute.
    const float px = parentControl ? parentControl->getBounds().x : 0.0f;
    const float py = parentControl ? parentControl->getBounds().y : 0.0f;
    switch (part) {
    case 0:
        // Example: a hotspot at x 120 inside a parent at x 100 prints "left: 20px". The int casts
        // truncate fractional pixels.
        PX_STD::print("#hotspot_%s { display:block; left: %dpx; top: %dpx; width: %dpx; height: %dpx; "
                      "padding-top:2px; overflow:hidden; position:absolute;}",
                      name, static_cast<int>(bounds.x - px), static_cast<int>(bounds.y - py),
                      static_cast<int>(bounds.w), static_cast<int>(bounds.h));
        break;
    case 1:
        PX_STD::print(
            "\t<DIV id=\"hotspot_%s\"><a class=\"HotSpot\" rel=\"{content:'tipContainer_%s',position:-1}\">"
            "</a></DIV>",
            name, name);
        break;
    case 2:
        PX_STD::print("\t<DIV id=\"tipContainer_%s\" class=\"tipContainer\">", name);
        PX_STD::print("\t\t<H3>%s</H3>", name);
        PX_STD::print("\t\tsome text about %s", name);
        PX_STD::print("\t</DIV>");
        break;
    default:
        break;
    }
}

bool PX_View_Hotspot::mouseDown(PX_Point, int32_t) {
    PX_ViewControl* parentControl = asControl(parent);
    // The panel size becomes the image_map width and height. Without a parent, the hotspot's own
    // bounds are used.
    const PX_Rect panel = parentControl ? parentControl->getBounds() : bounds;
    const char* image = "bg_graphicname";
    PX_Graphic* background = parentControl ? parentControl->getGraphic(0) : nullptr;
    // The picture name is chosen in this order: the parent's first graphic name if it is
    // non-empty, then the hotspot's name, then the literal placeholder.
    if (background && background->getName() && background->getName()[0])
        image = background->getName();
    else if (name[0])
        image = name;
    PX_STD::print("<HTML><HEAD></HEAD><BODY>");
    PX_STD::print("<style type=\"text/css\">");
    PX_STD::print(
        "DIV.image_map { display:block; width: %dpx; height: %dpx; background-image: url(%s%s.jpg); "
        "position:relative; margin: 2px auto 2px auto;}",
        static_cast<int>(panel.w), static_cast<int>(panel.h), kPanelFolder, image);
    PX_STD::print(
        "a.HotSpot { display:block; width: 24px; height: 24px; background-image: url(%sHotSpot.png); "
        "padding-top:2px; overflow:visible;}",
        kPanelFolder);
    // The parent asks every hotspot (it does not hear its own broadcast); a hotspot without a
    // parent answers itself.
    PX_Object* asking = parentControl ? static_cast<PX_Object*>(parentControl) : this;
    // Each part is gathered from all hotspots before the next part is printed. That puts every
    // style rule before </style>, every link inside the image_map DIV, and the tip containers
    // after it.
    const auto part = [&](int32_t n) {
        asking->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kImageMap, n, nullptr);
        if (asking == this) writeImageMapPart(n);
    };
    part(0);
    PX_STD::print("</style>");
    PX_STD::print("<DIV class=\"image_map\">");
    part(1);
    PX_STD::print("</DIV>");
    part(2);
    return true;
}

void PX_View_Hotspot::draw(PX_Context* context) {
    // The background slot can be empty when the skin has no such graphic.
    if (context && graphics[0]) graphics[0]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
}
