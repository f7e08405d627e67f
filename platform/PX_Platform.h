// The platform layer: what the framework takes from the operating system, in one place.
// Debug output, debugger detection, the notifier that stands in for modal message boxes,
// clocks and the special folders. Every call is safe from any thread and never throws.
#pragma once

#include <cstdint>
#include <string>

namespace PX_Platform {

//--- debug output (OutputDebugStringA) -------------------------------------------------
// The debug sink is silent: a plug-in never writes into its host's log. With PX_LOG=stderr in the
// environment it writes each piece to stderr. Tests and tools install a hook to capture the
// pieces; the hook takes them in place of both while it is set. any thread, realtime-safe when no
// hook is set (the environment is read once, when the library loads).
using DebugOutputHook = void (*)(const char* piece, void* context);
void debugOutput(const char* piece) noexcept;
void setDebugOutputHook(DebugOutputHook hook, void* context) noexcept;

// The name of the operating system the framework runs on, for the log ("Linux").
const char* platformName() noexcept;

//--- debugger (DebugBreak) -------------------------------------------------------------
// True when a tracer is attached (TracerPid in /proc/self/status is not 0).
bool debuggerAttached() noexcept;
// Breaks into an attached debugger; does nothing when none is attached.
void debugBreak() noexcept;

//--- notifier (MessageBoxA of the audio side) ------------------------------------------
// By default writes "[title] text" and a line end to the debug sink. Never called on the audio
// thread.
using NotifierHook = void (*)(const char* title, const char* text, void* context);
void notify(const char* title, const char* text) noexcept;
void setNotifierHook(NotifierHook hook, void* context) noexcept;

//--- clocks (GetTickCount, QueryPerformanceCounter) -----------------------------------
uint32_t tickCountMs() noexcept;         // milliseconds of CLOCK_MONOTONIC, wraps at 2^32
int64_t performanceCounter() noexcept;   // nanoseconds of CLOCK_MONOTONIC
int64_t performanceFrequency() noexcept; // counts per second of performanceCounter

//--- special folders (SHGetFolderPath), as UTF-8 paths without a trailing slash -------
std::string homeFolder();         // $HOME, else the password database entry
std::string desktopFolder();      // $XDG_DESKTOP_DIR, else ~/Desktop
std::string documentsFolder();    // $XDG_DOCUMENTS_DIR, else ~/Documents
std::string programFilesFolder(); // $XDG_DATA_HOME, else ~/.local/share
std::string systemFontFolder();   // /usr/share/fonts

} // namespace PX_Platform
