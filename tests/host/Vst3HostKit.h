// The scripted VST 3 host of the tests: loads the built module with dlopen as a host does, and
// supplies the host-side objects a plug-in calls back (component handler, host context) with
// their own reference counts, so that a test can see what the plug-in holds and releases.
#pragma once

#include "PX_VST3/PX_VST3_Interfaces.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PX_Test {

// The plug-in module, loaded for the fixture's lifetime (RTLD_NOW | RTLD_LOCAL, as hosts load it).
class Vst3Module {
public:
    using GetFactory = PX_VST3::IPluginFactory* (*)();
    using EntryPoint = bool (*)(void*);
    using ExitPoint = bool (*)();

    explicit Vst3Module(const char* path);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    void* handle = nullptr;
    GetFactory getFactory = nullptr;
    EntryPoint moduleEntry = nullptr;
    ExitPoint moduleExit = nullptr;
};

// Sends everything written to a file descriptor (1 stdout, 2 stderr) into a temporary file while
// it lives; text() reads what arrived so far.
class FdCapture {
public:
    explicit FdCapture(int fd);
    ~FdCapture();
    FdCapture(const FdCapture&) = delete;
    FdCapture& operator=(const FdCapture&) = delete;
    std::string text() const;
    // Counts the occurrences of `needle` in what arrived.
    int count(const std::string& needle) const;

private:
    int fd, saved = -1;
    std::string path;
};

// A host object with a reference count that starts at 1 (the host's own reference).
template <class Interface>
class HostObject : public Interface {
public:
    PX_VST3::tresult queryInterface(const PX_VST3::TUID iid, void** object) override {
        if (!object) return PX_VST3::kInvalidArgument;
        *object = nullptr;
        if (!PX_VST3::FUnknown::iid.matches(iid) && !Interface::iid.matches(iid))
            return PX_VST3::kNoInterface;
        *object = this;
        addRef();
        return PX_VST3::kResultOk;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; } // the test owns the object
    uint32_t referenceCount() const { return references.load(); }

private:
    std::atomic<uint32_t> references{1};
};

// The host context handed to initialize: nothing but an object with a reference count.
class TestContext : public HostObject<PX_VST3::FUnknown> {};

// Records every restartComponent with the thread it arrived on. any thread.
class TestHandler : public HostObject<PX_VST3::IComponentHandler> {
public:
    struct Restart {
        int32_t flags;
        std::thread::id thread;
    };
    PX_VST3::tresult beginEdit(PX_VST3::ParamID) override { return PX_VST3::kResultOk; }
    PX_VST3::tresult performEdit(PX_VST3::ParamID, PX_VST3::ParamValue) override {
        return PX_VST3::kResultOk;
    }
    PX_VST3::tresult endEdit(PX_VST3::ParamID) override { return PX_VST3::kResultOk; }
    PX_VST3::tresult restartComponent(int32_t flags) override;

    std::vector<Restart> restarts() const;
    // Waits up to `ms` milliseconds for a restart carrying all of `flags`; true when one came.
    bool waitForRestart(int32_t flags, int ms) const;

private:
    mutable std::mutex lock;
    std::vector<Restart> received;
};

// A parameter's queue of points for one block.
class TestQueue : public HostObject<PX_VST3::IParamValueQueue> {
public:
    explicit TestQueue(PX_VST3::ParamID parameter) : id(parameter) {}
    PX_VST3::ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
    PX_VST3::tresult getPoint(int32_t index, int32_t& offset, PX_VST3::ParamValue& value) override;
    PX_VST3::tresult addPoint(int32_t offset, PX_VST3::ParamValue value, int32_t& index) override;

    PX_VST3::ParamID id;
    std::vector<std::pair<int32_t, PX_VST3::ParamValue>> points;
};

// The parameter changes of one block, in or out.
class TestChanges : public HostObject<PX_VST3::IParameterChanges> {
public:
    int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    PX_VST3::IParamValueQueue* getParameterData(int32_t index) override;
    PX_VST3::IParamValueQueue* addParameterData(const PX_VST3::ParamID& id, int32_t& index) override;
    // Adds a queue with these points (offset, value).
    TestChanges& add(PX_VST3::ParamID id, std::vector<std::pair<int32_t, PX_VST3::ParamValue>> points);

    std::vector<std::unique_ptr<TestQueue>> queues;
};

class TestEvents : public HostObject<PX_VST3::IEventList> {
public:
    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    PX_VST3::tresult getEvent(int32_t index, PX_VST3::Event& event) override;
    PX_VST3::tresult addEvent(PX_VST3::Event& event) override;

    std::vector<PX_VST3::Event> events;
};

// A stream over bytes in memory, as hosts hand out for state; `limit` caps what one write takes.
class TestStream : public HostObject<PX_VST3::IBStream> {
public:
    PX_VST3::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    PX_VST3::tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    PX_VST3::tresult seek(int64_t position, int32_t mode, int64_t* result) override;
    PX_VST3::tresult tell(int64_t* position) override;

    std::string bytes;
    int64_t position = 0;
    int64_t limit = -1;   // bytes a write may add in all; -1 no limit
    bool seekable = true; // false: seek and tell fail, as on a pipe
};

// UTF-16 text of the interface as UTF-8 (ASCII is all the tests compare).
std::string narrow(const char16_t* text);

} // namespace PX_Test
