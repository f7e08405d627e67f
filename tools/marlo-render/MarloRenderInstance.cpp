/*
 * Wraps one Marlo_AudioMan core for rendering from the command line. The constructor switches the
 * platform timers to manual and sets the core up offline at the given rate; set and loadPreset
 * then change the core's parameters, each reporting a failure as text in error, and process
 * renders blocks in place, advancing the manual timers by 50 ms for each 50 ms of audio rendered.
 * A preset loads with stdout pointed elsewhere and a read observer attached, so framework messages
 * stay out of audio written to stdout and any line the reader rejects fails the load.
 * showFrameworkLog sets a file-level flag that decides where that redirection points.
 */
#include "tools/marlo-render/MarloRenderInstance.h"

#include "Marlo/Marlo_AudioMan.h"
#include "Marlo/PX_MarloState.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Platform.h"
#include "platform/PX_Timer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <xmmintrin.h>

namespace {

// The step by which process advances the manual timers, in milliseconds of rendered audio.
constexpr uint32_t kTimerMs = 50;
constexpr uint32_t kFlushToZero = 0x8040; // FTZ and DAZ of the MXCSR

// Restores the caller's floating-point control word when the block is over.
class FlushToZeroScope {
public:
    // ORs the bits in, keeping the caller's rounding mode and exception masks, and puts back the
    // exact saved word on exit.
    FlushToZeroScope() : saved(_mm_getcsr()) { _mm_setcsr(saved | kFlushToZero); }
    ~FlushToZeroScope() { _mm_setcsr(saved); }
    // Not copyable, so each saved word is restored exactly once.
    FlushToZeroScope(const FlushToZeroScope&) = delete;
    FlushToZeroScope& operator=(const FlushToZeroScope&) = delete;

private:
    uint32_t saved;
};

// Default stream formatting, so a range of 0 to 1 reads "0 to 1" in an out-of-range error.
std::string valueRange(const ParameterInfo& info) {
    std::ostringstream out;
    out << info.minValue << " to " << info.maxValue;
    return out.str();
}

// Debug hooks; the second argument is the user pointer, given as nullptr when the hook is set.
void discardLog(const char*, void*) {}
void logToStderr(const char* piece, void*) {
    std::fputs(piece, stderr);
}

// Read when a DescriptorAside is constructed, so a change affects only later redirections.
bool g_logShown = true;

// Points a descriptor elsewhere for the scope's lifetime: at stderr when the log is shown, else at
// /dev/null. A message of the framework may go straight to stdout, past the log (the binary-chunk
// decoder), and stdout may carry the rendered audio.
class DescriptorAside {
public:
    explicit DescriptorAside(int descriptor) : fd(descriptor) {
        // Flushes every stdio stream so output buffered before the switch still goes to the old
        // target.
        std::fflush(nullptr);
        // /dev/null is opened only when the log is hidden; when shown, the target is stderr.
        const int null = g_logShown ? -1 : open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int to = g_logShown ? STDERR_FILENO : null;
        // Nothing is redirected when the descriptor already is the target or /dev/null could not
        // be opened; saved then stays -1.
        if (to != fd && to >= 0) {
            saved = dup(fd);
            if (saved >= 0) dup2(to, fd);
        }
        // After dup2 the descriptor keeps /dev/null open, so the temporary one can be closed.
        if (null >= 0) close(null);
    }
    ~DescriptorAside() {
        // Flushes again so output written during the scope reaches the redirected target before
        // the original is restored.
        std::fflush(nullptr);
        if (saved < 0) return;
        dup2(saved, fd);
        close(saved);
    }
    DescriptorAside(const DescriptorAside&) = delete;
    DescriptorAside& operator=(const DescriptorAside&) = delete;

private:
    int fd;
    int saved = -1;
};

// The first line of each preset line the reader does not take, and how many there were.
class LinesNotTaken : public PX_StateReadObserver {
public:
    void lineNotTaken(int32_t lineNumber, const char* reason) override {
        if (count++ == 0) first = "line " + std::to_string(lineNumber) + ": " + reason;
    }
    std::string first;
    int32_t count = 0;
};

// A state text ends at its first NUL byte; behind it the writer puts zero padding or a binary
// area of "PXbc" chunks (after at most three bytes of alignment). Any other NUL byte, one amid the
// text or one before any text, is a line the reader cannot take: "line N: ..." with its offset,
// or nothing when there is none.
std::string nulByteFault(const std::string& bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul == std::string::npos) return {};
    // find_first_not_of answers npos for all-whitespace text and 0 for a leading NUL; neither is
    // below nul, so both count as no text.
    const bool textBefore = bytes.find_first_not_of(" \t\r\n") < nul;
    // npos here means only NUL bytes follow: plain padding.
    const std::size_t rest = bytes.find_first_not_of('\0', nul);
    // rest - nul of at most 4 allows up to three alignment bytes before "PXbc"; with fewer than
    // four bytes left the compare fails.
    const bool endsText =
        rest == std::string::npos || (rest - nul <= 4 && bytes.compare(rest, 4, "PXbc") == 0);
    if (textBefore && endsText) return {};
    const auto line = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    return "line " + std::to_string(line) + ": a NUL byte at offset " + std::to_string(nul);
}

} // namespace

void MarloRenderInstance::showFrameworkLog(bool on) {
    g_logShown = on;
    // Only the hook switches at once; the flag applies to the next DescriptorAside.
    PX_Platform::setDebugOutputHook(on ? &logToStderr : &discardLog, nullptr);
}

MarloRenderInstance::MarloRenderInstance(double sampleRate) : rate(sampleRate) {
    // With the manual driver the core's timers move only when process advances them.
    PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
    core->setHostName("marlo-render");
    core->setPluginAPI("offline");
    core->setOfflineRendering(true);
    core->initialize();
    // The rate is set on the process description after initialize, and reset follows it.
    PX_ProcessDescription* pd = core->getProcessDescription();
    pd->setSampleRate(rate);
    core->reset();
}

MarloRenderInstance::~MarloRenderInstance() {
    // Written at destruction while the core still exists.
    if (core) core->writeMidiBankCache();
}

bool MarloRenderInstance::set(const std::string& assignment, std::string& error) {
    const std::size_t slash = assignment.find('/');
    const std::size_t equals = assignment.find('=');
    // The slash must come before the equals sign and both module and parameter must be nonempty:
    // "a=b/c" and "/p=1" are refused; an empty value is left to resolve.
    if (slash == std::string::npos || equals == std::string::npos || slash > equals || slash == 0 ||
        equals == slash + 1) {
        error = "expected MODULE/PARAM=VALUE, got '" + assignment + "'";
        return false;
    }
    const std::string module = assignment.substr(0, slash);
    // "Marlo/mode=2" gives module "Marlo", parameter "mode" and value text "2".
    const std::string parameter = assignment.substr(slash + 1, equals - slash - 1);
    ParameterInfo* info = nullptr;
    float value = 0.0f;
    if (!resolve(module, parameter, assignment.substr(equals + 1), info, value, error)) return false;
    core->setParameterValue(info->ParamID, value, false);
    return true;
}

bool MarloRenderInstance::resolve(const std::string& module, const std::string& parameter,
                                  const std::string& text, ParameterInfo*& info, float& value,
                                  std::string& error) {
    // A module is known if it has a module index or a parameter group of that name.
    if (core->findModuleIndex(module.c_str()) < 0 && !core->findParameterGroup(module.c_str())) {
        error = "unknown module '" + module + "'";
        return false;
    }
    info = core->findParameterObject(module.c_str(), parameter.c_str());
    if (!info) {
        error = "unknown parameter '" + parameter + "' of module '" + module + "'";
        return false;
    }
    const std::string name = "'" + module + "/" + parameter + "'";
    const uint32_t kind = info->getKind();
    // Only float and integer parameters are settable here; listParameters marks the other kinds as
    // not settable.
    if (kind != k_float && kind != k_integer) {
        error = "parameter " + name + " cannot be set";
        return false;
    }

    const char* const* list = nullptr;
    const int32_t count = core->getValueStrings(info->ParamID, &list, false);
    // Value texts are tried before numbers; the i-th text stands for minValue + i, so with
    // minValue 0 and texts "a", "b", "c" the text "b" gives 1.
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i] && text == list[i]) {
            value = info->minValue + static_cast<float>(i);
            return true;
        }
    // Cleared so an ERANGE reported by this strtod is seen.
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // Refuses empty text, trailing characters, a range error and infinite or NaN results; the
    // error lists the accepted texts when there are any.
    if (text.empty() || !end || *end != 0 || errno != 0 || !std::isfinite(number)) {
        error = "value '" + text + "' of " + name + " is not a number";
        if (list && count > 0) {
            error += " or one of ";
            for (int32_t i = 0; i < count; ++i)
                error += (i ? ", '" : "'") + std::string(list[i] ? list[i] : "") + "'";
        }
        return false;
    }
    // An integer parameter takes only whole numbers: "2.5" is refused, "2.0" accepted.
    if (kind == k_integer && number != std::floor(number)) {
        error = "value '" + text + "' of " + name + " is not a whole number";
        return false;
    }
    value = static_cast<float>(number);
    // The double is compared with the float bounds; value is already set when this fails, and the
    // caller then ignores it.
    if (number < info->minValue || number > info->maxValue) {
        error = "value '" + text + "' of " + name + " is outside " + valueRange(*info);
        return false;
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
    // More than 64 MiB is refused before any parsing.
    if (bytes.size() > 64u * 1024u * 1024u) {
        error = "preset '" + path + "' is too large";
        return false;
    }
    // The core's preset reader takes the kind from the name: ".fxp" and ".nksf" as such, any other
    // name as a state text (what --state-out writes).
    const std::size_t dot = path.rfind('.');
    std::string kind = dot == std::string::npos ? std::string() : path.substr(dot);
    // Lowercased, so ".FXP" counts as ".fxp"; any other extension, or none, is read as a state
    // text.
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kind != ".fxp" && kind != ".nksf") kind = ".pxt";
    // An NKS file carries the state text in its "PCHK" chunk: the core reads it through the reader
    // the preset layer registered.
    if (kind != ".nksf" && bytes.size() <= (kind == ".fxp" ? 60u : 0u)) {
        error = "preset '" + path + "' is empty";
        return false;
    }
    // The NUL check applies only to state texts.
    if (kind == ".pxt") {
        if (const std::string fault = nulByteFault(bytes); !fault.empty()) {
            error = "preset '" + path + "' " + fault;
            return false;
        }
    }
    PX_ParaMan* manager = core->getParameterManager();
    if (!manager) {
        error = "preset '" + path + "': the instance has no parameter manager";
        return false;
    }
    // The reader itself says which lines it does not take; a preset named by the user is taken
    // whole or not at all.
    LinesNotTaken notTaken;
    bool loaded = false;
    {
        // stdout is diverted only while the core loads; the observer is detached inside the block,
        // before the destructor restores stdout.
        DescriptorAside aside(STDOUT_FILENO);
        manager->setReadObserver(&notTaken);
        loaded = core->loadPresetData(bytes.data(), static_cast<int64_t>(bytes.size()), kind.c_str());
        manager->setReadObserver(nullptr);
    }
    // A load the core refuses and a load with rejected lines both fail; the first is checked
    // first.
    if (!loaded) {
        error = kind == ".nksf" ? "preset '" + path + "': not a readable NKS file"
                                : "preset '" + path + "' was not loaded";
        return false;
    }
    if (notTaken.count > 0) {
        error = "preset '" + path + "' " + notTaken.first;
        if (notTaken.count > 1) error += " (and " + std::to_string(notTaken.count - 1) + " more)";
        return false;
    }
    return true;
}

std::string MarloRenderInstance::moduleOf(const ParameterInfo& info) {
    const int32_t groups = core->getNumParameterGroups();
    // Looks for the group whose module index equals the parameter's module; "?" when there is
    // none.
    for (int32_t g = 0; g < groups; ++g) {
        const PX_ModuleNameRow* row = core->getParameterGroup(g);
        if (row && row->moduleIndex == info.moduleID)
            return std::string(row->shortName, strnlen(row->shortName, 8));
    }
    return "?";
}

void MarloRenderInstance::listParameters(std::FILE* out) {
    std::fprintf(out, "%-16s %-28s %-22s %-10s %-8s %s\n", "MODULE/NAME", "long name", "range", "default",
                 "unit", "values");
    const int32_t count = core->getNumInternalParameters();
    for (int32_t number = 0; number < count; ++number) {
        const ParameterInfo* info = core->getParameterInfo(number, false);
        // Numbers without parameter info get no row.
        if (!info) continue;
        const std::string name =
            moduleOf(*info) + "/" + std::string(info->shortName, strnlen(info->shortName, 8));
        const std::string longName(info->longName, strnlen(info->longName, ParameterInfo::kLongNameSize));
        const std::string unit(info->unitText, strnlen(info->unitText, ParameterInfo::kUnitTextSize));
        const uint32_t kind = info->getKind();
        char range[48] = "-", value[24] = "-";
        std::string values;
        // Float parameters that are not stored still show range, default and texts, but are marked
        // not settable, as resolve refuses them.
        if (kind == k_float || kind == k_integer || kind == k_floatNoStore) {
            std::snprintf(range, sizeof(range), "%g to %g", static_cast<double>(info->minValue),
                          static_cast<double>(info->maxValue));
            std::snprintf(value, sizeof(value), "%g", static_cast<double>(info->defaultValue));
            const char* const* list = nullptr;
            const int32_t texts = core->getValueStrings(info->ParamID, &list, false);
            for (int32_t i = 0; list && i < texts; ++i)
                values += (i ? "|" : "") + std::string(list[i] ? list[i] : "");
            if (kind == k_floatNoStore) values += values.empty() ? "(not settable)" : " (not settable)";
        } else if (kind == k_meter) {
            values = "(meter, not settable)";
        } else if (kind == k_complex) {
            // For a data block the maximum value is printed as its size in bytes.
            values = "(data block of " + std::to_string(static_cast<int64_t>(info->maxValue)) +
                     " bytes, not settable)";
        } else if (kind == k_paramRef) {
            values = "(parameter reference, not settable)";
        } else {
            values = "(not settable)";
        }
        std::fprintf(out, "%-16s %-28s %-22s %-10s %-8s %s\n", name.c_str(), longName.c_str(), range, value,
                     unit.empty() ? "-" : unit.c_str(), values.c_str());
    }
}

std::string MarloRenderInstance::stateText() {
    // The state comes back as a padded buffer; strnlen keeps a buffer without a zero byte from
    // being read past its end.
    const std::vector<char> text = core->getStateInfo(1, nullptr);
    // The writer pads its buffer with zero bytes; the text ends at the first one.
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

void MarloRenderInstance::process(float* const* channels, int32_t numChannels, int32_t frames) {
    // Active for this block only; the caller's floating-point mode returns when process ends.
    FlushToZeroScope ftz;
    PX_ProcessDescription* pd = core->getProcessDescription();
    pd->numSamples = frames;
    // Each channel buffer serves as both input and output, so audio is processed in place; slots
    // past numChannels are null.
    for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c) {
        float* channel = c < numChannels ? channels[c] : nullptr;
        pd->inputs[c] = channel;
        pd->outputs[c] = channel;
    }
    pd->tempo = 120.0;
    core->process();
    // At 48000 Hz a 512-frame block is about 10.67 ms: with timerDue at 5 it falls to -5.67, one
    // 50 ms advance follows and 44.33 remains; a 100 ms block gives two advances.
    timerDue -= 1000.0 * frames / rate;
    while (timerDue <= 0.0) {
        PX_Platform::advanceManualTimers(kTimerMs);
        timerDue += kTimerMs;
    }
}

void MarloRenderInstance::useBaseLatency() {
    // The preference is followed by a reset of the core.
    core->setPreference("BaseLatencyBuffer16", "YES");
    core->reset();
}

int32_t MarloRenderInstance::oversamplingFactor() const {
    // Derived from the sample rate alone.
    return PX_MarloState::oversamplingFactor(static_cast<float>(rate));
}

int32_t MarloRenderInstance::reportedLatency() const {
    return core->getPluginInfo()->reportedLatency;
}

double MarloRenderInstance::longestDelaySeconds() const {
    // A missing parameter reads as 0, which gives the 0.5 s answer.
    const ParameterInfo* mode = core->findParameterObject("Marlo", "mode");
    const ParameterInfo* feedback = core->findParameterObject("Marlo", "feedbk");
    const float modeValue = mode ? core->getParameterValue(mode->ParamID, false) : 0.0f;
    const float feedbackValue = feedback ? core->getParameterValue(feedback->ParamID, false) : 0.0f;
    // Only a mode value near 1 counts as a long delay: 8 s with positive feedback, else 3 s.
    if (modeValue < 0.5f || modeValue > 1.5f) return 0.5; // Studio and Flange ring out quickly
    return feedbackValue > 0.0f ? 8.0 : 3.0;
}

void MarloRenderInstance::reseedRandom() {
    // Reseeds the framework's random float source through randomFloatSeed.
    randomFloatSeed();
}
