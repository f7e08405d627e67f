// PX_WindowBlit: the copy of a drawing context's pixels to the editor's window. It holds a
// staging image in the window's own pixel format (a shared-memory segment where the display
// offers MIT-SHM, else plain memory sent with the request) and converts rectangles of a 32-bit
// buffer (rows top to bottom, bytes red, green, blue, alpha) into it, so the caller's buffer keeps
// its byte order. Made, used and destroyed on the editor thread, with the display it was given.
#pragma once

#include <cstdint>

struct _XDisplay;
typedef struct _XDisplay Display;

class PX_WindowBlit {
public:
    // A staging image of width x height pixels for the window; allowSharedMemory false keeps to
    // plain requests (remote displays, tests). isValid() tells whether the window could be used.
    PX_WindowBlit(Display* display, unsigned long window, int32_t width, int32_t height,
                  bool allowSharedMemory = true);
    ~PX_WindowBlit();
    PX_WindowBlit(const PX_WindowBlit&) = delete;
    PX_WindowBlit& operator=(const PX_WindowBlit&) = delete;

    bool isValid() const { return image != nullptr; }
    bool usesSharedMemory() const { return sharedMemory; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

    // Copies the w x h rectangle at (x, y) of the buffer (the staging image's size, stride
    // width x 4 bytes) to the window at (windowX, windowY), and waits until the display has
    // taken it. raw sends the bytes as they are instead of converting them to the window's
    // format. The rectangle must lie inside the buffer; nothing happens otherwise.
    void copy(const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t windowX,
              int32_t windowY, bool raw);

private:
    struct Segment;

    void convertRow(const uint8_t* source, int32_t x, int32_t y, int32_t w, bool raw);

    Display* display = nullptr;
    unsigned long window = 0;
    int32_t width = 0;
    int32_t height = 0;
    void* gc = nullptr;              // the window's graphics context
    struct _XImage* image = nullptr; // the staging image
    Segment* segment = nullptr;      // its shared memory, when there is one
    bool sharedMemory = false;
    uint32_t shifts[4] = {}; // red, green, blue, alpha: bit positions in a pixel word
    uint32_t bits[4] = {};   // and their widths (0: the channel is not shown)
    bool fastWords = false;  // 32-bit pixels in this machine's byte order
};
