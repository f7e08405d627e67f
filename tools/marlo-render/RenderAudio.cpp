#include "tools/marlo-render/RenderAudio.h"

#include "tools/marlo-render/RenderOutput.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kMaxChannels = 16;
// Frames handed to libsndfile per write, whatever the host block: each is a system call, and a
// few large ones cost far less than many small ones.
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

// A regular file read through one large buffer on libsndfile's behalf: its reads are a few
// kilobytes each, and each would otherwise be a system call.
class BufferedFile {
public:
    explicit BufferedFile(int descriptor, int64_t size)
        : fd(descriptor), length(size), buffer(new char[kReadBuffer]) {}
    ~BufferedFile() { close(fd); }
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    static SF_VIRTUAL_IO calls() {
        SF_VIRTUAL_IO io = {};
        io.get_filelen = [](void* self) -> sf_count_t { return static_cast<BufferedFile*>(self)->length; };
        io.seek = [](sf_count_t offset, int whence, void* self) {
            return static_cast<BufferedFile*>(self)->seek(offset, whence);
        };
        io.read = [](void* to, sf_count_t count, void* self) {
            return static_cast<BufferedFile*>(self)->read(static_cast<char*>(to), count);
        };
        io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
        io.tell = [](void* self) -> sf_count_t { return static_cast<BufferedFile*>(self)->position; };
        return io;
    }

private:
    static constexpr std::size_t kReadBuffer = 256 * 1024;

    sf_count_t seek(sf_count_t offset, int whence) {
        const sf_count_t base = whence == SEEK_CUR ? position : whence == SEEK_END ? length : 0;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
        if (offset < -base) return -1;
        position = base + offset;
        return position;
    }

    sf_count_t read(char* to, sf_count_t count) {
        sf_count_t done = 0;
        while (done < count) {
            if (position < start || position >= start + filled) {
                // A position outside the buffer: fill it from there.
                start = position;
                filled = 0;
                const ssize_t got = readAt(buffer.get(), kReadBuffer, start);
                if (got <= 0) break;
                filled = got;
            }
            const sf_count_t n = std::min(count - done, start + filled - position);
            std::memcpy(to + done, buffer.get() + (position - start), static_cast<std::size_t>(n));
            position += n;
            done += n;
        }
        return done;
    }

    ssize_t readAt(char* to, std::size_t size, sf_count_t at) const {
        for (;;) {
            const ssize_t got = pread(fd, to, size, static_cast<off_t>(at));
            if (got >= 0 || errno != EINTR) return got;
        }
    }

    int fd;
    sf_count_t length;
    sf_count_t position = 0;
    std::unique_ptr<char[]> buffer;   // not zeroed: only what a read filled is ever served
    sf_count_t start = 0, filled = 0; // the file's bytes the buffer holds
};

class FileSource : public RenderSource {
public:
    FileSource(SNDFILE* opened, std::unique_ptr<BufferedFile> through)
        : file(opened), io(std::move(through)) {}
    // libsndfile is done with the buffered file before it closes.
    ~FileSource() override { sf_close(file); }
    int64_t read(float* interleaved, int64_t count) override {
        int64_t done = 0;
        while (done < count && !ended) {
            const sf_count_t got = sf_readf_float(file, interleaved + done * channels, count - done);
            if (got <= 0) ended = true;
            done += std::max<sf_count_t>(got, 0);
        }
        return done;
    }

private:
    SNDFILE* file;
    std::unique_ptr<BufferedFile> io; // null when libsndfile reads the file itself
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

namespace {
// A regular file opened through BufferedFile; null (with nothing left open) when it is none, or
// when libsndfile cannot take it so (it then opens it by its name, which may say more: a name's
// ending settles some formats without a header).
SNDFILE* openBuffered(const std::string& path, SF_INFO& info, std::unique_ptr<BufferedFile>& io) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    io = std::make_unique<BufferedFile>(fd, static_cast<int64_t>(st.st_size));
    SF_VIRTUAL_IO calls = BufferedFile::calls();
    SNDFILE* file = sf_open_virtual(&calls, SFM_READ, &info, io.get());
    if (!file) {
        io.reset();
        info = SF_INFO{};
    }
    return file;
}
} // namespace

namespace {
constexpr int64_t kLowestRate = 8000;
constexpr int64_t kHighestRate = 384000;

std::string unsupported(const std::string& path, int64_t channels, int64_t rate) {
    return "unsupported file '" + path + "': " + std::to_string(channels) + " channels at " +
           std::to_string(rate) + " Hz (1 to " + std::to_string(kMaxChannels) + " channels at " +
           std::to_string(kLowestRate) + " to " + std::to_string(kHighestRate) + " Hz)";
}

uint32_t littleEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// What libsndfile refuses without saying why ("SF_INFO struct incomplete"): a WAV file whose
// format chunk names no channels or a rate outside what the renderer takes. The reason, or
// nothing when the file is no such WAV file.
std::string wavHeaderFault(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    unsigned char head[4096];
    const ssize_t got = read(fd, head, sizeof head);
    close(fd);
    if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return {};
    for (ssize_t at = 12; at + 8 <= got;) {
        const uint32_t size = littleEndian(head + at + 4, 4);
        if (std::memcmp(head + at, "fmt ", 4) == 0) {
            if (at + 16 > got) return {};
            const int64_t channels = littleEndian(head + at + 10, 2);
            const int64_t rate = littleEndian(head + at + 12, 4);
            if (channels >= 1 && channels <= kMaxChannels && rate >= kLowestRate && rate <= kHighestRate)
                return {};
            return unsupported(path, channels, rate) + ", as its WAV header says";
        }
        if (size > static_cast<uint32_t>(got)) return {};
        at += 8 + static_cast<ssize_t>(size + (size & 1));
    }
    return {};
}
} // namespace

std::unique_ptr<RenderSource> openAudioFile(const std::string& path, std::string& error) {
    SF_INFO info = {};
    std::unique_ptr<BufferedFile> io;
    SNDFILE* file = openBuffered(path, info, io);
    if (!file) file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = wavHeaderFault(path);
        if (error.empty()) error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < kLowestRate ||
        info.samplerate > kHighestRate || info.frames < 0) {
        error = wavHeaderFault(path); // the header's own numbers, where libsndfile's overflowed
        if (error.empty()) error = unsupported(path, info.channels, info.samplerate);
        sf_close(file);
        return nullptr;
    }
    auto source = std::make_unique<FileSource>(file, std::move(io));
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

namespace {

constexpr int32_t kStreamHeaderBytes = 44;
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu; // "until the stream ends", as WAV readers take it

void putLittleEndian(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The canonical 44-byte header of a WAV whose length is not known when it starts: the RIFF and
// data sizes say "unknown" until patched. Floats are format 3, integers format 1.
std::array<unsigned char, kStreamHeaderBytes> streamHeader(int32_t channels, int32_t rate,
                                                           RenderSampleFormat format) {
    const uint32_t bytesPerSample = format == RenderSampleFormat::Pcm16   ? 2
                                    : format == RenderSampleFormat::Pcm24 ? 3
                                                                          : 4;
    const uint32_t blockAlign = bytesPerSample * static_cast<uint32_t>(channels);
    std::array<unsigned char, kStreamHeaderBytes> h = {};
    std::memcpy(&h[0], "RIFF", 4);
    putLittleEndian(&h[4], kUnknownSize, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    putLittleEndian(&h[16], 16, 4);
    putLittleEndian(&h[20], format == RenderSampleFormat::Float32 ? 3 : 1, 2);
    putLittleEndian(&h[22], static_cast<uint32_t>(channels), 2);
    putLittleEndian(&h[24], static_cast<uint32_t>(rate), 4);
    putLittleEndian(&h[28], static_cast<uint32_t>(rate) * blockAlign, 4);
    putLittleEndian(&h[32], blockAlign, 2);
    putLittleEndian(&h[34], 8 * bytesPerSample, 2);
    std::memcpy(&h[36], "data", 4);
    putLittleEndian(&h[40], kUnknownSize, 4);
    return h;
}

} // namespace

// The stream's samples on their way to the standard output: libsndfile encodes them as for a
// file and hands the bytes over in order; the only position it is told is the end.
struct RenderWavWriter::StreamSink {
    RenderOutputFile* output = nullptr;
    sf_count_t written = 0;

    static SF_VIRTUAL_IO calls() {
        SF_VIRTUAL_IO io = {};
        io.get_filelen = [](void* self) { return static_cast<StreamSink*>(self)->written; };
        io.seek = [](sf_count_t offset, int whence, void* self) -> sf_count_t {
            const sf_count_t at = static_cast<StreamSink*>(self)->written;
            const bool stays = whence == SEEK_SET ? offset == at : offset == 0;
            return stays ? at : -1;
        };
        io.read = [](void*, sf_count_t, void*) -> sf_count_t { return 0; };
        io.write = [](const void* bytes, sf_count_t count, void* self) -> sf_count_t {
            auto* sink = static_cast<StreamSink*>(self);
            std::string ignored; // the writer names the failure from libsndfile's short count
            if (count <= 0 || !sink->output->writeAll(bytes, static_cast<std::size_t>(count), ignored))
                return 0;
            sink->written += count;
            return count;
        };
        io.tell = [](void* self) { return static_cast<StreamSink*>(self)->written; };
        return io;
    }
};

RenderWavWriter::RenderWavWriter() = default;

RenderWavWriter::~RenderWavWriter() {
    if (sound) sf_close(sound);
}

bool RenderWavWriter::open(RenderOutputFile& output, int32_t channels, double sampleRate,
                           RenderSampleFormat format, std::string& error) {
    if (!output.create(error)) return false;
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = static_cast<int>(sampleRate);
    const int encoding = format == RenderSampleFormat::Pcm16   ? SF_FORMAT_PCM_16
                         : format == RenderSampleFormat::Pcm24 ? SF_FORMAT_PCM_24
                                                               : SF_FORMAT_FLOAT;
    info.format = SF_FORMAT_WAV | encoding;
    streamStart = -1;
    streaming = output.toStandardOutput();
    if (streaming) {
        // A pipe cannot take the header back at the end, so the stream starts with a header of
        // unknown length and libsndfile writes the samples after it as they come, encoded as in
        // a file. Where the standard output can seek (a file), close patches the sizes.
        // (An output opened for appending cannot write back into its header.)
        const int flags = fcntl(output.descriptor(), F_GETFL);
        streamStart = flags >= 0 && (flags & O_APPEND) == 0 ? lseek(output.descriptor(), 0, SEEK_CUR) : -1;
        const auto header = streamHeader(channels, info.samplerate, format);
        if (!output.writeAll(header.data(), header.size(), error)) return false;
        info.format = SF_FORMAT_RAW | encoding | SF_ENDIAN_LITTLE;
        sink = std::make_unique<StreamSink>();
        sink->output = &output;
        SF_VIRTUAL_IO calls = StreamSink::calls();
        sound = sf_open_virtual(&calls, SFM_WRITE, &info, sink.get());
    } else {
        // The descriptor stays the output's: it flushes and closes it after libsndfile is done.
        sound = sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE);
    }
    if (!sound) {
        error = "cannot write '" + output.name() + "': " + sf_strerror(nullptr);
        output.discard();
        return false;
    }
    file = &output;
    frameSize = channels;
    pending.assign(static_cast<std::size_t>(kFileChunk * channels), 0.0f);
    pendingFrames = 0;
    // Integer formats clip rather than wrap.
    sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

float* RenderWavWriter::room(int64_t frames, std::string& error) {
    if (frames < 0) frames = 0;
    const std::size_t wanted = static_cast<std::size_t>((pendingFrames + frames) * frameSize);
    if (wanted > pending.size() && pendingFrames > 0 && !flush(error)) return nullptr;
    const std::size_t needed = static_cast<std::size_t>((pendingFrames + frames) * frameSize);
    if (needed > pending.size()) pending.resize(needed);
    return pending.data() + pendingFrames * frameSize;
}

bool RenderWavWriter::commit(int64_t frames, std::string& error) {
    if (frames <= 0) return true;
    pendingFrames += frames;
    return pendingFrames < kFileChunk || flush(error);
}

bool RenderWavWriter::write(const float* interleaved, int64_t frames, std::string& error) {
    if (frames <= 0) return true;
    float* to = room(frames, error);
    if (!to) return false;
    std::copy_n(interleaved, frames * frameSize, to);
    return commit(frames, error);
}

bool RenderWavWriter::flush(std::string& error) {
    const int64_t frames = pendingFrames;
    const bool written = frames == 0 || (sound && sf_writef_float(sound, pending.data(), frames) == frames);
    pendingFrames = 0;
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
    if (streaming && streamStart >= 0) {
        // A stream into a file: the sizes it can tell now, when they fit the header's words.
        const off_t end = lseek(file->descriptor(), 0, SEEK_CUR);
        const int64_t data = static_cast<int64_t>(end) - streamStart - kStreamHeaderBytes;
        if (end >= 0 && data >= 0 && data <= int64_t{kUnknownSize} - 36) {
            unsigned char riff[4], chunk[4];
            putLittleEndian(riff, static_cast<uint32_t>(data + 36), 4);
            putLittleEndian(chunk, static_cast<uint32_t>(data), 4);
            if (pwrite(file->descriptor(), riff, 4, streamStart + 4) != 4 ||
                pwrite(file->descriptor(), chunk, 4, streamStart + 40) != 4) {
                error = systemError("cannot write", file->name());
                return false;
            }
        }
    }
    return file->finish(error);
}
