// Runs the built marlo-render as a user would, in a temporary home, and reads back its files.
#define BOOST_TEST_MODULE marlo_render
#include "PX_TestSupport.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/NKS_Data.h"
#include "Presets/NKS_File.h"

#include <boost/test/unit_test.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sndfile.h>
#include <string>
#include <sys/wait.h>
#include <vector>

using ProcessHome = PX_Test::ProcessHome;
BOOST_TEST_GLOBAL_FIXTURE(ProcessHome);

namespace {

namespace fs = std::filesystem;

struct Run {
    int status = -1;
    std::string out; // stdout and stderr together
};

// The tool with `args` (already quoted where needed), its exit status and output.
Run render(const std::string& args) {
    Run run;
    const std::string command = std::string(MARLO_RENDER_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    BOOST_REQUIRE(pipe);
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Wav {
    std::vector<float> samples;
    int channels = 0;
    int rate = 0;
    int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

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
    std::vector<float> samples(44100 * static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * static_cast<float>(
                                std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i / channels) / 44100.0));
    sf_writef_float(f, samples.data(), 44100);
    sf_close(f);
}

int64_t peakFrame(const Wav& w) {
    size_t best = 0;
    for (size_t i = 0; i < w.samples.size(); ++i)
        if (std::fabs(w.samples[i]) > std::fabs(w.samples[best])) best = i;
    return static_cast<int64_t>(best) / w.channels;
}

int reportedLatency(const std::string& out) {
    const size_t at = out.find("latency");
    BOOST_REQUIRE(at != std::string::npos);
    return std::atoi(out.c_str() + out.find_first_of("0123456789", at));
}

// A folder of its own below the temporary home.
struct Folder {
    Folder() : path(fs::path(std::getenv("HOME")) / ("render" + std::to_string(counter++))) {
        fs::create_directories(path);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    bool holdsOnly(size_t count) const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(path), fs::directory_iterator())) ==
               count;
    }
    fs::path path;
    static inline int counter = 0;
};

// An NKS preset file whose plug-in state is `state`.
void writeNks(const std::string& path, const std::string& state) {
    NKS_Data data;
    data.setString(&SoundInfoChunkProperty::NAME, "state");
    data.setString(&SoundInfoChunkProperty::VENDOR, "navo");
    data.setString(&SoundInfoChunkProperty::DEVICETYPE, "FX");
    data.addBankChain("Marlo");
    data.controllerAssignments.addPage();
    data.setPluginState(state.data(), static_cast<int32_t>(state.size()));
    RIFF::File riff(0x534b494e); // "NIKS"
    NKS_File::addMissingChunks(&riff);
    NKS_File(&riff, &data).write(path);
}

} // namespace

BOOST_AUTO_TEST_SUITE(marlo_render)

BOOST_AUTO_TEST_CASE(the_demo_renders_with_its_input_beside_it) {
    Folder dir;
    const Run run = render("--input-copy " + (dir / "demo-input.wav") + " " + (dir / "demo.wav"));
    BOOST_TEST_MESSAGE(run.out);
    BOOST_REQUIRE(run.status == 0);
    for (const char* line : {"sample rate", "oversampling  8x", "latency", "real time", "input ", "output "})
        BOOST_TEST(run.out.find(line) != std::string::npos, line);
    const Wav in = readWav(dir / "demo-input.wav");
    const Wav out = readWav(dir / "demo.wav");
    BOOST_TEST(in.rate == 48000);
    BOOST_TEST(out.channels == 2);
    BOOST_TEST(out.frames() >= in.frames());
    double energy = 0.0;
    bool finite = true;
    for (const float s : out.samples) {
        finite = finite && std::isfinite(s);
        energy += s * s;
    }
    BOOST_TEST(finite);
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
    constexpr int64_t kImpulse = 24000;
    Folder dir;
    const Run plain = render(flat + (dir / "plain.wav"));
    BOOST_REQUIRE(plain.status == 0);
    const Run lined = render(flat + "--compensate " + (dir / "lined.wav"));
    BOOST_REQUIRE(lined.status == 0);
    const int latency = reportedLatency(plain.out);
    const int64_t plainPeak = peakFrame(readWav(dir / "plain.wav")) - kImpulse;
    const int64_t linedPeak = peakFrame(readWav(dir / "lined.wav")) - kImpulse;
    BOOST_TEST_MESSAGE("latency " << latency << ", peak +" << plainPeak << ", compensated peak +"
                                  << linedPeak);
    BOOST_TEST(latency == 22); // 6, plus 16 of base latency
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
            BOOST_REQUIRE(render(common + "--block 512 " + (dir / "fixed.wav")).status == 0);
            BOOST_REQUIRE(render(common + "--block random " + (dir / "random.wav")).status == 0);
            const Wav a = readWav(dir / "fixed.wav");
            const Wav b = readWav(dir / "random.wav");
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
    BOOST_TEST(text.rfind("#PX=Marlo\n", 0) == 0);
    BOOST_TEST(text.find("feedbk=40") != std::string::npos);
    // The same text behind the 60-byte header of a ".fxp" file, and as the state of an NKS file.
    std::ofstream(dir / "state.fxp", std::ios::binary) << std::string(60, '\0') << text;
    writeNks(dir / "state.nksf", text);
    const Wav a = readWav(dir / "first.wav");
    for (const char* preset : {"state.pxt", "state.fxp", "state.nksf"}) {
        BOOST_TEST_CONTEXT(preset) {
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
        std::ofstream(dir / "junk.nksf") << "not an NKS file";
        writeNks(dir / "param.nksf", head + "// a comment\nnosuch=1\n");
    }
    const std::string out = " " + (dir / "out.wav");
    const struct {
        std::string args, message;
    } cases[] = {
        {(dir / "missing.wav") + out, "cannot read"},
        {(dir / "junk.wav") + out, "cannot read"},
        {"--set Nope/mode=1" + out, "unknown module 'Nope'"},
        {"--set Marlo/nope=1" + out, "unknown parameter 'nope'"},
        {"--set Marlo/mode=7" + out, "outside"},
        {"--set Marlo/mode=Tape" + out, "is not a number"},
        {"--set Marlo/mix=-5" + out, "outside"},
        {"--set Marlomode=1" + out, "expected MODULE/PARAM=VALUE"},
        {"--preset " + (dir / "missing.pxt") + out, "cannot read preset"},
        {"--preset " + (dir / "junk.pxt") + out, "line 1"},
        {"--preset " + (dir / "param.pxt") + out, "line 6: unknown parameter 'nosuch'"},
        {"--preset " + (dir / "range.pxt") + out, "line 6: value '9' of 'Marlo/mode' is outside"},
        {"--preset " + (dir / "text.pxt") + out, "line 5: value 'Tape'"},
        {"--preset " + (dir / "module.pxt") + out, "line 6: unknown module 'Nope'"},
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
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.args) {
            const Run run = render(c.args);
            BOOST_TEST(run.status != 0);
            BOOST_TEST(run.out.find(c.message) != std::string::npos, run.out);
            BOOST_TEST(run.out.find("marlo-render: error: ") != std::string::npos);
            BOOST_TEST(!fs::exists(dir / "out.wav"));
        }
    }
    BOOST_TEST(dir.holdsOnly(10));
}

BOOST_AUTO_TEST_SUITE_END()
