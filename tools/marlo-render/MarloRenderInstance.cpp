#include "MarloRenderInstance.h"

#include "Marlo/Marlo_AudioMan.h"
#include "Marlo/PX_MarloState.h"
#include "PlexarFrame/PX_PluginDefinition.h"
#include "PlexarFrame/PX_PresetFormats.h"
#include "PlexarFrame/PX_ProcessDescription.h"
#include "PlexarFrame/PX_Random.h"
#include "PlexarFrame/PX_Types.h"
#include "platform/PX_Platform.h"
#include "platform/PX_Timer.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <xmmintrin.h>

namespace {

constexpr uint32_t kTimerMs = 50;
constexpr uint32_t kFlushToZero = 0x8040; // FTZ and DAZ of the MXCSR

// Restores the caller's floating-point control word when the block is over.
class FlushToZeroScope {
public:
    FlushToZeroScope() : saved(_mm_getcsr()) { _mm_setcsr(saved | kFlushToZero); }
    ~FlushToZeroScope() { _mm_setcsr(saved); }
    FlushToZeroScope(const FlushToZeroScope&) = delete;
    FlushToZeroScope& operator=(const FlushToZeroScope&) = delete;

private:
    uint32_t saved;
};

std::string valueRange(const ParameterInfo& info) {
    std::ostringstream out;
    out << info.minValue << " to " << info.maxValue;
    return out.str();
}

void discardLog(const char*, void*) {}

} // namespace

void MarloRenderInstance::showFrameworkLog(bool on) {
    PX_Platform::setDebugOutputHook(on ? nullptr : &discardLog, nullptr);
}

MarloRenderInstance::MarloRenderInstance(double sampleRate) : rate(sampleRate) {
    PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
    core->setHostName("marlo-render");
    core->setPluginAPI("offline");
    core->initialize();
    PX_ProcessDescription* pd = core->getProcessDescription();
    pd->setSampleRate(rate);
    core->reset();
}

MarloRenderInstance::~MarloRenderInstance() {
    if (core) core->writeMidiBankCache();
}

bool MarloRenderInstance::set(const std::string& assignment, std::string& error) {
    const std::size_t slash = assignment.find('/');
    const std::size_t equals = assignment.find('=');
    if (slash == std::string::npos || equals == std::string::npos || slash > equals || slash == 0 ||
        equals == slash + 1) {
        error = "expected MODULE/PARAM=VALUE, got '" + assignment + "'";
        return false;
    }
    const std::string module = assignment.substr(0, slash);
    const std::string parameter = assignment.substr(slash + 1, equals - slash - 1);
    ParameterInfo* info = nullptr;
    float value = 0.0f;
    if (!resolve(module, parameter, assignment.substr(equals + 1), true, info, value, error)) return false;
    core->setParameterValue(info->ParamID, value, false);
    return true;
}

bool MarloRenderInstance::resolve(const std::string& module, const std::string& parameter,
                                  const std::string& text, bool settable, ParameterInfo*& info, float& value,
                                  std::string& error) {
    if (core->findModuleIndex(module.c_str()) < 0 && !core->findParameterGroup(module.c_str())) {
        error = "unknown module '" + module + "'";
        return false;
    }
    info = core->findParameterObject(module.c_str(), parameter.c_str());
    if (!info) {
        error = "unknown parameter '" + parameter + "' of module '" + module + "'";
        return false;
    }
    const uint32_t kind = info->getKind();
    if (kind != k_float && kind != k_integer) {
        if (!settable) return true; // chunks, references and meters: the state reader's own business
        error = "parameter '" + module + "/" + parameter + "' cannot be set";
        return false;
    }

    bool found = false;
    const char* const* list = nullptr;
    const int32_t count = core->getValueStrings(info->ParamID, &list, false);
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i] && text == list[i]) {
            value = info->minValue + static_cast<float>(i);
            found = true;
            break;
        }
    if (!found) {
        errno = 0;
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (text.empty() || !end || *end != 0 || errno != 0 || !std::isfinite(number)) {
            error = "value '" + text + "' of '" + module + "/" + parameter + "' is not a number" +
                    (count > 0 ? " or one of its texts" : "");
            return false;
        }
        value = static_cast<float>(number);
    }
    if (value < info->minValue || value > info->maxValue) {
        error = "value '" + text + "' of '" + module + "/" + parameter + "' is outside " + valueRange(*info);
        return false;
    }
    return true;
}

bool MarloRenderInstance::checkStateText(const std::string& text, std::string& error) {
    // The state reader passes over what it cannot place, as a host must; a preset named on the
    // command line is checked line by line first, so that a typing error is reported, not ignored.
    std::istringstream lines(text);
    std::string line, module;
    bool inScript = false;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inScript) {
            inScript = line.find("?>") == std::string::npos;
            continue;
        }
        const std::size_t comment = line.find("//");
        if (comment != std::string::npos) line.erase(comment);
        // Blanks outside quotes mean nothing to the reader.
        std::string plain;
        bool quoted = false;
        for (const char c : line) {
            if (c == '\'') quoted = !quoted;
            if (quoted || (c != ' ' && c != '\t')) plain += c;
        }
        if (plain.empty()) continue;
        if (plain.rfind("$$", 0) == 0) break; // the binary chunks follow
        if (plain.rfind("<?", 0) == 0) {
            inScript = plain.find("?>") == std::string::npos;
            continue;
        }
        const std::size_t equals = plain.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "line " + std::to_string(lineNumber) + ": expected NAME=VALUE, got '" + line + "'";
            return false;
        }
        const std::string name = plain.substr(0, equals);
        std::string value = plain.substr(equals + 1);
        if (name[0] == '#') {
            if (name == "#cm") module = value;
            continue;
        }
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        if (module.empty()) {
            error = "line " + std::to_string(lineNumber) + ": parameter '" + name + "' before any #cm= line";
            return false;
        }
        ParameterInfo* info = nullptr;
        float number = 0.0f;
        std::string reason;
        if (!resolve(module, name, value, false, info, number, reason)) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
    }
    return true;
}

bool MarloRenderInstance::loadPreset(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read preset '" + path + "'";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    if (bytes.size() > 64u * 1024u * 1024u) {
        error = "preset '" + path + "' is too large";
        return false;
    }
    // The core's preset reader takes the kind from the name: ".fxp" and ".nksf" as such, any other
    // name as a state text (what --state-out writes).
    const std::size_t dot = path.rfind('.');
    std::string kind = dot == std::string::npos ? std::string() : path.substr(dot);
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kind != ".fxp" && kind != ".nksf") kind = ".pxt";
    // An NKS file carries the state text in its "PCHK" chunk; the core's reader for the kind gives it.
    std::string text;
    if (kind == ".nksf") {
        if (!PX_PresetFormats::readState(".nksf", bytes.data(), bytes.size(), text)) {
            error = "preset '" + path + "': not a readable NKS file";
            return false;
        }
    } else {
        const std::size_t header = kind == ".fxp" ? 60 : 0;
        text = bytes.size() > header ? bytes.substr(header) : std::string();
    }
    if (text.empty() || text[0] != '#') {
        error = "preset '" + path + "' line 1: not a state text";
        return false;
    }
    std::string reason;
    if (!checkStateText(text, reason)) {
        error = "preset '" + path + "' " + reason;
        return false;
    }
    if (!core->loadPresetData(bytes.data(), static_cast<int64_t>(bytes.size()), kind.c_str())) {
        error = "preset '" + path + "' was not loaded";
        return false;
    }
    return true;
}

std::string MarloRenderInstance::stateText() {
    int32_t length = 0;
    const char* text = core->getStateInfo(&length, 1, nullptr);
    if (!text || length <= 0) return std::string();
    // The writer pads its buffer with zero bytes; the text ends at the first one.
    return std::string(text, strnlen(text, static_cast<std::size_t>(length)));
}

void MarloRenderInstance::process(float* const* channels, int32_t numChannels, int32_t frames) {
    FlushToZeroScope ftz;
    PX_ProcessDescription* pd = core->getProcessDescription();
    pd->numSamples = frames;
    for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
        float* channel = c < numChannels ? channels[c] : nullptr;
        pd->inputs[c] = channel;
        pd->outputs[c] = channel;
    }
    pd->tempo = 120.0;
    core->process();
    timerDue -= 1000.0 * frames / rate;
    while (timerDue <= 0.0) {
        PX_Platform::advanceManualTimers(kTimerMs);
        timerDue += kTimerMs;
    }
}

void MarloRenderInstance::useBaseLatency() {
    core->setPreference("BaseLatencyBuffer16", "YES");
    core->reset();
}

int32_t MarloRenderInstance::oversamplingFactor() const {
    return PX_MarloState::oversamplingFactor(static_cast<float>(rate));
}

int32_t MarloRenderInstance::reportedLatency() const {
    return core->getPluginInfo()->reportedLatency;
}

double MarloRenderInstance::longestDelaySeconds() const {
    const ParameterInfo* mode = core->findParameterObject("Marlo", "mode");
    const ParameterInfo* feedback = core->findParameterObject("Marlo", "feedbk");
    const float modeValue = mode ? core->getParameterValue(mode->ParamID, false) : 0.0f;
    const float feedbackValue = feedback ? core->getParameterValue(feedback->ParamID, false) : 0.0f;
    if (modeValue < 0.5f || modeValue > 1.5f) return 0.5; // Studio and Flange ring out quickly
    return feedbackValue > 0.0f ? 8.0 : 3.0;
}

void MarloRenderInstance::reseedRandom() {
    randomFloatSeed();
}
