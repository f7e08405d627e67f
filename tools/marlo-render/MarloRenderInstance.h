// MarloRenderInstance: the plug-in side of the offline renderer. It creates one Marlo_AudioMan and
// drives it exactly as a host adapter does: names, initialise, sample rate, blocks with the
// flush-to-zero bits set around each, state out, delete. The host side (arguments, files, demo)
// sees only this class, so a later plug-in module loaded through its entry point replaces it alone.
// One thread: the renderer's main thread creates, drives and deletes the instance.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class Marlo_AudioMan;
struct ParameterInfo;

class MarloRenderInstance {
public:
    // The framework's debug log goes to stderr when `on`, nowhere otherwise (PX_LOG aside). Call
    // first in main, before anything may log.
    static void showFrameworkLog(bool on);

    explicit MarloRenderInstance(double sampleRate);
    ~MarloRenderInstance();
    MarloRenderInstance(const MarloRenderInstance&) = delete;
    MarloRenderInstance& operator=(const MarloRenderInstance&) = delete;

    // "MODULE/PARAM=VALUE" with the short names of the state text; list parameters take their
    // value text as well. False with a one-line reason in `error` for an unknown module or
    // parameter, a value that is not a number or a list text (the reason lists the texts), a
    // fraction for a whole-numbered parameter, or a value outside the range.
    bool set(const std::string& assignment, std::string& error);
    // Reads a preset file into the instance as a preset. The core's own reader reads it and
    // reports every line it does not take as written; false with the first one ("line N: reason")
    // or another reason in `error`.
    bool loadPreset(const std::string& path, std::string& error);
    // One line per parameter: MODULE/NAME, long name, range, default, unit, kind and value texts.
    void listParameters(std::FILE* out);
    // Switches the core's 16-frame base latency on before the first block, as the core itself
    // does after the first block whose length is not a multiple of 16.
    void useBaseLatency();
    // The instance's state text.
    std::string stateText();

    // One host block of `frames` frames over `channels` channel pointers, processed in place. The
    // core's 50 ms timer runs on the rendered time, not the wall clock, so renders repeat.
    void process(float* const* channels, int32_t numChannels, int32_t frames);
    // Host rate, oversampling factor of the tape engine, and the latency reported to the host.
    double sampleRate() const { return rate; }
    int32_t oversamplingFactor() const;
    int32_t reportedLatency() const;
    // The longest echo the current settings can produce, in seconds (the default tail).
    double longestDelaySeconds() const;
    // The shared random generators seeded again, so that two renders of one setting match.
    void reseedRandom();

private:
    // Finds MODULE/PARAM and reads `text` as its value (a number or one of its value texts) within
    // its range.
    bool resolve(const std::string& module, const std::string& parameter, const std::string& text,
                 ParameterInfo*& info, float& value, std::string& error);
    // The short name of the module that owns the parameter.
    std::string moduleOf(const ParameterInfo& info);

    std::unique_ptr<Marlo_AudioMan> core;
    double rate;
    double timerDue = 0.0; // milliseconds of audio until the core's next timer tick
};
