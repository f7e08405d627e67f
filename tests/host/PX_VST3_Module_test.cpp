// The built plug-in module walked as a VST 3 host walks it: loaded with dlopen, entered through
// its exported symbols only, every call through the interface's binary layout.
#include "PX_VST3/PX_VST3_Factory.h"
#include "tests/host/Vst3HostKit.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace PX_VST3;
using PX_Test::FdCapture;
using PX_Test::narrow;

namespace {

// Loads the built module and requires its exported ModuleEntry to succeed with the handle;
// ModuleExit runs when the fixture ends. Each test case gets a fresh fixture.
struct LoadedModule {
    PX_Test::Vst3Module module{MARLO_VST3_MODULE};
    LoadedModule() { BOOST_REQUIRE(module.moduleEntry && module.moduleEntry(module.handle)); }
    ~LoadedModule() {
        if (module.moduleExit) module.moduleExit();
    }

    // Each call goes through the exported factory function. The first test shows that every call
    // adds a reference, so callers release once per call.
    IPluginFactory* factory() {
        BOOST_REQUIRE(module.getFactory);
        IPluginFactory* f = module.getFactory();
        BOOST_REQUIRE(f);
        return f;
    }
    // A new processor through the factory, asked for `iid`.
    template <class I>
    I* create(IPluginFactory* f) {
        // Both identifiers are passed as their raw 16 bytes. On success the caller owns one
        // reference to the new object.
        void* object = nullptr;
        BOOST_REQUIRE_EQUAL(f->createInstance(reinterpret_cast<const char*>(kMarloClassUid.bytes),
                                              reinterpret_cast<const char*>(I::iid.bytes), &object),
                            kResultOk);
        BOOST_REQUIRE(object);
        return static_cast<I*>(object);
    }
};

// Returns nullptr for any answer other than kResultOk. On success the caller owns one more
// reference to `object`.
template <class I>
I* query(FUnknown* object) {
    void* answer = nullptr;
    if (object->queryInterface(reinterpret_cast<const char*>(I::iid.bytes), &answer) != kResultOk)
        return nullptr;
    return static_cast<I*>(answer);
}

// The interface takes identifiers as char pointers to their 16 bytes.
const char* iidOf(const Uid& uid) {
    return reinterpret_cast<const char*>(uid.bytes);
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(vst3_module, LoadedModule)

BOOST_AUTO_TEST_CASE(factory_is_one_object_with_a_reference_per_call_and_describes_one_class) {
    IPluginFactory* first = factory();
    IPluginFactory* second = factory();
    // Both calls return the same factory; releasing the first leaves the second call's reference,
    // so the count falls to 1.
    BOOST_CHECK_EQUAL(first, second);
    BOOST_CHECK_EQUAL(first->release(), 1u);

    PFactoryInfo info;
    // The 0x5A fill shows any field that getFactoryInfo leaves unwritten.
    std::memset(&info, 0x5A, sizeof info);
    BOOST_REQUIRE_EQUAL(second->getFactoryInfo(&info), kResultOk);
    BOOST_CHECK_EQUAL(std::string(info.vendor), "navo");
    BOOST_CHECK_EQUAL(std::string(info.email).rfind("mailto:", 0), 0u);
    BOOST_CHECK_EQUAL(info.flags, 16);
    BOOST_CHECK_EQUAL(second->countClasses(), 1);

    PClassInfo c;
    BOOST_REQUIRE_EQUAL(second->getClassInfo(0, &c), kResultOk);
    BOOST_CHECK(kMarloClassUid.matches(c.cid));
    BOOST_CHECK_EQUAL(c.cardinality, 0x7FFFFFFF);
    BOOST_CHECK_EQUAL(std::string(c.category), "Audio Module Class");
    BOOST_CHECK_EQUAL(std::string(c.name), "Marlo");
    // An index past the single class, a negative index and a null output are all refused.
    BOOST_CHECK_EQUAL(second->getClassInfo(1, &c), kInvalidArgument);
    BOOST_CHECK_EQUAL(second->getClassInfo(-1, &c), kInvalidArgument);
    BOOST_CHECK_EQUAL(second->getClassInfo(0, nullptr), kInvalidArgument);

    // The same factory is queried for versions 2 and 3 of the interface, and each query adds a
    // reference.
    auto* f2 = query<IPluginFactory2>(second);
    BOOST_REQUIRE(f2);
    PClassInfo2 c2;
    std::memset(&c2, 0x5A, sizeof c2);
    BOOST_REQUIRE_EQUAL(f2->getClassInfo2(0, &c2), kResultOk);
    BOOST_CHECK(kMarloClassUid.matches(c2.cid));
    BOOST_CHECK_EQUAL(c2.classFlags, 2u);
    BOOST_CHECK_EQUAL(std::string(c2.subCategories), "Fx|navo");
    // The class's own vendor field is empty, although the factory info names the vendor.
    BOOST_CHECK_EQUAL(std::string(c2.vendor), "");
    BOOST_CHECK_EQUAL(std::string(c2.version), "1.3.0");
    BOOST_CHECK_EQUAL(std::string(c2.sdkVersion), "VST 3.6.5");

    auto* f3 = query<IPluginFactory3>(second);
    BOOST_REQUIRE(f3);
    PClassInfoW w;
    BOOST_REQUIRE_EQUAL(f3->getClassInfoUnicode(0, &w), kResultOk);
    BOOST_CHECK(kMarloClassUid.matches(w.cid));
    BOOST_CHECK_EQUAL(narrow(w.name), "Marlo");
    BOOST_CHECK_EQUAL(narrow(w.version), "1.3.0");
    BOOST_CHECK_EQUAL(narrow(w.sdkVersion), "VST 3.6.5");
    BOOST_CHECK_EQUAL(std::string(w.subCategories), "Fx|navo");
    BOOST_CHECK_EQUAL(f3->getClassInfoUnicode(1, &w), kInvalidArgument);

    // `none` is preset to a non-null pointer so the check can see that a failed query clears it.
    void* none = &w;
    BOOST_CHECK_EQUAL(second->queryInterface(iidOf(IComponent::iid), &none), kNoInterface);
    BOOST_CHECK(none == nullptr);

    // The two queries and the second call hold three references; the last release ends the
    // factory and the next call makes a new one.
    BOOST_CHECK_EQUAL(f3->release(), 2u);
    BOOST_CHECK_EQUAL(f2->release(), 1u);
    BOOST_CHECK_EQUAL(second->release(), 0u);
    IPluginFactory* fresh = factory();
    // A factory made after the last release starts with one reference; releasing it ends that
    // factory too.
    BOOST_CHECK_EQUAL(fresh->release(), 0u);
}

BOOST_AUTO_TEST_CASE(every_create_answers_a_new_processor) {
    IPluginFactory* f = factory();
    auto* a = create<IComponent>(f);
    auto* b = create<IComponent>(f);
    // Two creates with the same interface give two distinct objects, and a create for
    // IAudioProcessor gives a third.
    BOOST_CHECK_NE(a, b);
    auto* processor = create<IAudioProcessor>(f);
    BOOST_CHECK_NE(static_cast<void*>(processor), static_cast<void*>(a));

    // `object` is preset to a non-null pointer so the checks can see that each failed create
    // clears it.
    void* object = &f;
    // Words 1, 2, 3, 4 name neither the class nor any interface.
    const Uid unknown = Uid::fromWords(1, 2, 3, 4);
    BOOST_CHECK_EQUAL(f->createInstance(iidOf(unknown), iidOf(IComponent::iid), &object), kNoInterface);
    BOOST_CHECK(object == nullptr);
    BOOST_CHECK_EQUAL(f->createInstance(iidOf(kMarloClassUid), iidOf(unknown), &object), kNoInterface);
    BOOST_CHECK(object == nullptr);
    // A null class identifier is answered with kInvalidArgument, not kNoInterface.
    BOOST_CHECK_EQUAL(f->createInstance(nullptr, iidOf(IComponent::iid), &object), kInvalidArgument);

    // Each create handed over one reference, so each release ends its object.
    BOOST_CHECK_EQUAL(a->release(), 0u);
    BOOST_CHECK_EQUAL(b->release(), 0u);
    BOOST_CHECK_EQUAL(processor->release(), 0u);
    // This test called factory() once, so a single release ends the factory.
    BOOST_CHECK_EQUAL(f->release(), 0u);
}

// initialize, buses, arrangements, set-up, latency and terminate, in a host's order. Nothing of
// it may write to the standard output, which belongs to the host.
BOOST_AUTO_TEST_CASE(a_host_walks_the_processor_through_its_life) {
    IPluginFactory* f = factory();
    IComponent* component = create<IComponent>(f);
    PX_Test::TestContext context;
    PX_Test::TestHandler handler;

    // Standard output and standard error are captured as the host would see them. The captures sit
    // in optionals so they can end before the checks, which keeps the test framework's own output
    // out of them; every result below is therefore first stored in a local.
    std::optional<FdCapture> out(std::in_place, 1), err(std::in_place, 2);

    // One object answers every interface, each query with a reference.
    auto* processor = query<IAudioProcessor>(component);
    // Each query adds a reference to `component`; all of them are released together near the end.
    auto* controller = query<IEditController>(component);
    auto* mapping = query<IMidiMapping>(component);
    auto* units = query<IUnitInfo>(component);
    auto* base = query<IPluginBase>(controller);
    // Asking the controller for IComponent must return the component's own pointer.
    auto* again = query<IComponent>(controller);
    const bool allAnswered = processor && controller && mapping && units && base && again;
    const bool sameObject = again == component;
    // `none` points at itself so it is non-null before the query.
    void* none = &none;
    const tresult unknown = component->queryInterface(iidOf(IPlugView::iid), &none);

    // Before initialize there is no core to arrange buses for.
    SpeakerArrangement stereo = kSpeakerStereo;
    // The refused arrangement and its log line are checked only after the captures end.
    const tresult arrangedEarly = processor->setBusArrangements(&stereo, 1, &stereo, 1);
    const uint32_t latencyEarly = processor->getLatencySamples();

    // The handler is set first, so that the core's first latency report finds it.
    controller->setComponentHandler(&handler);
    const tresult initialized = component->initialize(&context);
    // The same object as controller: a second initialize changes nothing.
    const tresult initializedTwice = controller->initialize(&context);
    // After initialize, the context holds two references; one of them goes away at terminate, as
    // contextAfter shows.
    const uint32_t contextReferences = context.referenceCount();

    // One audio input, one audio output, one event input and no event output.
    const int32_t audioIn = component->getBusCount(kAudio, kInput);
    const int32_t audioOut = component->getBusCount(kAudio, kOutput);
    const int32_t eventIn = component->getBusCount(kEvent, kInput);
    const int32_t eventOut = component->getBusCount(kEvent, kOutput);
    BusInfo input{}, output{}, midi{}, beyond{};
    const tresult inputInfo = component->getBusInfo(kAudio, kInput, 0, input);
    component->getBusInfo(kAudio, kOutput, 0, output);
    component->getBusInfo(kEvent, kInput, 0, midi);
    // Bus index 1 is past the only input, and 7 is no media type; both are refused.
    const tresult beyondInfo = component->getBusInfo(kAudio, kInput, 1, beyond);
    const tresult badType = component->getBusInfo(7, kInput, 0, beyond);

    // The bus-arrangement rules for a plug-in of one input and one output bus.
    struct Offer {
        int32_t inputs, outputs;
        tresult expected;
    };
    const Offer offers[] = {
        {1, 1, kResultTrue},  // its own counts
        {2, 1, kResultTrue},  // input and side chain: at most two inputs
        {3, 1, kResultFalse}, // three inputs
        {0, 1, kResultTrue},  // no input at all
        {1, 2, kResultTrue},  // two outputs
        {1, 0, kResultFalse}, // no output
        {1, 3, kResultFalse}, // three outputs
    };
    // Three stereo arrangements, so each side can be offered up to three buses from one array.
    SpeakerArrangement many[3] = {kSpeakerStereo, kSpeakerStereo, kSpeakerStereo};
    std::vector<tresult> answers;
    for (const Offer& o : offers)
        answers.push_back(processor->setBusArrangements(many, o.inputs, many, o.outputs));
    // A mono offer is kept: the bus reports one channel.
    SpeakerArrangement mono = 0x1;
    // 0x1 sets a single speaker bit, a one-channel arrangement.
    const tresult monoAnswer = processor->setBusArrangements(&mono, 1, &mono, 1);
    SpeakerArrangement monoKept = 0;
    processor->getBusArrangement(kInput, 0, monoKept);
    BusInfo monoInput{};
    component->getBusInfo(kAudio, kInput, 0, monoInput);
    // Stereo is restored so the steps below run on the default buses.
    processor->setBusArrangements(&stereo, 1, &stereo, 1);

    const tresult size32 = processor->canProcessSampleSize(kSample32);
    // Only 32-bit samples are supported: the 64-bit setup is refused, and a sample rate of 0 gets
    // kInvalidArgument.
    const tresult size64 = processor->canProcessSampleSize(kSample64);
    ProcessSetup setup64{0, kSample64, 512, 48000.0};
    const tresult setupDouble = processor->setupProcessing(setup64);
    ProcessSetup setup{0, kSample32, 512, 48000.0};
    const tresult setupSingle = processor->setupProcessing(setup);
    ProcessSetup setupNoRate{0, kSample32, 512, 0.0};
    const tresult setupZeroRate = processor->setupProcessing(setupNoRate);

    // The core announces its latency from its timer; the host asks next, and only that first
    // question is logged.
    const bool announced = handler.waitForRestart(kLatencyChanged, 5000);
    const uint32_t latency = processor->getLatencySamples();
    const uint32_t latencyAgain = processor->getLatencySamples();
    // Counts the log lines of the latency call; the call is made twice, but only the first is
    // logged.
    const int latencyLogs = err->count("PX_VST3_Processor::getLatencySamples (");

    const tresult active = component->setActive(1);
    const uint32_t tail = processor->getTailSamples();
    // After terminate the component reports no buses, and the context and handler are each left
    // with only the test's own reference.
    const tresult terminated = component->terminate();
    const int32_t busesAfter = component->getBusCount(kAudio, kInput);
    const uint32_t contextAfter = context.referenceCount();
    const uint32_t handlerAfter = handler.referenceCount();

    // Releases the reference of every query that succeeded; pointers from failed queries are null
    // and skipped.
    for (FUnknown* i : std::initializer_list<FUnknown*>{processor, controller, mapping, units, base, again})
        if (i) i->release();
    // Releasing the create reference ends the object, so its destructor's log line must appear.
    const uint32_t last = component->release();
    f->release();
    const std::string log = err->text();
    const std::string printed = out->text();
    // initialize ran twice through the same object, but only one core may be created.
    const int cores = err->count("Created AudioMan at");
    // Ends both captures before any check runs.
    err.reset();
    out.reset();

    BOOST_CHECK(allAnswered);
    BOOST_CHECK(sameObject);
    BOOST_CHECK_EQUAL(unknown, kNoInterface);
    BOOST_CHECK(none == nullptr);
    BOOST_CHECK_EQUAL(arrangedEarly, kResultFalse);
    BOOST_CHECK_NE(log.find("AudioMan == NULL in PX_VST3_Processor::setBusArrangements"), std::string::npos);
    BOOST_CHECK_EQUAL(latencyEarly, 0u);

    BOOST_CHECK_EQUAL(initialized, kResultOk);
    BOOST_CHECK_EQUAL(initializedTwice, kResultFalse);
    // One reference is the test's own; the other is the processor's.
    BOOST_CHECK_EQUAL(contextReferences, 2u);
    BOOST_CHECK_EQUAL(cores, 1);
    BOOST_CHECK_NE(log.find("HOST 'host_tests'"), std::string::npos);
    BOOST_CHECK_NE(log.find("API 'VST3'"), std::string::npos);

    BOOST_CHECK_EQUAL(audioIn, 1);
    BOOST_CHECK_EQUAL(audioOut, 1);
    BOOST_CHECK_EQUAL(eventIn, 1);
    BOOST_CHECK_EQUAL(eventOut, 0);
    BOOST_CHECK_EQUAL(inputInfo, kResultTrue);
    BOOST_CHECK_EQUAL(narrow(input.name), "Audio Input");
    BOOST_CHECK_EQUAL(input.busType, kMain);
    BOOST_CHECK_EQUAL(input.channelCount, 2);
    BOOST_CHECK_EQUAL(input.flags, BusInfo::kDefaultActive);
    BOOST_CHECK_EQUAL(narrow(output.name), "Audio Output");
    BOOST_CHECK_EQUAL(output.direction, kOutput);
    BOOST_CHECK_EQUAL(output.channelCount, 2);
    BOOST_CHECK_EQUAL(narrow(midi.name), "Midi In");
    BOOST_CHECK_EQUAL(midi.mediaType, kEvent);
    BOOST_CHECK_EQUAL(midi.channelCount, 1);
    BOOST_CHECK_EQUAL(beyondInfo, kInvalidArgument);
    BOOST_CHECK_EQUAL(badType, kInvalidArgument);

    for (std::size_t i = 0; i < std::size(offers); ++i) {
        BOOST_TEST_CONTEXT("offer of " << offers[i].inputs << " inputs, " << offers[i].outputs
                                       << " outputs") {
            BOOST_CHECK_EQUAL(answers[i], offers[i].expected);
        }
    }
    // The refused offer of three inputs is logged with the counts offered and the plug-in's own
    // counts.
    BOOST_CHECK_NE(log.find("PX_VST3_Processor::setBusArrangements 3 1 vs 1 1"), std::string::npos);
    BOOST_CHECK_EQUAL(monoAnswer, kResultTrue);
    BOOST_CHECK_EQUAL(monoKept, 1u);
    BOOST_CHECK_EQUAL(monoInput.channelCount, 1);

    BOOST_CHECK_EQUAL(size32, kResultTrue);
    BOOST_CHECK_EQUAL(size64, kResultFalse);
    BOOST_CHECK_EQUAL(setupDouble, kResultFalse);
    BOOST_CHECK_EQUAL(setupSingle, kResultOk);
    BOOST_CHECK_EQUAL(setupZeroRate, kInvalidArgument);

    BOOST_REQUIRE(announced);
    for (const auto& r : handler.restarts()) {
        // The core's 50 ms timer runs on a thread of its own, never the host's calling thread.
        if (r.flags == kLatencyChanged) BOOST_CHECK(r.thread != std::this_thread::get_id());
    }
    // The second call must answer the same latency as the first.
    BOOST_CHECK_EQUAL(latency, latencyAgain);
    BOOST_CHECK_EQUAL(latencyLogs, 1);
    BOOST_CHECK_NE(
        log.find("Marlo 1.3.0 VST3 telling host_tests host about latency change, host should request "
                 "number of latency samples next"),
        std::string::npos);

    BOOST_CHECK_EQUAL(active, kResultOk);
    BOOST_CHECK_EQUAL(tail, 0u);
    BOOST_CHECK_EQUAL(terminated, kResultOk);
    BOOST_CHECK_EQUAL(busesAfter, 0);
    BOOST_CHECK_EQUAL(contextAfter, 1u);
    BOOST_CHECK_EQUAL(handlerAfter, 1u);
    BOOST_CHECK_NE(log.find("PX_VST3_Processor::terminate"), std::string::npos);
    BOOST_CHECK_EQUAL(last, 0u);
    BOOST_CHECK_NE(log.find("PX_VST3_Processor::~PX_VST3_Processor"), std::string::npos);
    // Nothing at all may reach standard output.
    BOOST_CHECK_EQUAL(printed, "");
}

// A host may terminate and initialise the same object again; each initialize makes a fresh core.
BOOST_AUTO_TEST_CASE(terminate_then_initialize_again) {
    IPluginFactory* f = factory();
    IComponent* component = create<IComponent>(f);
    FdCapture err(2);
    // initialize accepts a null context.
    BOOST_CHECK_EQUAL(component->initialize(nullptr), kResultOk);
    BOOST_CHECK_EQUAL(component->terminate(), kResultOk);
    // Buses exist only while the object is initialised.
    BOOST_CHECK_EQUAL(component->getBusCount(kAudio, kOutput), 0);
    BOOST_CHECK_EQUAL(component->initialize(nullptr), kResultOk);
    BOOST_CHECK_EQUAL(component->getBusCount(kAudio, kOutput), 1);
    // Released without terminate: the destructor ends the core.
    BOOST_CHECK_EQUAL(component->release(), 0u);
    // Each of the two initialize calls created its own core.
    BOOST_CHECK_EQUAL(err.count("Created AudioMan at"), 2);
    f->release();
}

// A host that asks for 64 channels a bus is refused (logged): the core renders two channels of a
// bus, and the others would come back as the host left them. The buses keep their stereo
// arrangement, which the host reads back; narrower offers are still taken. A host that processes
// 64 channels all the same reads and writes nothing beyond its buffers (ASan watches) and gets
// the two rendered channels finite.
BOOST_AUTO_TEST_CASE(bus_arrangements_wider_than_the_core_are_refused) {
    IPluginFactory* f = factory();
    IComponent* component = create<IComponent>(f);
    auto* processor = query<IAudioProcessor>(component);
    BOOST_REQUIRE(processor);
    FdCapture err(2);
    BOOST_REQUIRE_EQUAL(component->initialize(nullptr), kResultOk);

    const SpeakerArrangement wide = ~SpeakerArrangement(0); // 64 speakers
    const struct {
        SpeakerArrangement input, output;
        tresult expected;
    } offers[] = {{wide, wide, kResultFalse},
                  {kSpeakerStereo, wide, kResultFalse},
                  {wide, kSpeakerStereo, kResultFalse},
                  {0x7, kSpeakerStereo, kResultFalse}, // three channels
                  {kSpeakerStereo, kSpeakerStereo, kResultTrue},
                  {0x1, 0x1, kResultTrue}};
    // Every refused offer must leave the output bus at no more than two speakers.
    for (const auto& o : offers) {
        SpeakerArrangement input = o.input, output = o.output;
        BOOST_TEST_CONTEXT("offer of " << std::hex << o.input << " in, " << o.output << " out") {
            BOOST_CHECK_EQUAL(processor->setBusArrangements(&input, 1, &output, 1), o.expected);
            if (o.expected == kResultFalse) {
                SpeakerArrangement kept = 0;
                processor->getBusArrangement(kOutput, 0, kept);
                // popcount counts the speaker bits, one per channel.
                BOOST_CHECK_LE(std::popcount(kept), 2);
            }
        }
    }
    // Only the three offers that contain a 64-speaker bus log this message; the three-channel
    // offer is refused without it.
    BOOST_CHECK_EQUAL(err.count("PX_VST3_Processor::setBusArrangements: a bus of 64 channels refused, "
                                "the plug-in renders 2"),
                      3);
    SpeakerArrangement stereo = kSpeakerStereo;
    // Sets stereo again before processing, so the run below works on the plug-in's own
    // arrangement.
    BOOST_REQUIRE_EQUAL(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
    BusInfo output{};
    component->getBusInfo(kAudio, kOutput, 0, output);
    BOOST_CHECK_EQUAL(output.channelCount, 2);

    ProcessSetup setup{0, kSample32, 256, 48000.0};
    // The block size of 256 matches kFrames, so each process call fills one whole block.
    BOOST_REQUIRE_EQUAL(processor->setupProcessing(setup), kResultOk);
    component->setActive(1);
    processor->setProcessing(1);
    // Sixty-four channels per bus, against the stereo arrangement the plug-in agreed to.
    constexpr int32_t kFrames = 256, kChannels = 64;
    std::vector<std::vector<float>> inputs(kChannels, std::vector<float>(kFrames));
    std::vector<std::vector<float>> outputs(kChannels, std::vector<float>(kFrames));
    std::vector<float*> inPointers, outPointers;
    for (int32_t c = 0; c < kChannels; ++c) {
        // Each channel carries a sine of amplitude 0.25 with its own frequency, so the channels
        // differ.
        for (int32_t i = 0; i < kFrames; ++i) inputs[c][i] = 0.25f * std::sin(0.01f * float((c + 1) * i));
        inPointers.push_back(inputs[c].data());
        outPointers.push_back(outputs[c].data());
    }
    AudioBusBuffers in{}, out{};
    // The host claims 64 channels on both sides; every pointer refers to a buffer of kFrames
    // floats.
    in.numChannels = out.numChannels = kChannels;
    in.channelBuffers32 = inPointers.data();
    out.channelBuffers32 = outPointers.data();
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = kFrames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    // Four blocks, each of which must be accepted.
    for (int32_t block = 0; block < 4; ++block) BOOST_CHECK_EQUAL(processor->process(data), kResultOk);
    // Only the first two output channels are checked, because those are the ones the core renders.
    for (int32_t c = 0; c < 2; ++c)
        BOOST_CHECK(
            std::all_of(outputs[c].begin(), outputs[c].end(), [](float v) { return std::isfinite(v); }));
    // Tears down in reverse order: stop processing, deactivate and terminate, then release the
    // query reference, the component and the factory.
    processor->setProcessing(0);
    component->setActive(0);
    component->terminate();
    processor->release();
    component->release();
    f->release();
}

BOOST_AUTO_TEST_SUITE_END()
