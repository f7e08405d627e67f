// marlo-render: runs audio through Marlo offline, as a host would, and writes the result as WAV.
// This is the host side: arguments, files, the demo signal, levels and progress. The plug-in side
// is MarloRenderInstance.
#include "MarloRenderInstance.h"
#include "Presets/PX_NKS.h"
#include "RenderAudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kMaxBlock = 8192;
constexpr uint32_t kRandomBlockSeed = 0x4d61726c; // fixed, so that renders repeat

struct Options {
    std::string input;
    std::string output;
    std::string inputCopy;
    std::string preset;
    std::string stateOut;
    std::string signal = "demo";
    std::vector<std::string> sets;
    int32_t block = 512;
    bool randomBlocks = false;
    double tail = -1.0; // below 0: enough for the longest delay
    bool compensate = false;
    bool verbose = false;
    double demoRate = 48000.0;
    RenderSampleFormat format = RenderSampleFormat::Float32;
};

const char* const kUsage =
    "usage: marlo-render [options] [INPUT] OUTPUT.wav\n"
    "  without INPUT a built-in demo signal is rendered\n"
    "  --preset FILE          load a preset before rendering\n"
    "  --set MODULE/PARAM=V   set a parameter (repeatable), e.g. Marlo/mode=Delay\n"
    "  --block N | random     host block length (default 512)\n"
    "  --tail SECONDS         rendered after the input ends (default: the longest delay)\n"
    "  --compensate           trim the reported latency so the output lines up\n"
    "  --state-out FILE       write the instance's state text after rendering\n"
    "  --rate HZ              sample rate of the demo signal (default 48000)\n"
    "  --format float|16|24   output sample format (default float)\n"
    "  --input-copy FILE      also write the input signal as WAV\n"
    "  --signal demo|impulse  the built-in signal used without INPUT (default demo)\n"
    "  --verbose              show the framework's log on stderr\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "marlo-render: error: %s\n", message.c_str());
    return 1;
}

bool parseNumber(const std::string& text, double low, double high, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == 0 && std::isfinite(value) && value >= low && value <= high;
}

// false with the reason in `error`; `help` when the usage was asked for.
bool parseArguments(int argc, char** argv, Options& o, std::string& error, bool& help) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        double number = 0.0;
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        } else if (a == "--preset") {
            if (!next(o.preset)) return false;
        } else if (a == "--state-out") {
            if (!next(o.stateOut)) return false;
        } else if (a == "--input-copy") {
            if (!next(o.inputCopy)) return false;
        } else if (a == "--signal") {
            if (!next(o.signal)) return false;
            if (o.signal != "demo" && o.signal != "impulse") {
                error = "--signal takes demo or impulse, got '" + o.signal + "'";
                return false;
            }
        } else if (a == "--set") {
            if (!next(v)) return false;
            o.sets.push_back(v);
        } else if (a == "--block") {
            if (!next(v)) return false;
            if (v == "random") {
                o.randomBlocks = true;
            } else if (parseNumber(v, 1, kMaxBlock, number) && number == std::floor(number)) {
                o.block = static_cast<int32_t>(number);
            } else {
                error = "--block takes a length from 1 to " + std::to_string(kMaxBlock) +
                        " or 'random', got '" + v + "'";
                return false;
            }
        } else if (a == "--tail") {
            if (!next(v)) return false;
            if (!parseNumber(v, 0.0, 600.0, o.tail)) {
                error = "--tail takes seconds from 0 to 600, got '" + v + "'";
                return false;
            }
        } else if (a == "--rate") {
            if (!next(v)) return false;
            if (!parseNumber(v, 8000.0, 384000.0, o.demoRate) || o.demoRate != std::floor(o.demoRate)) {
                error = "--rate takes a whole rate from 8000 to 384000 Hz, got '" + v + "'";
                return false;
            }
        } else if (a == "--format") {
            if (!next(v)) return false;
            if (v == "float")
                o.format = RenderSampleFormat::Float32;
            else if (v == "16")
                o.format = RenderSampleFormat::Pcm16;
            else if (v == "24")
                o.format = RenderSampleFormat::Pcm24;
            else {
                error = "--format takes float, 16 or 24, got '" + v + "'";
                return false;
            }
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--compensate") {
            o.compensate = true;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty() || positional.size() > 2) {
        error = "expected [INPUT] OUTPUT.wav (see --help)";
        return false;
    }
    o.output = positional.back();
    if (positional.size() == 2) o.input = positional[0];
    return true;
}

struct Levels {
    double peak = 0.0;
    double rms = 0.0;
    int64_t peakFrame = 0;
};

Levels measure(const RenderAudio& audio) {
    Levels l;
    double sum = 0.0;
    for (std::size_t i = 0; i < audio.samples.size(); ++i) {
        const double a = std::fabs(static_cast<double>(audio.samples[i]));
        if (a > l.peak) {
            l.peak = a;
            l.peakFrame = static_cast<int64_t>(i) / audio.channels;
        }
        sum += a * a;
    }
    l.rms = audio.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(audio.samples.size()));
    return l;
}

double decibels(double x) {
    return x > 0.0 ? 20.0 * std::log10(x) : -INFINITY;
}

void printLevels(const char* what, const Levels& l) {
    std::printf("%-6s peak %8.2f dBFS (%.6f) at frame %lld, rms %8.2f dBFS\n", what, decibels(l.peak), l.peak,
                static_cast<long long>(l.peakFrame), decibels(l.rms));
}

bool writeState(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".part" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary);
        out << text;
        if (!out.flush()) {
            error = "cannot write '" + path + "'";
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    PX_NKS::registerPresetReader(); // the core reads ".nksf" presets through it
    Options o;
    std::string error;
    bool help = false;
    if (!parseArguments(argc, argv, o, error, help)) {
        std::fprintf(stderr, "%s", kUsage);
        return fail(error);
    }
    if (help) {
        std::printf("%s", kUsage);
        return 0;
    }

    RenderAudio input;
    if (o.input.empty())
        input = o.signal == "impulse" ? makeImpulseSignal(o.demoRate) : makeDemoSignal(o.demoRate);
    else if (!readAudioFile(o.input, input, error))
        return fail(error);

    MarloRenderInstance::showFrameworkLog(o.verbose);
    MarloRenderInstance instance(input.sampleRate);
    if (!o.preset.empty() && !instance.loadPreset(o.preset, error)) return fail(error);
    for (const std::string& s : o.sets)
        if (!instance.set(s, error)) return fail(error);
    if (o.randomBlocks || o.block % 16 != 0) instance.useBaseLatency();
    instance.reseedRandom();

    // Splits the input into one buffer per channel, long enough for the tail and the latency.
    const int32_t channels = input.channels;
    const int64_t inFrames = input.frames();
    const double tailSeconds = o.tail >= 0.0 ? o.tail : instance.longestDelaySeconds();
    const int64_t tailFrames = static_cast<int64_t>(tailSeconds * input.sampleRate);
    // The latency may change with the first blocks (odd block lengths switch the base latency on),
    // so the compensation reads it after rendering; the render runs one latency's worth longer.
    const int64_t extra = o.compensate ? static_cast<int64_t>(input.sampleRate) : 0; // up to 1 s
    const int64_t total = inFrames + tailFrames + extra;
    std::vector<std::vector<float>> buffers(static_cast<std::size_t>(channels),
                                            std::vector<float>(static_cast<std::size_t>(total), 0.0f));
    for (int64_t f = 0; f < inFrames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            buffers[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] =
                input.samples[static_cast<std::size_t>(f * channels + c)];
    // A mono file plays on a stereo bus that repeats its channel, as hosts feed a stereo plug-in
    // on a mono track; the right output has a buffer of its own and is dropped.
    const int32_t busChannels = channels == 1 ? 2 : channels;
    if (channels == 1) buffers.push_back(buffers[0]);

    std::mt19937 blockLengths(kRandomBlockSeed);
    std::uniform_int_distribution<int32_t> randomLength(1, 1024);
    const bool progress = isatty(STDERR_FILENO) && inFrames > static_cast<int64_t>(5.0 * input.sampleRate);
    std::vector<float*> pointers(static_cast<std::size_t>(busChannels));
    const auto started = std::chrono::steady_clock::now();
    int32_t lastPercent = -1;
    for (int64_t done = 0; done < total;) {
        const int32_t want = o.randomBlocks ? randomLength(blockLengths) : o.block;
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(want, total - done));
        for (int32_t c = 0; c < busChannels; ++c)
            pointers[static_cast<std::size_t>(c)] = buffers[static_cast<std::size_t>(c)].data() + done;
        instance.process(pointers.data(), busChannels, n);
        done += n;
        if (progress) {
            const int32_t percent = static_cast<int32_t>(100 * done / total);
            if (percent != lastPercent) {
                lastPercent = percent;
                std::fprintf(stderr, "\r[%-50s] %3d%%",
                             std::string(static_cast<std::size_t>(percent / 2), '#').c_str(), percent);
            }
        }
    }
    if (progress) std::fprintf(stderr, "\n");
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const int32_t latency = instance.reportedLatency();
    const int64_t skip = o.compensate ? std::min<int64_t>(latency, extra) : 0;
    const int64_t outFrames = inFrames + tailFrames;
    RenderAudio output;
    output.channels = channels;
    output.sampleRate = input.sampleRate;
    output.samples.resize(static_cast<std::size_t>(outFrames * channels));
    for (int64_t f = 0; f < outFrames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            output.samples[static_cast<std::size_t>(f * channels + c)] =
                buffers[static_cast<std::size_t>(c)][static_cast<std::size_t>(f + skip)];

    std::printf("sample rate   %.0f Hz, %d channel%s\n", input.sampleRate, channels,
                channels == 1 ? "" : "s");
    std::printf("oversampling  %dx\n", instance.oversamplingFactor());
    std::printf("latency       %d samples%s\n", latency, o.compensate ? " (compensated)" : "");
    const double seconds = static_cast<double>(total) / input.sampleRate;
    std::printf("speed         %.1fx real time\n", elapsed > 0.0 ? seconds / elapsed : 0.0);
    printLevels("input", measure(input));
    printLevels("output", measure(output));

    if (!writeWavFile(o.output, output, o.format, error)) return fail(error);
    if (!o.inputCopy.empty() && !writeWavFile(o.inputCopy, input, o.format, error)) return fail(error);
    if (!o.stateOut.empty() && !writeState(o.stateOut, instance.stateText(), error)) return fail(error);
    std::printf("wrote         %s\n", o.output.c_str());
    return 0;
}
