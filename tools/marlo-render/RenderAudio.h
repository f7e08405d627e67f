// The host side's audio of the offline renderer: interleaved float frames read from and written to
// files through libsndfile, and the built-in demo signal. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RenderAudio {
    std::vector<float> samples; // interleaved
    int32_t channels = 0;
    double sampleRate = 0.0;

    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

enum class RenderSampleFormat { Float32, Pcm16, Pcm24 };

// Any file libsndfile reads; false with a one-line reason in `error`.
bool readAudioFile(const std::string& path, RenderAudio& audio, std::string& error);
// A WAV file written under a temporary name beside `path` and renamed at the end, so that a failure
// never leaves a half-written file; false with the reason in `error`.
bool writeWavFile(const std::string& path, const RenderAudio& audio, RenderSampleFormat format,
                  std::string& error);
// A few seconds of stereo: a drum-like pattern (kick, snare, hats) under a sustained chord.
RenderAudio makeDemoSignal(double sampleRate);
// One second of stereo silence with a single sample of 0.5 in both channels at its middle frame
// (a fresh tape fades its bias in first, so an impulse at frame 0 would be muted).
RenderAudio makeImpulseSignal(double sampleRate);
