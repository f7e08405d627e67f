#include "tools/marlo-skin/MarloSkin.h"

#include "Marlo/Marlo_AudioMan.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

namespace MarloSkin {
namespace {

// The pages of the mode selector, in the order of the "mode" values.
constexpr const char* kPages[] = {"Studio", "Delay", "Flange"};

// Each mode's own parameters; every other one is shown on all pages.
const std::set<std::string> kDelayOnly = {
    "hdist1", "hdist2",  "hdist3",  "hdist4",  "hlvl1",   "hlvl2",   "hlvl3",   "hlvl4",   "hpan1",
    "hpan2",  "hpan3",   "hpan4",   "hmrate1", "hmrate2", "hmrate3", "hmrate4", "hmamt1",  "hmamt2",
    "hmamt3", "hmamt4",  "feedbk",  "mix",     "fbhp",    "fblp",    "fblimit", "dlymode", "dlysync",
    "nheads", "m_h1mod", "m_h2mod", "m_h3mod", "m_h4mod", "m_fblim"};
const std::set<std::string> kFlangeOnly = {"frange",  "ffin",  "ffout",   "ffinmul", "ffoumul", "fshpin",
                                           "fshpout", "ftrig", "fmanual", "finvert", "m_fmidi", "m_fpos"};
// The integer parameters shown as a value list (a rotary switch) rather than a button.
const std::set<std::string> kLists = {"eqpre", "eqpost", "dlymode", "cm_pre", "cm_post", "ffin", "ffout"};
// The product's own formatters of two-valued switches.
const std::vector<std::pair<std::string, std::string>> kSwitchFormatters = {
    {"tptype", "vintage_modern"}, {"mtrsrc", "in_out"}, {"ftrig", "trigger"}};
// Meters that are lights rather than bars.
const std::set<std::string> kLights = {"m_cclip", "m_oclip", "m_fblim", "m_byp"};

// A cell grid: controls fill cells left to right, top to bottom.
struct Grid {
    float x, y;
    int columns;
    float cellW = 70.0f, cellH = 66.0f;
    int next = 0;
    std::pair<float, float> take() {
        const int i = next++;
        return {x + static_cast<float>(i % columns) * cellW, y + static_cast<float>(i / columns) * cellH};
    }
};

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// The formatter of a knob from its long name's unit words.
const char* knobFormatter(const ParameterInfo& info) {
    const std::string name = info.longName;
    const std::string shortName = info.shortName;
    if (name.find("(ips)") != std::string::npos) return "ips";
    if (shortName == "fbhp" || shortName == "fblp" || name.find("Rate") != std::string::npos) return "hertz";
    if (name.find("Ms") != std::string::npos) return "msec";
    if (info.minValue < 0.0f && (name.find("Gain") != std::string::npos || shortName == "vuref" ||
                                 shortName == "hiss" || shortName == "mnoise" || shortName == "xtalk"))
        return "dbval";
    if (info.minValue == 0.0f && info.maxValue == 100.0f) return "percent";
    return nullptr;
}

// The controls' slot colours ("default<Slot>", taken by every control at construction) and the
// shapes' colours: light text and green bars on a dark panel.
void colours(std::string& out) {
    out += "COLOUR name='defaultBackground' rgba='2b2d30ff'\n"
           "COLOUR name='defaultBorder' rgba='5c6066ff'\n"
           "COLOUR name='defaultText' rgba='e6e6e6ff'\n"
           "COLOUR name='defaultValue' rgba='5ccf6aff'\n"
           "COLOUR name='defaultBackgroundHilite' rgba='e0902aff'\n"
           "COLOUR name='defaultTextHilite' rgba='141414ff'\n"
           "COLOUR name='Marlo knob' rgba='8a9099ff'\n"
           "COLOUR name='Marlo pointer' rgba='f2f2f2ff'\n"
           "COLOUR name='Marlo accent' rgba='e0902aff'\n";
}

void graphics(std::string& out) {
    out += "GRAPHIC name='Marlo knob ring' path='0' type='circ'\n"
           // The ring's start and sweep match the knob's 300 degrees (-150 to +150).
           "GR_PROPERTY graphic='Marlo knob ring' name='angles' id='0' value='-150'\n"
           "GR_PROPERTY graphic='Marlo knob ring' name='angles' id='2' value='-150'\n"
           "GR_PROPERTY graphic='Marlo knob ring' name='angles' id='3' value='300'\n"
           "GR_PROPERTY graphic='Marlo knob ring' name='colour' id='0' value='Marlo knob'\n"
           "GR_PROPERTY graphic='Marlo knob ring' name='colour' id='1' value='Marlo accent'\n"
           "GRAPHIC name='Marlo knob ticks' path='0' type='tick ring'\n"
           "GR_PROPERTY graphic='Marlo knob ticks' name='colour' id='0' value='Marlo knob'\n"
           "GRAPHIC name='Marlo knob pointer' path='0' type='rotate tri'\n"
           "GR_PROPERTY graphic='Marlo knob pointer' name='colour' id='0' value='Marlo pointer'\n"
           "GRAPHIC name='Marlo button' path='0' type='rounded rect'\n"
           "GR_PROPERTY graphic='Marlo button' name='colour' id='0' value='Marlo knob'\n"
           "GRAPHIC name='Marlo switch' path='0' type='lolli rect'\n"
           "GR_PROPERTY graphic='Marlo switch' name='colour' id='0' value='Marlo knob'\n"
           "GRAPHIC name='Marlo panel' path='0' type='captioned rect'\n";
}

void control(std::string& out, const char* type, const std::string& name, float x, float y, float w, float h,
             const char* parent, unsigned layerMask) {
    out += fmt("CONTROL type='%s' name='%s' bounds='%.0f %.0f %.0f %.0f' parent='%s' layerMask='%x'\n", type,
               name.c_str(), x, y, w, h, parent, layerMask);
}

void parameter(std::string& out, const std::string& name, const char* port, const char* shortName,
               const char* formatter) {
    out +=
        fmt("PARAMETER control='%s' port='%s' module='Marlo' parameter='%s'", name.c_str(), port, shortName);
    if (formatter) out += fmt(" valuestring='%s'", formatter);
    out += "\n";
}

void property(std::string& out, const std::string& name, const char* property, int id,
              const std::string& value) {
    out += fmt("PROPERTY control='%s' name='%s' id='%d' value='%s'\n", name.c_str(), property, id,
               value.c_str());
}

// A caption below a control, as its first child.
void caption(std::string& out, const std::string& owner, const char* text, float ownerW, float ownerH) {
    const std::string name = owner.substr(0, 24) + " label";
    control(out, "Label", name, (ownerW - 68.0f) / 2.0f, ownerH + 2.0f, 68, 12, owner.c_str(), 0xFFFFFFFF);
    if (text) property(out, name, "labeltext", 0, text);
}

void addParameter(std::string& out, const ParameterInfo& info, Grid& grid, const char* parent,
                  unsigned mask) {
    const std::string shortName = info.shortName;
    const uint32_t kind = info.getKind();
    auto [x, y] = grid.take();
    if (kind == k_meter) {
        const std::string name = "Meter " + shortName;
        const bool light = kLights.count(shortName) != 0;
        const float w = light ? 14.0f : 60.0f;
        control(out, "Meter", name, x + (68.0f - w) / 2.0f, y + 20.0f, w, light ? 14.0f : 10.0f, parent,
                mask);
        parameter(out, name, "Meter Value", info.shortName, nullptr);
        caption(out, name, info.longName, w, light ? 14.0f : 10.0f);
        return;
    }
    if (kind == k_float || kind == k_floatNoStore) {
        const std::string name = "Knob " + shortName;
        control(out, "Knob", name, x + 14.0f, y + 4.0f, 40, 40, parent, mask);
        parameter(out, name, "Knob Value", info.shortName, knobFormatter(info));
        property(out, name, "graphics", 0, "Marlo knob ring");
        property(out, name, "graphics", 1, "Marlo knob ticks");
        property(out, name, "graphics", 2, "Marlo knob pointer");
        caption(out, name, info.longName, 40, 40);
        return;
    }
    if (kLists.count(shortName)) {
        const std::string name = "Switch " + shortName;
        control(out, "Rotary Switch", name, x + 14.0f, y + 4.0f, 40, 40, parent, mask);
        parameter(out, name, "Knob Value", info.shortName, nullptr);
        property(out, name, "graphics", 0, "Marlo switch");
        property(out, name, "graphics", 2, "Marlo knob pointer");
        caption(out, name, info.longName, 40, 40);
        return;
    }
    const std::string name = "Button " + shortName;
    const char* formatter = "onoff";
    for (const auto& [parameterName, formatterName] : kSwitchFormatters)
        if (parameterName == shortName) formatter = formatterName.c_str();
    control(out, "Button On-Off", name, x + 14.0f, y + 14.0f, 40, 18, parent, mask);
    parameter(out, name, "Button Value", info.shortName, formatter);
    property(out, name, "graphics", 0, "Marlo button");
    caption(out, name, info.longName, 40, 18);
}

// The headless editor over a fresh core: the core's values are read and written directly.
class Bridge : public PX_View_Interface {
public:
    explicit Bridge(PX_AudioMan* core) : core(core) {}
    PX_AudioMan* getAudioMan() override { return core; }
    void initialize(PX_ViewManBase* viewManager) override {
        copyModuleTable(*core);
        PX_View_Interface::initialize(viewManager);
    }
    const float* getParameterValueAddress(int32_t index) override {
        const ParameterInfo* info = getParameterInfo(index, false);
        if (!info) return nullptr;
        if (info->getKind() == k_complex)
            return static_cast<const float*>(core->getComplexParameterData(index));
        holder = core->getParameterValue(index, false);
        return &holder;
    }

private:
    PX_AudioMan* core;
    float holder = 0.0f;
};

} // namespace

std::string describe(PX_View_Interface& bridge) {
    std::string out = "# Marlo's editor, made by tools/marlo-skin from the parameter table.\n";
    colours(out);
    graphics(out);
    control(out, "Pane", "Marlo", 0, 0, kWidth, kHeight, "root", 0xFFFFFFFF);
    control(out, "Label", "Marlo title", 12, 8, 120, 24, "Marlo", 0xFFFFFFFF);
    property(out, "Marlo title", "labeltext", 0, "Marlo");
    // The status line comes before the mode selector: only the display chain's first control hears
    // the status records, and the selector passes nothing on.
    control(out, "InfoDisplay", "Status", 150, 10, 270, 20, "Marlo", 0xFFFFFFFF);
    control(out, "LayerSelector", "Selector mode", 440, 10, 300, 20, "Marlo", 0xFFFFFFFF);
    parameter(out, "Selector mode", "integer", "mode", nullptr);
    control(out, "GSwitch", "GSwitch", 892, 12, 16, 16, "Marlo", 0xFFFFFFFF);

    Grid common{10, 40, 13};
    control(out, "Pane", "Pages", 0, 400, kWidth, 280, "Marlo", 0xFFFFFFFF);
    for (int layer = 0; layer < 3; ++layer) property(out, "Pages", "layer", layer, kPages[layer]);
    property(out, "Selector mode", "clientpane", 0, "Pages");
    Grid delay{10, 8, 13}, flange{10, 8, 13};

    const int32_t count = bridge.getNumParameters(false);
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = bridge.getParameterInfo(i, false);
        if (!info || bridge.findParameter("Marlo", info->shortName) != info) continue;
        const std::string shortName = info->shortName;
        if (shortName == "mode") continue;
        if (kDelayOnly.count(shortName))
            addParameter(out, *info, delay, "Pages", 0x2);
        else if (kFlangeOnly.count(shortName))
            addParameter(out, *info, flange, "Pages", 0x4);
        else
            addParameter(out, *info, common, "Marlo", 0xFFFFFFFF);
    }
    return out;
}

bool generate(const std::string& path, const std::string& scratchFolder, std::string& error) {
    PX_ProductFormatters::install(); // the PARAMETER lines name the product's formatters
    auto core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
    core->setHostName("marlo-skin");
    core->setPluginAPI("VST3");
    core->initialize();
    auto bridge = std::make_unique<Bridge>(core.get());
    auto viewMan = std::make_unique<PX_ViewMan>(bridge.get());
    // Read as an editable skin, so that the tree is the design root's and is written whole.
    viewMan->setDesigner(true);
    bridge->initialize(viewMan.get());

    const std::string description = scratchFolder + "/Description.txt";
    {
        std::ofstream file(description, std::ios::binary);
        file << describe(*bridge);
        if (!file) {
            error = "cannot write " + description;
            return false;
        }
    }
    viewMan->setFolder(PX_ViewMan::kFolderScripts, (scratchFolder + "/").c_str());
    viewMan->setFolder(PX_ViewMan::kFolderSkin, description.c_str());
    PX_Rect bounds{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
    viewMan->initialize(&bounds);
    PX_ViewControl* root = viewMan->getRootControl();
    if (!root || !root->findByName32("Marlo")) {
        error = "the description did not load";
        return false;
    }
    if (!viewMan->saveScript(path.c_str())) {
        error = "cannot write " + path;
        return false;
    }
    viewMan.reset();
    bridge.reset();
    return true;
}

} // namespace MarloSkin
