// The host side's audio of the offline renderer: interleaved float frames read in blocks from a
// file or a built-in signal, and written in blocks as WAV through libsndfile, so that memory stays
// the same for any length. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RenderOutputFile;
struct sf_private_tag;

enum class RenderSampleFormat { Float32, Pcm16, Pcm24 };

// A source of interleaved float frames.
class RenderSource {
public:
    virtual ~RenderSource() = default;
    // Up to `count` frames into `interleaved` (count * channels floats); fewer only at the end.
    virtual int64_t read(float* interleaved, int64_t count) = 0;

    int32_t channels = 0;
    double sampleRate = 0.0;
    int64_t frames = 0;        // the frames it holds, as far as is known before reading
    int64_t headerFrames = -1; // a file's frames by its header, when the file holds fewer
};

// Any file libsndfile reads; null with a one-line reason in `error`.
std::unique_ptr<RenderSource> openAudioFile(const std::string& path, std::string& error);
// Four seconds of stereo: a drum-like pattern (kick, snare, hats) under a sustained chord.
std::unique_ptr<RenderSource> makeDemoSignal(double sampleRate);
// One second of stereo silence with a single sample of 0.5 in both channels at its middle frame
// (a fresh tape fades its bias in first, so an impulse at frame 0 would be muted).
std::unique_ptr<RenderSource> makeImpulseSignal(double sampleRate);

// A WAV file written in blocks into an output's temporary file, or streamed to the standard output
// (its header's sizes unknown, patched at the end when the output can seek).
class RenderWavWriter {
public:
    RenderWavWriter();
    ~RenderWavWriter();
    RenderWavWriter(const RenderWavWriter&) = delete;
    RenderWavWriter& operator=(const RenderWavWriter&) = delete;

    // Creates the output's temporary file and starts the WAV in it; false with the reason.
    bool open(RenderOutputFile& output, int32_t channels, double sampleRate, RenderSampleFormat format,
              std::string& error);
    bool write(const float* interleaved, int64_t frames, std::string& error);
    // Room for `frames` more interleaved frames after those waiting to be written, to be filled in
    // place and counted by `commit`; null, with the reason, when writing the waiting ones failed.
    float* room(int64_t frames, std::string& error);
    // Counts `frames` filled into the room as waiting; writes them out once enough wait.
    bool commit(int64_t frames, std::string& error);
    // Completes the WAV and flushes it to disk; the output is then ready to commit.
    bool close(std::string& error);

private:
    // Writes what has gathered in `pending`.
    bool flush(std::string& error);

    RenderOutputFile* file = nullptr;
    sf_private_tag* sound = nullptr;
    std::vector<float> pending; // interleaved frames not yet handed to libsndfile, at its start
    int64_t pendingFrames = 0;
    int32_t frameSize = 0;
    struct StreamSink;
    std::unique_ptr<StreamSink> sink; // the standard output's bytes, through libsndfile's virtual I/O
    bool streaming = false;           // the standard output: written as it comes, header first
    int64_t streamStart = -1;         // where the stream's header starts, when the output can seek
};
