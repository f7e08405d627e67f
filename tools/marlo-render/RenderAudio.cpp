#include "RenderAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <unistd.h>

bool readAudioFile(const std::string& path, RenderAudio& audio, std::string& error) {
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.channels > 16 || info.samplerate < 8000 || info.samplerate > 384000 ||
        info.frames < 0 || info.frames > (int64_t{1} << 31) / info.channels) {
        error = "unsupported file '" + path + "': " + std::to_string(info.channels) + " channels at " +
                std::to_string(info.samplerate) + " Hz";
        sf_close(file);
        return false;
    }
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.samples.assign(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels),
                         0.0f);
    const sf_count_t got = sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    if (got != info.frames) {
        error = "cannot read '" + path + "': the file ends early";
        return false;
    }
    return true;
}

bool writeWavFile(const std::string& path, const RenderAudio& audio, RenderSampleFormat format,
                  std::string& error) {
    SF_INFO info = {};
    info.channels = audio.channels;
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.format = SF_FORMAT_WAV | (format == RenderSampleFormat::Pcm16   ? SF_FORMAT_PCM_16
                                   : format == RenderSampleFormat::Pcm24 ? SF_FORMAT_PCM_24
                                                                         : SF_FORMAT_FLOAT);
    const std::string temp = path + ".part" + std::to_string(getpid());
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = "cannot write '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    // Integer formats clip rather than wrap.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t wrote = sf_writef_float(file, audio.samples.data(), audio.frames());
    const int closed = sf_close(file);
    if (wrote != audio.frames() || closed != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

RenderAudio makeDemoSignal(double sampleRate) {
    constexpr double kSeconds = 4.0;
    constexpr double kBeat = 0.25; // 120 bpm eighths
    const double pi = std::acos(-1.0);
    RenderAudio audio;
    audio.channels = 2;
    audio.sampleRate = sampleRate;
    const int64_t frames = static_cast<int64_t>(kSeconds * sampleRate);
    audio.samples.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    const double chord[] = {220.0, 277.18, 329.63, 440.0}; // A major
    uint32_t noise = 0x1234567u;
    for (int64_t i = 0; i < frames; ++i) {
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
        audio.samples[static_cast<std::size_t>(i) * 2] = static_cast<float>(0.6 * drums + pad);
        audio.samples[static_cast<std::size_t>(i) * 2 + 1] = static_cast<float>(0.6 * drums + 0.9 * pad);
    }
    return audio;
}

RenderAudio makeImpulseSignal(double sampleRate) {
    RenderAudio audio;
    audio.channels = 2;
    audio.sampleRate = sampleRate;
    const std::size_t frames = static_cast<std::size_t>(sampleRate);
    audio.samples.assign(frames * 2, 0.0f);
    audio.samples[frames] = audio.samples[frames + 1] = 0.5f;
    return audio;
}
