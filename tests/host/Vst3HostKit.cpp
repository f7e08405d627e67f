#include "Vst3HostKit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace PX_Test {

Vst3Module::Vst3Module(const char* path) {
    handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(std::string("dlopen failed: ") + ::dlerror());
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
    std::fflush(nullptr);
    saved = ::dup(fd);
    ::dup2(file, fd);
    ::close(file);
}

FdCapture::~FdCapture() {
    std::fflush(nullptr);
    if (saved >= 0) {
        ::dup2(saved, fd);
        ::close(saved);
    }
    ::unlink(path.c_str());
}

std::string FdCapture::text() const {
    std::fflush(nullptr);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int FdCapture::count(const std::string& needle) const {
    const std::string all = text();
    int n = 0;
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

} // namespace PX_Test
