#include "RenderAudio.h"

#include "RenderOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sndfile.h>
#include <vector>

namespace {

constexpr int32_t kMaxChannels = 16;
// Frames moved per call to libsndfile, whatever the host block: each call is a system call, and
// a few large ones cost far less than many small ones.
constexpr int64_t kFileChunk = 16384;

// The number after `label` in libsndfile's log of the file, -1 when the log has none.
int64_t loggedNumber(const char* log, const char* label) {
    const char* at = std::strstr(log, label);
    if (!at) return -1;
    at += std::strlen(label);
    while (*at == ' ' || *at == ':') ++at;
    char* end = nullptr;
    const long long value = std::strtoll(at, &end, 10);
    return end == at ? -1 : value;
}

// The frames a file's header promises when libsndfile found fewer bytes of data ("data : 8000
// (should be 4912)"); -1 when it found what the header says.
int64_t promisedFrames(SNDFILE* file, const SF_INFO& info) {
    char log[4096] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof(log));
    const char* data = std::strstr(log, "\ndata :");
    if (!data) return -1;
    const char* lineEnd = std::strchr(data + 1, '\n');
    const std::string line(data + 1,
                           lineEnd ? static_cast<std::size_t>(lineEnd - data - 1) : std::strlen(data + 1));
    if (line.find("should be") == std::string::npos) return -1;
    const int64_t bytes = loggedNumber(line.c_str(), "data");
    const int64_t align = loggedNumber(log, "Block Align");
    if (bytes <= 0 || align <= 0) return -1;
    const int64_t frames = bytes / align;
    return frames > info.frames ? frames : -1;
}

class FileSource : public RenderSource {
public:
    FileSource(SNDFILE* opened, int32_t numChannels)
        : file(opened), chunk(static_cast<std::size_t>(kFileChunk * numChannels)) {}
    ~FileSource() override { sf_close(file); }
    int64_t read(float* interleaved, int64_t count) override {
        int64_t done = 0;
        while (done < count) {
            if (next == filled) {
                if (ended) break;
                filled = std::max<sf_count_t>(0, sf_readf_float(file, chunk.data(), kFileChunk));
                next = 0;
                ended = filled < kFileChunk;
                if (filled == 0) break;
            }
            const int64_t n = std::min<int64_t>(count - done, filled - next);
            std::copy_n(chunk.data() + next * channels, n * channels, interleaved + done * channels);
            next += n;
            done += n;
        }
        return done;
    }

private:
    SNDFILE* file;
    std::vector<float> chunk;
    int64_t next = 0, filled = 0;
    bool ended = false;
};

// A signal made frame by frame from the frame's number and a running state.
class GeneratedSource : public RenderSource {
public:
    int64_t read(float* interleaved, int64_t count) override {
        const int64_t n = std::min(count, frames - position);
        for (int64_t i = 0; i < n; ++i, ++position) frame(position, interleaved + i * channels);
        return n;
    }

protected:
    virtual void frame(int64_t index, float* out) = 0;
    int64_t position = 0;
};

class DemoSignal : public GeneratedSource {
public:
    explicit DemoSignal(double rate) {
        channels = 2;
        sampleRate = rate;
        frames = static_cast<int64_t>(kSeconds * rate);
    }

private:
    static constexpr double kSeconds = 4.0;
    static constexpr double kBeat = 0.25; // 120 bpm eighths

    void frame(int64_t i, float* out) override {
        const double pi = std::acos(-1.0);
        const double chord[] = {220.0, 277.18, 329.63, 440.0}; // A major
        const double t = static_cast<double>(i) / sampleRate;
        const int step = static_cast<int>(t / kBeat);
        const double inStep = t - step * kBeat;
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        double drums = 0.0;
        if (step % 4 == 0) // kick: a falling sine
            drums += 0.8 * std::exp(-inStep * 18.0) *
                     std::sin(2.0 * pi * (50.0 * inStep + 60.0 * (1.0 - std::exp(-inStep * 30.0)) / 30.0));
        if (step % 4 == 2) // snare: noise and a tone
            drums += std::exp(-inStep * 25.0) * (0.4 * white + 0.2 * std::sin(2.0 * pi * 190.0 * inStep));
        drums += 0.12 * std::exp(-inStep * 90.0) * white; // hats on every step
        double pad = 0.0;
        for (const double f : chord) pad += std::sin(2.0 * pi * f * t);
        const double envelope = std::min(1.0, t * 4.0) * std::min(1.0, (kSeconds - t) * 4.0);
        pad *= 0.06 * envelope;
        out[0] = static_cast<float>(0.6 * drums + pad);
        out[1] = static_cast<float>(0.6 * drums + 0.9 * pad);
    }

    uint32_t noise = 0x1234567u;
};

class ImpulseSignal : public GeneratedSource {
public:
    explicit ImpulseSignal(double rate) {
        channels = 2;
        sampleRate = rate;
        frames = static_cast<int64_t>(rate);
    }

private:
    void frame(int64_t i, float* out) override { out[0] = out[1] = i == frames / 2 ? 0.5f : 0.0f; }
};

} // namespace

std::unique_ptr<RenderSource> openAudioFile(const std::string& path, std::string& error) {
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 8000 ||
        info.samplerate > 384000 || info.frames < 0) {
        error = "unsupported file '" + path + "': " + std::to_string(info.channels) + " channels at " +
                std::to_string(info.samplerate) + " Hz (1 to " + std::to_string(kMaxChannels) +
                " channels at 8000 to 384000 Hz)";
        sf_close(file);
        return nullptr;
    }
    auto source = std::make_unique<FileSource>(file, info.channels);
    source->channels = info.channels;
    source->sampleRate = info.samplerate;
    source->frames = info.frames;
    source->headerFrames = promisedFrames(file, info);
    return source;
}

std::unique_ptr<RenderSource> makeDemoSignal(double sampleRate) {
    return std::make_unique<DemoSignal>(sampleRate);
}

std::unique_ptr<RenderSource> makeImpulseSignal(double sampleRate) {
    return std::make_unique<ImpulseSignal>(sampleRate);
}

RenderWavWriter::~RenderWavWriter() {
    if (sound) sf_close(sound);
}

bool RenderWavWriter::open(RenderOutputFile& output, int32_t channels, double sampleRate,
                           RenderSampleFormat format, std::string& error) {
    if (!output.create(error)) return false;
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = static_cast<int>(sampleRate);
    info.format = SF_FORMAT_WAV | (format == RenderSampleFormat::Pcm16   ? SF_FORMAT_PCM_16
                                   : format == RenderSampleFormat::Pcm24 ? SF_FORMAT_PCM_24
                                                                         : SF_FORMAT_FLOAT);
    // The descriptor stays the output's: it flushes and closes it after libsndfile is done.
    sound = sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!sound) {
        error = "cannot write '" + output.name() + "': " + sf_strerror(nullptr);
        output.discard();
        return false;
    }
    file = &output;
    frameSize = channels;
    pending.clear();
    pending.reserve(static_cast<std::size_t>(kFileChunk * channels));
    // Integer formats clip rather than wrap.
    sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool RenderWavWriter::write(const float* interleaved, int64_t frames, std::string& error) {
    if (frames <= 0) return true;
    pending.insert(pending.end(), interleaved, interleaved + frames * frameSize);
    return pending.size() < static_cast<std::size_t>(kFileChunk * frameSize) || flush(error);
}

bool RenderWavWriter::flush(std::string& error) {
    const int64_t frames = frameSize > 0 ? static_cast<int64_t>(pending.size()) / frameSize : 0;
    const bool written = frames == 0 || (sound && sf_writef_float(sound, pending.data(), frames) == frames);
    pending.clear();
    if (written) return true;
    error = "cannot write '" + (file ? file->name() : std::string()) + "': " + sf_strerror(sound);
    return false;
}

bool RenderWavWriter::close(std::string& error) {
    if (!sound || !file) {
        error = "cannot write: no file open";
        return false;
    }
    if (!flush(error)) return false;
    const int closed = sf_close(sound);
    sound = nullptr;
    if (closed != 0) {
        error = "cannot write '" + file->name() + "': " + sf_error_number(closed);
        return false;
    }
    return file->finish(error);
}
