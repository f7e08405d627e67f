/*
 * Sets up the window tests' X display and xdotool input and implements the recording helpers the
 * header declares. XServer's constructor, run once as a global fixture, starts a virtual display,
 * points DISPLAY at it and records in two file-level flags whether a client could connect and
 * whether xdotool runs; needsDisplay reads only those flags. RecordingViewMan turns each callback
 * into a text line that tests search with callsOf and has. HostWindow maps a plain window on a
 * connection of its own, pumpUntil polls the editor windows' event queues, and Background runs a
 * shell script without waiting and reaps it when destroyed.
 */
#include "tests/window/WindowTestKit.h"

#include "tests/support/PX_RunCommand.h"
#include "tests/support/PX_VirtualDisplay.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the spawned shell sees this process's environment, including the
// DISPLAY that XServer set.
extern char** environ;

namespace WindowTest {

namespace {

// Set only by XServer's constructor; both stay false until the global fixture has run.
bool serverRunning = false;
bool xdotoolThere = false;

// %g prints whole coordinates without decimals, so the point (30, 40) becomes "30 40", the form
// the recorded lines and the tests expect.
std::string pointText(PX_Point p) {
    char text[64];
    std::snprintf(text, sizeof text, "%g %g", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

// Starts the script under "sh -c" without waiting for it; answers the child's pid, or -1 when the
// spawn fails.
int spawnShell(const std::string& script) {
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    return pid;
}

} // namespace

XServer::XServer() {
    ::unsetenv("DISPLAY"); // never the display of whoever runs the tests
    // Static, so the display starts once per process and outlives this fixture object, whose
    // destructor does nothing.
    static PX_Test::VirtualDisplay server("1024x768x24");
    // An empty name means no display came up: DISPLAY stays unset and running() stays false.
    if (!server.name().empty()) {
        ::setenv("DISPLAY", server.name().c_str(), 1);
        // A probe connection confirms the server accepts clients, not only that it was started.
        if (Display* probe = XOpenDisplay(nullptr)) {
            serverRunning = true;
            XCloseDisplay(probe);
        }
    }
    // xdotool is looked for only when the server runs; a nonzero status of "xdotool version"
    // counts as no xdotool.
    xdotoolThere = serverRunning && PX_Test::runCommand("xdotool version").status == 0;
}

XServer::~XServer() = default;

bool XServer::running() {
    return serverRunning;
}

bool XServer::haveXdotool() {
    return xdotoolThere;
}

// A false result skips the test unit; the message names the first missing piece, the server before
// xdotool.
boost::test_tools::assertion_result needsDisplay(boost::unit_test::test_unit_id) {
    boost::test_tools::assertion_result result(XServer::running() && XServer::haveXdotool());
    if (!XServer::running())
        result.message() << "skipped: no X server (Debian's xvfb could not start)";
    else if (!XServer::haveXdotool())
        result.message() << "skipped: no xdotool";
    return result;
}

// Answers trackPresses, so a test chooses what the press answer is; a press at (30, 40) without
// modifiers records "down 30 40 m0".
bool RecordingViewMan::handleMouseDown(PX_Point p, int32_t modifiers) {
    calls.push_back("down " + pointText(p) + " m" + std::to_string(modifiers));
    return trackPresses;
}

void RecordingViewMan::handleMouseDrag(PX_Point p) {
    calls.push_back("drag " + pointText(p));
}

void RecordingViewMan::handleMouseUp(PX_Point p) {
    calls.push_back("up " + pointText(p));
}

void RecordingViewMan::handleMouseWheel(PX_Point p, int32_t modifiers, float delta) {
    // The delta is rounded to the nearest whole number, so -0.6 records as -1.
    calls.push_back("wheel " + pointText(p) + " m" + std::to_string(modifiers) + " " +
                    std::to_string(static_cast<int>(std::lround(delta))));
}

bool RecordingViewMan::handleKeyEvent(int32_t key, int32_t modifiers) {
    // The modifier part is written only when nonzero: key 65 alone records "key 65", with
    // modifiers 2 "key 65 m2".
    calls.push_back("key " + std::to_string(key) + (modifiers ? " m" + std::to_string(modifiers) : ""));
    return true;
}

// Always answers 1, whatever the point or type.
int32_t RecordingViewMan::handleDragOver(PX_Point p, int32_t keyState, int32_t type) {
    calls.push_back("over " + pointText(p) + " m" + std::to_string(keyState) + " t" + std::to_string(type));
    return 1;
}

void RecordingViewMan::handleDrop(PX_Point p, int32_t modifiers, int32_t type, int32_t size,
                                  const void* data) {
    calls.push_back("drop " + pointText(p) + " m" + std::to_string(modifiers) + " t" + std::to_string(type) +
                    " n" + std::to_string(size));
    // Copies size bytes of the dropped data, so a test can check the bytes after the call returns.
    drops.emplace_back(static_cast<const char*>(data), static_cast<size_t>(size));
}

// compare(0, prefix.size(), prefix) matches lines that begin with the prefix; an empty prefix
// matches every line.
std::vector<std::string> RecordingViewMan::callsOf(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
}

// Whole-line match only, unlike callsOf.
bool RecordingViewMan::has(const std::string& line) const {
    for (const std::string& call : calls)
        if (call == line) return true;
    return false;
}

HostWindow::HostWindow(int x, int y, int width, int height) {
    // Up to five attempts 100 ms apart; when all fail, connection stays null, no window is made
    // and display() answers null.
    for (int attempt = 0; attempt < 5 && !connection; ++attempt) {
        connection = XOpenDisplay(nullptr);
        if (!connection) {
            BOOST_TEST_MESSAGE("HostWindow: XOpenDisplay failed (" << std::strerror(errno) << "), again");
            ::usleep(100000);
        }
    }
    if (!connection) return;
    frame = XCreateSimpleWindow(connection, DefaultRootWindow(connection), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, 0x404040);
    XMapWindow(connection, frame);
    // Waits until the server has handled the create and map requests, so the window exists before
    // the constructor returns.
    XSync(connection, False);
}

HostWindow::~HostWindow() {
    destroy();
    // The window is destroyed first, since destroy needs the connection still open.
    if (connection) XCloseDisplay(connection);
}

void HostWindow::destroy() {
    if (connection && frame) {
        XDestroyWindow(connection, frame);
        XSync(connection, False);
        // Zeroing the id makes a second destroy, or the destructor after one, do nothing.
        frame = 0;
    }
}

bool pumpUntil(const std::vector<PX_WindowsWindow*>& windows, const std::function<bool()>& done,
               int timeoutMs) {
    // Time is counted in 2 ms steps of sleep, so time spent in processEvents comes on top; with
    // timeoutMs of zero or less only the final done() is checked.
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        for (PX_WindowsWindow* window : windows) window->processEvents();
        if (done()) return true;
        ::usleep(2000);
    }
    // One last check, so a condition met during the final sleep still counts.
    return done();
}

void pumpFor(const std::vector<PX_WindowsWindow*>& windows, int ms) {
    // done never holds, so this pumps for the whole time and drops the answer.
    pumpUntil(
        windows, [] { return false; }, ms);
}

bool xdotool(const std::string& arguments) {
    const PX_Test::CommandRun run = PX_Test::runCommand("xdotool " + arguments);
    // The output is logged only when xdotool fails.
    if (run.status != 0) BOOST_TEST_MESSAGE("xdotool " << arguments << ": " << run.out);
    return run.status == 0;
}

// pid stays -1 when the spawn fails, and then the destructor waits for nothing.
Background::Background(const std::string& script) : pid(spawnShell(script)) {}

Background::~Background() {
    // Waiting here makes the script finish before the test goes on; its exit status is not looked
    // at.
    if (pid > 0) ::waitpid(pid, nullptr, 0);
}

} // namespace WindowTest
