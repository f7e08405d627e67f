// Runs the built hostcheck-audio on small WAV files written here and checks its verdicts: the
// hostcheck's agreement with a real host is only as good as this comparison.
#define BOOST_TEST_MODULE hostcheck_audio
#include "tests/support/PX_RunCommand.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Run = PX_Test::CommandRun;

// Runs the built tool, whose path the build supplies, with the arguments; the usage test expects
// what the tool prints on stderr in run.out.
Run tool(const std::string& args) {
    return PX_Test::runCommand(std::string(HOSTCHECK_AUDIO_PATH) + " " + args);
}

// A folder of its own for each test, removed afterwards.
struct Folder {
    fs::path path;
    Folder() {
        // Named by the process id, so each test of one run uses the same folder in turn; it is
        // cleared first so leftovers of an earlier run cannot be mistaken for output.
        path = fs::temp_directory_path() / ("hostcheck-audio-test-" + std::to_string(getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    // The path of a file in the folder, as a string to put into command lines.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Writes 48000 Hz WAV of the given subtype; the frame count is the sample count divided by
// channels, and the test stops unless every frame is written.
void writeWav(const std::string& path, int channels, const std::vector<float>& interleaved,
              int subtype = SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = 48000;
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    BOOST_REQUIRE(file);
    BOOST_REQUIRE_EQUAL(
        sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size()) / channels),
        static_cast<sf_count_t>(interleaved.size()) / channels);
    sf_close(file);
}

// Fills info from the file and answers frames times channels samples.
std::vector<float> readWav(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    BOOST_REQUIRE(file);
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// Eight stereo frames of a ramp, the same in every file unless a case changes one sample.
std::vector<float> ramp() {
    std::vector<float> v(16);
    // Sample i is 0.05 i - 0.4, so index 7 (frame 3, channel 2) is -0.05, which the tool prints as
    // -0.0500000119.
    for (size_t i = 0; i < v.size(); ++i) v[i] = 0.05f * static_cast<float>(i) - 0.4f;
    return v;
}

} // namespace

BOOST_AUTO_TEST_CASE(join_interleaves_two_mono_files_as_float_stereo) {
    Folder dir;
    writeWav(dir / "l.wav", 1, {0.1f, 0.2f, 0.3f});
    writeWav(dir / "r.wav", 1, {-0.1f, -0.2f, -0.3f});
    const Run run = tool("join " + (dir / "l.wav") + " " + (dir / "r.wav") + " " + (dir / "lr.wav"));
    BOOST_TEST(run.status == 0, run.out);
    SF_INFO info;
    const std::vector<float> lr = readWav(dir / "lr.wav", info);
    BOOST_TEST(info.channels == 2);
    BOOST_TEST((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT);
    // Left and right alternate, left first in each frame.
    const std::vector<float> expected{0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
    BOOST_TEST(lr == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(join_refuses_what_is_not_two_mono_files_of_one_length) {
    Folder dir;
    writeWav(dir / "m3.wav", 1, {0.1f, 0.2f, 0.3f});
    writeWav(dir / "m2.wav", 1, {0.1f, 0.2f});
    writeWav(dir / "st.wav", 2, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    // A shorter file, a stereo file and a missing one: each must give status 1 and leave no output
    // file behind.
    for (const char* other : {"m2.wav", "st.wav", "missing.wav"}) {
        const Run run = tool("join " + (dir / "m3.wav") + " " + (dir / other) + " " + (dir / "out.wav"));
        BOOST_TEST(run.status == 1, other << ": " << run.out);
        BOOST_TEST(!fs::exists(dir / "out.wav"), other);
    }
}

BOOST_AUTO_TEST_CASE(compare_judges_the_largest_difference_and_names_where_it_lies) {
    struct Case {
        const char* name;
        // An interleaved index of stereo: frame index / 2, channel index % 2 + 1; index 7 is frame
        // 3, channel 2.
        size_t index;     // interleaved sample changed in B
        float delta;      // added to it (NaN: the sample becomes NaN)
        const char* from; // the FROM argument, or ""
        int status;
        const char* says;
        const char* where; // the line that says where a difference beyond the tolerance starts, or ""
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 4e-7 stays below the 1e-6 tolerance yet is nonzero, so its place is still reported; NaN is
    // reported as inf; with FROM 4 the judged part starts at index 8, so index 2 (frame 1) is only
    // reported and index 12 (frame 6) is judged.
    const Case cases[] = {
        {"identical", 0, 0.0f, "", 0, "largest difference 0; tolerance 1e-06: agree", ""},
        {"within float rounding", 5, 4.0e-7f, "", 0, "at frame 2, channel 2; tolerance 1e-06: agree", ""},
        {"a quarter off", 7, 0.25f, "", 1, "at frame 3, channel 2; tolerance 1e-06: DIFFER",
         "first beyond the tolerance at frame 3, channel 2 (A -0.0500000119, B 0.199999988)"},
        {"NaN never agrees", 4, nan, "", 1, "largest difference inf",
         "first beyond the tolerance at frame 2, channel 1 (A -0.200000003, B nan)"},
        {"before FROM: reported, not judged", 2, 0.25f, "4", 0,
         "at frame 1, channel 1 before frame 4, from it largest difference 0; tolerance 1e-06: agree", ""},
        {"from FROM on: judged", 12, 0.25f, "4", 1, "at frame 6, channel 1; tolerance 1e-06: DIFFER",
         "first beyond the tolerance at frame 6, channel 1"},
    };
    Folder dir;
    writeWav(dir / "a.wav", 2, ramp());
    for (const Case& c : cases) {
        std::vector<float> b = ramp();
        // A NaN delta sets the sample to NaN; any other delta is added to the ramp value.
        b[c.index] = std::isnan(c.delta) ? c.delta : b[c.index] + c.delta;
        writeWav(dir / "b.wav", 2, b);
        // c.from follows the tolerance 1e-6; it is empty in cases that give no FROM.
        const Run run = tool("compare " + (dir / "a.wav") + " " + (dir / "b.wav") + " 1e-6 " + c.from);
        BOOST_TEST(run.status == c.status, c.name << ": " << run.out);
        BOOST_TEST(run.out.find(c.says) != std::string::npos, c.name << ": " << run.out);
        // "first beyond" must appear exactly in the cases that name where a difference starts.
        BOOST_TEST((run.out.find("first beyond") != std::string::npos) == (*c.where != '\0'), c.name);
        // An empty where is found at offset 0, so this check only bites when where is given.
        BOOST_TEST(run.out.find(c.where) != std::string::npos, c.name << ": " << run.out);
        // A's description line is expected in every case, agreeing or not.
        BOOST_TEST(run.out.find("A: WAV 32-bit float, 2 channels, 48000 Hz, 8 frames") != std::string::npos,
                   c.name);
    }
}

BOOST_AUTO_TEST_CASE(compare_refuses_files_of_another_shape_and_names_a_format_that_is_not_float) {
    Folder dir;
    // short.wav has 7 frames and mono.wav 16 frames of one channel, against a.wav's 8 stereo
    // frames.
    writeWav(dir / "a.wav", 2, ramp());
    std::vector<float> shorter = ramp();
    shorter.resize(14);
    writeWav(dir / "short.wav", 2, shorter);
    writeWav(dir / "mono.wav", 1, ramp());
    writeWav(dir / "pcm16.wav", 2, ramp(), SF_FORMAT_PCM_16);
    for (const char* other : {"short.wav", "mono.wav"}) {
        // Tolerance 1 exceeds every ramp difference, so only the shape can make the files not
        // comparable.
        const Run run = tool("compare " + (dir / "a.wav") + " " + (dir / other) + " 1");
        BOOST_TEST(run.status == 1, other << ": " << run.out);
        BOOST_TEST(run.out.find("not comparable") != std::string::npos, other << ": " << run.out);
    }
    // A 16-bit file against itself agrees at tolerance 0; the test checks that its format is named
    // as not float.
    const Run pcm = tool("compare " + (dir / "pcm16.wav") + " " + (dir / "pcm16.wav") + " 0");
    BOOST_TEST(pcm.status == 0, pcm.out);
    BOOST_TEST(pcm.out.find("A: WAV, not 32-bit float") != std::string::npos, pcm.out);
}

BOOST_AUTO_TEST_CASE(usage_errors_answer_2) {
    // No job, an unknown job, too few arguments, a tolerance that is no number or negative, and a
    // FROM that is negative or has trailing text.
    for (const char* args : {"", "mix a b c", "join a b", "compare a b", "compare a b x", "compare a b -1",
                             "compare a b 1 -3", "compare a b 1 4x"}) {
        const Run run = tool(args);
        BOOST_TEST(run.status == 2, "'" << args << "': " << run.out);
        BOOST_TEST(run.out.find("usage: hostcheck-audio") != std::string::npos, args);
    }
}
