/*
 * Implements the VST 3 test host's pieces: loading a module and looking up its three entry
 * symbols, redirecting a file descriptor into a temporary file so its output can be read back, and
 * the in-memory host objects a processor calls during a block or a state transfer. The handler
 * records restarts under a mutex, so a test thread can poll while another thread calls in. Queues,
 * change lists and event lists keep their data in public vectors that tests fill before a block
 * and read afterwards. The stream keeps one position that read, write, seek and tell all share.
 */
#include "tests/host/Vst3HostKit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace PX_Test {

Vst3Module::Vst3Module(const char* path) {
    // The module's own debug sink is silent unless PX_LOG says stderr, which it reads as it loads;
    // the tests read its log there.
    ::setenv("PX_LOG", "stderr", 1);
    handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(std::string("dlopen failed: ") + ::dlerror());
    // A symbol the module lacks leaves its member null without throwing, so callers check each
    // pointer before calling it.
    getFactory = reinterpret_cast<GetFactory>(::dlsym(handle, "GetPluginFactory"));
    moduleEntry = reinterpret_cast<EntryPoint>(::dlsym(handle, "ModuleEntry"));
    moduleExit = reinterpret_cast<ExitPoint>(::dlsym(handle, "ModuleExit"));
}

Vst3Module::~Vst3Module() {
    if (handle) ::dlclose(handle);
}

FdCapture::FdCapture(int which) : fd(which) {
    char name[] = "/tmp/px-fdcapture.XXXXXX";
    const int file = ::mkstemp(name);
    if (file < 0) throw std::runtime_error("mkstemp failed");
    path = name;
    // Flushing before the redirect sends output already buffered by stdio to the original
    // destination rather than into the capture.
    std::fflush(nullptr);
    // The saved duplicate lets the destructor put the descriptor back; after dup2, closing the
    // temporary file's own descriptor leaves fd as its only handle.
    saved = ::dup(fd);
    ::dup2(file, fd);
    ::close(file);
}

FdCapture::~FdCapture() {
    // Flushing first lands any pending output in the file before the descriptor points back at its
    // original target.
    std::fflush(nullptr);
    if (saved >= 0) {
        ::dup2(saved, fd);
        ::close(saved);
    }
    ::unlink(path.c_str());
}

std::string FdCapture::text() const {
    // Output written through stdio may still sit in a buffer, so it is flushed before the file is
    // read.
    std::fflush(nullptr);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int FdCapture::count(const std::string& needle) const {
    const std::string all = text();
    int n = 0;
    // The search resumes after the whole match, so occurrences never overlap: "aa" counts 2 in
    // "aaaa", not 3.
    for (std::size_t at = all.find(needle); at != std::string::npos;
         at = all.find(needle, at + needle.size()))
        ++n;
    return n;
}

PX_VST3::tresult TestHandler::restartComponent(int32_t flags) {
    std::lock_guard<std::mutex> guard(lock);
    received.push_back({flags, std::this_thread::get_id()});
    return PX_VST3::kResultOk;
}

std::vector<TestHandler::Restart> TestHandler::restarts() const {
    std::lock_guard<std::mutex> guard(lock);
    return received;
}

// Checks at least once even when ms is 0, then polls every 5 ms; a restart matches when it carries
// every requested bit, so flags 3 matches a restart with 7 but not one with 1.
bool TestHandler::waitForRestart(int32_t flags, int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        for (const Restart& r : restarts())
            if ((r.flags & flags) == flags) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

PX_VST3::tresult TestQueue::getPoint(int32_t index, int32_t& offset, PX_VST3::ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return PX_VST3::kInvalidArgument;
    offset = points[static_cast<std::size_t>(index)].first;
    value = points[static_cast<std::size_t>(index)].second;
    return PX_VST3::kResultOk;
}

PX_VST3::tresult TestQueue::addPoint(int32_t offset, PX_VST3::ParamValue value, int32_t& index) {
    index = getPointCount();
    points.emplace_back(offset, value);
    return PX_VST3::kResultOk;
}

PX_VST3::IParamValueQueue* TestChanges::getParameterData(int32_t index) {
    return index >= 0 && index < getParameterCount() ? queues[static_cast<std::size_t>(index)].get()
                                                     : nullptr;
}

PX_VST3::IParamValueQueue* TestChanges::addParameterData(const PX_VST3::ParamID& id, int32_t& index) {
    // Returns the queue already held for this id instead of adding a second one, unlike add, which
    // always appends.
    for (std::size_t i = 0; i < queues.size(); ++i)
        if (queues[i]->id == id) {
            index = static_cast<int32_t>(i);
            return queues[i].get();
        }
    index = getParameterCount();
    queues.push_back(std::make_unique<TestQueue>(id));
    return queues.back().get();
}

TestChanges& TestChanges::add(PX_VST3::ParamID id,
                              std::vector<std::pair<int32_t, PX_VST3::ParamValue>> points) {
    queues.push_back(std::make_unique<TestQueue>(id));
    queues.back()->points = std::move(points);
    return *this;
}

PX_VST3::tresult TestEvents::getEvent(int32_t index, PX_VST3::Event& event) {
    if (index < 0 || index >= getEventCount()) return PX_VST3::kInvalidArgument;
    event = events[static_cast<std::size_t>(index)];
    return PX_VST3::kResultOk;
}

PX_VST3::tresult TestEvents::addEvent(PX_VST3::Event& event) {
    events.push_back(event);
    return PX_VST3::kResultOk;
}

PX_VST3::tresult TestStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead) {
    if (numBytes < 0 || (!buffer && numBytes > 0)) return PX_VST3::kInvalidArgument;
    // Past the end (after a seek beyond the data) available is negative and clamps to 0, so the
    // read succeeds with 0 bytes.
    const int64_t available = static_cast<int64_t>(bytes.size()) - position;
    const int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(numBytes, available)));
    if (n > 0) std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
    position += n;
    if (numBytesRead) *numBytesRead = n;
    return PX_VST3::kResultOk;
}

PX_VST3::tresult TestStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) {
    if (numBytes < 0 || (!buffer && numBytes > 0)) return PX_VST3::kInvalidArgument;
    int32_t n = numBytes;
    // The limit is measured from the start of the stream: with limit 10, position 8 and a 5-byte
    // write, only 2 bytes are taken.
    if (limit >= 0) n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(n, limit - position)));
    // Writing after a seek past the end grows the string, and the gap fills with zero bytes.
    if (static_cast<int64_t>(bytes.size()) < position + n)
        bytes.resize(static_cast<std::size_t>(position + n));
    if (n > 0) std::memcpy(bytes.data() + position, buffer, static_cast<std::size_t>(n));
    position += n;
    if (numBytesWritten) *numBytesWritten = n;
    return PX_VST3::kResultOk;
}

PX_VST3::tresult TestStream::seek(int64_t to, int32_t mode, int64_t* result) {
    if (!seekable) return PX_VST3::kNotImplemented;
    // Any mode other than set or current is taken as relative to the end.
    const int64_t base = mode == kIBSeekSet   ? 0
                         : mode == kIBSeekCur ? position
                                              : static_cast<int64_t>(bytes.size());
    // Only a negative target is rejected; a position past the end is allowed.
    if (base + to < 0) return PX_VST3::kInvalidArgument;
    position = base + to;
    if (result) *result = position;
    return PX_VST3::kResultOk;
}

PX_VST3::tresult TestStream::tell(int64_t* at) {
    if (!seekable) return PX_VST3::kNotImplemented;
    if (!at) return PX_VST3::kInvalidArgument;
    *at = position;
    return PX_VST3::kResultOk;
}

} // namespace PX_Test
