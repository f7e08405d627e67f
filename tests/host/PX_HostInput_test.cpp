// What hosts may send, through the built modules' own entries (dlopen, as a host loads them):
// normalised values out of range, not numbers or infinite for every kind of parameter a host
// reaches, sample rates no audio interface runs at, a state stream that answers a few bytes per
// read, and program names with control characters or broken UTF-8 in a chunk's "#pgm=" line.
// None of it may reach the host's standard output.
#include "PX_VST3/PX_VST3_Factory.h"
#include "PX_VST3/PX_VST3_NavoParameter.h"
#include "tests/host/Vst2HostKit.h"
#include "tests/host/Vst3HostKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace PX_VST3;
using PX_Test::FdCapture;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A value a host sends and the legal value it must act as; ignored (NaN, an infinity): none.
struct Sent {
    double value;
    double actsAs; // -1: ignored, the parameter keeps its value
};
const Sent kSent[] = {{kNaN, -1.0}, {kInf, -1.0}, {-kInf, -1.0}, {1e300, 1.0},
                      {-1.0, 0.0},  {2.0, 1.0},   {-1e-300, 0.0}};

// One VST 3 instance from the module's factory, initialised and set up at 48 kHz.
struct Vst3Instance {
    explicit Vst3Instance(IPluginFactory* factory) {
        void* object = nullptr;
        BOOST_REQUIRE_EQUAL(factory->createInstance(reinterpret_cast<const char*>(kMarloClassUid.bytes),
                                                    reinterpret_cast<const char*>(IComponent::iid.bytes),
                                                    &object),
                            kResultOk);
        component = static_cast<IComponent*>(object);
        component->queryInterface(reinterpret_cast<const char*>(IAudioProcessor::iid.bytes), &object);
        processor = static_cast<IAudioProcessor*>(object);
        component->queryInterface(reinterpret_cast<const char*>(IEditController::iid.bytes), &object);
        controller = static_cast<IEditController*>(object);
        BOOST_REQUIRE(processor && controller);
        BOOST_REQUIRE_EQUAL(component->initialize(&context), kResultOk);
        ProcessSetup setup{0, kSample32, 512, 48000.0};
        BOOST_REQUIRE_EQUAL(processor->setupProcessing(setup), kResultOk);
    }
    ~Vst3Instance() {
        component->terminate();
        controller->release();
        processor->release();
        component->release();
    }

    // A stereo block of a fixed sine through the instance; answers the left output.
    std::vector<float> block(int32_t frames, IParameterChanges* changes = nullptr) {
        std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = right[i] = 0.5f * std::sin(0.03f * (i + 1));
        float* channels[2] = {left.data(), right.data()};
        AudioBusBuffers in{}, out{};
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = channels;
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = changes;
        BOOST_REQUIRE_EQUAL(processor->process(data), kResultOk);
        return left;
    }

    PX_Test::TestContext context;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
};

struct Vst3Host {
    Vst3Host() {
        BOOST_REQUIRE(module.moduleEntry && module.moduleEntry(module.handle));
        factory = module.getFactory();
        BOOST_REQUIRE(factory);
    }
    ~Vst3Host() {
        factory->release();
        if (module.moduleExit) module.moduleExit();
    }
    PX_Test::Vst3Module module{MARLO_VST3_MODULE};
    IPluginFactory* factory = nullptr;
};

// A host stream that answers at most `most` bytes per read.
class PiecemealStream : public PX_Test::TestStream {
public:
    explicit PiecemealStream(int32_t most) : most(most) {}
    tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override {
        return TestStream::read(buffer, numBytes < most ? numBytes : most, numBytesRead);
    }

private:
    int32_t most;
};

// The level of a block (RMS). Two instances at one rate play a sine at the same level; at a rate
// taken by mistake the tape's output is silent or several times louder.
double levelOf(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float v : samples) sum += static_cast<double>(v) * v;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

bool sameLevel(const std::vector<float>& a, const std::vector<float>& b) {
    const double x = levelOf(a), y = levelOf(b);
    return y > 1e-3 && std::fabs(x - y) <= 0.1 * y;
}

// Whether the text is valid UTF-8 without control characters.
bool cleanText(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::string lengthBytes(uint32_t n) {
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
}

// `bytes` of random bytes, or of random lines "name=value" of letters and digits.
std::string randomBytes(std::size_t bytes, uint32_t seed) {
    std::string text(bytes, '\0');
    for (char& c : text) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return text;
}
std::string randomLines(std::size_t bytes, uint32_t seed) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t name = 1 + (seed >> 8) % 7, value = 1 + (seed >> 16) % 9;
        for (uint32_t i = 0; i < name + value + 1; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += i == name ? '=' : kLetters[(seed >> 24) % 62];
        }
        text += '\n';
    }
    text.resize(bytes);
    return text;
}

// State bytes a host may hand over that hold nothing of a state (each refused, nothing changed),
// with the state text of the instance itself cut short and whole (each read). The texts are
// those of both formats; a VST 3 stream leads them with their length.
struct StateCase {
    const char* what;
    std::string text;
    bool read;
};
std::vector<StateCase> stateCases(const std::string& state) {
    return {
        {"empty", "", false},
        {"a header line alone", "#pgm=", false},
        {"a header line with a name", "#pgm=Only a name\n", false},
        {"9 random bytes", randomBytes(9, 9), false},
        {"8 MiB of random lines", randomLines(8u << 20, 8), false},
        {"the state cut short", state.substr(0, state.size() / 2), true},
        {"the state", state, true},
    };
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(host_input, Vst3Host)

// For each kind of parameter a VST 3 host reaches (a published parameter, the program parameter,
// a MIDI controller proxy), through the controller and through a block's parameter changes: a
// value out of 0..1 acts as the nearest end, NaN and the infinities leave the parameter as it was.
BOOST_AUTO_TEST_CASE(vst3_normalised_values_are_clamped_and_non_numbers_ignored) {
    FdCapture out(1), err(2);
    Vst3Instance vst(factory);
    const PX_VST3::ParamID kinds[] = {0, kProgramID, kProxyBase + 11}; // expression, channel 1
    for (const PX_VST3::ParamID id : kinds) {
        for (const bool inBlock : {false, true}) {
            // What a legal 0, 1 and 0.25 read back as (a parameter may round them to its steps).
            auto send = [&](double value) {
                if (inBlock) {
                    PX_Test::TestChanges changes;
                    changes.add(id, {{0, value}});
                    vst.block(32, &changes);
                } else {
                    vst.controller->setParamNormalized(id, value);
                }
                return vst.controller->getParamNormalized(id);
            };
            const double atZero = send(0.0), atOne = send(1.0);
            for (const Sent& s : kSent) {
                const double before = send(0.25);
                const double after = send(s.value);
                BOOST_TEST_CONTEXT("parameter " << id << (inBlock ? " in a block" : " by the controller")
                                                << ", sent " << s.value) {
                    BOOST_TEST(std::isfinite(after));
                    BOOST_TEST(after == (s.actsAs < 0.0 ? before : s.actsAs == 0.0 ? atZero : atOne));
                }
            }
        }
    }
    BOOST_TEST(out.text().empty());
}

// A rate no interface runs at is refused with the format's answer, the instance keeps rendering
// at its old rate (its output equals an instance that never saw the call), the first refusal is
// logged and later ones are not.
BOOST_AUTO_TEST_CASE(vst3_absurd_sample_rates_are_refused_and_the_old_rate_kept) {
    FdCapture out(1), err(2);
    Vst3Instance refused(factory), reference(factory);
    const double rates[] = {1.0, 3.5, 7999.0, 768001.0, 1e9, 1e12, 4e-320, -48000.0, kNaN, kInf};
    for (const double rate : rates) {
        ProcessSetup setup{0, kSample32, 512, rate};
        BOOST_TEST_CONTEXT("rate " << rate) {
            BOOST_TEST(refused.processor->setupProcessing(setup) == kInvalidArgument);
        }
    }
    for (int b = 0; b < 8; ++b) {
        const std::vector<float> kept = refused.block(512), played = reference.block(512);
        if (b >= 4)
            BOOST_TEST(sameLevel(kept, played), "levels " << levelOf(kept) << " and " << levelOf(played));
    }
    BOOST_TEST(err.count("refused") == 1);
    // The widest rates real interfaces offer are taken.
    for (const double rate : {8000.0, 768000.0, 44100.0}) {
        ProcessSetup setup{0, kSample32, 512, rate};
        BOOST_TEST(refused.processor->setupProcessing(setup) == kResultOk);
    }
    BOOST_TEST(out.text().empty());
}

// A valid state read through a stream that answers at most a few bytes per call is restored whole;
// the controller's setComponentState that follows (the processor is its own controller) keeps the
// values the host then reads equal to the processor's. A stream that ends early is refused.
BOOST_AUTO_TEST_CASE(vst3_state_read_in_pieces_is_restored) {
    FdCapture out(1);
    Vst3Instance saved(factory);
    const int32_t count = saved.controller->getParameterCount();
    for (int32_t n = 0; n < count && n < 40; n += 3) saved.controller->setParamNormalized(n, 0.1 + 0.02 * n);
    saved.block(64);
    PX_Test::TestStream stream;
    BOOST_REQUIRE_EQUAL(saved.component->getState(&stream), kResultOk);
    // The state keeps values to two decimals: the reference is the state read in one piece.
    Vst3Instance whole(factory);
    stream.position = 0;
    BOOST_REQUIRE_EQUAL(whole.component->setState(&stream), kResultOk);

    for (const int32_t most : {1, 3, 7, 4096}) {
        BOOST_TEST_CONTEXT("at most " << most << " bytes per read") {
            Vst3Instance restored(factory);
            PiecemealStream pieces(most);
            pieces.bytes = stream.bytes;
            BOOST_TEST(restored.component->setState(&pieces) == kResultOk);
            pieces.position = 0;
            BOOST_TEST(restored.controller->setComponentState(&pieces) == kResultOk);
            for (int32_t n = 0; n < count; ++n)
                BOOST_TEST(restored.controller->getParamNormalized(n) ==
                               whole.controller->getParamNormalized(n),
                           "parameter " << n);
        }
    }
    Vst3Instance untouched(factory);
    const double before = untouched.controller->getParamNormalized(0);
    PiecemealStream cut(7);
    cut.bytes = stream.bytes.substr(0, stream.bytes.size() - 10);
    cut.seekable = false; // the length is found missing only by reading
    BOOST_TEST(untouched.component->setState(&cut) == kResultFalse);
    BOOST_TEST(untouched.controller->getParamNormalized(0) == before);
    BOOST_TEST(out.text().empty());
}

// setState answers kResultFalse and changes nothing where nothing of a state could be read (an
// empty stream, a length of 0, bytes that are no state text, 64 MiB of one letter), and
// kResultOk where a state was read, a state text cut short with a length that fits included.
BOOST_AUTO_TEST_CASE(vst3_set_state_answers_false_where_nothing_is_read) {
    FdCapture out(1);
    Vst3Instance instance(factory);
    instance.controller->setParamNormalized(0, 0.3);
    instance.block(64);
    PX_Test::TestStream saved;
    BOOST_REQUIRE_EQUAL(instance.component->getState(&saved), kResultOk);
    const std::string state = saved.bytes.substr(4);
    std::vector<StateCase> cases = stateCases(state);
    cases.push_back({"64 MiB of x", std::string(64u << 20, 'x'), false});
    for (const StateCase& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            PX_Test::TestStream stream;
            stream.bytes = lengthBytes(static_cast<uint32_t>(c.text.size())) + c.text;
            instance.controller->setParamNormalized(0, 0.7);
            instance.block(64);
            PX_Test::TestStream before;
            instance.component->getState(&before);
            BOOST_TEST(instance.component->setState(&stream) == (c.read ? kResultOk : kResultFalse));
            instance.block(64);
            PX_Test::TestStream after;
            instance.component->getState(&after);
            BOOST_TEST((after.bytes == before.bytes) == !c.read, "the state stays as it was unless read");
        }
    }
    PX_Test::TestStream empty;
    BOOST_TEST(instance.component->setState(&empty) == kResultFalse);
    BOOST_TEST(out.text().empty());
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

struct Vst2Effect {
    Vst2Effect() {
        effect = module.entry(&PX_Test::Vst2Host::callback);
        BOOST_REQUIRE(effect);
        PX_Test::dispatch(effect, PX_VST2::effOpen);
        PX_Test::dispatch(effect, PX_VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        PX_Test::dispatch(effect, PX_VST2::effSetBlockSize, 0, 512);
        PX_Test::dispatch(effect, PX_VST2::effMainsChanged, 0, 1);
    }
    ~Vst2Effect() {
        PX_Test::dispatch(effect, PX_VST2::effMainsChanged, 0, 0);
        PX_Test::dispatch(effect, PX_VST2::effClose);
    }
    std::vector<float> block(int32_t frames) {
        std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = right[i] = 0.5f * std::sin(0.03f * (i + 1));
        float* channels[2] = {left.data(), right.data()};
        effect->processReplacing(effect, channels, channels, frames);
        return left;
    }
    std::string programName() { return PX_Test::dispatchText(effect, PX_VST2::effGetProgramName); }

    PX_Test::Vst2Host host;
    PX_Test::Vst2Module module{MARLO_VST2_MODULE};
    PX_VST2::AEffect* effect = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(host_input_vst2)

BOOST_AUTO_TEST_CASE(vst2_set_parameter_clamps_and_ignores_non_numbers) {
    FdCapture out(1), err(2);
    Vst2Effect vst;
    for (int32_t index = 0; index < vst.effect->numParams && index < 6; ++index) {
        auto send = [&](float value) {
            vst.effect->setParameter(vst.effect, index, value);
            return vst.effect->getParameter(vst.effect, index);
        };
        const float atZero = send(0.0f), atOne = send(1.0f);
        for (const Sent& s : kSent) {
            // The format's values are floats: 1e300 arrives as an infinity.
            const float sent = static_cast<float>(s.value);
            const float before = send(0.25f);
            const float after = send(sent);
            BOOST_TEST_CONTEXT("parameter " << index << ", sent " << sent) {
                BOOST_TEST(std::isfinite(after));
                BOOST_TEST(after == (!std::isfinite(sent) ? before : sent <= 0.0f ? atZero : atOne));
            }
        }
    }
    BOOST_TEST(out.text().empty());
}

BOOST_AUTO_TEST_CASE(vst2_absurd_sample_rates_keep_the_old_rate) {
    FdCapture out(1), err(2);
    Vst2Effect refused, reference;
    for (const float rate : {1.0f, 1e9f, 1e-40f, 3.4e38f, -44100.0f, std::numeric_limits<float>::quiet_NaN()})
        PX_Test::dispatch(refused.effect, PX_VST2::effSetSampleRate, 0, 0, nullptr, rate);
    for (int b = 0; b < 8; ++b) {
        const std::vector<float> kept = refused.block(512), played = reference.block(512);
        if (b >= 4)
            BOOST_TEST(sameLevel(kept, played), "levels " << levelOf(kept) << " and " << levelOf(played));
    }
    BOOST_TEST(err.count("refused") == 1);
    BOOST_TEST(out.text().empty());
}

// effSetChunk answers 0 and changes nothing where nothing of a state could be read (no data, a
// size of 0 or below, bytes that are no state text), and 1 where a state was read.
BOOST_AUTO_TEST_CASE(vst2_set_chunk_answers_0_where_nothing_is_read) {
    FdCapture out(1), err(2);
    Vst2Effect vst;
    vst.effect->setParameter(vst.effect, 0, 0.3f);
    vst.block(64);
    auto chunk = [&](bool preset) {
        void* data = nullptr;
        const intptr_t size = PX_Test::dispatch(vst.effect, PX_VST2::effGetChunk, preset ? 1 : 0, 0, &data);
        return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                : std::string();
    };
    const std::string bank = chunk(false);
    const std::string state = bank.substr(bank.find('\n') + 1);
    for (const StateCase& c : stateCases(state)) {
        for (const bool preset : {false, true}) {
            BOOST_TEST_CONTEXT(c.what << (preset ? ", a preset chunk" : ", a bank chunk")) {
                vst.effect->setParameter(vst.effect, 0, 0.7f);
                vst.block(64);
                const std::string before = chunk(false);
                const intptr_t answer =
                    PX_Test::dispatch(vst.effect, PX_VST2::effSetChunk, preset ? 1 : 0,
                                      static_cast<intptr_t>(c.text.size()), const_cast<char*>(c.text.data()));
                BOOST_TEST(answer == (c.read ? 1 : 0));
                vst.block(64);
                BOOST_TEST((chunk(false) == before) == !c.read, "the state stays as it was unless read");
            }
        }
    }
    const std::string before = chunk(false);
    for (const intptr_t size : {intptr_t{100}, intptr_t{-5}, intptr_t{0}})
        BOOST_TEST(PX_Test::dispatch(vst.effect, PX_VST2::effSetChunk, 0, size, nullptr) == 0,
                   "null, " << size);
    for (const intptr_t size : {intptr_t{-5}, intptr_t{0}})
        BOOST_TEST(
            PX_Test::dispatch(vst.effect, PX_VST2::effSetChunk, 0, size, const_cast<char*>(bank.data())) == 0,
            "size " << size);
    BOOST_TEST((chunk(false) == before));
    BOOST_TEST(out.text().empty());
}

// A bank chunk's "#pgm=" line names the program: cut at the first control character, invalid
// UTF-8 left out, no character split where a long name is cut for the host.
BOOST_AUTO_TEST_CASE(vst2_chunk_program_names_are_text) {
    FdCapture out(1), err(2);
    Vst2Effect vst;
    void* data = nullptr;
    const intptr_t size = PX_Test::dispatch(vst.effect, PX_VST2::effGetChunk, 0, 0, &data);
    BOOST_REQUIRE(data && size > 0);
    const std::string bank(static_cast<const char*>(data), static_cast<std::size_t>(size));
    const std::string state = bank.substr(bank.find('\n') + 1);

    struct Case {
        std::string name, shown;
    };
    const std::string e = "\xc3\xa9"; // é
    const Case cases[] = {
        {"Bell\x01Tail", "Bell"},
        {"Tab\tName", "Tab"},
        {"Warm\rDelay", "Warm"},
        {"abc\x7f"
         "def",
         "abc"},
        {"C1 \xc2\x85"
         "next",
         "C1 "},
        {"ok\xff\xfe name", "ok name"},
        {"t" + e + "te", "t" + e + "te"},
        {"bad \xe2\x82 end", "bad  end"},
        {"surrogate \xed\xa0\x80!", "surrogate !"},
        {"overlong \xc0\xaf!", "overlong !"},
        {std::string(30, 'x'), std::string(20, 'x') + "..."},
        {"x" + e + e + e + e + e + e + e + e + e + e + e + e,
         "x" + e + e + e + e + e + e + e + e + e + "..."},
    };
    for (const Case& c : cases) {
        std::string chunk = "#pgm=" + c.name + "\n" + state;
        PX_Test::dispatch(vst.effect, PX_VST2::effSetChunk, 0, static_cast<intptr_t>(chunk.size()),
                          chunk.data());
        const std::string shown = vst.programName();
        BOOST_TEST_CONTEXT("name " << c.shown) {
            BOOST_TEST(shown == c.shown);
            BOOST_TEST(cleanText(shown));
        }
    }
    BOOST_TEST(out.text().empty());
}

BOOST_AUTO_TEST_SUITE_END()
