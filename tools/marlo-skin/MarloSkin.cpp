#include "tools/marlo-skin/MarloSkin.h"

#include "Marlo/Marlo_AudioMan.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ProductFormatters.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace MarloSkin {
namespace {

// The pages of the mode selector, in the order of the "mode" values.
constexpr const char* kPages[] = {"Studio", "Delay", "Flange"};
constexpr unsigned kAllLayers = 0xFFFFFFFFu;

// The integer parameters shown as a value list (a rotary switch) rather than a button.
const std::set<std::string> kLists = {"eqpre", "eqpost", "dlymode", "cm_pre", "cm_post", "ffin", "ffout"};
// The product's own formatters of two-valued switches.
const std::vector<std::pair<std::string, std::string>> kSwitchFormatters = {{"tptype", "vintage_modern"},
                                                                            {"mtrsrc", "in_out"}};
// Two-valued switches whose parameter's own value texts name the states.
const std::set<std::string> kNamedStates = {"outclp", "nheads"};
// Two-valued switches whose parameter names neither state: the skin names them.
const std::vector<std::tuple<std::string, std::string, std::string>> kSwitchStates = {
    {"mvurms", "VU", "RMS"}, {"ftrig", "Trigger", "Trigger"}};
// Meters that are lights rather than bars, and the lights that warn (red) rather than tell (amber).
const std::set<std::string> kLights = {"m_cclip", "m_oclip", "m_fblim", "m_byp", "m_fmidi"};
const std::set<std::string> kWarningLights = {"m_cclip", "m_oclip", "m_fblim"};

// Words for the panel where the parameter's long name does not read well on it (units in the
// name, abbreviations, the section's name repeated).
const std::vector<std::pair<std::string, std::string>> kWords = {
    {"speed", "Speed"},        {"ingain", "Input"},         {"ogain", "Output"},
    {"vuref", "0 VU Level"},   {"makeup", "Makeup"},        {"bptape", "Tape Bypass"},
    {"cm_on", "Compander"},    {"cm_mix", "Mix"},           {"hssmute", "Hiss Mute"},
    {"mtrsrc", "Source"},      {"mvurms", "Ballistics"},    {"m_cclip", "Clip"},
    {"m_oclip", "Out Clip"},   {"m_fblim", "Limiting"},     {"fbhp", "Low Cut"},
    {"fblp", "High Cut"},      {"fblimit", "Limiter"},      {"dlymode", "Routing"},
    {"nheads", "Repro Heads"}, {"frange", "Range"},         {"fmanual", "Manual"},
    {"ftrig", "Start"},        {"finvert", "Invert Phase"}, {"m_fmidi", "MIDI Trigger"},
    {"m_fpos", "Position"},    {"ffin", "Fade In"},         {"ffinmul", "In Length"},
    {"fshpin", "In Shape"},    {"ffout", "Fade Out"},       {"ffoumul", "Out Length"},
    {"fshpout", "Out Shape"},  {"wowfltr", "Wow/Flutter"},
};

// The word for a parameter: the table's, else its long name without a head's number (the head
// section names its rows) and without the "Meter" the table puts in front of meters.
std::string wordFor(const ParameterInfo& info) {
    for (const auto& [shortName, word] : kWords)
        if (shortName == info.shortName) return word;
    std::string text = info.longName;
    if (text.rfind("Meter ", 0) == 0) text.erase(0, 6);
    if (text.rfind("Head ", 0) == 0 && text.size() > 7) text.erase(0, 7);
    if (text == "Bal") return "Balance";
    if (text == "Mod Amt") return "Mod Depth";
    if (text == "Mod") return "Swing";
    return text;
}

// A meter's scale: marks at positions 0..1 of its bar and their numbers, and the unit.
struct Mark {
    float at;
    const char* text;
};
struct Scale {
    std::vector<Mark> marks;
    const char* unit;
};

// The VU meters show the level against the 0 VU level (1 at 0 VU), the peak meters 0.71 of the
// sample's magnitude (0 dBFS at 0.71); the head meters how far each head swings, the flange
// position where the sweep stands.
const Scale* scaleOf(const std::string& shortName) {
    static const Scale kVu = {{{0.1f, "-20"}, {0.316f, "-10"}, {0.5f, "-6"}, {0.708f, "-3"}, {1.0f, "0"}},
                              "VU"};
    static const Scale kPeak = {{{0.178f, "-12"}, {0.355f, "-6"}, {0.71f, "0"}, {1.0f, "+3"}}, "dBFS"};
    static const Scale kShare = {{{0.0f, "0"}, {1.0f, "100"}}, "%"};
    if (shortName == "m_vu1" || shortName == "m_vu2") return &kVu;
    if (shortName == "m_pk1" || shortName == "m_pk2") return &kPeak;
    if (shortName.rfind("m_h", 0) == 0 || shortName == "m_fpos") return &kShare;
    return nullptr;
}

// One control of a section: the parameter's short name and, in a placed section, its cell's
// top-left corner inside the section and its width.
struct Member {
    const char* shortName;
    float x = 0.0f, y = 0.0f, cellW = 76.0f;
};

// A captioned panel of controls: on the editor itself (shown on every page) or on one page of the
// "Pages" pane. A section with columns fills cells of cellW x kCellH left to right, top to bottom,
// below its caption band (from `left` on); one without places each member where it says.
struct Section {
    const char* name;
    const char* title;
    const char* parent;
    unsigned layerMask;
    float x, y, w, h;
    int columns;
    float cellW;
    std::vector<Member> members;
    float top = 0.0f;                   // room above a grid's first row, below the caption band
    float left = 8.0f;                  // room left of a grid's first column
    std::vector<const char*> rows = {}; // names of the grid's rows, left of them
};

constexpr float kCaptionBand = 20.0f;
constexpr float kCellH = 64.0f;
constexpr float kKnobSide = 34.0f;
constexpr float kNameH = 12.0f;  // a control's name above it
constexpr float kValueH = 12.0f; // a knob's or list's value below it

// The layout. Every parameter of module "Marlo" but "mode" (the page selector) has one place.
const std::vector<Section>& sections() {
    // clang-format off
    static const std::vector<Section> kSections = {
        {"Section meters", "METERS", "Marlo", kAllLayers, 10, 46, 300, 160, 0, 0,
         {{"m_vu1", 6, 24, 196}, {"m_vu2", 6, 56, 196}, {"m_pk1", 6, 88, 196}, {"m_pk2", 6, 120, 196},
          {"m_cclip", 202, 22, 46}, {"m_oclip", 246, 22, 50}, {"mtrsrc", 206, 62, 88}, {"mvurms", 206, 104, 88}}},
        {"Section tape", "TAPE MACHINE", "Marlo", kAllLayers, 318, 46, 592, 160, 8, 72,
         {{"speed"}, {"tptype"}, {"bias"}, {"pemph"}, {"cheadr"}, {"hbump"}, {"hgap"}, {"azimuth"},
          {"eqpre"}, {"eqpost"}, {"service"}}},
        {"Section io", "INPUT / OUTPUT", "Marlo", kAllLayers, 10, 212, 372, 160, 5, 71,
         {{"ingain"}, {"ogain"}, {"vuref"}, {"makeup"}, {"outclp"}, {"bypass"}, {"bptape"}}},
        {"Section compander", "COMPANDER", "Marlo", kAllLayers, 390, 212, 228, 160, 3, 70,
         {{"cm_on"}, {"cm_pre"}, {"cm_post"}, {"cm_mix"}}},
        {"Section noise", "NOISE & MOTION", "Marlo", kAllLayers, 626, 212, 284, 160, 4, 67,
         {{"hiss"}, {"mnoise"}, {"xtalk"}, {"wowfltr"}, {"hssmute"}}},
        {"Section studio", "STUDIO", "Pages", 0x1, 10, 2, 900, 292, 0, 0, {}},
        {"Section heads", "REPRO HEADS", "Pages", 0x2, 10, 2, 500, 292, 6, 74,
         {{"hdist1"}, {"hlvl1"}, {"hpan1"}, {"hmrate1"}, {"hmamt1"}, {"m_h1mod"},
          {"hdist2"}, {"hlvl2"}, {"hpan2"}, {"hmrate2"}, {"hmamt2"}, {"m_h2mod"},
          {"hdist3"}, {"hlvl3"}, {"hpan3"}, {"hmrate3"}, {"hmamt3"}, {"m_h3mod"},
          {"hdist4"}, {"hlvl4"}, {"hpan4"}, {"hmrate4"}, {"hmamt4"}, {"m_h4mod"}}, 4, 46,
         {"Head 1", "Head 2", "Head 3", "Head 4"}},
        {"Section feedback", "FEEDBACK", "Pages", 0x2, 518, 2, 392, 292, 4, 94,
         {{"feedbk"}, {"mix"}, {"fbhp"}, {"fblp"}, {"fblimit"}, {"m_fblim"}, {"dlymode"}, {"dlysync"},
          {"nheads"}}, 4},
        {"Section flanger", "FLANGER", "Pages", 0x4, 10, 2, 900, 142, 6, 147,
         {{"frange"}, {"fmanual"}, {"ftrig"}, {"finvert"}, {"m_fmidi"}, {"m_fpos"}}, 30},
        {"Section fades", "FADES", "Pages", 0x4, 10, 152, 900, 142, 6, 147,
         {{"ffin"}, {"ffinmul"}, {"fshpin"}, {"ffout"}, {"ffoumul"}, {"fshpout"}}, 30},
    };
    // clang-format on
    return kSections;
}

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// The formatter of a knob: its value's unit. Parameters without one (head distances in tape
// lengths, the modulation rate's own scale, shapes and multipliers) keep the plain number.
const char* knobFormatter(const ParameterInfo& info) {
    static const std::vector<std::pair<std::string, const char*>> kUnits = {
        {"speed", "ips"},   {"ingain", "dbval"}, {"ogain", "dbval"}, {"vuref", "dbval"},
        {"bias", "dbval"},  {"cheadr", "dbval"}, {"hiss", "dbval"},  {"mnoise", "dbval"},
        {"xtalk", "dbval"}, {"fbhp", "hertz"},   {"fblp", "hertz"},  {"frange", "msec"},
    };
    const std::string shortName = info.shortName;
    for (const auto& [name, formatter] : kUnits)
        if (name == shortName) return formatter;
    if (info.minValue >= -100.0f && info.maxValue == 100.0f &&
        (info.minValue == 0.0f || info.minValue == -100.0f))
        return "percent";
    return nullptr;
}

// Whether the knob's arc grows from the centre: a range around 0 with 0 at the knob's middle, or a
// default at the middle of the travel.
bool centred(const ParameterInfo& info) {
    const float range = info.maxValue - info.minValue;
    if (!(range > 0.0f)) return false;
    const float rest = info.minValue < 0.0f && info.maxValue > 0.0f ? 0.0f : info.defaultValue;
    const float at = ParameterInfo::invertShape(info.normalize(rest), info.shape);
    return std::fabs(at - 0.5f) < 0.01f;
}

// The controls' slot colours ("default<Slot>", taken by every control at construction) and the
// skin's own: light text on a charcoal panel, amber for values that are set, green meter bars.
void colours(std::string& out) {
    out += "COLOUR name='defaultBackground' rgba='202226ff'\n"
           "COLOUR name='defaultBorder' rgba='3c4047ff'\n"
           "COLOUR name='defaultText' rgba='d4d7dcff'\n"
           "COLOUR name='defaultValue' rgba='7fd36bff'\n"
           "COLOUR name='defaultBackgroundHilite' rgba='e8a33dff'\n"
           "COLOUR name='defaultTextHilite' rgba='16171aff'\n"
           "COLOUR name='Marlo header' rgba='16171aff'\n"
           "COLOUR name='Marlo section' rgba='292c31ff'\n"
           "COLOUR name='Marlo band' rgba='33373dff'\n"
           "COLOUR name='Marlo edge light' rgba='41464eff'\n"
           "COLOUR name='Marlo edge dark' rgba='131417ff'\n"
           "COLOUR name='Marlo title' rgba='e8a33dff'\n"
           "COLOUR name='Marlo caption' rgba='aeb3baff'\n"
           "COLOUR name='Marlo track' rgba='111214ff'\n"
           "COLOUR name='Marlo knob track' rgba='464b54ff'\n"
           "COLOUR name='Marlo accent' rgba='e8a33dff'\n"
           "COLOUR name='Marlo value' rgba='f0c27aff'\n"
           "COLOUR name='Marlo pointer' rgba='f4f4f4ff'\n"
           "COLOUR name='Marlo cap' rgba='3a3e45ff'\n"
           "COLOUR name='Marlo led off' rgba='3a2a22ff'\n"
           "COLOUR name='Marlo clip' rgba='ec4a4aff'\n"
           "COLOUR name='Marlo button' rgba='383c43ff'\n"
           "COLOUR name='Marlo button edge' rgba='555b64ff'\n"
           "COLOUR name='Marlo reel' rgba='33373eff'\n"
           "COLOUR name='Marlo tape' rgba='4a3a2cff'\n";
}

void graphicProperty(std::string& out, const char* graphic, const char* property, int id, const char* value) {
    out += fmt("GR_PROPERTY graphic='%s' name='%s' id='%d' value='%s'\n", graphic, property, id, value);
}

// How a ring sector of the knob's 300 degrees (-150 to +150) follows the value: the whole sweep
// at every value (a track), growing from the minimum, or growing both ways from the top.
enum class Sweep { kTrack, kFromMinimum, kFromCentre };

void ring(std::string& out, const char* name, Sweep sweep, const char* colour, const char* inner,
          const char* outer) {
    out += fmt("GRAPHIC name='%s' path='0' type='circ'\n", name);
    const bool centre = sweep == Sweep::kFromCentre;
    graphicProperty(out, name, "angles", 0, centre ? "0" : "-150");
    graphicProperty(out, name, "angles", 1, centre ? "-150" : sweep == Sweep::kTrack ? "300" : "0");
    graphicProperty(out, name, "angles", 2, centre ? "0" : "-150");
    graphicProperty(out, name, "angles", 3, centre ? "150" : "300");
    for (int id : {1, 3}) graphicProperty(out, name, "radius", id, outer);
    for (int id : {0, 2}) graphicProperty(out, name, "radius", id, inner);
    for (int id : {0, 1, 2}) graphicProperty(out, name, "colour", id, colour);
}

// A disc or a ring of the whole turn but one degree (a sector's arc stops short of 360), the
// same at every value; `start` is where it begins. Two of them half a turn apart fill the gap.
void disc(std::string& out, const char* name, const char* inner, const char* outer, const char* colour,
          const char* start = "-180") {
    out += fmt("GRAPHIC name='%s' path='0' type='circ'\n", name);
    for (int id : {0, 2}) graphicProperty(out, name, "angles", id, start);
    for (int id : {1, 3}) graphicProperty(out, name, "angles", id, "359");
    for (int id : {0, 2}) graphicProperty(out, name, "radius", id, inner);
    for (int id : {1, 3}) graphicProperty(out, name, "radius", id, outer);
    for (int id : {0, 1, 2}) graphicProperty(out, name, "colour", id, colour);
}

// A GRAPHIC record of the type and its GR_PROPERTY lines.
struct GraphicLine {
    const char* property;
    int id;
    const char* value;
};
void shape(std::string& out, const char* name, const char* type, std::initializer_list<GraphicLine> lines) {
    out += fmt("GRAPHIC name='%s' path='0' type='%s'\n", name, type);
    for (const GraphicLine& line : lines) graphicProperty(out, name, line.property, line.id, line.value);
}

void roundedRect(std::string& out, const char* name, const char* fill, const char* edge, const char* radius,
                 const char* border) {
    shape(out, name, "rounded rect",
          {{"colour", 0, fill}, {"colour", 1, edge}, {"radius", 0, radius}, {"border", 0, border}});
}

void graphics(std::string& out) {
    // Knobs: a dark track, the amber value arc over it and a needle turning with the value.
    ring(out, "Marlo knob track", Sweep::kTrack, "Marlo knob track", "0.39", "0.48");
    ring(out, "Marlo knob value", Sweep::kFromMinimum, "Marlo accent", "0.39", "0.48");
    ring(out, "Marlo knob value centred", Sweep::kFromCentre, "Marlo accent", "0.39", "0.48");
    shape(out, "Marlo knob pointer", "rotate tri",
          {{"innerRadius", 0, "0"},
           {"outerRadius", 0, "74"},
           {"arrowAngle", 0, "9"},
           {"colour", 0, "Marlo pointer"}});
    // The switches' cap: a filled disc inside the track.
    disc(out, "Marlo switch cap", "0", "0.32", "Marlo cap");
    // Buttons: a raised key, lit amber while on.
    roundedRect(out, "Marlo button", "Marlo button", "Marlo button edge", "0.2", "0.04");
    roundedRect(out, "Marlo button lit", "Marlo accent", "Marlo pointer", "0.2", "0.04");
    // The Studio page's reels: flange, tape pack, three spokes and the hub; the head block.
    disc(out, "Marlo reel", "0", "0.49", "Marlo reel");
    disc(out, "Marlo reel turned", "0", "0.49", "Marlo reel", "0");
    disc(out, "Marlo reel tape", "0.17", "0.38", "Marlo tape");
    disc(out, "Marlo reel tape turned", "0.17", "0.38", "Marlo tape", "0");
    shape(out, "Marlo reel spokes", "tick ring",
          {{"minAngle", 0, "0"},
           {"maxAngle", 0, "240"},
           {"numTicks", 0, "3"},
           {"innerRadius", 0, "10"},
           {"outerRadius", 0, "33"},
           {"tickWidth", 0, "9"},
           {"colour", 0, "Marlo knob track"}});
    disc(out, "Marlo reel hub", "0", "0.045", "Marlo caption");
    roundedRect(out, "Marlo head block", "Marlo button", "Marlo button edge", "0.15", "0.05");
    // The header band, the GSwitch's key and the sections' panels.
    roundedRect(out, "Marlo header", "Marlo header", "Marlo edge dark", "0", "0.02");
    roundedRect(out, "Marlo gswitch", "Marlo button", "Marlo accent", "0.2", "0.04");
    shape(out, "Marlo panel", "captioned rect",
          {{"colour", 2, "Marlo edge light"},
           {"colour", 3, "Marlo edge dark"},
           {"radius", 0, "0.06"},
           {"border", 0, "0.04"},
           {"caption", 0, "20"}});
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

// A text of the editor: transparent, in the colour and size given, aligned 0 left, 1 centred.
void label(std::string& out, const std::string& name, const char* text, float x, float y, float w, float h,
           const std::string& parent, const char* colour, float size, int alignment) {
    control(out, "Label", name, x, y, w, h, parent.c_str(), kAllLayers);
    property(out, name, "colours", 0, "none");
    property(out, name, "colours", 1, colour);
    property(out, name, "displayTextSize", 0, fmt("%.0f", static_cast<double>(size)));
    property(out, name, "labelTextAlignment", 0, fmt("%d", alignment));
    if (text) property(out, name, "labeltext", 0, text);
}

// A text below a control, as its first child: a knob's or a list's value.
void caption(std::string& out, const std::string& owner, float ownerW, float ownerH, float width) {
    label(out, owner.substr(0, 24) + " label", nullptr, (ownerW - width) / 2.0f, ownerH + 2.0f, width,
          kValueH, owner, "Marlo value", 9, 1);
}

// The name of the control in the cell, at its top, in the section.
void nameOf(std::string& out, const ParameterInfo& info, float x, float y, float cellW,
            const std::string& parent) {
    label(out, std::string("Name ") + info.shortName, wordFor(info).c_str(), x + 2.0f, y, cellW - 4.0f,
          kNameH, parent, "Marlo caption", 9, 1);
}

// A meter bar's scale below it: a tick and a number at each mark, the unit after the last.
void scale(std::string& out, const std::string& meter, const Scale& marks, float x, float y, float w,
           const std::string& parent) {
    for (const Mark& mark : marks.marks) {
        const float at = x + mark.at * w;
        const std::string name = meter.substr(0, 20) + " " + mark.text;
        control(out, "Label", name + " tick", at - 0.5f, y, 1, 3, parent.c_str(), kAllLayers);
        property(out, name + " tick", "colours", 0, "Marlo caption");
        property(out, name + " tick", "labeltext", 0, " ");
        // The first number starts at the bar, the last ends at it, the others stand centred.
        const float numberW = 22.0f;
        const float left = mark.at <= 0.0f   ? at - 1.0f
                           : mark.at >= 1.0f ? at - numberW + 1.0f
                                             : at - numberW / 2.0f;
        label(out, name + " mark", mark.text, left, y + 3.0f, numberW, 10, parent, "Marlo caption", 8,
              mark.at <= 0.0f   ? 0
              : mark.at >= 1.0f ? 2
                                : 1);
    }
    label(out, meter.substr(0, 20) + " unit", marks.unit, x + w + 3.0f, y - 3.0f, 26, 10, parent,
          "Marlo caption", 8, 0);
}

// One parameter's control in the cell of width cellW whose top-left corner is (x, y) in `parent`:
// its name at the top, the control below it, a knob's or a list's value under the control.
void addParameter(std::string& out, const ParameterInfo& info, float x, float y, float cellW,
                  const std::string& parent) {
    const std::string shortName = info.shortName;
    const uint32_t kind = info.getKind();
    if (kind == k_meter) {
        const std::string name = "Meter " + shortName;
        const bool light = kLights.count(shortName) != 0;
        const Scale* marks = scaleOf(shortName);
        // A bar of the meters section has its name at its left, one of a grid above it.
        const bool besideName = parent == "Section meters" && !light;
        const float nameW = besideName ? 40.0f : 0.0f;
        const float w = light ? 14.0f : cellW - 12.0f - nameW - (marks ? 22.0f : 0.0f);
        const float h = light ? 14.0f : 8.0f;
        const float left = light ? x + (cellW - w) / 2.0f : x + 6.0f + nameW;
        const float top = y + (besideName ? 4.0f : light ? kNameH + 4.0f : kNameH + 8.0f);
        control(out, "Meter", name, left, top, w, h, parent.c_str(), kAllLayers);
        parameter(out, name, "Meter Value", info.shortName, nullptr);
        // At rest a meter shows its track; a light shows its dark lens.
        property(out, name, "colours", 0, light ? "Marlo led off" : "Marlo track");
        property(out, name, "colours", 1, "Marlo edge light");
        if (light) {
            property(out, name, "colours", 2,
                     kWarningLights.count(shortName) ? "Marlo clip" : "Marlo accent");
            // Lit from a hair above rest: an over of any size shows.
            property(out, name, "RunningLight", 0, "Yes");
            property(out, name, "runningStep", 0, "0.02");
            property(out, name, "runningRange", 0, "1.0");
        }
        if (besideName)
            label(out, std::string("Name ") + info.shortName, wordFor(info).c_str(), x + 2.0f, top - 2.0f,
                  nameW, kNameH, parent, "Marlo caption", 9, 0);
        else
            nameOf(out, info, x, y, cellW, parent);
        if (marks) scale(out, name, *marks, left, top + h + 1.0f, w, parent);
        return;
    }
    nameOf(out, info, x, y, cellW, parent);
    const float knobTop = y + kNameH + 2.0f;
    if (kind == k_float || kind == k_floatNoStore) {
        const std::string name = "Knob " + shortName;
        control(out, "Knob", name, x + (cellW - kKnobSide) / 2.0f, knobTop, kKnobSide, kKnobSide,
                parent.c_str(), kAllLayers);
        parameter(out, name, "Knob Value", info.shortName, knobFormatter(info));
        property(out, name, "graphics", 0, "Marlo knob track");
        property(out, name, "graphics", 1, centred(info) ? "Marlo knob value centred" : "Marlo knob value");
        property(out, name, "graphics", 2, "Marlo knob pointer");
        // The needle turns itself: the rotate tri follows the value from -150 to +150 degrees.
        property(out, name, "pointerNeedsRotation", 0, "NO");
        caption(out, name, kKnobSide, kKnobSide, cellW - 4.0f);
        // The caption shows the value with its unit, whoever moves it.
        property(out, name, "valueCaption", 0, "YES");
        return;
    }
    if (kLists.count(shortName)) {
        const std::string name = "Switch " + shortName;
        control(out, "Rotary Switch", name, x + (cellW - kKnobSide) / 2.0f, knobTop, kKnobSide, kKnobSide,
                parent.c_str(), kAllLayers);
        parameter(out, name, "Knob Value", info.shortName, nullptr);
        property(out, name, "graphics", 0, "Marlo knob track");
        property(out, name, "graphics", 1, "Marlo switch cap");
        property(out, name, "graphics", 2, "Marlo knob pointer");
        // Its first child shows the switch's value text.
        caption(out, name, kKnobSide, kKnobSide, cellW - 4.0f);
        return;
    }
    const std::string name = "Button " + shortName;
    // A parameter with a list of names (Over/Clip, 2 Heads/4 Heads) names its states itself.
    const char* formatter = kNamedStates.count(shortName) ? nullptr : "onoff";
    for (const auto& [parameterName, formatterName] : kSwitchFormatters)
        if (parameterName == shortName) formatter = formatterName.c_str();
    const float keyW = std::fmin(cellW - 10.0f, 60.0f);
    control(out, "Button On-Off", name, x + (cellW - keyW) / 2.0f, knobTop + 6.0f, keyW, 20, parent.c_str(),
            kAllLayers);
    parameter(out, name, "Button Value", info.shortName, formatter);
    // The key's own graphics under the state's name: no flat face over them.
    property(out, name, "colours", 0, "none");
    property(out, name, "colours", 1, "none");
    property(out, name, "colours", 2, "Marlo caption");
    property(out, name, "colours", 4, "Marlo header");
    for (const auto& [parameterName, offText, onText] : kSwitchStates)
        if (parameterName == shortName) {
            property(out, name, "offText", 0, offText);
            property(out, name, "onText", 0, onText);
        }
    property(out, name, "graphics", 0, "Marlo button");
    property(out, name, "graphics", 2, "Marlo button lit");
}

// The bypass light: a lamp beside the name "Bypass", lit while the effect is bypassed.
void bypassLight(std::string& out, const ParameterInfo& light, float x, float y, float cellW,
                 const std::string& parent) {
    const std::string name = std::string("Meter ") + light.shortName;
    control(out, "Meter", name, x + cellW / 2.0f + 20.0f, y + 2.0f, 8, 8, parent.c_str(), kAllLayers);
    parameter(out, name, "Meter Value", light.shortName, nullptr);
    property(out, name, "colours", 0, "Marlo led off");
    property(out, name, "colours", 1, "Marlo edge light");
    property(out, name, "colours", 2, "Marlo accent");
    property(out, name, "RunningLight", 0, "Yes");
    property(out, name, "runningStep", 0, "0.5");
    property(out, name, "runningRange", 0, "1.0");
}

// A shape shown by a label of no text (its background graphic, drawn at value 1).
void picture(std::string& out, const std::string& name, const char* graphic, float x, float y, float w,
             float h, const std::string& parent) {
    label(out, name, " ", x, y, w, h, parent, "Marlo caption", 9, 1);
    property(out, name, "graphics", 0, graphic);
}

// The Studio page's picture: two reels joined by the tape over the head block.
void reels(std::string& out, const std::string& parent) {
    constexpr float kSide = 220.0f, kTop = 34.0f;
    for (const auto& [reel, left] : {std::pair{"Reel left", 150.0f}, std::pair{"Reel right", 530.0f}}) {
        const std::string name = reel;
        picture(out, name, "Marlo reel", left, kTop, kSide, kSide, parent);
        picture(out, name + " turned", "Marlo reel turned", left, kTop, kSide, kSide, parent);
        picture(out, name + " tape", "Marlo reel tape", left, kTop, kSide, kSide, parent);
        picture(out, name + " tape turned", "Marlo reel tape turned", left, kTop, kSide, kSide, parent);
        picture(out, name + " spokes", "Marlo reel spokes", left, kTop, kSide, kSide, parent);
        picture(out, name + " hub", "Marlo reel hub", left, kTop, kSide, kSide, parent);
    }
    // The tape leaves each pack at its bottom and runs over the heads.
    const float tapeY = kTop + kSide / 2.0f + kSide * 0.38f - 1.0f;
    control(out, "Label", "Tape path", 260, tapeY, 380, 2, parent.c_str(), kAllLayers);
    property(out, "Tape path", "colours", 0, "Marlo tape");
    property(out, "Tape path", "labeltext", 0, " ");
    picture(out, "Head block", "Marlo head block", 410, tapeY - 10.0f, 80, 30, parent);
    label(out, "Head block text", "REC  REPRO", 410, tapeY + 6.0f, 80, 12, parent, "Marlo caption", 8, 1);
}

// A section's panel (a captioned rect in the section colours) and its title in the caption band.
void panel(std::string& out, const Section& section) {
    control(out, "Pane", section.name, section.x, section.y, section.w, section.h, section.parent,
            section.layerMask);
    property(out, section.name, "colours", 0, "Marlo section");
    property(out, section.name, "colours", 1, "Marlo band");
    property(out, section.name, "graphics", 0, "Marlo panel");
    label(out, std::string(section.name) + " title", section.title, 10, 3, section.w - 20.0f, 14,
          section.name, "Marlo title", 10, 0);
}

// A key of the header: a button with the key's graphics and a text over it that lets presses
// through.
void headerKey(std::string& out, const std::string& name, const char* text, float x, float w) {
    control(out, "Button On-Off", name, x, 9, w, 22, "Marlo", kAllLayers);
    for (int slot = 0; slot < 3; ++slot) property(out, name, "colours", slot, "none");
    property(out, name, "graphics", 0, "Marlo button");
    label(out, name + " text", text, x, 9, w, 22, "Marlo", "Marlo caption", 10, 1);
    property(out, name + " text", "clickThrough", 0, "yes");
}

// The preset strip: previous and next preset of the main list ("Presets") around the header box,
// which shows the touched parameter while it changes and the current preset's name when idle
// (and lists the presets when clicked); the browser and the save key.
void presetStrip(std::string& out) {
    headerKey(out, "Preset previous", "<", 84, 22);
    property(out, "Preset previous", "ActionID", 0, "70767072"); // "pvpr"
    property(out, "Preset previous", "PushOnly", 0, "Yes");
    for (const char* text : {"offText", "onText"}) property(out, "Preset previous", text, 0, "Presets");
    // The status box comes first of the display chain: only its first control hears the status
    // records, and the selector passes nothing on.
    control(out, "InfoDisplay", "Status", 110, 6, 256, 28, "Marlo", kAllLayers);
    property(out, "Status", "colours", 0, "Marlo track");
    property(out, "Status", "colours", 1, "Marlo edge light");
    property(out, "Status", "colours", 2, "Marlo value");
    property(out, "Status", "FontSize", 0, "11");
    // The parameter's name on the left, its value large on the right, both inside the box at
    // every scale; the module line (the editor has one module) lies above the box, outside its
    // clip, so no line goes to the word "Marlo".
    property(out, "Status", "topOffset", 0, "-1.00");
    property(out, "Status", "bottomOffset", 0, "0.22");
    property(out, "Status", "bigOffset", 0, "0.16");
    property(out, "Status", "bigFontScale", 0, "1.30");
    headerKey(out, "Preset next", ">", 370, 22);
    property(out, "Preset next", "ActionID", 0, "6E657072"); // "nepr"
    property(out, "Preset next", "PushOnly", 0, "Yes");
    for (const char* text : {"offText", "onText"}) property(out, "Preset next", text, 0, "Presets");
    headerKey(out, "Preset browse", "Browse", 400, 56); // its pane comes after the pages
    control(out, "PresetSaver", "Preset save", 462, 9, 48, 22, "Marlo", kAllLayers);
    property(out, "Preset save", "colours", 0, "none");
    property(out, "Preset save", "colours", 1, "none");
    property(out, "Preset save", "graphics", 0, "Marlo button");
    label(out, "Preset save text", "Save", 462, 9, 48, 22, "Marlo", "Marlo caption", 10, 1);
    property(out, "Preset save text", "clickThrough", 0, "yes");
}

// The preset browser over the pages, shown by the "Browse" key: the folders of the user's library
// on the left, the presets of the chosen folder on the right (a click loads one).
void presetBrowser(std::string& out) {
    control(out, "Pane", "Preset browser", 10, 382, 900, 292, "Marlo", kAllLayers);
    property(out, "Preset browser", "colours", 0, "Marlo section");
    property(out, "Preset browser", "colours", 1, "Marlo band");
    property(out, "Preset browser", "graphics", 0, "Marlo panel");
    property(out, "Preset browser", "hideOnInit", 0, "YES");
    label(out, "Preset browser title", "PRESETS", 10, 3, 200, 14, "Preset browser", "Marlo title", 10, 0);
    control(out, "PresetManager", "_PresetFolders", 8, 24, 280, 260, "Preset browser", kAllLayers);
    control(out, "PresetSelector", "_ModulePresets", 296, 24, 596, 260, "Preset browser", kAllLayers);
    property(out, "Preset browse", "clientpane", 0, "Preset browser");
    for (const char* panel : {"_PresetFolders", "_ModulePresets"}) {
        // Background, text, the chosen row's back and text, the scroll bar's border and handle.
        const char* slots[] = {"Marlo track",  "defaultText",      "Marlo accent",
                               "Marlo header", "Marlo edge light", "Marlo knob track"};
        for (int slot = 0; slot < 6; ++slot) property(out, panel, "colours", slot, slots[slot]);
    }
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

std::string describe(PX_View_Interface& bridge, std::string& error) {
    std::string out = "# Marlo's editor, made by tools/marlo-skin from the parameter table.\n";
    colours(out);
    graphics(out);
    control(out, "Pane", "Marlo", 0, 0, kWidth, kHeight, "root", kAllLayers);
    // The header: the name, the preset strip, the page selector and the view-preferences key.
    control(out, "Pane", "Header", 0, 0, kWidth, 40, "Marlo", kAllLayers);
    property(out, "Header", "graphics", 0, "Marlo header");
    label(out, "Marlo title", "Marlo", 14, 8, 64, 24, "Marlo", "Marlo title", 20, 0);
    presetStrip(out);
    control(out, "LayerSelector", "Selector mode", 560, 10, 300, 20, "Marlo", kAllLayers);
    parameter(out, "Selector mode", "integer", "mode", nullptr);
    control(out, "GSwitch", "GSwitch", 886, 10, 20, 20, "Marlo", kAllLayers);
    property(out, "GSwitch", "graphics", 0, "Marlo gswitch");

    control(out, "Pane", "Pages", 0, 380, kWidth, 300, "Marlo", kAllLayers);
    for (int layer = 0; layer < 3; ++layer) property(out, "Pages", "layer", layer, kPages[layer]);
    property(out, "Selector mode", "clientpane", 0, "Pages");

    std::set<std::string> placed = {"mode", "m_byp"};
    for (const Section& section : sections()) {
        panel(out, section);
        if (std::strcmp(section.name, "Section studio") == 0) reels(out, section.name);
        for (std::size_t row = 0; row < section.rows.size(); ++row)
            label(out, std::string(section.name) + " row " + std::to_string(row + 1), section.rows[row], 8,
                  kCaptionBand + 2.0f + section.top + static_cast<float>(row) * kCellH + 24.0f,
                  section.left - 10.0f, kNameH, section.name, "Marlo caption", 9, 0);
        for (std::size_t i = 0; i < section.members.size(); ++i) {
            const Member& member = section.members[i];
            const ParameterInfo* info = bridge.findParameter("Marlo", member.shortName);
            if (!info) {
                error = std::string("no parameter '") + member.shortName + "' in module Marlo";
                return {};
            }
            float x = member.x, y = member.y, cellW = member.cellW;
            if (section.columns > 0) {
                const int column = static_cast<int>(i) % section.columns,
                          row = static_cast<int>(i) / section.columns;
                cellW = section.cellW;
                x = section.left + static_cast<float>(column) * cellW;
                y = kCaptionBand + 2.0f + section.top + static_cast<float>(row) * kCellH;
            }
            addParameter(out, *info, x, y, cellW, section.name);
            placed.insert(member.shortName);
            // The bypass light sits with the Bypass key, as its state.
            if (std::strcmp(member.shortName, "bypass") == 0)
                if (const ParameterInfo* light = bridge.findParameter("Marlo", "m_byp"))
                    bypassLight(out, *light, x, y, cellW, section.name);
        }
    }
    presetBrowser(out);
    // A parameter of the table without a place is a layout to mend, not a control to lose.
    const int32_t count = bridge.getNumParameters(false);
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = bridge.getParameterInfo(i, false);
        if (!info || bridge.findParameter("Marlo", info->shortName) != info) continue;
        if (!placed.count(info->shortName)) {
            error = std::string("parameter '") + info->shortName + "' has no place in the layout";
            return {};
        }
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

    const std::string text = describe(*bridge, error);
    if (text.empty()) return false;
    const std::string description = scratchFolder + "/Description.txt";
    // Read as an editable skin, the start-up also reads the designer's editor setup; without one
    // it would fall back to the message pane, whose colours are fixed ones of the same names as
    // the skin's slot colours and never written. An empty setup keeps the skin's colours its own.
    const std::string editorSetup = scratchFolder + "/EditorSetup.txt";
    std::ofstream(editorSetup, std::ios::binary) << "# no editor setup\n";
    {
        std::ofstream file(description, std::ios::binary);
        file << text;
        if (!file) {
            error = "cannot write " + description;
            return false;
        }
    }
    viewMan->setFolder(PX_ViewMan::kFolderScripts, (scratchFolder + "/").c_str());
    viewMan->setFolder(PX_ViewMan::kFolderSkin, description.c_str());
    PX_Rect bounds{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
    viewMan->initialize(&bounds);
    std::remove(editorSetup.c_str());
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
