/*
 * Builds composite views. A view draws its children layer by layer into four off-screen images:
 * each layer takes the children whose layer-mask bit is set, is masked, faded and given its
 * effects, and is blended into the result. draw copies the result to the screen, and a linked
 * PX_CompositeGraphic shows the same image elsewhere. Layer settings come from skin PROPERTY lines
 * through setProperty and go back out through writeControl. The inspector rows are bound to the
 * fields of the current layer.
 */
#include "PX_View/controls/PX_CompositeView.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/controls/PX_CompositeGraphic.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kFloatKinds[] = {k_float};
constexpr PX_PortDefinition kPorts[] = {{0, "Anim", 1, kFloatKinds}};
constexpr char kColourNames[][32] = {"CompositeViewBackground", "Text", "Highlight"};
constexpr char kGraphicNames[][32] = {"Alpha", "Shape"};
constexpr int kLineSize = 256;
// Names for the eye field's values 0 and 1; the empty name ends the list, as indexOf requires.
constexpr char kEyeNames[][32] = {"*", "-", ""};
// The six flags of a layer in the order the skin writes them.
constexpr struct {
    const char* name;
    bool PX_CompositeLayer::*flag;
} kLayerFlags[] = {
    {"enable_baseplane_shadow", &PX_CompositeLayer::enable_baseplane_shadow},
    {"enable_diffuse", &PX_CompositeLayer::enable_diffuse},
    {"enable_specular", &PX_CompositeLayer::enable_specular},
    {"enable_opacity", &PX_CompositeLayer::enable_opacity},
    {"enable_reflection", &PX_CompositeLayer::enable_reflection},
    {"enable_cast_object_shadow", &PX_CompositeLayer::enable_cast_object_shadow},
};

// The item goes in the high 16 bits and the kind in the low 16; performMenuCommand splits them
// again. Item 2 of kind 5 gives 131077.
constexpr int32_t menuValue(int32_t item, int32_t kind) {
    return item * 65536 + kind;
}

// The index of the value among the names (ended by an empty name); -1 when missing.
int32_t indexOf(const char (*names)[32], const char* value) {
    for (int32_t i = 0; names[i][0] != '\0'; ++i)
        if (std::strcmp(names[i], value) == 0) return i;
    return -1;
}

// The value as a decimal integer held to the int32 range; 0 for a value that is no number.
int32_t readInteger(const char* value) {
    // strtoll gives 0 for "abc"; "99999999999" is held to INT32_MAX.
    const long long v = std::strtoll(value, nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// "FX_<k>_type" (parameter 0) and "FX_<k>_param_<j>" (parameter j), k and j single digits; false for
// any other name.
bool parseEffectProperty(const char* text, int32_t& slot, int32_t& parameter) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (std::strncmp(text, "FX_", 3) != 0 || !digit(text[3]) || text[4] != '_') return false;
    slot = text[3] - '0';
    if (std::strcmp(text + 5, "type") == 0) {
        parameter = 0;
        return true;
    }
    if (std::strncmp(text + 5, "param_", 6) == 0 && digit(text[11]) && text[12] == '\0') {
        parameter = text[11] == '0' ? -1 : text[11] - '0'; // "param_0" names no parameter
        return true;
    }
    return false;
}

struct EffectNameList {
    char names[PX_CompositeView::kNumEffects + 1][32];
};

// Built at compile time from kEffects, taking up to 16 characters of each name. The extra row
// stays all zero and ends the list for indexOf.
constexpr EffectNameList makeEffectNames() {
    EffectNameList list{};
    for (int32_t i = 0; i < PX_CompositeView::kNumEffects; ++i)
        for (int32_t c = 0; c < 16 && PX_CompositeView::kEffects[i].name[c] != '\0'; ++c)
            list.names[i][c] = PX_CompositeView::kEffects[i].name[c];
    return list;
}

} // namespace

// The index is the mask mode value, and the empty name ends the list.
const char PX_CompositeView::kMaskModeNames[kNumMaskModes + 1][32] = {
    "normal", "masked", "behind", "mask only", "intersect", "cut out", ""};

const char (*PX_CompositeView::effectNames())[32] {
    // Built once, and shared as the name list of the effect fields.
    static constexpr EffectNameList kList = makeEffectNames();
    return kList.names;
}

const PX_CompositeEffect* PX_CompositeView::findEffect(int32_t type) {
    // Null for any type outside the table.
    return type >= 0 && type < kNumEffects ? &kEffects[type] : nullptr;
}

PX_CompositeView::PX_CompositeView(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "CompositeView %d", serialNumber);
    clipsChildrenFlag = true;
    // A new view has one layer.
    numLayers = 1;
    for (int32_t i = 0; i < kMaxLayers; ++i) PX_STD::Sprintf(layers[i].name, "Layer %d", i + 1);
    init(0, 1, kPorts, 0, nullptr, 3, kColourNames, 2, kGraphicNames, true);
    // Colour slot 1 falls back to the manager's "black" when no colour was given for it.
    if (!getColour(1) && viewMan) setColour(viewMan->findColour("black"), 1);
    if (viewMan) {
        // All four images take the view's bounds; any of them may be null.
        resultImage = viewMan->createContext(&bounds);
        layerImage = viewMan->createContext(&bounds);
        scratchImage = viewMan->createContext(&bounds);
        maskImage = viewMan->createContext(&bounds);
    }
    if (resultImage) {
        // What the composite graphic shows until the view renders.
        resultImage->setPaintColour(0.5f, 0.5f, 0.5f, 1.0f);
        resultImage->setFontSize(40.0f);
        resultImage->drawText("Hello World",
                              {0.0f, 0.0f, static_cast<float>(resultImage->getWidth()),
                               static_cast<float>(resultImage->getHeight())},
                              1, true);
    }
}

PX_CompositeView::~PX_CompositeView() {
    // Unlinks the graphic first, so a graphic that outlives the view draws nothing.
    if (compositeGraphic) compositeGraphic->setView(nullptr);
    compositeGraphic = nullptr;
    delete resultImage;
    delete layerImage;
    delete scratchImage;
    delete maskImage;
}

PX_ViewControl* PX_CompositeView::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_CompositeView(viewManager, rect);
}

const PX_ControlPrototype* PX_CompositeView::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("CompositeView");
}

void PX_CompositeView::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // The buffer pointer tells which text entry ended: only the one the "add Composite Graphic"
    // item started writes into compositeGraphicName.
    if (message == PX_ViewMsg::kTextEntryDone && pointer == compositeGraphicName && !compositeGraphic) {
        PX_STD::print("we gotta create a CompositeGrphic!");
        attachCompositeGraphic();
    } else if (message == PX_ViewMsg::kInspectorField) {
        // Re-selecting the current layer broadcasts the switch again, then rebinds the inspector
        // and redraws the view.
        setLayer(currentLayer);
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- mouse ---------------------------------------------------------------------------------------

void PX_CompositeView::mouseDoubleClick(PX_Point, int32_t) {
    PX_STD::print("YEAH... doubleclick!!!\n");
}

bool PX_CompositeView::mouseDown(PX_Point point, int32_t modifiers) {
    PX_ViewControl* parentControl = asControl(parent);
    // Presses are handed to the parent; forwardingMouse remembers whether the parent took this
    // one, so the drag and the release follow the press.
    forwardingMouse = parentControl && parentControl->mouseDown(point, modifiers);
    return forwardingMouse;
}

void PX_CompositeView::mouseDrag(PX_Point point) {
    if (PX_ViewControl* parentControl = asControl(parent); parentControl && forwardingMouse)
        parentControl->mouseDrag(point);
}

void PX_CompositeView::mouseUp(PX_Point point) {
    if (PX_ViewControl* parentControl = asControl(parent); parentControl && forwardingMouse)
        parentControl->mouseUp(point);
    // Cleared on every release, so the next press decides again.
    forwardingMouse = false;
}

//--- menus ---------------------------------------------------------------------------------------

bool PX_CompositeView::buildEditMenu(PX_Point point, bool show) {
    // With show set, the menu is opened here under the view's name. The base then adds its own
    // items without showing, and the view's items follow.
    if (!viewMan) return false;
    if (show) {
        viewMan->beginMenu(this, point, kMenuOwner);
        viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    }
    PX_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    char rename[64];
    PX_STD::Sprintf(rename, "rename %s", layers[currentLayer].name);
    viewMan->addMenuItem(0, menuValue(kRenameItem, kOwnCommand), rename, 0, PX_MenuFlag::kOwnedText, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    viewMan->addMenuItem(0, menuValue(kShadowItem, kOwnCommand), "hasShadow", 0,
                         PX_MenuFlag::kCheckable | (shadowFlag ? PX_MenuFlag::kChecked : 0u), nullptr);
    if (!compositeGraphic)
        viewMan->addMenuItem(0, menuValue(kAddGraphicItem, kOwnCommand), "add Composite Graphic", 0, 0,
                             nullptr);
    // When the caller opened the menu, true means the items were added and the caller shows it.
    return show ? viewMan->showMenu(0) : true;
}

bool PX_CompositeView::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // Chosen 0 is no choice, and counts as handled.
    if (chosen == 0) return true;
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Only items of this owner with the kind kOwnCommand are decoded here; every other item goes
    // to the base class.
    if (record && owner == kMenuOwner && (record->value & 0xFFFF) == kOwnCommand) {
        switch ((record->value >> 16) & 0xFFFF) {
        case kRenameItem:
            // The text entry writes straight into the current layer's name.
            if (viewMan) viewMan->beginTextInput(this, kNameSize, layers[currentLayer].name, 0, false);
            return true;
        case kShadowItem:
            shadowFlag = !shadowFlag;
            return true;
        case kAddGraphicItem:
            // The entry fills compositeGraphicName; receive attaches the graphic when it ends.
            if (viewMan) viewMan->beginTextInput(this, kNameSize, compositeGraphicName, 0, false);
            return true;
        default:
            break;
        }
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

//--- layers --------------------------------------------------------------------------------------

void PX_CompositeView::addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) {
    // -1 means the bit of the current layer: with currentLayer 2 the mask is 4.
    if (childLayerMask == -1) childLayerMask = 1 << currentLayer;
    PX_ViewControl::addControl(child, childLayerMask, offsetByParent);
    // A child added to a hidden view is hidden as well.
    if (child && !visible) child->setVisible(false, -1, false);
}

void PX_CompositeView::setLayer(int32_t n) {
    // Only the layers that exist can be selected, not every slot up to kMaxLayers.
    if (n < 0 || n >= numLayers) {
        PX_STD::print("%s: there is no layer %d (%d layers)", name, n, static_cast<int32_t>(numLayers));
        return;
    }
    currentLayer = static_cast<uint8_t>(n);
    // Tells the controls (type bit 0x800) which layer is now shown.
    broadcast(0x800, PX_ViewMsg::kLayerSwitched, n, nullptr);
    updateInspector();
    invalidate();
}

const char* PX_CompositeView::getLayerName(int32_t n) {
    return n >= 0 && n < numLayers ? layers[n].name : nullptr;
}

void PX_CompositeView::createLayer(const char*) {
    if (numLayers >= kMaxLayers) {
        PX_STD::print("%s: no room for a layer beyond %d", name, kMaxLayers);
        return;
    }
    // The new layer is the next slot after the existing ones, and it is selected at once.
    const int32_t added = numLayers;
    numLayers = static_cast<uint8_t>(numLayers + 1);
    setLayer(added);
    updateInspector();
}

//--- drawing -------------------------------------------------------------------------------------

void PX_CompositeView::placeImage(PX_Context* image, bool drawnInto) const {
    // The negative origin maps the view's top-left to pixel 0, 0: with bounds.x = 100, drawing at
    // editor x 100 lands at pixel 0.
    image->setOrigin(-bounds.x, -bounds.y);
    // Controls draw into the layer image in editor coordinates; the AGG context places its own
    // drawing by its bounds position rather than the origin. The other images only take pixels
    // and keep their bounds at 0, 0, where both kinds of clip agree.
    auto* agg = drawnInto ? dynamic_cast<PX_AGG_Context*>(image) : nullptr;
    if (agg && (agg->getBounds().x != bounds.x || agg->getBounds().y != bounds.y))
        agg->setBounds({bounds.x, bounds.y, static_cast<float>(image->getWidth()),
                        static_cast<float>(image->getHeight())});
    image->clear();
}

void PX_CompositeView::renderLayers() {
    // Nothing renders until all the images exist.
    if (!hasImages()) return;
    // The result and the mask are cleared once per render. The mask carries over between layers,
    // so a layer can be masked by the ones before it.
    placeImage(resultImage, false);
    placeImage(maskImage, false);
    for (int32_t i = 0; i < numLayers; ++i) {
        if (layers[i].hidden != 0) continue;
        // The layer and scratch images start empty for each layer.
        placeImage(layerImage, true);
        placeImage(scratchImage, false);
        renderLayer(i);
    }
}

void PX_CompositeView::renderLayer(int32_t i) {
    // Range-checked against kMaxLayers, so any slot can be rendered, not only the first numLayers.
    if (!hasImages() || i < 0 || i >= kMaxLayers) return;
    const PX_CompositeLayer& L = layers[i];
    // Opacity is a percentage; 0 skips the layer, and 40 gives a = 0.4.
    if (L.opacity == 0) return;
    const float a = static_cast<float>(L.opacity) * 0.01f;
    for (PX_ViewControl* child = asControl(firstChild); child; child = asControl(child->next))
        if ((static_cast<uint32_t>(child->getLayerMask()) >> i) & 1u) child->drawTree(layerImage, false);
    if (L.maskMode == kIntersect || L.maskMode == kCutOut)
        layerImage->maskWith(maskImage, a, L.maskMode == kCutOut);
    applyLayerEffects(i);
    if (L.opacity != 100 || L.maskMode != kNormal) {
        // Layer 0 has no earlier mask, so masked and behind only fade it there; normal layers are
        // faded in the same way.
        if (L.maskMode == kNormal || i == 0) {
            if (a < 1.0f) layerImage->fade(a);
        } else if (L.maskMode == kMasked || L.maskMode == kBehind) {
            layerImage->maskWith(maskImage, a, L.maskMode == kBehind);
        }
    }
    // Normal and mask-only layers leave their alpha in the mask for the layers after them.
    if (L.maskMode == kNormal || L.maskMode == kMaskOnly) maskImage->alphaToGrey(layerImage);
    // A mask-only layer shapes the mask and never appears in the result.
    if (L.maskMode != kMaskOnly) layerImage->PX_Context::drawContext(resultImage, bounds, L.blendMode);
}

void PX_CompositeView::draw(PX_Context* context) {
    // Set on every draw, so timer announces the new image even when nothing is drawn.
    redrawPending = true;
    if (!resultImage || !context) return;
    const float s = context->getScale();
    // The view's position and the image size are both scaled, so at scale 2 a view at x = 10 is
    // drawn at 20.
    resultImage->PX_Context::drawContext(context,
                                         {bounds.x * s, bounds.y * s,
                                          static_cast<float>(resultImage->getWidth()) * s,
                                          static_cast<float>(resultImage->getHeight()) * s},
                                         0);
}

void PX_CompositeView::drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                                  bool withSiblings) {
    if (!context || !rect) return;
    if (isVisible(true)) {
        PX_ViewControl* child = asControl(firstChild);
        // The layers are rendered only when the view meets the area to be redrawn.
        if (bounds.meets(*rect)) {
            renderLayers();
            if (drawSelf) draw(context);
            if (drawOverlay) drawEditOverlay(context);
            // The children are in the result already: they draw their design overlays only.
            if (child) child->drawInRect(context, rect, false, drawOverlay, true);
            if (drawOverlay) drawLock(context);
        } else if (child && (flags & PX_ControlFlag::kEditMode) != 0) {
            child->drawInRect(context, rect, drawSelf, drawOverlay, true);
        }
    }
    // Each sibling is drawn with withSiblings false, so no sibling walks the list again.
    for (PX_ViewControl* sibling = withSiblings ? asControl(next) : nullptr; sibling;
         sibling = asControl(sibling->next))
        sibling->drawInRect(context, rect, drawSelf, drawOverlay, false);
}

void PX_CompositeView::timer() {
    if (!redrawPending) return;
    // Once per draw, the controls hear that the composite graphic changed, so they redraw what
    // shows it.
    if (compositeGraphic)
        broadcast(0x800, PX_ViewMsg::kGraphicChanged, 0, static_cast<PX_Graphic*>(compositeGraphic));
    redrawPending = false;
}

void PX_CompositeView::layout() {
    // Skin sizes are untrusted: a side no image can have leaves the images as they are.
    const auto fits = [](float side) {
        return side >= 0.0f && side <= static_cast<float>(PX_Context::kMaxSide);
    };
    if (!fits(bounds.w) || !fits(bounds.h)) {
        PX_STD::print("%s: no images of %f x %f", name, static_cast<double>(bounds.w),
                      static_cast<double>(bounds.h));
        return;
    }
    // The sides are truncated: 120.7 gives 120.
    const auto w = static_cast<int32_t>(bounds.w), h = static_cast<int32_t>(bounds.h);
    // A view that had no area when it was made gets its images once it has one.
    PX_Context** images[] = {&resultImage, &layerImage, &scratchImage, &maskImage};
    bool made = false;
    for (PX_Context** image : images)
        if (!*image && viewMan) {
            *image = viewMan->createContext(&bounds);
            // made is true when any image is made now, which forces the resize and the attach
            // below.
            made = made || *image;
        }
    // Nothing is done when no image was made and the result image already has the size.
    if (!made && resultImage && resultImage->getWidth() == w && resultImage->getHeight() == h) return;
    for (PX_Context** image : images)
        if (*image) (*image)->setSize(w, h);
    // Runs on every layout that gets past the check above, so a view with images has a graphic
    // even without a name.
    attachCompositeGraphic();
}

//--- the composite graphic -----------------------------------------------------------------------

void PX_CompositeView::attachCompositeGraphic() {
    // With no name, or a name no graphic has, a new graphic is made and added to the manager's
    // list.
    if (!compositeGraphic) {
        PX_Graphic* found =
            compositeGraphicName[0] != '\0' && viewMan ? viewMan->findGraphic(compositeGraphicName) : nullptr;
        if (found) {
            auto* graphic = dynamic_cast<PX_CompositeGraphic*>(found);
            // A graphic of another kind, or one already linked to another view, is refused, and
            // the view keeps no graphic.
            if (!graphic || (graphic->getView() && graphic->getView() != this)) {
                PX_STD::print("%s: the graphic '%s' is %s, not taken", name, compositeGraphicName,
                              graphic ? "another view's" : "no composite graphic");
                return;
            }
            compositeGraphic = graphic;
        } else {
            compositeGraphic = new PX_CompositeGraphic(viewMan, 0);
            if (viewMan) viewMan->addGraphic(compositeGraphic);
        }
    }
    // A graphic that is already linked still takes the current name and size.
    compositeGraphic->setName(compositeGraphicName);
    compositeGraphic->setView(this);
    compositeGraphic->setWidth(bounds.w);
    compositeGraphic->setHeight(bounds.h);
}

//--- skin lines ----------------------------------------------------------------------------------

void PX_CompositeView::writeControl(PX_VirtualFile* writer) {
    // The base lines are written first; the layer lines follow only for a control with a
    // prototype.
    PX_ViewControl::writeControl(writer);
    if (!writer || !getPrototype()) return;
    const char(*blendNames)[32] = kBlendModeNames;
    for (int32_t id = 0; id < numLayers; ++id) {
        const PX_CompositeLayer& L = layers[id];
        writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='layer' id='%d' value='%s'", name, id,
                        L.name);
        // Only the values setProperty takes are written: blend modes 1 to kColour, mask modes
        // above 0, effects other than none, and depths above 0.
        if (L.blendMode > 0 && L.blendMode <= PX_Pixel::kColour)
            writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='BlendMode' id='%d' value='%s'", name,
                            id, blendNames[L.blendMode]);
        if (L.maskMode > 0 && L.maskMode < kNumMaskModes)
            writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='MaskMode' id='%d' value='%s'", name, id,
                            kMaskModeNames[L.maskMode]);
        for (int32_t k = 0; k < PX_CompositeLayer::kNumEffectSlots; ++k) {
            const PX_CompositeEffect* effect = findEffect(L.fxType[k]);
            if (!effect || effect->type == kNone) continue;
            writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='FX_%d_type' id='%d' value='%s'", name,
                            k, id, effect->name);
            // Parameters are written from 1, as parseEffectProperty reads them: the first one is
            // "FX_k_param_1".
            for (int32_t j = 0; j < PX_CompositeLayer::kNumEffectParameters; ++j)
                writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='FX_%d_param_%d' id='%d' value='%d'",
                                name, k, j + 1, id, L.fxParam[k][j]);
        }
        if (L.rayDepth != 0)
            writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='rayDepth' id='%d' value='%d'", name, id,
                            L.rayDepth);
        if (L.oversampling != 0)
            writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='oversampling' id='%d' value='%d'", name,
                            id, L.oversampling);
        // Only flags that are set are written, since a skin line can only set a flag.
        for (const auto& flag : kLayerFlags)
            if (L.*flag.flag)
                writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='%s' id='%d' value='YES'", name,
                                flag.name, id);
    }
    if (compositeGraphic)
        writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='CompositeGraphic' id='0' value='%s'", name,
                        compositeGraphic->getName());
}

bool PX_CompositeView::layerIdFits(const char* propertyName, int32_t id) const {
    // Checked against kMaxLayers rather than numLayers, so a skin may name any slot; a "layer"
    // line then raises the count.
    if (id >= 0 && id < kMaxLayers) return true;
    PX_STD::print("%s: property %s for layer %d refused (layers 0 to %d)", name, propertyName, id,
                  kMaxLayers - 1);
    return false;
}

void PX_CompositeView::copyName(char* to, const char* value, const char* what) const {
    const std::size_t length = std::strlen(value);
    if (length >= kNameSize) PX_STD::print("%s: %s cut to %d characters", name, what, kNameSize - 1);
    // The name is cut to fit: with kNameSize 32, a 40-character value keeps 31 characters and the
    // terminator.
    const std::size_t take = length < kNameSize ? length : kNameSize - 1;
    std::memcpy(to, value, take);
    to[take] = '\0';
}

void PX_CompositeView::setProperty(const char* propertyName, int32_t id, const char* value) {
    // The base class sees every property first; names that are not per-layer stop after it.
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    if (std::strcmp(propertyName, "CompositeGraphic") == 0) {
        copyName(compositeGraphicName, value, "graphic name");
        attachCompositeGraphic();
        return;
    }
    int32_t slot = -1, parameter = 0;
    const bool isEffect = parseEffectProperty(propertyName, slot, parameter);
    const bool isType = isEffect && parameter == 0;
    const bool isParameter = isEffect && parameter != 0;
    const bool isFlag = [&] {
        for (const auto& flag : kLayerFlags)
            if (std::strcmp(propertyName, flag.name) == 0) return true;
        return false;
    }();
    const bool perLayer =
        isType || isParameter || isFlag || std::strcmp(propertyName, "layer") == 0 ||
        std::strcmp(propertyName, "BlendMode") == 0 || std::strcmp(propertyName, "MaskMode") == 0 ||
        std::strcmp(propertyName, "rayDepth") == 0 || std::strcmp(propertyName, "oversampling") == 0;
    if (!perLayer) return;
    if (!layerIdFits(propertyName, id)) return;
    PX_CompositeLayer& L = layers[id];
    // A value naming nothing leaves the start value, which is what the writer leaves out.
    const auto chosen = [&](const char(*names)[32], int32_t first) {
        const int32_t index = indexOf(names, value);
        if (index < 0) PX_STD::print("%s: %s '%s' names nothing, ignored", name, propertyName, value);
        // An index below first counts as no match, without a message; with first = 1, entry 0 of
        // the list is never stored.
        return index >= first ? index : -1;
    };
    if (std::strcmp(propertyName, "layer") == 0) {
        copyName(L.name, value, "layer name");
        // A layer beyond the count raises it: id 3 with one layer gives four layers.
        if (id >= numLayers) numLayers = static_cast<uint8_t>(id + 1);
    } else if (std::strcmp(propertyName, "BlendMode") == 0) {
        if (const int32_t index = chosen(kBlendModeNames, 1); index > 0) L.blendMode = index;
    } else if (std::strcmp(propertyName, "MaskMode") == 0) {
        if (const int32_t index = chosen(kMaskModeNames, 1); index > 0) L.maskMode = index;
    } else if (std::strcmp(propertyName, "rayDepth") == 0 || std::strcmp(propertyName, "oversampling") == 0) {
        const int32_t v = readInteger(value);
        // The first letter tells rayDepth from oversampling; values of 0 or below are ignored.
        if (v > 0) (propertyName[0] == 'r' ? L.rayDepth : L.oversampling) = v;
    } else if (isType || isParameter) {
        // The slot must fit the layer, and a parameter must be 1 to kNumEffectParameters; the -1
        // that "param_0" gives is refused here.
        if (slot >= PX_CompositeLayer::kNumEffectSlots ||
            (isParameter && (parameter < 1 || parameter > PX_CompositeLayer::kNumEffectParameters))) {
            PX_STD::print("%s: there is no effect property %s", name, propertyName);
            return;
        }
        if (isType) {
            // Index 0, no effect, is never stored.
            if (const int32_t index = chosen(effectNames(), 1); index >= 1) L.fxType[slot] = index;
        } else if (const int32_t v = readInteger(value); v >= 1) {
            L.fxParam[slot][parameter - 1] = v;
        }
    } else {
        // Flags are only set, never cleared, by a skin line.
        for (const auto& flag : kLayerFlags)
            if (std::strcmp(propertyName, flag.name) == 0) L.*flag.flag = true;
    }
}

//--- inspector -----------------------------------------------------------------------------------

PX_ViewControl* PX_CompositeView::inspectorRow(PX_ViewControl* root, const char* rowName,
                                               PX_ViewControl* rowTemplate) {
    // A row with the name is reused; otherwise the template is cloned into its own parent, renamed
    // and given layer mask 1. Null when neither exists.
    if (auto* found = asControl(root->findByName32(rowName))) return found;
    if (!rowTemplate) return nullptr;
    PX_ViewControl* copy = rowTemplate->clone(false, asControl(rowTemplate->parent), 0.0f, 0.0f);
    if (!copy) return nullptr;
    copy->setName(rowName);
    copy->setLayerMask(1);
    return copy;
}

void PX_CompositeView::bindLayerRows(PX_ViewControl* root, PX_ViewControl* rack) {
    // The pane of layer 1 is the template for the rows of the later layers.
    auto* paneTemplate = asControl(root->findByName32("*i*CompLayer_Pane1"));
    char rowName[32];
    const auto isField = [](const PX_ViewControl* c) {
        const PX_ControlPrototype* type = c ? c->getPrototype() : nullptr;
        return type && std::strcmp(type->name, "EditMenus") == 0;
    };
    // Rows are numbered from 1 and bound to layer i - 1.
    for (int32_t i = 1; i <= numLayers; ++i) {
        if (rack)
            if (const char* unit = rack->getLayerName(i - 1))
                rack->receive(this, PX_ViewMsg::kUnitSwitched, 1, const_cast<char*>(unit));
        PX_STD::Sprintf(rowName, "*i*CompLayer_Pane%d", i);
        if (!root->findByName32(rowName) && paneTemplate) {
            PX_ViewControl* pane = inspectorRow(root, rowName, paneTemplate);
            PX_ViewControl* selector = pane ? asControl(pane->firstChild) : nullptr;
            // The new pane is named only when its first child and that child's next are both
            // "EditMenus" fields: the selector and the eye.
            if (isField(selector)) {
                PX_STD::Sprintf(rowName, "*i*Comp_LayerSelector%d", i);
                selector->setName(rowName);
                auto* eye = asControl(selector->next);
                if (isField(eye)) {
                    PX_STD::Sprintf(rowName, "*i*CompLayer_Eye%d", i);
                    eye->setName(rowName);
                } else {
                    PX_STD::print("can't set up next of %s", pane->getName());
                    const PX_ControlPrototype* type = eye ? eye->getPrototype() : nullptr;
                    if (type)
                        PX_STD::print("getControlTypeInfo says %s", type->name);
                    else
                        PX_STD::print("it's NULL");
                }
            }
        }
        PX_STD::Sprintf(rowName, "*i*Comp_LayerSelector%d", i);
        if (auto* row = dynamic_cast<PX_InspectorRow*>(root->findByName32(rowName)))
            row->bindLayer(this, i - 1);
        PX_STD::Sprintf(rowName, "*i*CompLayer_Eye%d", i);
        if (auto* eye = asControl(root->findByName32(rowName)))
            eye->bindNumber(this, "", &layers[i - 1].hidden, kEyeNames, 0, 1);
    }
    if (rack)
        for (int32_t i = numLayers; i < kMaxLayers; ++i)
            if (const char* unit = rack->getLayerName(i))
                rack->receive(this, PX_ViewMsg::kUnitSwitched, 0, const_cast<char*>(unit));
}

void PX_CompositeView::bindEffectRows(PX_ViewControl* root) {
    PX_CompositeLayer& L = layers[currentLayer];
    auto* effectTemplate = asControl(root->findByName32("*i*CompFX1"));
    auto* parameterTemplate = asControl(root->findByName32("*i*CompFX1_P1"));
    auto* labelTemplate = asControl(root->findByName32("*Label_FX1_1"));
    const float firstY = effectTemplate ? effectTemplate->bounds.y : 0.0f;
    // The pitch is the gap between the effect template and its first parameter row. With the
    // template at y = 40 and the parameter row at 60, rows go to 40, 60, 80 and so on.
    const float pitch =
        effectTemplate && parameterTemplate ? parameterTemplate->bounds.y - effectTemplate->bounds.y : 0.0f;
    PX_ViewControl* effectPane = effectTemplate ? asControl(effectTemplate->parent) : nullptr;
    if (effectPane) effectPane->invalidate();
    const auto placeAt = [](PX_ViewControl* control, float y) {
        control->setLayerMask(1);
        control->moveBy(0.0f, y - control->bounds.y, false, false);
    };
    int32_t counter = 0;
    char rowName[32];
    for (int32_t k = 1; k <= PX_CompositeLayer::kNumEffectSlots; ++k) {
        PX_STD::Sprintf(rowName, "*i*CompFX%d", k);
        // counter counts the rows already placed, so each row goes below the last one.
        const float rowY = firstY + static_cast<float>(counter) * pitch;
        if (PX_ViewControl* field = inspectorRow(root, rowName, effectTemplate)) {
            field->bindNumber(this, "FX", &L.fxType[k - 1], effectNames(), 0, kNumEffects - 1);
            placeAt(field, rowY);
            ++counter;
        }
        const PX_CompositeEffect* effect = findEffect(L.fxType[k - 1]);
        const int32_t shown = effect ? effect->count : 0;
        for (int32_t j = 1; j <= PX_CompositeLayer::kNumEffectParameters; ++j) {
            char labelName[32];
            PX_STD::Sprintf(labelName, "*Label_FX%d_%d", k, j);
            PX_STD::Sprintf(rowName, "*i*CompFX%d_P%d", k, j);
            // Parameters beyond the effect's count get mask 4 instead of the 1 the placed rows
            // get; no effect means none are placed.
            if (j > shown) {
                if (auto* label = asControl(root->findByName32(labelName))) label->setLayerMask(4);
                if (auto* field = asControl(root->findByName32(rowName))) field->setLayerMask(4);
                continue;
            }
            const float y = firstY + static_cast<float>(counter) * pitch;
            if (PX_ViewControl* label = inspectorRow(root, labelName, labelTemplate)) {
                if (auto* caption = dynamic_cast<PX_CaptionLabel*>(label))
                    caption->setText(effect->parameters[j - 1]);
                placeAt(label, y);
            }
            if (PX_ViewControl* field = inspectorRow(root, rowName, parameterTemplate)) {
                field->bindNumber(this, "FXP1", &L.fxParam[k - 1][j - 1], nullptr, 0, 100);
                placeAt(field, y);
                ++counter;
            }
        }
    }
    if (effectTemplate && effectPane) {
        // The pane reaches 28 below the last placed row. With 3 rows, pitch 20, template y 40 and
        // pane y 30, the height is 2 × 20 + 40 + 28 − 30 = 78.
        effectPane->bounds.h =
            static_cast<float>(counter - 1) * pitch + effectTemplate->bounds.y + 28.0f - effectPane->bounds.y;
        if (effectPane->isVisible(false)) effectPane->setVisible(true, -1, false);
    }
}

void PX_CompositeView::updateInspector() {
    // After the base rows, every row is found by name and bound to the fields of the current
    // layer, so selecting a layer rebinds them all.
    PX_ViewControl::updateInspector();
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (!root) return;
    auto* rack = asControl(root->findByName32("*i*Comp_LayerRack"));
    if (rack) rack->invalidate();
    bindLayerRows(root, rack);
    PX_CompositeLayer& L = layers[currentLayer];
    if (auto* row = dynamic_cast<PX_InspectorRow*>(root->findByName32("*i*CompLayerName")))
        row->bindText(this, L.name, kNameSize, nullptr);
    if (auto* row = asControl(root->findByName32("*i*CompLayerBlend")))
        row->bindNumber(this, "TransferMode", &L.blendMode, kBlendModeNames, 0, kInspectorBlendMaximum);
    if (auto* row = asControl(root->findByName32("*i*CompLayerAlpha")))
        row->bindNumber(this, "Alpha", &L.opacity, nullptr, 0, 100);
    if (auto* row = asControl(root->findByName32("*i*CompLayerMask")))
        row->bindNumber(this, "Mask", &L.maskMode, kMaskModeNames, 0, kNumMaskModes - 1);
    bindEffectRows(root);
}
