// Runs the built marlo-render as a user would, in a temporary home, and reads back its files.
#define BOOST_TEST_MODULE marlo_render
#include "tests/presets/NKS_TestPresets.h"
#include "tests/support/PX_RunCommand.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sndfile.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Declared here so that start can give the spawned shell this process's own environment, including
// the HOME that every Folder path is built under.
extern char** environ;

using ProcessHome = PX_Test::ProcessHome;
// A global fixture, so one ProcessHome lives across every test case of the module rather than one
// per case.
BOOST_TEST_GLOBAL_FIXTURE(ProcessHome);

namespace {

namespace fs = std::filesystem;

using Run = PX_Test::CommandRun;

// The tool with `args` (already quoted where needed), its exit status and output.
Run render(const std::string& args) {
    // The arguments are appended after a single space and nothing here quotes them, so callers
    // pass paths that the shell will not split.
    return PX_Test::runCommand(std::string(MARLO_RENDER_PATH) + " " + args);
}

// The tool started through the shell (which `exec`s it, so that the process is the tool's), its
// output and errors into a pipe; `prefix` runs in the shell first (a file size limit, which a
// pipe does not feel).
struct Child {
    // Stays -1 until posix_spawn fills it in; finish waits on this pid.
    pid_t pid = -1;
    // The read end of the pipe, owned by the caller until finish reads it to end of file and
    // closes it.
    int output = -1;
};

// The steps run in a fixed order: pipe, file actions, spawn, then close the write end in the
// parent. The require comes last, so the actions are already destroyed and the write end already
// closed when a failed spawn stops the test.
Child start(const std::string& args, const std::string& prefix = "") {
    Child child;
    int fds[2];
    BOOST_REQUIRE(pipe(fds) == 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error are both copied onto the one write end, so the text read
    // back interleaves the report and the errors as the tool emits them.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // After the two dup2 actions the child closes both original descriptors, so only its fds 1 and
    // 2 refer to the pipe and it does not hold the read end open itself.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // With "exec" the shell is replaced by the tool, so child.pid is the tool's pid: kill reaches
    // it and wait4's rusage is its own. A prefix such as "ulimit -f 2; " runs first in the same
    // shell and carries over into the exec'd tool.
    const std::string command = prefix + "exec " + std::string(MARLO_RENDER_PATH) + " " + args;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    const int spawned =
        posix_spawn(&child.pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Unless the parent drops its copy of the write end, read in finish would never see end of
    // file, because a writer would stay open even after the tool exits.
    close(fds[1]);
    child.output = fds[0];
    BOOST_REQUIRE(spawned == 0);
    return child;
}

struct Finished {
    int status = -1;  // the exit status, -1 when a signal ended it
    int signal = 0;   // the signal that ended it
    // Taken from ru_maxrss, which Linux reports in kilobytes, so the memory test compares it with
    // figures such as 64 * 1024 for 64 MiB.
    long peakKiB = 0; // the largest resident size it reached
    std::string out;
};

// The pipe is drained to end of file before the wait. If the order were reversed, a child whose
// output filled the pipe would block on write while the parent blocked in wait4. The read loop
// ends when every writer is closed, which is normally when the tool exits.
Finished finish(const Child& child) {
    Finished f;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(child.output, buffer, sizeof(buffer))) > 0) f.out.append(buffer, static_cast<size_t>(n));
    close(child.output);
    int status = 0;
    rusage usage = {};
    // wait4 reaps this one child and fills `usage` with its resource use, which is where the peak
    // resident size comes from.
    BOOST_REQUIRE(wait4(child.pid, &status, 0, &usage) == child.pid);
    // A normal exit leaves signal at 0; a death by signal leaves status at -1. Tests therefore
    // check one field or the other depending on how the process was expected to end.
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    f.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    f.peakKiB = usage.ru_maxrss;
    return f;
}

std::string readText(const std::string& path) {
    // Binary mode keeps NUL and control bytes as they are. A file that cannot be opened reads as
    // an empty string, because the iterators start out equal.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Wav {
    // Samples are interleaved frame by frame: for stereo, index 2k is the left channel of frame k
    // and 2k+1 is the right.
    std::vector<float> samples;
    int channels = 0;
    int rate = 0;
    // With 0 channels this returns 0 instead of dividing by zero.
    int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// The test stops if the file cannot be opened. Otherwise the buffer is sized from the header's
// frame count times its channel count, and the whole file is read in one call.
Wav readWav(const std::string& path) {
    Wav w;
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    BOOST_REQUIRE_MESSAGE(f, "cannot open " << path);
    w.channels = info.channels;
    w.rate = info.samplerate;
    w.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, w.samples.data(), info.frames);
    sf_close(f);
    return w;
}

// `channels` channels of a 440 Hz tone at 44.1 kHz, written as 24-bit FLAC or 16-bit AIFF.
void writeTone(const std::string& path, int channels, int format) {
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = 44100;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    BOOST_REQUIRE_MESSAGE(f, "cannot write " << path);
    // The buffer holds one second of frames times the channel count. i / channels is the frame
    // index, so every channel of a frame gets the same value; with 2 channels, i = 4 and i = 5
    // both fall in frame 2. The amplitude of 0.3 keeps every value inside the range of 16-bit and
    // 24-bit PCM.
    std::vector<float> samples(44100 * static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * static_cast<float>(
                                std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i / channels) / 44100.0));
    sf_writef_float(f, samples.data(), 44100);
    sf_close(f);
}

// Finds the sample with the largest magnitude across all channels, then turns its interleaved
// index into a frame. Because the comparison is strict, the earliest of equal peaks wins. For
// stereo, index 48045 gives frame 24022.
int64_t peakFrame(const Wav& w) {
    size_t best = 0;
    for (size_t i = 0; i < w.samples.size(); ++i)
        if (std::fabs(w.samples[i]) > std::fabs(w.samples[best])) best = i;
    return static_cast<int64_t>(best) / w.channels;
}

// Finds the first "latency" in the report, then the first digit after it, and atoi reads the run
// of digits from there; "latency   22" gives 22. The require stops the test when the word is
// missing altogether.
int reportedLatency(const std::string& out) {
    const size_t at = out.find("latency");
    BOOST_REQUIRE(at != std::string::npos);
    return std::atoi(out.c_str() + out.find_first_of("0123456789", at));
}

// A folder of its own below the temporary home.
struct Folder {
    // The counter gives each Folder a distinct name (render0, render1, and so on) under HOME, and
    // create_directories accepts a folder that already exists.
    Folder() : path(fs::path(std::getenv("HOME")) / ("render" + std::to_string(counter++))) {
        fs::create_directories(path);
    }
    // Returns a string rather than a path, so the result can be concatenated straight into a
    // command line.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    // Counts every entry directly inside the folder (files, subfolders and links alike) without
    // descending, and requires exactly `count`, so a stray temporary file fails it.
    bool holdsOnly(size_t count) const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(path), fs::directory_iterator())) ==
               count;
    }
    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(path))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
    fs::path path;
    // Shared by all test cases and never reset, so folder names do not repeat within one run of
    // the module.
    static inline int counter = 0;
};

// An NKS preset file whose plug-in state is `state`.
void writeNks(const std::string& path, const std::string& state) {
    NKS_Test::writeNksPreset(path, "state", state);
}

} // namespace

BOOST_AUTO_TEST_SUITE(marlo_render)

BOOST_AUTO_TEST_CASE(the_demo_renders_with_its_input_beside_it) {
    Folder dir;
    // The same run writes both the built-in input and the rendered output, so both can be read
    // back and compared.
    const Run run = render("--input-copy " + (dir / "demo-input.wav") + " " + (dir / "demo.wav"));
    BOOST_TEST_MESSAGE(run.out);
    BOOST_REQUIRE(run.status == 0);
    // The report is matched line by line as substrings. "oversampling  8x" includes the two spaces
    // of the report's column layout.
    for (const char* line : {"sample rate", "oversampling  8x", "latency", "real time", "input ", "output "})
        BOOST_TEST(run.out.find(line) != std::string::npos, line);
    const Wav in = readWav(dir / "demo-input.wav");
    const Wav out = readWav(dir / "demo.wav");
    BOOST_TEST(in.rate == 48000);
    BOOST_TEST(out.channels == 2);
    // The tail can only add frames, so the output is never shorter than its input.
    BOOST_TEST(out.frames() >= in.frames());
    double energy = 0.0;
    bool finite = true;
    for (const float s : out.samples) {
        finite = finite && std::isfinite(s);
        energy += s * s;
    }
    BOOST_TEST(finite);
    // The energy is summed over every sample of both channels, so a silent or near-silent output
    // fails this check.
    BOOST_TEST(energy > 1.0);
    BOOST_TEST(dir.holdsOnly(2)); // no temporary file is left behind
}

BOOST_AUTO_TEST_CASE(an_impulse_lines_up_with_compensation_and_sits_at_the_latency_without) {
    // Flat settings: no record or repro EQ, no pre-emphasis, no compander, no wow, quiet noises.
    // The built-in impulse sits at frame 24000 of a 48 kHz stereo second.
    const std::string flat =
        "--signal impulse --rate 48000 --tail 0.2 --set Marlo/mode=Studio --set Marlo/eqpre=0 "
        "--set Marlo/eqpost=-1 --set Marlo/pemph=0 --set Marlo/cm_on=0 --set Marlo/hiss=-120 "
        "--set Marlo/mnoise=-100 --set Marlo/xtalk=-80 --set Marlo/wowfltr=0 ";
    // The offsets below measure each output peak from this frame. A peak at frame 24022, for
    // example, means a delay of 22.
    constexpr int64_t kImpulse = 24000;
    Folder dir;
    const Run plain = render(flat + (dir / "plain.wav"));
    BOOST_REQUIRE(plain.status == 0);
    // This run differs from `plain` only by --compensate, so any shift between the two peaks comes
    // from the trim alone.
    const Run lined = render(flat + "--compensate " + (dir / "lined.wav"));
    BOOST_REQUIRE(lined.status == 0);
    // The figure comes from the uncompensated run's report, since that run's peak is the one
    // expected to sit at it.
    const int latency = reportedLatency(plain.out);
    const int64_t plainPeak = peakFrame(readWav(dir / "plain.wav")) - kImpulse;
    const int64_t linedPeak = peakFrame(readWav(dir / "lined.wav")) - kImpulse;
    BOOST_TEST_MESSAGE("latency " << latency << ", peak +" << plainPeak << ", compensated peak +"
                                  << linedPeak);
    BOOST_TEST(latency == 22); // 6, plus 16 of base latency
    // Two frames of slack either way are allowed around the exact position, in both checks.
    BOOST_TEST(std::llabs(plainPeak - latency) <= 2);
    BOOST_TEST(std::llabs(linedPeak) <= 2);
}

BOOST_AUTO_TEST_CASE(random_blocks_line_up_with_fixed_blocks) {
    // The tape module works on a fixed 16-frame grid, so any partition of the same audio gives the
    // same samples; a misalignment of even one frame would show at the signal's level.
    for (const char* mode : {"Studio", "Delay --set Marlo/feedbk=30", "Flange"}) {
        BOOST_TEST_CONTEXT("mode " << mode) {
            Folder dir;
            const std::string common = std::string("--set Marlo/mode=") + mode + " --tail 1 --compensate ";
            // Both renders use --compensate and the same tail and differ only in the block size,
            // so any difference comes from how the audio is cut into blocks.
            BOOST_REQUIRE(render(common + "--block 512 " + (dir / "fixed.wav")).status == 0);
            BOOST_REQUIRE(render(common + "--block random " + (dir / "random.wav")).status == 0);
            const Wav a = readWav(dir / "fixed.wav");
            const Wav b = readWav(dir / "random.wav");
            // The sizes must match before the loop, because it indexes b with a's range.
            BOOST_REQUIRE(a.samples.size() == b.samples.size());
            size_t differing = 0;
            double worst = 0.0;
            for (size_t i = 0; i < a.samples.size(); ++i) {
                const double d = std::fabs(double(a.samples[i]) - b.samples[i]);
                if (d != 0.0) ++differing;
                worst = std::max(worst, d);
            }
            BOOST_TEST_MESSAGE(mode << ": samples differing " << differing << ", largest difference "
                                    << worst);
            // Exact equality is required. The largest difference is only reported, to show how far
            // off a failing mode is.
            BOOST_TEST(differing == 0u);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_state_out_fed_back_as_a_preset_renders_the_same_samples) {
    Folder dir;
    const std::string sets =
        "--set Marlo/mode=Delay --set Marlo/feedbk=40 --set Marlo/mix=60 --set Marlo/hdist1=3 ";
    const Run first =
        render(sets + "--tail 1 --state-out " + (dir / "state.pxt") + " " + (dir / "first.wav"));
    BOOST_REQUIRE(first.status == 0);
    std::ifstream in(dir / "state.pxt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 tests for a prefix: the state text must begin with this line.
    BOOST_TEST(text.rfind("#PX=Marlo\n", 0) == 0);
    BOOST_TEST(text.find("feedbk=40") != std::string::npos);
    // The same text behind the 60-byte header of a ".fxp" file, and as the state of an NKS file.
    std::ofstream(dir / "state.fxp", std::ios::binary) << std::string(60, '\0') << text;
    writeNks(dir / "state.nksf", text);
    const Wav a = readWav(dir / "first.wav");
    for (const char* preset : {"state.pxt", "state.fxp", "state.nksf"}) {
        BOOST_TEST_CONTEXT(preset) {
            // The second run has no --set options, so every setting must come from the preset for
            // the samples to match.
            const Run second = render("--tail 1 --preset " + (dir / preset) + " " + (dir / "second.wav"));
            BOOST_REQUIRE(second.status == 0);
            BOOST_TEST(a.samples == readWav(dir / "second.wav").samples);
        }
    }
}

BOOST_AUTO_TEST_CASE(files_keep_their_rate_and_channel_count) {
    Folder dir;
    const struct {
        const char* name;
        int channels, format;
        const char* option;
    } cases[] = {
        {"mono.flac", 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "--format 24"},
        {"stereo.aiff", 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "--format 16"},
        {"quad.wav", 4, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "--block random"},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.name) {
            writeTone(dir / c.name, c.channels, c.format);
            const Run run =
                render(std::string(c.option) + " --tail 0.1 " + (dir / c.name) + " " + (dir / "out.wav"));
            BOOST_TEST_REQUIRE(run.status == 0, run.out);
            const Wav out = readWav(dir / "out.wav");
            BOOST_TEST(out.channels == c.channels);
            BOOST_TEST(out.rate == 44100);
            // One second of input plus --tail 0.1 at 44.1 kHz, which is 4410 frames.
            BOOST_TEST(out.frames() == 44100 + 4410);
            double energy = 0.0;
            for (const float v : out.samples) energy += v * v;
            BOOST_TEST(std::isfinite(energy));
            BOOST_TEST(energy > 1.0);
        }
    }
}

BOOST_AUTO_TEST_CASE(bad_input_fails_with_a_message_and_writes_nothing) {
    Folder dir;
    {
        std::ofstream(dir / "junk.wav") << "this is not audio";
        std::ofstream(dir / "junk.pxt") << "not a state text";
        const std::string head = "#PX=Marlo\n#Vers=10300\n#cm=Marlo\nmode=1\n";
        std::ofstream(dir / "param.pxt") << head << "// a comment\nnosuch=1\n";
        std::ofstream(dir / "range.pxt") << head << "\n  mode = 9\n";
        std::ofstream(dir / "text.pxt") << head << "mode='Tape'\n";
        std::ofstream(dir / "module.pxt") << head << "#cm=Nope\nmode=1\n";
        std::ofstream(dir / "orphan.pxt") << "#PX=Marlo\nmode=1\n";
        std::ofstream(dir / "garbled.pxt") << head << "mode 1\n";
        std::ofstream(dir / "unquoted.pxt") << head << "mode=Delay\n";
        std::ofstream(dir / "fraction.pxt") << head << "mode=1.5\n";
        std::ofstream(dir / "script.pxt") << head << "<? this is no script ?>\n";
        std::ofstream(dir / "chunk.pxt") << head << "#cm=PCore\nPFold=0\n$$$$12\nbroken\n";
        std::ofstream(dir / "late.pxt") << head << "feedbk=30\nmode=7\n";
        writeTone(dir / "tone.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        fs::create_directory(dir / "folder");
        std::ofstream(dir / "junk.nksf") << "not an NKS file";
        writeNks(dir / "param.nksf", head + "// a comment\nnosuch=1\n");
    }
    // The leading space lets each case append the output path directly to its arguments.
    const std::string out = " " + (dir / "out.wav");
    const struct {
        std::string args, message;
    } cases[] = {
        {(dir / "missing.wav") + out, "cannot read"},
        {(dir / "junk.wav") + out, "cannot read"},
        {"--set Nope/mode=1" + out, "unknown module 'Nope'"},
        {"--set Marlo/nope=1" + out, "unknown parameter 'nope'"},
        {"--set Marlo/mode=7" + out, "outside"},
        {"--set Marlo/mode=Tape" + out,
         "'Tape' of 'Marlo/mode' is not a number or one of 'Studio', 'Delay', 'Flange'"},
        {"--set Marlo/mode=1.5" + out, "value '1.5' of 'Marlo/mode' is not a whole number"},
        {"--rate 44100 " + (dir / "tone.wav") + out, "--rate is for the built-in signal"},
        {"--signal impulse " + (dir / "tone.wav") + out, "--signal is for the built-in signal"},
        {"--set Marlo/mix=-5" + out, "outside"},
        {"--set Marlomode=1" + out, "expected MODULE/PARAM=VALUE"},
        {"--preset " + (dir / "missing.pxt") + out, "cannot read preset"},
        {"--preset " + (dir / "junk.pxt") + out, "line 1"},
        {"--preset " + (dir / "param.pxt") + out, "line 6: unknown parameter 'nosuch'"},
        {"--preset " + (dir / "range.pxt") + out, "line 6: value '9' of 'Marlo/mode' is outside"},
        {"--preset " + (dir / "text.pxt") + out,
         "line 5: value 'Tape' of 'Marlo/mode' is not one of 'Studio', 'Delay', 'Flange'"},
        {"--preset " + (dir / "unquoted.pxt") + out,
         "line 5: value 'Delay' of 'Marlo/mode' is not a whole number"},
        {"--preset " + (dir / "fraction.pxt") + out,
         "line 5: value '1.5' of 'Marlo/mode' is not a whole number"},
        {"--preset " + (dir / "script.pxt") + out, "line 5: the script does not compile"},
        {"--preset " + (dir / "chunk.pxt") + out, "line 6: binary block 0 of 'PFold' is missing or broken"},
        {"--preset " + (dir / "late.pxt") + out, "line 6: value '7' of 'Marlo/mode' is outside 0 to 2"},
        {"--preset " + (dir / "module.pxt") + out, "line 5: unknown module 'Nope'"},
        {"--preset " + (dir / "orphan.pxt") + out, "line 2: parameter 'mode' before any #cm= line"},
        {"--preset " + (dir / "garbled.pxt") + out, "line 5: expected NAME=VALUE"},
        {"--preset " + (dir / "junk.nksf") + out, "not a readable NKS file"},
        {"--preset " + (dir / "param.nksf") + out, "line 6: unknown parameter 'nosuch'"},
        {"--block 0" + out, "--block takes"},
        {"--block x" + out, "--block takes"},
        {"--tail -1" + out, "--tail takes"},
        {"--rate 10" + out, "--rate takes"},
        {"--format 8" + out, "--format takes"},
        {"--bogus" + out, "unknown option"},
        {"", "expected [INPUT] OUTPUT"},
        {"--signal impulse " + (dir / "no-such-folder") + "/out.wav", "cannot write"},
        // Every output is checked before anything is rendered.
        {"--signal impulse " + (dir / "folder"), "not a regular file"},
        {"--signal impulse /dev/null", "'/dev/null': not a regular file"},
        {"--state-out " + (dir / "no-such-folder") + "/state.pxt" + out, "no folder"},
        {"--state-out " + (dir / "folder") + out, "not a regular file"},
        {"--input-copy " + (dir / "out.wav") + out, "are the same file"},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.args) {
            const Run run = render(c.args);
            // Each case must fail, name its message, carry the tool's error prefix, and leave no
            // out.wav. Because out.wav never appears, one shared path serves every case.
            BOOST_TEST(run.status != 0);
            BOOST_TEST(run.out.find(c.message) != std::string::npos, run.out);
            BOOST_TEST(run.out.find("marlo-render: error: ") != std::string::npos);
            BOOST_TEST(!fs::exists(dir / "out.wav"));
        }
    }
    // The twelve .pxt files, junk.wav, tone.wav, the subfolder and the two NKS files make 17. Any
    // output, state or temporary file left by a failing case would raise the count.
    BOOST_TEST(dir.holdsOnly(17)); // the files above and the two NKS files
}

// A 16-bit stereo WAV file of one frame whose header names `rate`, as written by hand.
void writeWavHeader(const std::string& path, uint32_t rate) {
    // Appends `value` as `bytes` little-endian bytes, lowest byte first, as RIFF fields are
    // stored.
    auto word = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
    };
    std::string wav = "RIFF";
    // The RIFF size is the whole 48-byte file minus the 8 bytes of "RIFF" and this field.
    word(wav, 40, 4);
    wav += "WAVEfmt ";
    word(wav, 16, 4);
    word(wav, 1, 2); // PCM
    word(wav, 2, 2); // channels
    word(wav, rate, 4);
    // The byte rate is rate × 4 for two 16-bit channels. For 4000000000 the product is computed in
    // uint32_t and wraps modulo 2^32.
    word(wav, rate * 4u, 4);
    // The block alignment is 4 bytes per frame and the sample size is 16 bits.
    word(wav, 4, 2);
    word(wav, 16, 2);
    wav += "data";
    word(wav, 4, 4);
    // The one frame: 4 bytes of silence, matching the data size of 4 above.
    word(wav, 0, 4);
    std::ofstream(path, std::ios::binary) << wav;
}

BOOST_AUTO_TEST_CASE(nul_bytes_control_bytes_and_impossible_rates_are_named) {
    Folder dir;
    const std::string head = "#PX=Marlo\n#Vers=10300\n#cm=Marlo\n";
    std::ofstream(dir / "zeros.pxt", std::ios::binary) << std::string(4096, '\0');
    std::ofstream(dir / "inside.pxt", std::ios::binary)
        << head << "mode=1" << std::string(1, '\0') << "mode=2\n";
    std::ofstream(dir / "blank.pxt", std::ios::binary) << "\n\n" << std::string(8, '\0');
    // The control bytes are embedded in the name, and there is no '=' on the line.
    std::ofstream(dir / "escape.pxt", std::ios::binary) << head << "mode\x1b[2J\x07 1\n";
    std::ofstream(dir / "padded.pxt", std::ios::binary) << head << "mode=1\n" << std::string(7, '\0');
    writeWavHeader(dir / "rate0.wav", 0);
    writeWavHeader(dir / "rate4g.wav", 4000000000u);
    const std::string out = " " + (dir / "out.wav");
    const struct {
        std::string args, message;
    } cases[] = {
        {"--preset " + (dir / "zeros.pxt") + out, "zeros.pxt' line 1: a NUL byte at offset 0"},
        {"--preset " + (dir / "inside.pxt") + out, "inside.pxt' line 4: a NUL byte at offset 38"},
        {"--preset " + (dir / "blank.pxt") + out, "blank.pxt' line 3: a NUL byte at offset 2"},
        {"--preset " + (dir / "escape.pxt") + out,
         "line 4: expected NAME=VALUE, got 'mode\\x1b[2J\\x071'"}, // the reader drops blanks
        {(dir / "rate0.wav") + out,
         "2 channels at 0 Hz (1 to 16 channels at 8000 to 384000 Hz), as its WAV header says"},
        {(dir / "rate4g.wav") + out,
         "2 channels at 4000000000 Hz (1 to 16 channels at 8000 to 384000 Hz), as its WAV"},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.args) {
            const Run run = render(c.args);
            // Exactly 1 here, where the earlier table accepts any nonzero status.
            BOOST_TEST(run.status == 1);
            BOOST_TEST(run.out.find("marlo-render: error: ") != std::string::npos);
            BOOST_TEST(run.out.find(c.message) != std::string::npos, run.out);
            // None of the escape, bell or NUL bytes may reach the output raw; the expected
            // messages show them written out as text instead.
            BOOST_TEST(std::none_of(run.out.begin(), run.out.end(),
                                    [](char ch) { return ch == '\x1b' || ch == '\x07' || ch == '\0'; }));
            BOOST_TEST(!fs::exists(dir / "out.wav"));
        }
    }
    // The zero bytes the plug-in's own saver puts behind a state text end it: the preset is taken.
    const Run padded = render("--signal impulse --tail 0 --preset " + (dir / "padded.pxt") + out);
    BOOST_TEST(padded.status == 0, padded.out);
}

BOOST_AUTO_TEST_CASE(quiet_without_verbose_and_the_log_with_it) {
    Folder dir;
    const std::string impulse = "--signal impulse --tail 0 ";
    const Run help = render("--help");
    const Run quiet = render(impulse + (dir / "quiet.wav"));
    const Run verbose = render("--verbose " + impulse + (dir / "verbose.wav"));
    BOOST_REQUIRE(help.status == 0);
    BOOST_REQUIRE(quiet.status == 0);
    BOOST_REQUIRE(verbose.status == 0);
    // These log markers must appear in neither the help nor a quiet render, only with --verbose.
    for (const char* line : {"Marlo.log", "deskTopFile", "PX_MemoryRecord", "Linux"}) {
        BOOST_TEST(help.out.find(line) == std::string::npos, line);
        BOOST_TEST(quiet.out.find(line) == std::string::npos, line);
    }
    for (const char* line : {"Marlo.log", "no deskTopFile found", "PX_MemoryRecord closing down", "Linux"})
        BOOST_TEST(verbose.out.find(line) != std::string::npos, line);
    BOOST_TEST(verbose.out.find("Win32") == std::string::npos);
    // The usage says where the output goes, in what format, and what --compensate does.
    for (const char* text : {"OUTPUT is written as WAV", "'-' writes it to the standard",
                             "--format float|16|24", "--compensate           trim the latency", "--list"})
        BOOST_TEST(help.out.find(text) != std::string::npos, text);
}

BOOST_AUTO_TEST_CASE(list_names_every_parameter_the_state_holds) {
    Folder dir;
    const Run list = render("--list");
    BOOST_REQUIRE(list.status == 0);
    BOOST_TEST(list.out.find("Marlo/mode") != std::string::npos);
    BOOST_TEST(list.out.find("Studio|Delay|Flange") != std::string::npos);
    BOOST_REQUIRE(
        render("--signal impulse --tail 0 --state-out " + (dir / "s.pxt") + " " + (dir / "o.wav")).status ==
        0);
    // Every parameter line of a state text, under its "#cm=" module, is a row of the list.
    std::istringstream state(readText(dir / "s.pxt"));
    std::string line, module;
    int rows = 0;
    // The loop stops at the first line starting "$$$$", so binary blocks after it are never read
    // as parameters.
    while (std::getline(state, line) && line.rfind("$$$$", 0) != 0) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line.rfind("/*", 0) == 0) continue;
        // A "#cm=" line sets the module for the lines that follow. It is itself skipped by the
        // next check, as is any line that comes before a module is known.
        if (line.rfind("#cm=", 0) == 0) module = line.substr(4);
        if (line[0] == '#' || module.empty()) continue;
        // With "#cm=Marlo" followed by "mode=1" this builds "Marlo/mode ". The leading newline and
        // the trailing space make the row match only a whole name at the start of a list line, not
        // a longer name that shares the prefix.
        const std::string name = module + "/" + line.substr(0, equals) + " ";
        BOOST_TEST(list.out.find("\n" + name) != std::string::npos, name);
        ++rows;
    }
    // A floor on the count, so a state text that yielded almost no parameter lines cannot pass by
    // matching little.
    BOOST_TEST(rows > 100);
}

BOOST_AUTO_TEST_CASE(a_half_hour_file_streams_through_in_little_memory) {
    // 30 minutes of 8 kHz mono, made block by block, against one second of the same; the old
    // renderer held every sample four times over (230 MB more here). The sanitizer's quarantine of
    // freed blocks is kept small, so that the figure is the renderer's.
    Folder dir;
    constexpr int kRate = 8000;
    const auto writeSine = [&](const std::string& name, int64_t frames) {
        SF_INFO info = {};
        info.channels = 1;
        info.samplerate = kRate;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((dir / name).c_str(), SFM_WRITE, &info);
        BOOST_REQUIRE(f);
        std::vector<float> block(kRate);
        // Frames are written in whole blocks of kRate, so `frames` has to be a multiple of it. The
        // half hour is 14,400,000 frames, which is 1800 blocks.
        for (int64_t done = 0; done < frames; done += kRate) {
            for (int i = 0; i < kRate; ++i)
                block[static_cast<size_t>(i)] =
                    0.25f *
                    static_cast<float>(std::sin(2.0 * M_PI * 330.0 * static_cast<double>(done + i) / kRate));
            BOOST_REQUIRE(sf_writef_float(f, block.data(), kRate) == kRate);
        }
        sf_close(f);
    };
    constexpr int64_t kFrames = int64_t{30} * 60 * kRate;
    writeSine("long.wav", kFrames);
    writeSine("short.wav", kRate);
    // The option is appended to any existing ASAN_OPTIONS and exported before the exec, so the
    // tool inherits it.
    const std::string prefix = "export ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=1\"; ";
    // Bypass, no tail and 16-bit output keep the output the same length as the input and put the
    // weight on reading and writing.
    const std::string options = "--set Marlo/bypass=1 --tail 0 --format 16 --block 4096 ";
    const Finished shortRun =
        finish(start(options + (dir / "short.wav") + " " + (dir / "short-out.wav"), prefix));
    const Finished longRun = finish(start(options + (dir / "long.wav") + " " + (dir / "out.wav"), prefix));
    BOOST_TEST_REQUIRE(shortRun.status == 0, shortRun.out);
    BOOST_TEST_REQUIRE(longRun.status == 0, longRun.out);
    BOOST_TEST_MESSAGE("peak resident size of a 30-minute render: "
                       << longRun.peakKiB / 1024 << " MiB, of a 1-second one: " << shortRun.peakKiB / 1024
                       << " MiB");
    // An absolute ceiling of 64 MiB, and below it a growth over the one-second run of under 8 MiB.
    // Memory must not scale with the file's length.
    BOOST_TEST(longRun.peakKiB < 64 * 1024);
    BOOST_TEST(longRun.peakKiB - shortRun.peakKiB < 8 * 1024);
    SF_INFO info = {};
    SNDFILE* f = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
    BOOST_REQUIRE(f);
    sf_close(f);
    // With --tail 0 the output holds exactly the input's frames.
    BOOST_TEST(info.frames == kFrames);
}

BOOST_AUTO_TEST_CASE(a_cut_file_and_extra_channels_are_named) {
    Folder dir;
    writeTone(dir / "cut.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // A 44-byte header plus 4 bytes per 16-bit stereo frame: 44 + 120000 bytes keeps 30000 frames
    // while the header still names 44100.
    fs::resize_file(dir / "cut.wav", 44 + 4 * 30000); // 30000 of the 44100 frames
    const Run cut = render("--tail 0 " + (dir / "cut.wav") + " " + (dir / "out.wav"));
    // A cut file is a warning, not an error: the run succeeds and renders what is there.
    BOOST_TEST_REQUIRE(cut.status == 0, cut.out);
    BOOST_TEST(cut.out.find("warning: '" + (dir / "cut.wav") +
                            "' is cut short: it holds 30000 of the 44100 frames its header names") !=
                   std::string::npos,
               cut.out);
    BOOST_TEST(readWav(dir / "out.wav").frames() == 30000);

    // Channels 3 and 4 come out as they went in, also when the pair's latency is trimmed.
    writeTone(dir / "quad.wav", 4, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const Wav in = readWav(dir / "quad.wav");
    for (const char* option : {"", "--compensate "}) {
        BOOST_TEST_CONTEXT(option) {
            const Run quad =
                render(std::string(option) + "--tail 0 " + (dir / "quad.wav") + " " + (dir / "out.wav"));
            BOOST_TEST_REQUIRE(quad.status == 0, quad.out);
            BOOST_TEST(quad.out.find("channels 3 to 4 of '" + (dir / "quad.wav") + "' pass through dry") !=
                           std::string::npos,
                       quad.out);
            const Wav out = readWav(dir / "out.wav");
            BOOST_REQUIRE(out.frames() == in.frames());
            size_t differing = 0;
            for (size_t i = 0; i < out.samples.size(); ++i)
                if (i % 4 >= 2 && out.samples[i] != in.samples[i]) ++differing;
            BOOST_TEST(differing == 0u);
        }
    }
    // A stereo input has no extra channels, so no pass-through notice appears.
    BOOST_TEST(render("--tail 0 " + (dir / "cut.wav") + " " + (dir / "out.wav")).out.find("dry") ==
               std::string::npos);
}

BOOST_AUTO_TEST_CASE(links_are_written_through_and_the_standard_output_takes_the_wav) {
    Folder links, targets;
    const std::string impulse = "--signal impulse --rate 8000 --tail 0 ";
    std::ofstream(targets / "real.wav") << "old";
    fs::create_symlink(targets / "real.wav", links / "link.wav");
    // A relative link, resolved from the links folder as "../renderN/new.wav". Its target does not
    // exist yet, so the render has to create it.
    fs::create_symlink(fs::path("..") / targets.path.filename() / "new.wav", links / "dangling.wav");
    fs::create_symlink("/dev/null", links / "null.wav");
    // The tool writes through the link: real.wav is replaced, "old" included, and the link itself
    // stays a link.
    BOOST_TEST_REQUIRE(render(impulse + (links / "link.wav")).status == 0);
    BOOST_TEST_REQUIRE(render(impulse + (links / "dangling.wav")).status == 0);
    const Run null = render(impulse + (links / "null.wav"));
    BOOST_TEST(null.status != 0);
    BOOST_TEST(null.out.find("(a link to '/dev/null'): not a regular file") != std::string::npos, null.out);
    // /dev/null is still a character device afterwards, so the refused link did not replace it.
    BOOST_TEST(fs::is_character_file("/dev/null"));
    for (const char* link : {"link.wav", "dangling.wav", "null.wav"})
        BOOST_TEST(fs::is_symlink(links / link), link);
    BOOST_TEST(links.holdsOnly(3));
    // The outputs land only beside the targets; the links folder gains nothing.
    BOOST_TEST(targets.names() == (std::vector<std::string>{"new.wav", "real.wav"}));
    // One second at 8000 Hz with no tail.
    BOOST_TEST(readWav(targets / "real.wav").frames() == 8000);
    BOOST_TEST(readWav(targets / "new.wav").frames() == 8000);

    // "-": the WAV alone on the standard output, the report on stderr.
    const int status = std::system((std::string(MARLO_RENDER_PATH) + " " + impulse + "- 2>" +
                                    (targets / "report") + " | cat >" + (targets / "piped.wav"))
                                       .c_str());
    BOOST_TEST(status == 0);
    // real.wav was rendered with the same arguments, so the piped WAV must decode to the same
    // samples.
    BOOST_TEST(readWav(targets / "piped.wav").samples == readWav(targets / "real.wav").samples);
    BOOST_TEST(readText(targets / "report").find("wrote         the standard output") != std::string::npos);
}

// The standard output is written as the render goes: the header and the first megabyte arrive
// while a long render still runs. On a pipe the header's sizes say "unknown"; redirected to a
// file they are patched at the end. Either way the WAV decodes to the samples of a file render,
// in every sample format.
BOOST_AUTO_TEST_CASE(the_standard_output_streams_as_it_renders) {
    // Reads 4 bytes at `at` as a little-endian uint32_t, taking the highest byte first and
    // shifting it up.
    const auto word = [](const std::string& bytes, size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    {
        // A ten-minute tail keeps the render running while the first megabyte is read. Standard
        // error goes to /dev/null, so only WAV bytes reach the pipe.
        const Child child = start("--tail 600 - 2>/dev/null");
        std::string head;
        char buffer[1 << 16];
        while (head.size() < (1u << 20)) {
            const ssize_t n = read(child.output, buffer, sizeof buffer);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
        int status = 0;
        // waitpid with WNOHANG returns 0 while the child still runs, which shows the bytes arrived
        // during the render and not after it.
        BOOST_TEST(waitpid(child.pid, &status, WNOHANG) == 0, "the render ended before its output came");
        BOOST_TEST_REQUIRE(head.size() >= (1u << 20));
        BOOST_TEST(head.compare(0, 4, "RIFF") == 0);
        BOOST_TEST(head.compare(8, 8, "WAVEfmt ") == 0);
        BOOST_TEST(head.compare(36, 4, "data") == 0);
        // Both the RIFF size at 4 and the data size at 40 are 0xFFFFFFFF on a pipe.
        BOOST_TEST(word(head, 4) == 0xFFFFFFFFu);
        BOOST_TEST(word(head, 40) == 0xFFFFFFFFu);
        // SIGTERM ends the long render; finish then drains what is left in the pipe and reaps the
        // child.
        kill(child.pid, SIGTERM);
        finish(child);
    }
    Folder dir;
    const std::string tool = std::string(MARLO_RENDER_PATH) + " --signal impulse --rate 8000 --tail 0.3 ";
    for (const char* format : {"float", "16", "24"}) {
        BOOST_TEST_CONTEXT("format " << format) {
            const std::string args = std::string("--format ") + format + " ";
            BOOST_TEST_REQUIRE(
                render("--signal impulse --rate 8000 --tail 0.3 " + args + (dir / "file.wav")).status == 0);
            BOOST_TEST_REQUIRE(
                std::system((tool + args + "- 2>/dev/null | cat >" + (dir / "piped.wav")).c_str()) == 0);
            BOOST_TEST_REQUIRE(
                std::system((tool + args + "- 2>/dev/null >" + (dir / "redirected.wav")).c_str()) == 0);
            const Wav file = readWav(dir / "file.wav");
            // One second at 8000 Hz plus 0.3 s of tail, which is 2400 frames.
            BOOST_TEST(file.frames() == 8000 + 2400);
            BOOST_TEST((readWav(dir / "piped.wav").samples == file.samples));
            BOOST_TEST((readWav(dir / "redirected.wav").samples == file.samples));
            BOOST_TEST(word(readText(dir / "piped.wav"), 40) == 0xFFFFFFFFu);
            const std::string redirected = readText(dir / "redirected.wav");
            // For a redirected file the sizes are patched at the end: the data size is the file
            // size minus the 44-byte header, and the RIFF size is the file size minus 8.
            BOOST_TEST(word(redirected, 40) == redirected.size() - 44);
            BOOST_TEST(word(redirected, 4) == redirected.size() - 8);
        }
    }
    // file.wav, piped.wav and redirected.wav.
    BOOST_TEST(dir.holdsOnly(3)); // no temporary file beside them
}

BOOST_AUTO_TEST_CASE(an_interrupted_render_leaves_no_temporary_file) {
    for (const int signal : {SIGINT, SIGTERM}) {
        BOOST_TEST_CONTEXT("signal " << signal) {
            Folder dir;
            const Child child = start("--tail 600 " + (dir / "out.wav"));
            // The temporary name carries the pid. start's exec makes the child's pid the tool's
            // own, so the name can be predicted here.
            const std::string temp = (dir / "out.wav.part") + std::to_string(child.pid);
            // Polls every 10 ms for up to 60 s until the tool has created its temporary file.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!fs::exists(temp) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            BOOST_TEST_REQUIRE(fs::exists(temp));
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // well into the writing
            kill(child.pid, signal);
            const Finished run = finish(child);
            BOOST_TEST(run.signal == signal);
            // Zero entries: the temporary file is gone and no out.wav was made.
            BOOST_TEST(dir.holdsOnly(0));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_failed_write_removes_its_temporary_file_and_keeps_the_old_output) {
    // A file size limit makes the disk "full" at 0 bytes (libsndfile cannot start the file), within
    // the header, and within the samples.
    for (const int blocks : {0, 2, 128}) { // of 512 bytes
        BOOST_TEST_CONTEXT("limit " << blocks * 512 << " bytes") {
            Folder dir;
            std::ofstream(dir / "out.wav") << "old";
            const std::string args =
                "--signal impulse --tail 0 --state-out " + (dir / "state.pxt") + " " + (dir / "out.wav");
            // "ulimit -f" runs in the shell and is inherited by the exec'd tool.
            const Finished run = finish(start(args, "ulimit -f " + std::to_string(blocks) + "; "));
            BOOST_TEST(run.status == 1);
            BOOST_TEST(run.out.find("marlo-render: error: cannot write '" + (dir / "out.wav") + "'") !=
                           std::string::npos,
                       run.out);
            // Only out.wav is left: no temporary file, and no state.pxt either, since the failed
            // render also leaves no state file.
            BOOST_TEST(dir.names() == std::vector<std::string>{"out.wav"});
            BOOST_TEST(readText(dir / "out.wav") == "old");
        }
    }
}

BOOST_AUTO_TEST_CASE(a_full_disk_fails_the_render_and_a_later_output_failing_keeps_the_main_one) {
    // A small tmpfs filled to the last byte; only where this process may mount one.
    Folder dir, disk;
    // Mounting needs privileges that the test may lack, so the case reports why and returns
    // without failing.
    if (mount("tmpfs", disk.path.c_str(), "tmpfs", 0, "size=256k") != 0) {
        BOOST_TEST_MESSAGE("no tmpfs could be mounted (" << std::strerror(errno)
                                                         << "); full-disk case skipped");
        return;
    }
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // 4096-byte blocks are written and flushed until a write or flush fails, leaving the 256
        // KiB tmpfs with no free space.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
    }
    std::ofstream(dir / "out.wav") << "old";
    const Run full = render("--signal impulse --tail 0 " + (disk / "out.wav"));
    // Here the WAV goes to the normal folder and only the state goes to the full disk.
    const Run later =
        render("--signal impulse --tail 0 --state-out " + (disk / "state.pxt") + " " + (dir / "out.wav"));
    // The names are read before the unmount, since afterwards the path shows the empty folder
    // beneath the mount.
    const std::vector<std::string> onDisk = disk.names();
    // MNT_DETACH unmounts lazily, so the unmount goes ahead even if something still holds the
    // filesystem.
    umount2(disk.path.c_str(), MNT_DETACH);
    BOOST_TEST(full.status == 1);
    BOOST_TEST(full.out.find("cannot write '" + (disk / "out.wav") + "'") != std::string::npos, full.out);
    BOOST_TEST(later.status == 1);
    BOOST_TEST(later.out.find("cannot write '" + (disk / "state.pxt") + "'") != std::string::npos, later.out);
    // Neither failed run left an output or temporary file on the full disk.
    BOOST_TEST(onDisk == std::vector<std::string>{"filler"});
    BOOST_TEST(dir.names() == std::vector<std::string>{"out.wav"});
    // The later run failed on its state, and the main output in `dir` still holds "old".
    BOOST_TEST(readText(dir / "out.wav") == "old");
}

BOOST_AUTO_TEST_SUITE_END()
