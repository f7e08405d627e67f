// marlo-render: runs audio through Marlo offline, as a host would, and writes the result as WAV.
// This is the host side: arguments, files, the demo signal, levels and progress. The plug-in side
// is MarloRenderInstance. Audio streams through in host blocks, so memory stays the same for any
// length; every output is written beside its place and moved there only when all are complete.
#include "Presets/PX_NKS.h"
#include "tools/marlo-render/MarloRenderInstance.h"
#include "tools/marlo-render/RenderAudio.h"
#include "tools/marlo-render/RenderOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <emmintrin.h>
#include <immintrin.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The largest host block and the length of every buffer. Random blocks stay at or below
// kRandomBlockMax, inside it.
constexpr int32_t kMaxBlock = 8192;
constexpr uint32_t kRandomBlockSeed = 0x4d61726c; // fixed, so that renders repeat
constexpr int32_t kRandomBlockMax = 1024;

// The parsed command line; an empty string means the option was not given. The *Given flags let
// parseArguments refuse --rate and --signal next to an input file.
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
    bool list = false;
    bool rateGiven = false;
    bool signalGiven = false;
    // Also the rate of the instance that --list prints from.
    double demoRate = 48000.0;
    RenderSampleFormat format = RenderSampleFormat::Float32;
};

const char* const kUsage =
    "usage: marlo-render [options] [INPUT] OUTPUT\n"
    "       marlo-render --list\n"
    "  INPUT is any audio file libsndfile reads (WAV, AIFF, FLAC, ...) of 1 to 16 channels;\n"
    "  without INPUT a built-in demo signal is rendered. Channels beyond two pass through dry.\n"
    "  OUTPUT is written as WAV with INPUT's rate and channels; '-' writes it to the standard\n"
    "  output. A link is written through to the file it names; an existing OUTPUT is replaced\n"
    "  only when everything was rendered and written. Relative paths are taken from the folder\n"
    "  the command runs in.\n"
    "  --preset FILE          load a preset (state text, .pxt or .fxp) before rendering; a line the\n"
    "                         preset reader does not take stops the render\n"
    "  --set MODULE/PARAM=V   set a parameter (repeatable), e.g. Marlo/mode=Delay (see --list)\n"
    "  --list                 print every parameter: name, range, default, unit, value texts\n"
    "  --block N | random     host block length, 1 to 8192 (default 512)\n"
    "  --tail SECONDS         rendered after the input ends (default: the longest delay)\n"
    "  --compensate           trim the latency the plug-in reports from the start of the output,\n"
    "                         so that it lines up with the input (same length)\n"
    "  --state-out FILE       write the instance's state text after rendering\n"
    "  --format float|16|24   OUTPUT's sample format: 32-bit float (default), 16- or 24-bit PCM\n"
    "                         (clipped at full scale)\n"
    "  --input-copy FILE      also write the input signal as WAV, in the same format\n"
    "  --signal demo|impulse  the built-in signal, only without INPUT (default demo)\n"
    "  --rate HZ              sample rate of the built-in signal, only without INPUT (default 48000)\n"
    "  --verbose              show the framework's log on stderr\n";

// The message with its control bytes written as escapes: a quoted preset line or file name never
// reaches the terminal raw.
std::string escaped(const std::string& message) {
    std::string out;
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        // Printable ASCII and every byte from 0x80 up pass unchanged, so UTF-8 names stay
        // readable. DEL and bytes below 0x20 are escaped; for example, byte 0x1b becomes \x1b.
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            out += code;
        }
    }
    return out;
}

// Returns 1, so main can return fail(...) as its exit status.
int fail(const std::string& message) {
    std::fprintf(stderr, "marlo-render: error: %s\n", escaped(message).c_str());
    return 1;
}

void warn(const std::string& message) {
    std::fprintf(stderr, "marlo-render: warning: %s\n", escaped(message).c_str());
}

// Accepts only text that strtod consumes entirely, with a finite value inside [low, high].
// "12abc", "", "inf" and "nan" all fail.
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
        // Takes the following argument as the option's value and moves i past it; fails when the
        // option comes last.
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
        // Returns at once, so the arguments after it are neither parsed nor checked.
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
            o.signalGiven = true;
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
            o.rateGiven = true;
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
        } else if (a == "--list") {
            o.list = true;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return false;
        } else {
            positional.push_back(a);
        }
    }
    // --list with no names needs no OUTPUT; main then lists and stops.
    if (o.list && positional.empty()) return true;
    if (positional.empty() || positional.size() > 2) {
        error = "expected [INPUT] OUTPUT (see --help)";
        return false;
    }
    // The last name is always the output, so a single name means OUTPUT with the built-in signal.
    o.output = positional.back();
    if (positional.size() == 2) o.input = positional[0];
    if (!o.input.empty() && (o.rateGiven || o.signalGiven)) {
        error = std::string(o.rateGiven ? "--rate" : "--signal") +
                " is for the built-in signal; the input file brings its own";
        return false;
    }
    return true;
}

// Channel c of `frames` interleaved frames into its own buffer; two channels at once for a pair.
void deinterleave(const float* interleaved, int32_t channels, int64_t frames, float* const* out) {
    // Four frames per pass. Shuffling the two loads gathers the even lanes into left (l0 l1 l2 l3)
    // and the odd lanes into right. The scalar loop finishes the 0 to 3 frames left over.
    if (channels == 2) {
        float* const left = out[0];
        float* const right = out[1];
        int64_t f = 0;
        for (; f + 4 <= frames; f += 4) {
            const __m128 a = _mm_loadu_ps(interleaved + 2 * f);     // l0 r0 l1 r1
            const __m128 b = _mm_loadu_ps(interleaved + 2 * f + 4); // l2 r2 l3 r3
            _mm_storeu_ps(left + f, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(right + f, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        for (; f < frames; ++f) {
            left[f] = interleaved[2 * f];
            right[f] = interleaved[2 * f + 1];
        }
        return;
    }
    // Any other channel count, mono included, goes sample by sample.
    for (int32_t c = 0; c < channels; ++c)
        for (int64_t f = 0; f < frames; ++f) out[c][f] = interleaved[f * channels + c];
}

// The first `count` of `channels` interleaved channels from their own buffers, from frame `first`.
void interleave(float* const* in, int64_t first, int64_t frames, int32_t count, int32_t channels,
                float* interleaved) {
    // unpacklo gives l0 r0 l1 r1 and unpackhi gives l2 r2 l3 r3, four frames per pass. This path
    // is taken only when the whole stereo pair is written.
    if (count == 2 && channels == 2) {
        const float* const left = in[0] + first;
        const float* const right = in[1] + first;
        int64_t f = 0;
        for (; f + 4 <= frames; f += 4) {
            const __m128 l = _mm_loadu_ps(left + f);
            const __m128 r = _mm_loadu_ps(right + f);
            _mm_storeu_ps(interleaved + 2 * f, _mm_unpacklo_ps(l, r));
            _mm_storeu_ps(interleaved + 2 * f + 4, _mm_unpackhi_ps(l, r));
        }
        for (; f < frames; ++f) {
            interleaved[2 * f] = left[f];
            interleaved[2 * f + 1] = right[f];
        }
        return;
    }
    // Channels from count on are left untouched here.
    for (int64_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < count; ++c) interleaved[f * channels + c] = in[c][first + f];
}

// The largest magnitude and four running sums of squares (sample i into sum i % 4, in doubles)
// of the first n / 4 * 4 samples; their count. A NaN keeps the peak.
int64_t levelsByFours(const float* x, int64_t n, float& peak, double partial[4]) {
    // Clearing the sign bit gives each magnitude without a branch.
    const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 peaks = _mm_setzero_ps();
    __m128d sums01 = _mm_setzero_pd(), sums23 = _mm_setzero_pd();
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_and_ps(_mm_loadu_ps(x + i), magnitudeBits);
        // _mm_max_ps returns its second operand when either operand is NaN. With peaks second, a
        // NaN sample leaves the running peak as it was.
        peaks = _mm_max_ps(a, peaks);
        // Squares are taken in double. low holds samples 0 and 1, feeding sums 0 and 1; high holds
        // samples 2 and 3, feeding sums 2 and 3.
        const __m128d low = _mm_cvtps_pd(a);
        const __m128d high = _mm_cvtps_pd(_mm_movehl_ps(a, a));
        sums01 = _mm_add_pd(sums01, _mm_mul_pd(low, low));
        sums23 = _mm_add_pd(sums23, _mm_mul_pd(high, high));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, peaks);
    _mm_storeu_pd(partial, sums01);
    _mm_storeu_pd(partial + 2, sums23);
    peak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    return i;
}

// The same with AVX: the four sums in one vector take the same additions in the same order.
__attribute__((target("avx"))) int64_t levelsByFoursAvx(const float* x, int64_t n, float& peak,
                                                        double partial[4]) {
    // Eight samples per pass, added as two groups of four in turn. Then one more group of four
    // runs when at least four samples remain, so the count returned is a multiple of four.
    const __m256 magnitudeBits = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 peaks = _mm256_setzero_ps();
    __m256d sums = _mm256_setzero_pd();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 a = _mm256_and_ps(_mm256_loadu_ps(x + i), magnitudeBits);
        peaks = _mm256_max_ps(a, peaks);
        const __m256d first = _mm256_cvtps_pd(_mm256_castps256_ps128(a));
        const __m256d second = _mm256_cvtps_pd(_mm256_extractf128_ps(a, 1));
        sums = _mm256_add_pd(sums, _mm256_mul_pd(first, first));
        sums = _mm256_add_pd(sums, _mm256_mul_pd(second, second));
    }
    __m128 lastPeaks = _mm_setzero_ps();
    if (i + 4 <= n) {
        const __m128 a = _mm_and_ps(_mm_loadu_ps(x + i), _mm256_castps256_ps128(magnitudeBits));
        lastPeaks = _mm_max_ps(a, lastPeaks);
        const __m256d squares = _mm256_cvtps_pd(a);
        sums = _mm256_add_pd(sums, _mm256_mul_pd(squares, squares));
        i += 4;
    }
    // Eight lanes come from the wide peaks and four from the last group. The last group's lanes
    // stay zero when it did not run, so they cannot raise the peak.
    alignas(32) float lanes[12];
    _mm256_store_ps(lanes, peaks);
    _mm_store_ps(lanes + 8, lastPeaks);
    _mm256_storeu_pd(partial, sums);
    // Starting at 0 with std::max(peak, lane) keeps the earlier value when a lane is NaN, as the
    // SSE path does.
    peak = 0.0f;
    for (const float lane : lanes) peak = std::max(peak, lane);
    return i;
}

// Peak and RMS over all channels, gathered block by block.
struct Levels {
    double peak = 0.0;
    double sum = 0.0;
    int64_t samples = 0;
    int64_t peakFrame = 0;

    void add(const float* interleaved, int64_t frames, int32_t channels, int64_t firstFrame) {
        // Checked once, on the first call.
        static const bool avx = __builtin_cpu_supports("avx");
        const int64_t n = frames * channels;
        double partial[4];
        float blockPeak = 0.0f;
        // Either path leaves n mod 4 samples, which the scalar loop adds into partial[0].
        int64_t i = avx ? levelsByFoursAvx(interleaved, n, blockPeak, partial)
                        : levelsByFours(interleaved, n, blockPeak, partial);
        for (; i < n; ++i) {
            const float a = std::fabs(interleaved[i]);
            blockPeak = std::max(blockPeak, a);
            partial[0] += static_cast<double>(a) * a;
        }
        // The sums are joined in a fixed order, so the total does not depend on which path ran.
        sum += (partial[0] + partial[1]) + (partial[2] + partial[3]);
        samples += n;
        // Only a strictly larger peak moves peakFrame, so the first frame to reach the peak is
        // kept across blocks.
        if (blockPeak <= peak) return;
        peak = blockPeak;
        // Finds the first sample equal to the block's peak; its index divided by the channel count
        // gives the frame. For example, with two channels, sample 7 of a block starting at frame
        // 1000 is frame 1003.
        for (i = 0; i < n && std::fabs(interleaved[i]) != blockPeak; ++i) {}
        peakFrame = firstFrame + i / channels;
    }
    // Zero when nothing was added, which decibels turns into -INFINITY.
    double rms() const { return samples > 0 ? std::sqrt(sum / static_cast<double>(samples)) : 0.0; }
};

double decibels(double x) {
    // Zero and below give -INFINITY, which printf shows as -inf.
    return x > 0.0 ? 20.0 * std::log10(x) : -INFINITY;
}

void printLevels(std::FILE* out, const char* what, const Levels& l) {
    std::fprintf(out, "%-6s peak %8.2f dBFS (%.6f) at frame %lld, rms %8.2f dBFS\n", what, decibels(l.peak),
                 l.peak, static_cast<long long>(l.peakFrame), decibels(l.rms()));
}

// The channels beyond the stereo pair come out of the core dry and undelayed; when the latency
// is trimmed from the pair, they are held back by as much here, so that all stay aligned.
class DryChannels {
public:
    // The ring starts as silence. main sizes it to the trimmed latency plus kMaxBlock: before a
    // pop, in runs ahead of out by the trim plus at most one block, so no frame is overwritten
    // before it is read.
    void assign(int32_t numChannels, int64_t frames) {
        count = numChannels;
        length = frames;
        ring.assign(static_cast<std::size_t>(count * length), 0.0f);
    }
    bool empty() const { return count == 0; }
    // The block's channels 3 and on.
    void push(const std::vector<std::vector<float>>& bus, int64_t frames) {
        // With count 0 (assign never called), push writes nothing and never takes in % 0.
        for (int64_t f = 0; f < frames && count > 0; ++f, ++in)
            for (int32_t e = 0; e < count; ++e)
                ring[static_cast<std::size_t>((in % length) * count + e)] =
                    bus[static_cast<std::size_t>(2 + e)][static_cast<std::size_t>(f)];
    }
    // The oldest `frames` into channels 3 and on of the interleaved output.
    void pop(float* interleaved, int32_t channels, int64_t frames) {
        // out trails in by the frames trimmed so far, so the first pops return the silence the
        // ring started with.
        for (int64_t f = 0; f < frames && count > 0; ++f, ++out)
            for (int32_t e = 0; e < count; ++e)
                interleaved[f * channels + 2 + e] =
                    ring[static_cast<std::size_t>((out % length) * count + e)];
    }

private:
    std::vector<float> ring;
    int32_t count = 0;
    int64_t length = 0, in = 0, out = 0;
};

// A bar on stderr over the frames written, when stderr is a terminal and the render is long.
class Progress {
public:
    Progress(int64_t expected, double rate)
        : total(expected), shown(isatty(STDERR_FILENO) && expected > static_cast<int64_t>(5.0 * rate)) {}
    void update(int64_t done) {
        if (!shown || total <= 0) return;
        // Clamped to the total. For example, 3,000,000 of 6,000,000 frames gives 50% and 25 '#'.
        const int32_t percent = static_cast<int32_t>(100 * std::min(done, total) / total);
        // Prints only when the whole percent changes, so at most 101 times.
        if (percent == last) return;
        last = percent;
        std::fprintf(stderr, "\r[%-50s] %3d%%",
                     std::string(static_cast<std::size_t>(percent / 2), '#').c_str(), percent);
    }
    void end() {
        // Ends the bar's line only if a bar was drawn.
        if (shown && last >= 0) std::fprintf(stderr, "\n");
    }

private:
    int64_t total;
    bool shown;
    int32_t last = -1;
};

} // namespace

int main(int argc, char** argv) {
    PX_NKS::registerPresetReader(); // the core reads ".nksf" presets through it
    Options o;
    std::string error;
    bool help = false;
    const bool parsed = parseArguments(argc, argv, o, error, help);
    // Decided before the usage check, so a failed parse never turns the framework log on.
    MarloRenderInstance::showFrameworkLog(parsed && o.verbose);
    if (!parsed) {
        std::fprintf(stderr, "%s", kUsage);
        return fail(error);
    }
    if (help) {
        std::printf("%s", kUsage);
        return 0;
    }
    // --list alone needs only an instance at the default demo rate.
    if (o.list && o.output.empty()) {
        MarloRenderInstance instance(o.demoRate);
        instance.listParameters(stdout);
        return 0;
    }
    // Installed before any temporary file can exist.
    RenderOutputFile::installSignalHandlers();

    // Every output is checked before anything is read or rendered.
    RenderOutputFile output, inputCopy, stateOut;
    if (!output.prepare(o.output, error)) return fail(error);
    if (!o.inputCopy.empty() && !inputCopy.prepare(o.inputCopy, error)) return fail(error);
    if (!o.stateOut.empty() && !stateOut.prepare(o.stateOut, error)) return fail(error);
    {
        // Compares resolved targets, so names that reach one file through links are caught; "-"
        // resolves to itself, so two standard outputs are caught too. The name check skips outputs
        // that were never prepared.
        const RenderOutputFile* named[] = {&output, &inputCopy, &stateOut};
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                if (!named[i]->name().empty() && named[i]->target() == named[j]->target())
                    return fail("'" + named[i]->name() + "' and '" + named[j]->name() +
                                "' are the same file");
    }
    // Reports go where the audio does not.
    std::FILE* info = output.toStandardOutput() ? stderr : stdout;

    std::unique_ptr<RenderSource> source;
    if (o.input.empty())
        source = o.signal == "impulse" ? makeImpulseSignal(o.demoRate) : makeDemoSignal(o.demoRate);
    else if (!(source = openAudioFile(o.input, error)))
        return fail(error);
    const int32_t channels = source->channels;
    const double rate = source->sampleRate;
    if (source->headerFrames > source->frames)
        warn("'" + o.input + "' is cut short: it holds " + std::to_string(source->frames) + " of the " +
             std::to_string(source->headerFrames) +
             " frames its header names; the frames present are rendered");

    MarloRenderInstance instance(rate);
    if (!o.preset.empty() && !instance.loadPreset(o.preset, error)) return fail(error);
    for (const std::string& s : o.sets)
        if (!instance.set(s, error)) return fail(error);
    // Random lengths, and fixed lengths not divisible by 16, make this call: 512 does not, 500
    // does.
    if (o.randomBlocks || o.block % 16 != 0) instance.useBaseLatency();
    instance.reseedRandom();
    if (channels > 2)
        warn("Marlo is a stereo effect: channel" + std::string(channels > 3 ? "s 3 to " : " ") +
             std::to_string(channels) + " of '" + o.input + "' pass" + (channels > 3 ? "" : "es") +
             " through dry");

    RenderWavWriter outputWav, inputCopyWav;
    if (!outputWav.open(output, channels, rate, o.format, error)) return fail(error);
    if (!o.inputCopy.empty() && !inputCopyWav.open(inputCopy, channels, rate, o.format, error))
        return fail(error);

    // A negative tail, the default, takes the instance's longest delay. Seconds are truncated to
    // whole frames; for example, 1.25 s at 44100 Hz gives 55125 frames.
    const double tailSeconds = o.tail >= 0.0 ? o.tail : instance.longestDelaySeconds();
    const int64_t tailFrames = static_cast<int64_t>(tailSeconds * rate);
    // A mono file plays on a stereo bus that repeats its channel, as hosts feed a stereo plug-in
    // on a mono track; the right output is dropped.
    const int32_t busChannels = channels == 1 ? 2 : channels;
    // Sized for the largest block, so every block length, fixed or random, fits.
    std::vector<float> in(static_cast<std::size_t>(kMaxBlock * channels));
    std::vector<std::vector<float>> bus(static_cast<std::size_t>(busChannels),
                                        std::vector<float>(static_cast<std::size_t>(kMaxBlock)));
    std::vector<float*> pointers(static_cast<std::size_t>(busChannels));
    for (int32_t c = 0; c < busChannels; ++c)
        pointers[static_cast<std::size_t>(c)] = bus[static_cast<std::size_t>(c)].data();

    std::mt19937 blockLengths(kRandomBlockSeed);
    std::uniform_int_distribution<int32_t> randomLength(1, kRandomBlockMax);
    // The expected total is the source's frames plus the tail; the bar stops at 100% if more
    // arrive.
    Progress progress(source->frames + tailFrames, rate);
    Levels inputLevels, outputLevels;
    int64_t framesIn = 0, framesOut = 0;
    int64_t outputFrames = -1; // known once the input has ended
    int64_t skip = -1;         // the latency trimmed from the start, known after the first block
    DryChannels dry;
    const auto started = std::chrono::steady_clock::now();
    // After the input ends, the loop keeps processing silence until outputFrames frames have been
    // written.
    while (outputFrames < 0 || framesOut < outputFrames) {
        const int32_t n = o.randomBlocks ? randomLength(blockLengths) : o.block;
        int64_t got = 0;
        if (outputFrames < 0) {
            // A negative read counts as zero frames. The first short read fixes the output length.
            got = std::max<int64_t>(0, source->read(in.data(), n));
            // For example, 1000 input frames in blocks of 512 with a 48000-frame tail: the second
            // read gets 488, so outputFrames = 512 + 488 + 48000 = 49000.
            if (got < n) outputFrames = framesIn + got + tailFrames;
            inputLevels.add(in.data(), got, channels, framesIn);
            if (!o.inputCopy.empty() && !inputCopyWav.write(in.data(), got, error)) return fail(error);
            framesIn += got;
        }
        // Once the input has ended, got stays 0 and the fill below zeroes the whole block.
        deinterleave(in.data(), channels, got, pointers.data());
        for (int32_t c = 0; c < channels; ++c)
            std::fill(pointers[static_cast<std::size_t>(c)] + got, pointers[static_cast<std::size_t>(c)] + n,
                      0.0f);
        // Mono: the right bus channel copies the left, zeros included.
        if (channels == 1) std::copy(bus[0].begin(), bus[0].begin() + n, bus[1].begin());
        instance.process(pointers.data(), busChannels, n);
        // The latency may change with the first block (an odd length switches the base latency
        // on), so the trim is read after it.
        if (skip < 0) {
            // The trim is capped at one second of frames.
            skip =
                o.compensate ? std::min<int64_t>(instance.reportedLatency(), static_cast<int64_t>(rate)) : 0;
            // The ring exists only when frames are trimmed and there are channels beyond the pair;
            // otherwise push and pop do nothing.
            if (skip > 0 && channels > 2) dry.assign(channels - 2, skip + kMaxBlock);
        }
        dry.push(bus, n);
        // The trim can span blocks. With skip 700 and blocks of 512, the first block emits
        // nothing; the second drops 188 and emits 324.
        const int64_t dropped = std::min<int64_t>(skip, n);
        skip -= dropped;
        int64_t emit = n - dropped;
        // Near the end, emit stops exactly at outputFrames, so the last block may write only part
        // of its frames.
        if (outputFrames >= 0) emit = std::min(emit, outputFrames - framesOut);
        // Joined straight into what waits to be written.
        float* const out = outputWav.room(emit, error);
        if (!out) return fail(error);
        // Reading from `dropped` cuts the trimmed latency from each bus channel. With a ring in
        // use, only the pair is interleaved here.
        interleave(pointers.data(), dropped, emit, dry.empty() ? channels : 2, channels, out);
        dry.pop(out, channels, emit);
        // Output levels are measured on the final interleaved samples, after the trim and the dry
        // channels.
        outputLevels.add(out, emit, channels, framesOut);
        if (!outputWav.commit(emit, error)) return fail(error);
        framesOut += emit;
        progress.update(framesOut);
    }
    progress.end();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Only checked when the short header count was not already reported.
    if (!o.input.empty() && source->headerFrames <= source->frames && framesIn < source->frames)
        warn("'" + o.input + "' ends early: it holds " + std::to_string(framesIn) + " of the " +
             std::to_string(source->frames) + " frames it names; the frames present are rendered");

    // Everything is written and flushed before anything is moved into place; the main output
    // moves last, so that no later failure leaves it replaced.
    if (!outputWav.close(error)) return fail(error);
    if (!o.inputCopy.empty() && !inputCopyWav.close(error)) return fail(error);
    // The state text is taken after the last block has been processed.
    if (!o.stateOut.empty()) {
        const std::string text = instance.stateText();
        if (!stateOut.create(error) || !stateOut.writeAll(text.data(), text.size(), error) ||
            !stateOut.finish(error))
            return fail(error);
    }
    // The input copy and the state file move first; the main output moves only after the report
    // below.
    if (!o.inputCopy.empty() && !inputCopy.commit(error)) return fail(error);
    if (!o.stateOut.empty() && !stateOut.commit(error)) return fail(error);

    const int32_t latency = instance.reportedLatency();
    std::fprintf(info, "sample rate   %.0f Hz, %d channel%s\n", rate, channels, channels == 1 ? "" : "s");
    std::fprintf(info, "oversampling  %dx\n", instance.oversamplingFactor());
    std::fprintf(info, "latency       %d samples%s\n", latency, o.compensate ? " (compensated)" : "");
    const double seconds = static_cast<double>(framesOut) / rate;
    // Audio seconds written per wall-clock second; 0 when no time was measured.
    std::fprintf(info, "speed         %.1fx real time\n", elapsed > 0.0 ? seconds / elapsed : 0.0);
    printLevels(info, "input", inputLevels);
    printLevels(info, "output", outputLevels);
    // Flushed first, so the report is out before the main output is moved.
    std::fflush(info);
    // For the standard output, commit only checks that finish ran.
    if (!output.commit(error)) return fail(error);
    std::fprintf(info, "wrote         %s\n",
                 output.toStandardOutput() ? "the standard output" : o.output.c_str());
    return 0;
}
