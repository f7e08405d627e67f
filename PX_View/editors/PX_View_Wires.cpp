// The jacks: mouse, menus, values, drawing and the raising of crossing cables. The boss's registry,
// texts and resequencing are in PX_View_WireBoss.cpp.
#include "PX_View/editors/PX_View_Wires.h"

#include "ObjectLibrary/PX_PreferenceDefinition.h"
#include "PX_Files/PX_SerializableDictionary.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ValueTextTable.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/editors/PX_WireTexts.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using PX_EditorHelpers::checkable;
using PX_EditorHelpers::menuValue;
using PX_EditorHelpers::nearest;
using PX_EditorHelpers::truncated;

namespace {

// Port 0 takes an integer parameter: the index of the chosen source. Ports 1 and 2 take the two
// text parameters that the boss binds.
constexpr int32_t kParamKinds[] = {k_integer};
constexpr int32_t kTextKinds[] = {static_cast<int32_t>(PX_ComplexType::kText)};
constexpr PX_PortDefinition kWireInPorts[] = {{0, "Wire Param", 1, kParamKinds},
                                              {1, "WireSeqText", 1, kTextKinds},
                                              {2, "WireColourText", 1, kTextKinds}};
// Colour slot names. Slot 2 of a Wire Out and slot 3 of a Wire In hold the cable colour
// (kOutWireSlot, kInWireSlot); slots 0 and 1 are drawn by drawJack.
constexpr char kWireOutColours[][32] = {"Ring", "Inner", "Wire"};
constexpr char kWireInColours[][32] = {"Ring", "Inner", "Outer", "Wire"};
constexpr char kWireGraphics[][32] = {"WirePlug"};
constexpr int32_t kOutWireSlot = 2;
constexpr int32_t kInWireSlot = 3;
// The length of "Wire@", the prefix that ties a Wire Out's name to a source name.
constexpr int32_t kNamePrefixLength = 5; // "Wire@"
// The provisional colour seed's first value (any large number; fixed so pictures are stable).
constexpr int32_t kFirstSeed = 0x5EED1234;

// Settings shared by every jack of the process through settings(): the drawing style, the colour
// counter and seed, and the flags of the current gesture.
struct WireSettings {
    PX_WireStyle style;
    int32_t colourCounter = 0;
    int32_t seed = kFirstSeed;
    // Set from mouseDown to mouseUp of any jack. receiveText and timer use it to hold back text
    // changes until the cable is dropped.
    bool gesture = false;
    bool cloning = false;
    bool newCable = false;
    PX_View_WireIn* lastMenuWire = nullptr;
    // Counts live Wire Ins, so the last destructor can release the shared replay context.
    int32_t liveWireIns = 0;
    // The context a cached cable is replayed through; made and used on the editor thread.
    std::unique_ptr<PX_Context> replay;
};

// A function-local static, created on first use rather than at load time.
WireSettings& settings() {
    static WireSettings s;
    return s;
}

// The name of a source's jack, cut as a control name is cut.
std::string jackName(const std::string& source) {
    std::string full = "Wire@" + source;
    if (full.size() > PX_GuiObject::kNameSize - 1) full.resize(PX_GuiObject::kNameSize - 1);
    return full;
}

// Looks the colour up by the name "WireC" followed by one more than the index that
// PX_WireTexts::colourIndex gives. Without a view manager the result is null.
PX_Colour* namedWireColour(PX_ViewMan* viewMan, int32_t index) {
    if (!viewMan) return nullptr;
    char colourName[24];
    std::snprintf(colourName, sizeof colourName, "WireC%d", PX_WireTexts::colourIndex(index) + 1);
    return viewMan->findColour(colourName);
}

// A missing colour is drawn as opaque mid grey.
PX_WireRGBA rgbaOf(const PX_Colour* colour) {
    if (!colour) return {0.5f, 0.5f, 0.5f, 1.0f};
    return {colour->red, colour->green, colour->blue, colour->alpha};
}

std::string indexText(int32_t index) {
    return std::to_string(index);
}

// Draws the plug: the graphic, the ring colour filled, the inner colour framed.
void drawJack(PX_ViewControl& jack, PX_Context* context) {
    if (!context) return;
    const PX_Rect& b = jack.bounds;
    if (PX_Graphic* plug = jack.getGraphic(0)) plug->draw(context, b, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (PX_Colour* ring = jack.getColour(0)) {
        context->setPaintColour(ring);
        context->fillRect(b);
    }
    if (PX_Colour* inner = jack.getColour(1)) {
        context->setPaintColour(inner);
        context->drawRect({b.x + 0.5f, b.y + 0.5f, b.w - 1.0f, b.h - 1.0f}, 1.0f);
    }
    // The third colour is only set as the paint colour; nothing is drawn with it here.
    if (PX_Colour* third = jack.getColour(2)) context->setPaintColour(third);
}

// The jacks' design menu up to their own items: the title when the jack opens it, the base's
// items, a separator.
void openJackMenu(PX_ViewControl& jack, PX_Point point, bool show) {
    // When beginEditMenu declines, no items are added.
    if (!jack.beginEditMenu(point, show)) return;
    // The qualified call adds the base's items without re-entering the jack's own buildEditMenu
    // override.
    jack.PX_ViewControl::buildEditMenu(point, false);
    jack.getViewMan()->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
}

PX_Point centre(const PX_Rect& r) {
    return {r.x + r.w / 2.0f, r.y + r.h / 2.0f};
}

float length(PX_Point v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

//=== Wire Out ===========================================================================================

PX_View_WireOut::PX_View_WireOut(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    // Lets the view manager create copies of this jack, which the clone menu of the Wire In relies
    // on.
    creator = &create;
    PX_STD::Sprintf(name, "WireOut %d", serialNumber);
    // A Wire Out has no ports: only its three colours and the plug graphic.
    init(0, 0, nullptr, 0, nullptr, 3, kWireOutColours, 1, kWireGraphics, false);
}

// Removes the jack from the overlay list, so the view manager keeps no pointer to it after it is
// gone.
PX_View_WireOut::~PX_View_WireOut() {
    if (viewMan) viewMan->removeOverlay(this);
}

PX_ViewControl* PX_View_WireOut::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_WireOut(viewManager, rect);
}

const PX_ControlPrototype* PX_View_WireOut::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Wire Out");
}

// Empty for a jack whose name lacks the "Wire@" prefix. Such a jack matches no source.
const char* PX_View_WireOut::sourceName() const {
    return std::strncmp(name, "Wire@", kNamePrefixLength) == 0 ? name + kNamePrefixLength : "";
}

void PX_View_WireOut::setWireColour(PX_Colour* colour) {
    setColour(colour, kOutWireSlot);
}

PX_Colour* PX_View_WireOut::getWireColour() const {
    return getColour(kOutWireSlot);
}

// The box around the straight move-all line, widened by the redraw margin on every side.
PX_Rect PX_View_WireOut::moveAllRect() const {
    return {std::min(startPoint.x, endPoint.x) - PX_WireDrawing::kRedrawMargin,
            std::min(startPoint.y, endPoint.y) - PX_WireDrawing::kRedrawMargin,
            std::fabs(endPoint.x - startPoint.x) + 2.0f * PX_WireDrawing::kRedrawMargin,
            std::fabs(endPoint.y - startPoint.y) + 2.0f * PX_WireDrawing::kRedrawMargin};
}

// With recompute false, only the old path's area is invalidated. mouseDrag calls it once with
// false and once with true, so both the old cable and the new cable are redrawn.
void PX_View_WireOut::updateWirePath(bool recompute) {
    if (recompute) previewCount = PX_WireDrawing::makeWirePath(preview, startPoint, endPoint);
    if (!viewMan || previewCount <= 0) return;
    const PX_Rect area = PX_WireDrawing::redrawRect(preview, previewCount);
    viewMan->invalidate(&area);
}

// The right button starts moving all of this jack's cables, drawn as a straight line. kCount with
// argument 0 is answered only by wires whose source is this jack, so count is their number. The
// left button starts a new cable with the next counter colour.
bool PX_View_WireOut::mouseDown(PX_Point point, int32_t modifiers) {
    settings().gesture = true;
    startPoint = centre(bounds);
    endPoint = point;
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        moveAll = true;
        int32_t count = 0;
        broadcast(kTypeViewControl, PX_WireMsg::kCount, 0, &count);
        PX_STD::print("numWires: %d", count);
    } else {
        colourIndex = PX_WireTexts::colourIndex(++settings().colourCounter);
        if (PX_Colour* colour = namedWireColour(viewMan, colourIndex)) setWireColour(colour);
        updateWirePath(true);
        invalidate();
    }
    // As an overlay, the cable is painted above the other controls for the length of the gesture.
    if (viewMan) viewMan->addOverlay(this, true, 0);
    return true;
}

void PX_View_WireOut::mouseDrag(PX_Point point) {
    if (moveAll) {
        PX_Rect area = moveAllRect();
        if (viewMan) viewMan->invalidate(&area);
        endPoint = point;
        area = moveAllRect();
        if (viewMan) viewMan->invalidate(&area);
        return;
    }
    updateWirePath(false);
    endPoint = point;
    updateWirePath(true);
}

// On a normal drag, dropping on a Wire In plugs it in: "WireUp!" with this jack's name sets its
// value, and "WireColor" gives it this cable's colour. On a move-all, every wire of this jack
// moves to the Wire Out under the mouse, or is unplugged when there is none.
void PX_View_WireOut::mouseUp(PX_Point point) {
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    PX_ViewControl* under = root ? root->getControlInPoint(point, false, nullptr) : nullptr;
    if (!moveAll) {
        updateWirePath(true);
        if (auto* wire = dynamic_cast<PX_View_WireIn*>(under)) {
            wire->setProperty("WireUp!", 0, name);
            wire->setProperty("WireColor", 0, indexText(colourIndex).c_str());
        }
    } else {
        const PX_Rect area = moveAllRect();
        if (viewMan) viewMan->invalidate(&area);
        auto* target = dynamic_cast<PX_View_WireOut*>(under);
        broadcast(kTypeViewControl, PX_WireMsg::kMoveAll, 0, target ? target->name : nullptr);
    }
    settings().gesture = false;
    if (viewMan) viewMan->addOverlay(this, false, 0);
    moveAll = false;
}

// Offers the sources of the Wire In whose source menu was opened last, leaving out those that
// already have a jack. Choosing one renames this jack.
bool PX_View_WireOut::buildEditMenu(PX_Point point, bool show) {
    if (!viewMan) return false;
    openJackMenu(*this, point, show);
    offeredNames.clear();
    PX_ViewControl* root = viewMan->getRootControl();
    if (const PX_View_WireIn* wire = settings().lastMenuWire) {
        for (const std::string& source : wire->getSourceNames()) {
            const std::string full = jackName(source);
            if (root && root->findByName(full.c_str()))
                PX_STD::print("%s already exists", full.c_str());
            else
                offeredNames.push_back(source);
        }
    }
    // The menu keeps the texts' pointers until it is shown: the list is complete before they are taken.
    for (const std::string& source : offeredNames)
        viewMan->addMenuItem(0, menuValue(kRenameItem, kItemKind), source.c_str(), 0, 0, nullptr);
    return show ? viewMan->showMenu(0) : true;
}

// menuValue packs the item kind into the low 16 bits and the item number into the high 16 bits.
// The record's text is the chosen source name.
bool PX_View_WireOut::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (owner == PX_MenuFlag::kDesignOwner && chosen > 0 && record && record->text &&
        (record->value & 0xFFFF) == kItemKind && ((record->value >> 16) & 0xFFFF) == kRenameItem) {
        const std::string full = jackName(record->text);
        PX_STD::print("%s", full.c_str());
        setName(full.c_str());
        invalidate();
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_WireOut::draw(PX_Context* context) {
    drawJack(*this, context);
}

// During a normal drag the curved preview is drawn. During a move-all, or before any preview
// exists, a straight line of kMoveAllWidth is drawn instead.
void PX_View_WireOut::paintInRect(PX_Context* context, const PX_Rect* rect) {
    if (!context || !rect) return;
    PX_Colour* colour = getWireColour();
    if (colour) context->setPaintColour(colour);
    if (!moveAll && previewCount > 0) {
        PX_WireDrawing::drawWire(*rect, context, preview, previewCount, rgbaOf(colour),
                                 PX_View_WireIn::style());
        return;
    }
    context->drawLine(startPoint, endPoint, kMoveAllWidth);
}

// Grows the bounds by whatever the jack is drawing at the moment, so the view manager repaints the
// whole cable.
PX_Rect PX_View_WireOut::getPaintBounds() const {
    PX_Rect area = bounds;
    if (moveAll)
        area.unite(moveAllRect());
    else if (previewCount > 0)
        area.unite(PX_WireDrawing::redrawRect(preview, previewCount));
    return area;
}

//=== Wire In: life and process-wide settings ===========================================================

const char PX_View_WireIn::kWeightNames[5][32] = {"thick", "slim", "line", "hair", "natural"};
const char PX_View_WireIn::kTransparencyNames[4][32] = {"solid", "see thru", "x-ray", "ghosted"};

// Each new Wire In shifts the shared seed right by 4 and adds 1. For example, 0x5EED1234 becomes
// 0x05EED124, so successive wires start with differing provisional colours.
PX_View_WireIn::PX_View_WireIn(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect), cache(std::make_unique<PX_WireCache>()) {
    creator = &create;
    PX_STD::Sprintf(name, "WireIn %d", serialNumber);
    init(0, 3, kWireInPorts, 0, nullptr, 4, kWireInColours, 1, kWireGraphics, false);
    WireSettings& s = settings();
    ++s.liveWireIns;
    // A provisional colour until the boss gives the stored one.
    s.seed = (s.seed >> 4) + 1;
    colourIndex = PX_WireTexts::colourIndex(s.seed);
    if (PX_Colour* colour = namedWireColour(viewMan, colourIndex)) setWireColour(colour);
}

// The painter thread is stopped before this cache's jobs are removed and the cache is freed. When
// the last Wire In goes, the shared replay context goes with it.
PX_View_WireIn::~PX_View_WireIn() {
    WireSettings& s = settings();
    if (s.lastMenuWire == this) s.lastMenuWire = nullptr;
    if (viewMan) viewMan->removeOverlay(this);
    // The paint thread may be drawing for this cache: it is joined before the cache goes.
    PX_WirePainter::stopWirePainter();
    PX_WirePainter::removePaintWireJobs(cache.get());
    cache.reset();
    if (--s.liveWireIns == 0) s.replay.reset();
}

PX_ViewControl* PX_View_WireIn::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_WireIn(viewManager, rect);
}

const PX_ControlPrototype* PX_View_WireIn::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Wire In");
}

PX_WireStyle& PX_View_WireIn::style() {
    return settings().style;
}

PX_View_WireIn* PX_View_WireIn::getLastMenuWire() {
    return settings().lastMenuWire;
}

bool PX_View_WireIn::isWireGestureActive() {
    return settings().gesture;
}

int32_t& PX_View_WireIn::colourCounter() {
    return settings().colourCounter;
}

int32_t& PX_View_WireIn::colourSeed() {
    return settings().seed;
}

void PX_View_WireIn::getPreferences(std::vector<const PX_PreferenceDefinition*>& definitions) {
    PX_PreferenceDefinition::appendWireInDefinitions(definitions);
}

// Adds four shading values to the base's properties. They point into the process-wide style, so
// editing them on one wire changes every wire. Each runs from 0 to 1 in steps of 0.01.
int32_t PX_View_WireIn::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    int32_t count = PX_ViewControl::getPropertyDescriptors(descriptors, room);
    PX_WireShading& shading = settings().style.shading;
    const struct {
        const char* name;
        float* member;
        float defaultValue;
    } rows[] = {{"AmbientLightOffset", &shading.ambientLightOffset, 0.05f},
                {"Roundness", &shading.roundness, 0.35f},
                {"LightNShadow", &shading.lightNShadow, 0.35f},
                {"HighLight", &shading.highLight, 0.18f}};
    for (const auto& row : rows) {
        PX_PropertyDescriptor d;
        d.type = PX_PropertyDescriptor::kFloat;
        std::snprintf(d.name, sizeof d.name, "%s", row.name);
        d.member = row.member;
        d.minValue = 0.0f;
        d.maxValue = 1.0f;
        d.defaultValue = row.defaultValue;
        d.step = 0.01f;
        count = PX_PropertyDescriptor::append(descriptors, count, room, d);
    }
    return count;
}

//=== Wire In: small helpers ==============================================================================

bool PX_View_WireIn::portBound(int32_t port) const {
    return port >= 0 && port < static_cast<int32_t>(ports.size()) &&
           ports[static_cast<size_t>(port)].parameter != nullptr;
}

// The value minus the minimum indexes the source names. Doing this in 64 bits keeps extreme values
// from overflowing. With a minimum of -1, value 2 gives index 3; values outside the list give an
// empty name.
std::string PX_View_WireIn::sourceNameOf(int32_t v) const {
    const int64_t k = static_cast<int64_t>(v) - minimum;
    return k >= 0 && k < static_cast<int64_t>(sourceNames.size()) ? sourceNames[static_cast<size_t>(k)] : "";
}

// The Wire Out named "Wire@" plus the source, found from the root control down. An empty name
// finds nothing.
PX_View_WireOut* PX_View_WireIn::findSourceJack(const std::string& sourceName) const {
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (!root || sourceName.empty()) return nullptr;
    return dynamic_cast<PX_View_WireOut*>(root->findByName(jackName(sourceName).c_str()));
}

PX_ViewControl* PX_View_WireIn::controlAt(PX_Point point) const {
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    return root ? root->getControlInPoint(point, false, nullptr) : nullptr;
}

PX_Colour* PX_View_WireIn::wireColourOf(int32_t index) const {
    return namedWireColour(viewMan, index);
}

PX_WireRGBA PX_View_WireIn::wireRGBA() const {
    return rgbaOf(getColour(kInWireSlot));
}

// A null control yields this wire's own centre.
PX_Point PX_View_WireIn::centreOf(const PX_ViewControl* control) const {
    return centre(control ? control->getBounds() : bounds);
}

void PX_View_WireIn::setWireColour(PX_Colour* colour) {
    setColour(colour, kInWireSlot);
}

// The index is folded by colourIndex first. If no colour of that name exists, the drawn colour
// stays as it was.
void PX_View_WireIn::setColourIndex(int32_t index) {
    colourIndex = PX_WireTexts::colourIndex(index);
    if (PX_Colour* colour = wireColourOf(colourIndex)) setWireColour(colour);
}

// Records the parameter's current value before a change, so the change can be undone. Nothing is
// recorded without a bound port 0.
void PX_View_WireIn::addParameterUndo() {
    if (viewMan && portBound(0))
        viewMan->addUndo(
            new PX_ViewControl_ParameterUndo(viewMan, ports[0].parameter, this, "Change Parameter"));
}

// Value 0 means unplugged. The null "WireColor" then removes the wire's entry from the boss's
// colour map.
void PX_View_WireIn::unplug() {
    addParameterUndo();
    if (portBound(0)) enterValue(0, 0.0f);
    setProperty("WireColor", 0, nullptr);
}

// Walks the predecessors of `predecessor`. Meeting `wire` means the new link would close a ring.
// Example: B is behind C and A is behind B; chaining C behind A walks A, B, C and finds C. The
// walk also stops as a ring after the registry size plus 256 steps.
bool PX_View_WireIn::closesRing(const PX_View_WireIn* wire, const PX_View_WireIn* predecessor) const {
    const size_t limit = (boss ? boss->registry.size() : 0) + 256;
    size_t steps = 0;
    for (const PX_View_WireIn* p = predecessor; p; p = p->chainPredecessor)
        if (p == wire || ++steps > limit) return true;
    return false;
}

void PX_View_WireIn::chainTo(PX_View_WireIn* predecessor) {
    if (predecessor && closesRing(this, predecessor)) {
        PX_STD::print("wire chain refused: %s behind %s would close a ring", name, predecessor->name);
        chainPredecessor = nullptr;
        return;
    }
    chainPredecessor = predecessor;
}

// An unknown or missing preference text leaves the style value unchanged. The result reports only
// whether the transparency matched.
bool PX_View_WireIn::readPreferences() {
    if (!viewMan) return false;
    const auto match = [](const char* text, const char(*names)[32], int32_t count, int32_t& index) {
        for (int32_t i = 0; text && i < count; ++i)
            if (std::strcmp(text, names[i]) == 0) {
                index = i;
                return true;
            }
        return false;
    };
    PX_WireStyle& s = style();
    match(viewMan->getPreference("Wire In", "WireWeight", 1), kWeightNames, 5, s.weight);
    return match(viewMan->getPreference("Wire In", "WireTransparency", 1), kTransparencyNames, 4,
                 s.transparency);
}

//=== Wire In: values ====================================================================================

void PX_View_WireIn::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    const int32_t number = port ? port->number() : -1;
    if (number == 0) {
        sourceNames.clear();
        if (info && portAccepts(port, info)) {
            PX_ValueTextTable texts;
            texts.build(getProvider(), info);
            for (int32_t k = 0; k < texts.keptCount(); ++k) sourceNames.emplace_back(texts.text(k));
            minimum = truncated(info->minValue);
            maximum = truncated(info->maxValue);
            defaultValue = truncated(info->defaultValue);
        }
    } else if (number == 1 && info && portAccepts(port, info)) {
        if (!bindTextBuffer(info, sequence)) return;
        setWantsTimer(true);
    } else if (number == 2 && info && portAccepts(port, info)) {
        PX_STD::print("wireColourMap initialized");
        if (!bindTextBuffer(info, colourMapBuffer)) return;
        colourMap = std::make_unique<PX_SerializableDictionary>(PX_WireTexts::kColourMapEntries);
    }
    PX_ViewControl::connectParameterPort(port, info);
}

// The parameter's maximum is the text's byte size and must lie between 1 and kMaxTextCapacity. A
// NaN fails both comparisons and is refused.
bool PX_View_WireIn::bindTextBuffer(const ParameterInfo* info, std::vector<char>& buffer) {
    buffer.clear();
    const float size = info->maxValue;
    if (!(size >= 1.0f) || !(size <= static_cast<float>(kMaxTextCapacity))) {
        PX_STD::print("ALERT: %s: wire text parameter %s of %f bytes not bound", name, info->longName,
                      static_cast<double>(size));
        return false;
    }
    buffer.assign(static_cast<size_t>(size), 0);
    return true;
}

// On port 0, the value is rounded to the nearest integer and the matching Wire Out is looked up. A
// source whose jack does not exist yet is retried by startUp. Value 0 counts as unplugged.
void PX_View_WireIn::setParameterValue(int32_t port, const float* newValue) {
    PX_ViewControl::setParameterValue(port, newValue);
    if (!newValue) return;
    if (port == 1 || port == 2) {
        receiveText(port, newValue);
        return;
    }
    if (port != 0) return;
    value = nearest(*newValue);
    if (!sourceNames.empty()) {
        sourceJack = findSourceJack(sourceNameOf(value));
        sourceLookupPending = !sourceJack && value != 0;
    }
    invalidateWire();
    if (style().weight == PX_WireDrawing::kWeightNatural && ready) requestCacheUpdate();
    updateWirePath(true);
    if (value != 0 && sourceJack) {
        PX_Colour* colour = wireColourOf(colourIndex);
        if (colour) setWireColour(colour);
        if (viewMan) viewMan->addOverlay(this, true, 0);
        // Only the head of a chain sets the jack's cable colour, so the wires behind it do not
        // repaint the jack.
        if (!chainPredecessor && colour) sourceJack->setWireColour(colour);
    } else {
        if (viewMan) viewMan->addOverlay(this, false, 0);
        // A value of 0, or a source without a jack, also drops this wire out of any chain.
        chainPredecessor = nullptr;
    }
    invalidateWire();
}

// Takes the next counter colour. Before the wire is ready, a colour stored for its id in the
// boss's map wins instead. A plugged wire goes through "WireColor" so the boss hears of it; an
// unplugged one only changes its own colour.
void PX_View_WireIn::nextWireColour() {
    int32_t index = PX_WireTexts::colourIndex(++settings().colourCounter);
    PX_View_WireIn* keeper = boss;
    if (!ready && keeper && keeper->colourMap && wireId[0] && keeper->colourMap->hasKey(wireId)) {
        int32_t stored = 0;
        if (PX_WireTexts::colourIndexOf(keeper->colourMap->get(wireId), stored)) index = stored;
    }
    if (sourceJack) {
        sourceJack->setWireColour(wireColourOf(index));
        setProperty("WireColor", 0, indexText(index).c_str());
    } else {
        colourIndex = index;
        if (PX_Colour* colour = wireColourOf(index)) setWireColour(colour);
    }
}

void PX_View_WireIn::setProperty(const char* propertyName, int32_t id, const char* text) {
    if (PX_STD::Strcmp(propertyName ? propertyName : "", "WireUp!") == 0) {
        // The name of a Wire Out: "Wire@" and the source's name.
        if (!text || std::strncmp(text, "Wire@", kNamePrefixLength) != 0) return;
        // Example: with minimum 0 and sources {none, A, B}, "Wire@B" matches k = 2 and enters
        // value 2. The boss then rewrites the sequence.
        const std::string wanted = text + kNamePrefixLength;
        for (size_t k = 0; k < sourceNames.size(); ++k) {
            if (jackName(sourceNames[k]) != jackName(wanted)) continue;
            addParameterUndo();
            if (portBound(0))
                enterValue(0, static_cast<float>(static_cast<int64_t>(minimum) + static_cast<int64_t>(k)));
            if (boss) boss->rebuildWireSequence(this);
            return;
        }
        return;
    }
    // A null text removes the wire's colour from the boss's map. A number sets the colour and,
    // once the wire is ready, records it there too. A wire without a boss first tries to find or
    // become one.
    if (PX_STD::Strcmp(propertyName ? propertyName : "", "WireColor") == 0) {
        if (!text) {
            if (boss)
                boss->notifyBossAboutWireColourRemoval(this);
            else
                PX_STD::print("ALERT! %s inValue is NULL for %s", name, propertyName);
            return;
        }
        int32_t index = 0;
        if (!PX_WireTexts::colourIndexOf(text, index)) {
            PX_STD::print("ALERT! %s: wire colour '%s' is no number", name, text);
            return;
        }
        setColourIndex(index);
        if (style().weight == PX_WireDrawing::kWeightNatural && ready) requestCacheUpdate();
        invalidateWire();
        if (boss) {
            if (ready) boss->notifyBossAboutWireColourChange(this);
        } else {
            findBossLate();
        }
        return;
    }
    PX_ViewControl::setProperty(propertyName, id, text);
}

//=== Wire In: messages ==================================================================================

void PX_View_WireIn::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    // Every pointer this wire or the shared settings hold to the departing object is cleared, so
    // none is used after it is gone.
    case PX_ViewMsg::kControlGoing:
        if (sender) {
            if (static_cast<PX_Object*>(sourceJack) == sender) sourceJack = nullptr;
            if (static_cast<PX_Object*>(chainPredecessor) == sender) chainPredecessor = nullptr;
            if (static_cast<PX_Object*>(boss) == sender) boss = nullptr;
            // A registry entry keeps its id, so later ids stay unique.
            for (RegistryEntry& entry : registry)
                if (static_cast<PX_Object*>(entry.wire) == sender) entry.wire = nullptr;
            if (static_cast<PX_Object*>(settings().lastMenuWire) == sender) settings().lastMenuWire = nullptr;
        }
        break;
    case PX_ViewMsg::kViewInitialized:
        startUp();
        break;
    case PX_WireMsg::kCount:
        // In the boss's census every wire adds one. Otherwise only wires whose source jack is the
        // sender add one, which lets a Wire Out count its cables. This message and the ones after
        // it are not passed to the base.
        if (pointer &&
            (argument == PX_WireMsg::kBossCount || (sender && static_cast<PX_Object*>(sourceJack) == sender)))
            ++*static_cast<int32_t*>(pointer);
        return;
    case PX_WireMsg::kBossSearch:
        // Wires bound to either text port answer. The first fills the slot; another answering wire
        // only causes a log line.
        if (pointer && (portBound(1) || portBound(2))) {
            auto** slot = static_cast<PX_View_WireIn**>(pointer);
            if (!*slot)
                *slot = this;
            else if (*slot != this)
                PX_STD::print("ALERT: Multiple Wirebosses!");
        }
        return;
    case PX_WireMsg::kRegister:
        registerWith(dynamic_cast<PX_View_WireIn*>(sender), static_cast<int32_t>(argument),
                     static_cast<RegistryEntry*>(pointer));
        return;
    case PX_WireMsg::kMoveAll:
        if (sender && static_cast<PX_Object*>(sourceJack) == sender)
            moveAllTo(sourceJack, static_cast<const char*>(pointer));
        return;
    case PX_WireMsg::kHandOver:
        handOver(dynamic_cast<PX_View_WireIn*>(sender), static_cast<PX_View_WireIn*>(pointer));
        return;
    case PX_WireMsg::kPreferencesChanged: {
        if (readPreferences() && style().weight == PX_WireDrawing::kWeightNatural && ready)
            requestCacheUpdate();
        invalidateWire();
        return;
    }
    default:
        break;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

// With a target name this wire moves to that source and repaints the jack with its colour. Without
// one it is unplugged.
void PX_View_WireIn::moveAllTo(PX_View_WireOut* from, const char* newSource) {
    (void)from;
    if (newSource) {
        setProperty("WireUp!", 0, newSource);
        if (sourceJack) sourceJack->setWireColour(wireColourOf(colourIndex));
        return;
    }
    unplug();
}

// Handles two cases. In the first, a wire chained behind `from` follows `to` and takes its source
// jack; when `to` is missing, is this wire, refuses the link or has no jack, the wire is unplugged
// instead. In the second, the wire that is `to` takes over `from`'s predecessor, stepping into
// `from`'s place in the chain.
void PX_View_WireIn::handOver(PX_View_WireIn* from, PX_View_WireIn* to) {
    if (from && chainPredecessor == from) {
        if (to && to != this) {
            PX_STD::print("from %s", from->name);
            chainTo(to);
            PX_STD::print("to %s", to->name);
            if (to->value != value)
                PX_STD::print("Proxy error!?! %s %d <-> %s %d", name, value, to->name, to->value);
            sourceJack = chainPredecessor ? to->sourceJack : nullptr;
            if (sourceJack) {
                setProperty("WireUp!", 0, sourceJack->getName());
                invalidateWire();
                return;
            }
        }
        chainPredecessor = nullptr;
        sourceJack = nullptr;
        unplug();
    }
    if (from && to == this) {
        chainTo(from->chainPredecessor);
        if (chainPredecessor && chainPredecessor->value != value)
            PX_STD::print("Proxy error? %s %d <-> %s %d", name, value, chainPredecessor->name,
                          chainPredecessor->value);
        updateWirePath(true);
    }
    invalidateWire();
}

//=== Wire In: mouse and menus ==========================================================================

bool PX_View_WireIn::mouseDown(PX_Point point, int32_t modifiers) {
    WireSettings& s = settings();
    s.cloning = false;
    s.newCable = false;
    dragFromSource = false;
    // The press time lets mouseUp tell a short click, which changes the colour, from a drag.
    pressTime = std::chrono::steady_clock::now();
    if (!portBound(0) || !viewMan) return false;
    // The right button shows the source list, the weights and the transparencies, then the context
    // menu. It returns false, so no drag follows.
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        viewMan->beginMenu(this, point, 0);
        buildSourceMenu();
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        for (int32_t i = 0; i < 5; ++i)
            viewMan->addMenuItem(0, menuValue(kWeightItem + i, kItemKind), kWeightNames[i], 0,
                                 checkable(style().weight == i), nullptr);
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        for (int32_t i = 0; i < 4; ++i)
            viewMan->addMenuItem(0, menuValue(kTransparencyItem + i, kItemKind), kTransparencyNames[i], 0,
                                 checkable(style().transparency == i), nullptr);
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        buildContextMenu(0);
        viewMan->showMenu(0);
        return false;
    }
    s.gesture = true;
    dragging = true;
    // With Shift, a plugged wire hands the gesture to its source jack, which draws a new cable of
    // a fresh colour from that jack.
    if (isConnected() && (modifiers & PX_Modifier::kShift) != 0) {
        PX_STD::print("cloning Wire form source");
        s.cloning = true;
        nextWireColour();
        sourceJack->mouseDown(point, modifiers);
    } else if (isConnected()) {
        // The plug seems pulled out: the cable runs from its upper end to the mouse.
        sourceJack->setWireColour(getColour(kInWireSlot));
        sourceJack->colourIndex = colourIndex;
        startPoint = centreOf(chainPredecessor ? static_cast<PX_ViewControl*>(chainPredecessor) : sourceJack);
        dragFromSource = true;
    } else {
        s.newCable = true;
        chainPredecessor = nullptr;
        nextWireColour();
        viewMan->addOverlay(this, true, 0);
        startPoint = centreOf(this);
    }
    endPoint = point;
    return true;
}

// While cloning, the source jack draws the cable. Otherwise the old and new paths are both
// invalidated around the move.
void PX_View_WireIn::mouseDrag(PX_Point point) {
    if (isConnected() && settings().cloning) {
        sourceJack->mouseDrag(point);
        return;
    }
    updateWirePath(false);
    endPoint = point;
    updateWirePath(true);
}

// A plugged wire dropped on another wire of the same source is ignored. Otherwise the source
// jack's mouseUp plugs any Wire In under the mouse into the same source, and gesture is set again
// because that call cleared it. A short click on an unchained wire steps the colour until it
// changes. Dropped elsewhere, the wire hands its followers over and is unplugged.
void PX_View_WireIn::mouseUp(PX_Point point) {
    WireSettings& s = settings();
    dragFromSource = false;
    const bool inside = point.x >= bounds.x && point.x <= bounds.x + bounds.w && point.y >= bounds.y &&
                        point.y <= bounds.y + bounds.h;
    if (isConnected()) {
        PX_ViewControl* under = controlAt(point);
        auto* other = dynamic_cast<PX_View_WireIn*>(under);
        const bool circular = other && other != this && other->sourceJack == sourceJack;
        if (circular) {
            PX_STD::print("circular, eh?");
            other = nullptr;
        } else {
            sourceJack->mouseUp(point);
            s.gesture = true;
            if (s.cloning) {
                s.gesture = false;
                dragging = false;
                return;
            }
        }
        if (inside && !circular) {
            if (std::chrono::steady_clock::now() - pressTime < kClickTime && !chainPredecessor) {
                const int32_t before = colourIndex;
                for (int32_t step = 0; step < kMaxColourSteps && colourIndex == before; ++step)
                    nextWireColour();
            }
            invalidateWire();
            updateWirePath(true);
            invalidateWire();
        } else {
            if (other == this) other = nullptr;
            broadcast(kTypeViewControl, PX_WireMsg::kHandOver, 0, other);
            if (other) other->setProperty("WireColor", 0, indexText(colourIndex).c_str());
            invalidateWire();
            sourceJack = nullptr;
            chainPredecessor = nullptr;
            if (portBound(0)) enterValue(0, 0.0f);
            setProperty("WireColor", 0, nullptr);
        }
    } else if (s.newCable) {
        updateWirePath(true);
        PX_ViewControl* under = controlAt(point);
        if (auto* jack = dynamic_cast<PX_View_WireOut*>(under)) {
            chainPredecessor = nullptr;
            setProperty("WireUp!", 0, jack->getName());
            setProperty("WireColor", 0, indexText(colourIndex).c_str());
        } else if (auto* wire = dynamic_cast<PX_View_WireIn*>(under); wire && wire != this) {
            chainTo(wire);
            if (chainPredecessor && wire->sourceJack) {
                setProperty("WireUp!", 0, wire->sourceJack->getName());
                setProperty("WireColor", 0, indexText(wire->colourIndex).c_str());
            } else {
                chainPredecessor = nullptr;
            }
        }
        if (!sourceJack && viewMan) viewMan->addOverlay(this, false, 0);
    } else if (!inside) {
        PX_STD::print("we dragged the cable somewhere else... disconnecting");
        sourceJack = nullptr;
        if (portBound(0)) enterValue(0, 0.0f);
        setProperty("WireColor", 0, nullptr);
    }
    if (boss) boss->rebuildWireSequence(this);
    // The last drawn loose cable is invalidated, so it disappears when the new cable found no
    // jack.
    if (s.newCable && viewMan && pathCount > 0 && !sourceJack) {
        // The loose cable of the gesture disappears.
        const PX_Rect area = PX_WireDrawing::redrawRect(path, pathCount);
        viewMan->invalidate(&area);
    }
    s.newCable = false;
    s.gesture = false;
    dragging = false;
}

// A double-click on a plugged wire unplugs it and removes its colour from the map.
void PX_View_WireIn::mouseDoubleClick(PX_Point, int32_t) {
    if (!portBound(0) || !isConnected()) return;
    invalidateWire();
    if (viewMan) viewMan->addOverlay(this, false, 0);
    enterValue(0, 0.0f);
    setProperty("WireColor", 0, nullptr);
}

// Remembers this wire for the Wire Out's rename menu even when no items follow. Item k stands for
// value minimum + k and is checked when it is the current value. A range wider than kMaxMenuRange
// lists nothing.
void PX_View_WireIn::buildSourceMenu() {
    settings().lastMenuWire = this;
    if (!portBound(0) || !viewMan) return;
    if (static_cast<int64_t>(maximum) - minimum > kMaxMenuRange) return;
    for (int64_t v = minimum; v <= maximum; ++v) {
        const int64_t k = v - minimum;
        if (k >= static_cast<int64_t>(sourceNames.size())) break;
        viewMan->addMenuItem(0, menuValue(static_cast<int32_t>(k), kSourceKind),
                             sourceNames[static_cast<size_t>(k)].c_str(), 0, checkable(v == value), nullptr);
    }
}

bool PX_View_WireIn::buildEditMenu(PX_Point point, bool show) {
    if (!viewMan) return false;
    openJackMenu(*this, point, show);
    if (sourceJack)
        viewMan->addMenuItem(0, menuValue(kCloneSourcesItem, kItemKind), "Create WireSource clones", 0, 0,
                             nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool PX_View_WireIn::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen <= 0 || !record) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t kind = record->value & 0xFFFF;
    const int32_t k = (record->value >> 16) & 0xFFFF;
    PX_WireStyle& s = style();
    if (owner == PX_MenuFlag::kDesignOwner) {
        // Clones the source jack once for each source name that has no jack yet, and names and
        // labels each clone after its source.
        if (kind == kItemKind && k == kCloneSourcesItem && sourceJack && !sourceNames.empty()) {
            PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
            // Every source name from the minimum's to the maximum's gets its jack, the minimum's
            // too (whatever it names, "none" included).
            for (size_t i = 0; i < sourceNames.size(); ++i) {
                const std::string full = jackName(sourceNames[i]);
                if (!root || root->findByName(full.c_str())) continue;
                if (PX_ViewControl* copy = sourceJack->clone(nullptr)) {
                    copy->setName(full.c_str());
                    copy->setAttachedLabelText(sourceNames[i].c_str());
                }
            }
            return true;
        }
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    }
    // The chosen weight is stored in the shared style and saved as a preference. The broadcast
    // makes every wire reread its preferences and redraw.
    if (kind == kItemKind && k >= kWeightItem && k < kWeightItem + 5) {
        s.weight = k - kWeightItem;
        if (viewMan) viewMan->setPreference("Wire In", "WireWeight", kWeightNames[s.weight], 1, 1, true);
        broadcast(kTypeViewControl, PX_WireMsg::kPreferencesChanged, k, nullptr);
        invalidateWire();
        return true;
    }
    if (kind == kItemKind && k >= kTransparencyItem && k < kTransparencyItem + 4) {
        s.transparency = k - kTransparencyItem;
        if (viewMan)
            viewMan->setPreference("Wire In", "WireTransparency", kTransparencyNames[s.transparency], 1, 1,
                                   true);
        broadcast(kTypeViewControl, PX_WireMsg::kPreferencesChanged, k, nullptr);
        if (s.weight == PX_WireDrawing::kWeightNatural && ready) requestCacheUpdate();
        invalidateWire();
        return true;
    }
    if (kind == kItemKind) return true; // other numbers of the wire's own items do nothing
    if (kind == kSourceKind) {
        // kNoneItem enters -1. Any other item k enters minimum + k, and only when that differs
        // from the current value.
        const int64_t wanted = k == kNoneItem ? -1 : static_cast<int64_t>(k) + minimum;
        if (wanted != value && portBound(0)) {
            addParameterUndo();
            enterValue(0, static_cast<float>(wanted));
        }
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

//=== Wire In: path, drawing and the cache ================================================================

void PX_View_WireIn::updateWirePath(bool recompute) {
    // While unplugged, or while pulled out of its jack, the path runs from startPoint to the
    // mouse. With recompute false it is only invalidated.
    if (!isConnected() || dragFromSource) {
        if (recompute) pathCount = PX_WireDrawing::makeWirePath(path, startPoint, endPoint);
        if (viewMan && pathCount > 0) {
            const PX_Rect area = PX_WireDrawing::redrawRect(path, pathCount);
            viewMan->invalidate(&area);
        }
        return;
    }
    // A plugged wire runs from its predecessor's centre (or its jack's centre) to its own centre.
    if (!recompute) return;
    startPoint = centreOf(chainPredecessor ? static_cast<PX_ViewControl*>(chainPredecessor) : sourceJack);
    endPoint = centreOf(this);
    pathCount = PX_WireDrawing::makeWirePath(path, startPoint, endPoint);
}

// Only a plugged wire with a path has an area to redraw.
void PX_View_WireIn::invalidateWire() {
    if (!sourceJack || !viewMan || pathCount <= 0) return;
    const PX_Rect area = PX_WireDrawing::redrawRect(path, pathCount);
    viewMan->invalidate(&area);
}

void PX_View_WireIn::getWirePath(const PX_Point** points, int32_t* count) const {
    if (points) *points = path;
    if (count) *count = pathCount;
}

PX_Rect PX_View_WireIn::getPaintBounds() const {
    PX_Rect area = bounds;
    if (pathCount > 0) area.unite(PX_WireDrawing::redrawRect(path, pathCount));
    return area;
}

void PX_View_WireIn::setCachePending(bool on) {
    cache->setPending(on);
}

bool PX_View_WireIn::isCachePending() {
    return cache->isPending();
}

// Copies into the job everything the painter thread needs (up to kMaxPoints points, area,
// thickness, colour and style), so the painter never reads the wire itself. Nothing is queued
// without a colour, a jack or at least two points.
void PX_View_WireIn::requestCacheUpdate() {
    if (!getColour(kInWireSlot) || !sourceJack || !viewMan || pathCount < 2) return;
    auto job = std::make_unique<PaintWireJob>();
    job->cache = cache.get();
    job->request = cache->beginRequest();
    job->count = std::min(pathCount, PaintWireJob::kMaxPoints);
    std::copy(path, path + job->count, job->points);
    job->rect = PX_WireDrawing::redrawRect(path, pathCount);
    job->thickness = PX_WireDrawing::jobThickness(style().weight);
    job->colour = wireRGBA();
    job->style = style();
    // Made here, on the editor thread; the job owns it from now on.
    job->context.reset(viewMan->createContext(&job->rect));
    PX_WirePainter::queuePaintWireJob(std::move(job));
}

void PX_View_WireIn::drawShadedInto(PX_Context* context) {
    const PX_Rect area = PX_WireDrawing::redrawRect(path, pathCount);
    PX_WireDrawing::drawNaturalWire(area, context, path, pathCount, wireRGBA(), true,
                                    PX_WireDrawing::jobThickness(style().weight), style());
}

void PX_View_WireIn::draw(PX_Context* context) {
    drawJack(*this, context);
}

// Rectangles that none of the path's segments cross are skipped. A ready, natural-weight cable
// that is not being dragged is replayed from its cached picture through the shared replay context,
// which is rebuilt whenever its size differs from the cable's area. Until a picture exists, or
// while one is pending, the cable is drawn plainly and a job is queued.
void PX_View_WireIn::paintInRect(PX_Context* context, const PX_Rect* rect) {
    int32_t first = 0, last = 0;
    if (!context || !rect || !PX_WireDrawing::findVisibleSegments(*rect, path, pathCount, first, last))
        return;
    const PX_WireStyle& s = style();
    if (isConnected()) {
        if (!isVisible(true) || !sourceJack->isVisible(true)) return;
        if (s.weight == PX_WireDrawing::kWeightNatural && ready && !dragging) {
            const PX_Rect area = PX_WireDrawing::redrawRect(path, pathCount);
            std::unique_ptr<PX_Context>& replay = settings().replay;
            if (replay && (static_cast<float>(replay->getWidth()) != std::ceil(area.w) ||
                           static_cast<float>(replay->getHeight()) != std::ceil(area.h)))
                replay.reset();
            if (!cache->hasContent() || cache->isPending()) {
                PX_WireDrawing::drawWire(*rect, context, path, pathCount, wireRGBA(), s);
                requestCacheUpdate();
                return;
            }
            if (!replay && viewMan) replay.reset(viewMan->createContext(&area));
            if (replay) {
                replay->clear();
                cache->replay(replay.get(), 0, 0);
                replay->drawContext(context, area, 1);
            }
        } else {
            PX_WireDrawing::drawWire(*rect, context, path, pathCount, wireRGBA(), s);
        }
    } else if (settings().newCable && isVisible(true)) {
        PX_WireDrawing::drawWire(*rect, context, path, pathCount, wireRGBA(), s);
    }
    lastPaintedStart = startPoint;
    lastPaintedEnd = endPoint;
}

// When this wire is shown, it looks for the first other plugged wire in the overlay list whose
// path passes within kCrossingDistance of either end of this wire's path. It raises that wire and
// records it. When the wire is hidden, the record is emptied.
void PX_View_WireIn::overlayListChanged(PX_ViewControl** list, PX_ViewControl** raiseRecord, bool on,
                                        int32_t raise) {
    if (!list || !raiseRecord) return;
    constexpr int32_t kSize = PX_ViewMan::kNumOverlays;
    const auto empty = [&] { std::fill(raiseRecord, raiseRecord + kSize, nullptr); };
    int32_t recorded = 0;
    while (recorded < kSize && raiseRecord[recorded]) ++recorded;
    if (!on) {
        empty();
        return;
    }
    if (raise) {
        // The last entry is the raise that brought this wire here; met earlier, the chain stops.
        for (int32_t i = 0; i + 1 < recorded; ++i)
            if (raiseRecord[i] == this) {
                empty();
                return;
            }
    }
    if (pathCount < 2) {
        empty();
        return;
    }
    const PX_Point ends[2] = {path[0], path[pathCount - 1]};
    PX_View_WireIn* chosen = nullptr;
    for (int32_t i = 0; i < kSize && list[i] && !chosen; ++i) {
        auto* other = dynamic_cast<PX_View_WireIn*>(list[i]);
        if (!other || other == this || !other->isConnected()) continue;
        if (other->pathCount == 0) {
            PX_STD::print("path is NULL. can't be right");
            return;
        }
        // Tests the other path's segments from (1, 2) up to (count - 3, count - 2), leaving out
        // its first and last segment.
        for (int32_t j = 1; j <= other->pathCount - 3 && !chosen; ++j)
            for (const PX_Point& end : ends)
                if (length(PX_WireDrawing::pointToSegmentVector(end, other->path[j], other->path[j + 1])) <
                    kCrossingDistance)
                    chosen = other;
    }
    if (!chosen) {
        empty();
        return;
    }
    // The record is emptied rather than extended once kRaiseRecord wires have been raised in one
    // chain of raises.
    if (recorded >= kRaiseRecord) {
        PX_STD::print("last-swapped-list is full. will clear it and return");
        empty();
        return;
    }
    raiseRecord[recorded] = chosen;
    if (viewMan) viewMan->addOverlay(chosen, true, 1);
}

// Timer ticks are requested only when port 1 binds, so this runs on the boss. A colour map held
// back during a gesture turns into a resequence once the gesture ends. Then every ready
// natural-weight cable with an unshown picture is invalidated, so the new picture appears.
void PX_View_WireIn::timer() {
    if (colourMapDeferred && !isWireGestureActive()) {
        colourMapDeferred = false;
        resequencePending = true;
    }
    if (resequencePending) reSequenceWires();
    resequencePending = false;
    // The boss shows the natural cables whose new pictures were not shown yet.
    if (registry.empty() || style().weight != PX_WireDrawing::kWeightNatural) return;
    for (const RegistryEntry& entry : registry) {
        PX_View_WireIn* wire = entry.wire;
        if (!wire || !wire->isConnected() || !wire->isVisible(true) || !wire->sourceJack->isVisible(true) ||
            !wire->ready || wire->dragging || !wire->cache->hasUnshownPicture() || !viewMan)
            continue;
        const PX_Rect area = wire->getPaintBounds();
        viewMan->invalidate(&area);
    }
}
