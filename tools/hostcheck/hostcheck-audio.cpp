// hostcheck-audio: the two audio chores of `./build.sh hostcheck`, through libsndfile.
//   hostcheck-audio join LEFT RIGHT OUTPUT
//     two mono files of one rate (a host's recorded take) as one stereo 32-bit float WAV;
//   hostcheck-audio compare A B TOLERANCE [FROM]
//     the largest difference of two files sample by sample, with where it lies; they agree when
//     rate, channels and length are the same and no sample differs by more than TOLERANCE (from
//     frame FROM on, when it is given: the largest difference before it is reported, not judged).
// Exit status 0 when the job was done (and the files agree), 1 otherwise, 2 on a usage error.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A whole file of interleaved float frames.
struct Audio {
    int format = 0; // libsndfile's major format and subtype
    int32_t channels = 0;
    int32_t rate = 0;
    int64_t frames = 0;
    std::vector<float> samples;
};

bool readAudio(const char* path, Audio& audio) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "hostcheck-audio: cannot read %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    audio.format = info.format;
    audio.channels = info.channels;
    audio.rate = info.samplerate;
    audio.samples.assign(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels),
                         0.0f);
    audio.frames = sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    if (audio.frames != info.frames) {
        std::fprintf(stderr, "hostcheck-audio: %s holds %lld of the %lld frames its header names\n", path,
                     static_cast<long long>(audio.frames), static_cast<long long>(info.frames));
        return false;
    }
    return true;
}

int join(const char* left, const char* right, const char* output) {
    Audio l, r;
    if (!readAudio(left, l) || !readAudio(right, r)) return 1;
    if (l.channels != 1 || r.channels != 1 || l.rate != r.rate || l.frames != r.frames) {
        std::fprintf(
            stderr,
            "hostcheck-audio: join takes two mono files of one rate and length, got %d ch %d Hz %lld "
            "frames and %d ch %d Hz %lld frames\n",
            l.channels, l.rate, static_cast<long long>(l.frames), r.channels, r.rate,
            static_cast<long long>(r.frames));
        return 1;
    }
    std::vector<float> stereo(static_cast<std::size_t>(l.frames) * 2);
    for (std::size_t f = 0; f < static_cast<std::size_t>(l.frames); ++f) {
        stereo[2 * f] = l.samples[f];
        stereo[2 * f + 1] = r.samples[f];
    }
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = l.rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(output, SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "hostcheck-audio: cannot write %s: %s\n", output, sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_writef_float(file, stereo.data(), l.frames);
    const int closed = sf_close(file);
    if (written != l.frames || closed != 0) {
        std::fprintf(stderr, "hostcheck-audio: writing %s failed\n", output);
        return 1;
    }
    return 0;
}

const char* describe(int format) {
    const int major = format & SF_FORMAT_TYPEMASK, subtype = format & SF_FORMAT_SUBMASK;
    if (major == SF_FORMAT_WAV && subtype == SF_FORMAT_FLOAT) return "WAV 32-bit float";
    if (major == SF_FORMAT_WAV) return "WAV, not 32-bit float";
    return "not WAV";
}

// The largest difference of the interleaved samples [begin, end) and its index.
struct Difference {
    double largest = 0.0;
    std::size_t where = 0;
};

Difference largestDifference(const Audio& a, const Audio& b, std::size_t begin, std::size_t end) {
    Difference d;
    for (std::size_t i = begin; i < end; ++i) {
        const double x = std::fabs(static_cast<double>(a.samples[i]) - static_cast<double>(b.samples[i]));
        // A NaN on either side never agrees.
        if (!(x <= d.largest)) {
            d.largest = std::isnan(x) ? INFINITY : x;
            d.where = i;
        }
    }
    return d;
}

void printDifference(const Difference& d, int32_t channels) {
    std::printf("largest difference %.9g", d.largest);
    if (d.largest > 0.0)
        std::printf(" (%.1f dBFS) at frame %zu, channel %zu", 20.0 * std::log10(d.largest),
                    d.where / static_cast<std::size_t>(channels),
                    d.where % static_cast<std::size_t>(channels) + 1);
}

// One line per file ("A: ...", "B: ..."), then the verdict.
int compare(const char* first, const char* second, double tolerance, int64_t from) {
    Audio a, b;
    if (!readAudio(first, a) || !readAudio(second, b)) return 1;
    for (const Audio* x : {&a, &b})
        std::printf("%s: %s, %d channels, %d Hz, %lld frames\n", x == &a ? "A" : "B", describe(x->format),
                    x->channels, x->rate, static_cast<long long>(x->frames));
    if (a.channels != b.channels || a.rate != b.rate || a.frames != b.frames) {
        std::printf("not comparable: channels, rate or length differ\n");
        return 1;
    }
    double peak = 0.0;
    for (const float x : a.samples) peak = std::fmax(peak, std::fabs(static_cast<double>(x)));
    const std::size_t split = static_cast<std::size_t>(std::min(std::max<int64_t>(from, 0), a.frames)) *
                              static_cast<std::size_t>(a.channels);
    const Difference judged = largestDifference(a, b, split, a.samples.size());
    if (judged.largest > tolerance) {
        // Where the files part and what each holds there: a late start (a setting that arrived
        // late, audio left in the plug-in from before) reads differently from one stray sample.
        std::size_t first = split;
        while (first < a.samples.size() && std::fabs(static_cast<double>(a.samples[first]) -
                                                     static_cast<double>(b.samples[first])) <= tolerance)
            ++first;
        double peakB = 0.0;
        for (const float x : b.samples) peakB = std::fmax(peakB, std::fabs(static_cast<double>(x)));
        const auto frameOf = [&](std::size_t i) { return i / static_cast<std::size_t>(a.channels); };
        const auto channelOf = [&](std::size_t i) { return i % static_cast<std::size_t>(a.channels) + 1; };
        std::printf("B's peak %.6f; first beyond the tolerance at frame %zu, channel %zu (A %.9g, B %.9g); "
                    "at the largest A %.9g, B %.9g\n",
                    peakB, frameOf(first), channelOf(first),
                    first < a.samples.size() ? a.samples[first] : 0.0f,
                    first < b.samples.size() ? b.samples[first] : 0.0f, a.samples[judged.where],
                    b.samples[judged.where]);
    }
    std::printf("peak %.6f; ", peak);
    if (split > 0) {
        printDifference(largestDifference(a, b, 0, split), a.channels);
        std::printf(" before frame %lld, from it ", static_cast<long long>(from));
    }
    printDifference(judged, a.channels);
    const bool agree = judged.largest <= tolerance;
    std::printf("; tolerance %g: %s\n", tolerance, agree ? "agree" : "DIFFER");
    return agree ? 0 : 1;
}

} // namespace

// A whole number of frames from text, or -1.
int64_t frameNumber(const char* text) {
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && n >= 0 ? n : -1;
}

int main(int argc, char** argv) {
    const std::string job = argc > 1 ? argv[1] : "";
    if (job == "join" && argc == 5) return join(argv[2], argv[3], argv[4]);
    if (job == "compare" && (argc == 5 || argc == 6)) {
        char* end = nullptr;
        const double tolerance = std::strtod(argv[4], &end);
        const int64_t from = argc == 6 ? frameNumber(argv[5]) : 0;
        if (end != argv[4] && *end == '\0' && tolerance >= 0.0 && from >= 0)
            return compare(argv[2], argv[3], tolerance, from);
    }
    std::fprintf(stderr, "usage: hostcheck-audio join LEFT RIGHT OUTPUT\n"
                         "       hostcheck-audio compare A B TOLERANCE [FROM]\n");
    return 2;
}
