/*
 * Implements the tag grid declared in the header. The constructor sets up one text port and five
 * colour slots and loads the "Categories" vocabulary. Connecting port 0 can swap that vocabulary
 * by the parameter's short name. Each new parameter value is parsed into the vocabulary; each
 * click edits the vocabulary and writes the whole selection back through writeSelection. Drawing
 * and hit testing both take their cells from getCellRect, so a click always lands on the cell that
 * was drawn. openCategory is shared by draw and mouseDown: a draw opens the first selected
 * category when none is open.
 */
#include "PX_View/panels/PX_View_PresetTagger.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/presets/PX_PresetCategories.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Port 0 accepts only the text kind, so connectParameterPort's portAccepts check turns away other
// parameters.
constexpr int32_t kTextKinds[] = {static_cast<int32_t>(PX_ComplexType::kText)};
constexpr PX_PortDefinition kTaggerPorts[] = {{0, "meta text", 1, kTextKinds}};
// The colour names are in the same order as the Slot indices below, and getColour(kBorder) and the
// other slots depend on that order.
constexpr char kTaggerColours[][32] = {"Background", "Border", "Text", "BackSelect", "TextSelect"};
enum Slot : int32_t { kBackground = 0, kBorder = 1, kText = 2, kBackSelect = 3, kTextSelect = 4 };
// Between two items of a selection text.
constexpr const char* kItemSeparator = ", ";

// A null on either side never matches, so a parameter without a short name selects no list.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Down to a multiple of 0.05.
float floorToTwentieth(float v) {
    // For example, 12.37 becomes floor(247.4) = 247, times 0.05, which is 12.35.
    return std::floor(v * 20.0f) * 0.05f;
}

// The colours a draw uses, each slot with its fallback.
struct TaggerColours {
    PX_Colour* background;
    PX_Colour* border;
    PX_Colour* text;
    PX_Colour* backSelect;
    PX_Colour* textSelect;
};

void drawCell(PX_Context* context, const PX_Rect& cell, const char* label, bool selected,
              const TaggerColours& c, int32_t alignment, int32_t vAlignment) {
    // A selected cell is filled with the select colour; when the chosen colour is null, the cell
    // keeps whatever lies under it.
    if (PX_Colour* fill = selected ? c.backSelect : c.background) {
        context->setPaintColour(fill);
        context->fillRect(cell);
    }
    if (c.border) {
        context->setPaintColour(c.border);
        // The rectangle is inset by half a unit and shrunk by one, so the 1-wide outline stays
        // inside the cell.
        context->drawRect({cell.x + 0.5f, cell.y + 0.5f, cell.w - 1.0f, cell.h - 1.0f}, 1.0f);
    }
    PX_Colour* ink = selected ? c.textSelect : c.text;
    if (ink && label) {
        context->setPaintColour(ink);
        context->drawText(label, cell, alignment, vAlignment == 1);
    }
}

} // namespace

PX_View_PresetTagger::PX_View_PresetTagger(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_FontControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "PresetTagger %d", serialNumber);
    init(0, 1, kTaggerPorts, 0, nullptr, 5, kTaggerColours, 0, nullptr, false);
    visible = true;
    // This runs before the fields below are reset, so twoLevel already reflects the Categories
    // list when the defaults are applied.
    setTagList("Categories");
    // Whatever the vocabulary asked for: a new tagger has ten rows.
    ArrowWidth = kDefaultArrowWidth;
    Rows = kDefaultRows;
    openCategory = -1;
    charactersMode = false;
}

PX_View_PresetTagger::~PX_View_PresetTagger() = default;

PX_ViewControl* PX_View_PresetTagger::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_PresetTagger(viewManager, rect);
}

const PX_ControlPrototype* PX_View_PresetTagger::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("PresetTagger");
}

//--- vocabulary ------------------------------------------------------------------------------------

const char* PX_View_PresetTagger::getTagListText(const char* listName) {
    // With no view manager there is no plug-in name to look up, so the tagger gets no vocabulary.
    return viewMan ? getPluginTagList(viewMan->getPlugInName(), listName) : nullptr;
}

void PX_View_PresetTagger::setTagList(const char* listName) {
    // The old vocabulary is dropped first, so a missing list leaves the control empty rather than
    // showing the previous list.
    vocabulary.reset();
    if (listName) {
        if (const char* definition = getTagListText(listName))
            vocabulary = std::make_unique<PX_PresetCategories>(definition);
    }
    openCategory = -1;
    // twoLevel and the rows are recomputed only when a vocabulary was built.
    if (!vocabulary) return;
    twoLevel = vocabulary->getMaxNumSubCategories() > 0;
    raiseRowsForVocabulary();
}

void PX_View_PresetTagger::raiseRowsForVocabulary() {
    if (!vocabulary || !twoLevel) return;
    // Rows is only ever raised. For example, 10 rows, 12 categories and a largest sub-list of 7
    // give 12.
    Rows = std::max({Rows, vocabulary->getNumCategories(), vocabulary->getMaxNumSubCategories()});
}

void PX_View_PresetTagger::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // charactersMode is cleared on every accepted connection, so a short name outside the three
    // known ones keeps the vocabulary but drops the paired layout. The base class binds the port
    // in every case.
    if (port == getPort(0) && info && portAccepts(port, info)) {
        charactersMode = false;
        if (is(info->shortName, "MetaCat")) {
            setTagList("Categories");
        } else if (is(info->shortName, "MetaF")) {
            setTagList("Features");
        } else if (is(info->shortName, "MetaCha")) {
            charactersMode = true;
            setTagList("Characters");
        }
    }
    PX_FontControl::connectParameterPort(port, info);
}

void PX_View_PresetTagger::setParameterValue(int32_t port, const float* value) {
    // The base class handles the value first; the text is parsed only for port 0 once a vocabulary
    // exists.
    PX_FontControl::setParameterValue(port, value);
    if (port != 0 || !vocabulary || !value) return;
    const ParameterInfo* info = ports[0].parameter;
    // The block need not end in a zero byte: at most its size is read.
    const auto* block = reinterpret_cast<const char*>(value);
    // The read size is the parameter's maxValue, truncated, when it lies in [1, 4096); otherwise
    // it is 4096. For example, a maxValue of 255.9 reads at most 255 bytes.
    const std::size_t size = info && info->maxValue >= 1.0f && info->maxValue < kSelectionSize
                                 ? static_cast<std::size_t>(info->maxValue)
                                 : static_cast<std::size_t>(kSelectionSize);
    // The text ends at the first zero byte within that size, or at the size itself when there is
    // none.
    const void* end = std::memchr(block, 0, size);
    const std::string text(block,
                           end ? static_cast<std::size_t>(static_cast<const char*>(end) - block) : size);
    vocabulary->selectFromString(text.c_str(), true);
}

//--- geometry --------------------------------------------------------------------------------------

void PX_View_PresetTagger::getCellRect(PX_Rect* out, int32_t column, int32_t index) const {
    if (!out) return;
    // The skin reader holds Rows to its range; a value set some other way is never a divisor
    // below 1.
    const int32_t rows = std::max(Rows, 1);
    float columnWidth = 0.0f;
    int32_t c = 0;
    int32_t r = 0;
    if (twoLevel) {
        // In the two-level layout, two equal columns share the width left after the arrow. For
        // example, a width of 200 with ArrowWidth 20 gives 90 each, and the sub-category column
        // starts at x + 110.
        columnWidth = (bounds.w - ArrowWidth) * 0.5f;
        c = column;
        r = index;
    } else if (charactersMode) {
        columnWidth = bounds.w * 0.5f;
        // Tag i goes to column i % 2 and row i / 2, so tags 0 and 1 share the first row.
        c = index % 2;
        r = index / 2;
    } else {
        const int32_t categories = vocabulary ? vocabulary->getNumCategories() : 0;
        // The flat layout always has one column more than categories / rows. For example, 12 tags
        // on 10 rows give 2 columns, and exactly 10 tags also give 2, leaving the second column
        // empty.
        const int32_t columns = categories / rows + 1;
        columnWidth = bounds.w / static_cast<float>(columns);
        c = index / rows;
        r = index % rows;
    }
    // Every layout divides the full height by the row count.
    const float cellHeight = bounds.h / static_cast<float>(rows);
    float x = bounds.x + static_cast<float>(c) * columnWidth;
    if (twoLevel && column == kSubCategoryColumn) x += ArrowWidth;
    const float y = bounds.y + static_cast<float>(r) * cellHeight;
    *out = {floorToTwentieth(x), floorToTwentieth(y), floorToTwentieth(columnWidth),
            floorToTwentieth(cellHeight)};
}

//--- drawing ---------------------------------------------------------------------------------------

void PX_View_PresetTagger::draw(PX_Context* context) {
    if (!context || !vocabulary) return;
    context->setFont(font);
    context->setFontSize(FontSize);
    auto named = [this](const char* colourName) {
        return viewMan ? viewMan->findColour(colourName) : nullptr;
    };
    TaggerColours c{};
    c.background = getColour(kBackground) ? getColour(kBackground) : named("grey");
    c.border = getColour(kBorder) ? getColour(kBorder) : named("black");
    c.text = getColour(kText) ? getColour(kText) : named("white");
    // With no select colours, selected cells fall back to the normal background and text colours.
    c.backSelect = getColour(kBackSelect) ? getColour(kBackSelect) : c.background;
    c.textSelect = getColour(kTextSelect) ? getColour(kTextSelect) : c.text;

    const int32_t categories = vocabulary->getNumCategories();
    for (int32_t i = 0; i < categories; ++i) {
        PX_Rect cell;
        getCellRect(&cell, kCategoryColumn, i);
        // Index -1 stands for the category itself, as it does in the setSelected calls of
        // mouseDown.
        const bool selected = vocabulary->isSelected(i, -1) != 0;
        drawCell(context, cell, vocabulary->getCategoryName(i), selected, c, FontAlignment, FontVAlignment);
        // The open category starts as the first selected one a draw meets.
        if (openCategory < 0 && selected) openCategory = i;
        // The arrow is a triangle from the open cell's right edge into the ArrowWidth gap. It is
        // drawn only when a border colour exists.
        if (twoLevel && i == openCategory && c.border) {
            const float right = cell.x + cell.w;
            const PX_Point arrow[] = {
                {right, cell.y}, {right, cell.y + cell.h}, {right + ArrowWidth, cell.y + cell.h * 0.5f}};
            context->setPaintColour(c.border);
            context->fillPolygon(arrow, 3);
        }
    }
    // Sub-categories are shown only for the open category of a two-level vocabulary.
    if (!twoLevel || openCategory < 0) return;
    const int32_t subCategories = vocabulary->getNumSubCategories(openCategory);
    for (int32_t j = 0; j < subCategories; ++j) {
        PX_Rect cell;
        getCellRect(&cell, kSubCategoryColumn, j);
        drawCell(context, cell, vocabulary->getSubCategoryName(openCategory, j),
                 vocabulary->isSelected(openCategory, j) != 0, c, FontAlignment, FontVAlignment);
    }
}

//--- clicks ----------------------------------------------------------------------------------------

void PX_View_PresetTagger::mouseDoubleClick(PX_Point point, int32_t modifiers) {
    mouseDown(point, modifiers);
}

// The modifiers are ignored, so a double click acts exactly like a single click.
bool PX_View_PresetTagger::mouseDown(PX_Point point, int32_t) {
    if (!vocabulary) {
        invalidate();
        return false;
    }
    const int32_t categories = vocabulary->getNumCategories();
    for (int32_t i = 0; i < categories; ++i) {
        PX_Rect cell;
        getCellRect(&cell, kCategoryColumn, i);
        if (!cell.holds(point)) continue;
        if (twoLevel && i != openCategory) {
            // A first click on another category only opens it.
            openCategory = i;
            break;
        }
        // Deselecting a category also clears all of its sub-categories.
        if (vocabulary->isSelected(i, -1)) {
            vocabulary->setSelected(0, i, -1);
            for (int32_t j = 0; j < vocabulary->getNumSubCategories(i); ++j) vocabulary->setSelected(0, i, j);
        } else {
            vocabulary->setSelected(1, i, -1);
            if (charactersMode) {
                // Pairs side by side: 0 and 1, 2 and 3, ...; a last unpaired tag has no partner.
                const int32_t partner = (i % 2) != 0 ? i - 1 : i + 1;
                if (partner < categories) vocabulary->setSelected(0, partner, -1);
            }
        }
    }
    // The open category here may be the one this click just opened; its sub-cells lie in the other
    // column, so the same point hits none of them.
    if (twoLevel && openCategory >= 0) {
        const int32_t open = openCategory;
        const int32_t subCategories = vocabulary->getNumSubCategories(open);
        for (int32_t j = 0; j < subCategories; ++j) {
            PX_Rect cell;
            getCellRect(&cell, kSubCategoryColumn, j);
            if (!cell.holds(point)) continue;
            // Clearing the last selected sub-category also clears its category, and selecting any
            // sub-category selects its category. A category is therefore selected whenever one of
            // its sub-categories is.
            if (vocabulary->isSelected(open, j)) {
                vocabulary->setSelected(0, open, j);
                bool anyLeft = false;
                for (int32_t k = 0; k < subCategories && !anyLeft; ++k)
                    anyLeft = vocabulary->isSelected(open, k);
                if (!anyLeft) vocabulary->setSelected(0, open, -1);
            } else {
                vocabulary->setSelected(1, open, j);
                vocabulary->setSelected(1, open, -1);
            }
        }
    }
    // The selection is written even when the click only opened a category or hit no cell.
    writeSelection();
    invalidate();
    return false;
}

void PX_View_PresetTagger::writeSelection() {
    // The buffer is zero-filled, so the text always ends within kSelectionSize.
    std::vector<char> text(kSelectionSize, 0);
    vocabulary->getSelectionString(text.data(), kSelectionSize);
    const ParameterInfo* info = ports[0].parameter;
    // The parameter keeps maxValue bytes with its terminator: a longer selection ends after the
    // last whole item that fits, so the next read meets no broken item.
    if (info && info->maxValue >= 1.0f) {
        // room is the number of text bytes left after the terminator. For example, with maxValue
        // 20, room is 19; "Bass, Lead Synth, Atmospheric Pad" (33 bytes) has separators at 4 and
        // 16, rfind picks 16, and "Bass, Lead Synth" is kept. With no separator in reach, the text
        // becomes empty.
        const auto room =
            static_cast<std::size_t>(std::min(info->maxValue, static_cast<float>(kSelectionSize))) - 1;
        std::size_t length = std::strlen(text.data());
        if (length > room) {
            const std::string whole(text.data(), length);
            const std::size_t cut = whole.rfind(kItemSeparator, room);
            length = cut == std::string::npos ? 0 : cut;
            PX_STD::print("%s: selection cut to %d bytes for %s", name, static_cast<int32_t>(length),
                          info->shortName);
            text[length] = 0;
        }
    }
    // The size counts the terminator.
    const auto size = static_cast<int32_t>(std::strlen(text.data()) + 1);
    // With a bound parameter the text goes out as a block of that size; otherwise the raw bytes
    // are passed to changeValue.
    if (info)
        writeParameterBlock(0, text.data(), size);
    else
        changeValue(0, reinterpret_cast<const float*>(text.data()));
}

//--- skin and inspector ----------------------------------------------------------------------------

void PX_View_PresetTagger::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_FontControl::setProperty(propertyName, id, value);
    // The base class stores the skin value first, and it is clamped afterwards. For example, Rows
    // 3 becomes 5 and may then be raised for a two-level vocabulary.
    if (is(propertyName, "Rows")) {
        Rows = std::clamp(Rows, kMinRows, kMaxRows);
        raiseRowsForVocabulary();
    } else if (is(propertyName, "ArrowWidth")) {
        ArrowWidth = std::clamp(ArrowWidth, kMinArrowWidth, kMaxArrowWidth);
    }
}

int32_t PX_View_PresetTagger::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    int32_t n = PX_FontControl::getPropertyDescriptors(descriptors, room);
    if (!descriptors) return n;
    // The entries take their ranges and defaults from the header constants, the same ones
    // setProperty clamps to.
    n = appendDescriptor(descriptors, n, room, PX_PropertyDescriptor::kFloat, "ArrowWidth", &ArrowWidth,
                         kMinArrowWidth, kMaxArrowWidth, kDefaultArrowWidth);
    return appendDescriptor(descriptors, n, room, PX_PropertyDescriptor::kInteger, "Rows", &Rows,
                            static_cast<float>(kMinRows), static_cast<float>(kMaxRows),
                            static_cast<float>(kDefaultRows));
}
