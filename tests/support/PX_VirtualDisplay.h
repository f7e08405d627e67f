// A private X server for the tests that open windows: Debian's Xvfb on a display number it picks
// itself (-displayfd), so tests never meet the display of whoever runs them. Stopped with the
// object.
#pragma once

#include <string>

namespace PX_Test {

class VirtualDisplay {
public:
    // screen: Xvfb's screen geometry, e.g. "320x240x24".
    explicit VirtualDisplay(const char* screen);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The display's name (":N"); empty when no server started.
    const std::string& name() const { return displayName; }

private:
    int server = -1;
    std::string displayName;
};

} // namespace PX_Test
