// PX_WindowBlit on Xlib: a ZPixmap staging image of the window's visual, in a MIT-SHM segment
// (XShmPutImage) when the extension is there and the server can attach it, else in plain memory
// (XPutImage).
#include "platform/PX_WindowBlit.h"

#include "platform/PX_Platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>

struct PX_WindowBlit::Segment {
    XShmSegmentInfo info{};
};

namespace {

// Requests that a server may answer with an error event (a window that is gone, a segment a
// remote server cannot attach) run with a handler that notes the error: Xlib's own handler
// would end the host's process. The handler is the process's, so it is replaced only around
// such requests, under a lock.
std::mutex trapLock;
bool trappedError = false;

int noteError(Display*, XErrorEvent*) {
    trappedError = true;
    return 0;
}

// Runs the requests and waits for the server's answers; false when any of them failed.
template <class Requests>
bool withoutErrors(Display* display, Requests requests) {
    std::lock_guard<std::mutex> lock(trapLock);
    XSync(display, False);
    trappedError = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(noteError);
    const bool done = requests();
    XSync(display, False);
    XSetErrorHandler(previous);
    return done && !trappedError;
}

void describeMask(unsigned long mask, uint32_t& shift, uint32_t& bits) {
    shift = mask ? static_cast<uint32_t>(std::countr_zero(mask)) : 0;
    bits = static_cast<uint32_t>(std::popcount(mask));
}

// The byte scaled to a channel of that many bits, at its place.
uint32_t place(uint8_t byte, uint32_t shift, uint32_t bits) {
    if (bits == 0) return 0;
    const uint32_t value = bits >= 8 ? static_cast<uint32_t>(byte) << (bits - 8) : byte >> (8 - bits);
    return value << shift;
}

} // namespace

PX_WindowBlit::PX_WindowBlit(Display* d, unsigned long w, int32_t imageWidth, int32_t imageHeight,
                             bool allowSharedMemory)
    : display(d), window(w), width(imageWidth), height(imageHeight) {
    if (!display || !window || width <= 0 || height <= 0) return;
    XWindowAttributes attributes{};
    if (!withoutErrors(display, [&] { return XGetWindowAttributes(display, window, &attributes) != 0; })) {
        PX_Platform::debugOutput("PX_WindowBlit: the window's attributes cannot be read\n");
        return;
    }
    Visual* visual = attributes.visual;
    const unsigned depth = static_cast<unsigned>(attributes.depth);
    const unsigned long colourMask = visual->red_mask | visual->green_mask | visual->blue_mask;
    describeMask(visual->red_mask, shifts[0], bits[0]);
    describeMask(visual->green_mask, shifts[1], bits[1]);
    describeMask(visual->blue_mask, shifts[2], bits[2]);
    // A 32-bit visual keeps alpha in the bits the colours leave.
    const unsigned long alphaMask = depth == 32 ? (0xFFFFFFFFul & ~colourMask) : 0;
    describeMask(alphaMask, shifts[3], bits[3]);

    if (allowSharedMemory && XShmQueryExtension(display)) {
        segment = new Segment;
        image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment->info,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image) {
            const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
            segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* address = segment->info.shmid >= 0 ? shmat(segment->info.shmid, nullptr, 0)
                                                     : reinterpret_cast<void*>(-1);
            bool attached = false;
            if (address != reinterpret_cast<void*>(-1)) {
                segment->info.shmaddr = image->data = static_cast<char*>(address);
                segment->info.readOnly = False;
                attached = withoutErrors(display, [&] { return XShmAttach(display, &segment->info) != 0; });
            }
            // Marked for removal now, so the segment goes with the last detach whatever happens.
            if (segment->info.shmid >= 0) shmctl(segment->info.shmid, IPC_RMID, nullptr);
            if (!attached) {
                if (address != reinterpret_cast<void*>(-1)) shmdt(address);
                image->data = nullptr;
                XDestroyImage(image);
                image = nullptr;
            }
        }
        if (image) {
            sharedMemory = true;
        } else {
            delete segment;
            segment = nullptr;
        }
    }
    if (!image) {
        image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 32, 0);
        if (image) {
            image->data = static_cast<char*>(
                std::calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(height)));
            if (!image->data) {
                XDestroyImage(image);
                image = nullptr;
            }
        }
    }
    if (!image) {
        PX_Platform::debugOutput("PX_WindowBlit: no staging image for the window\n");
        return;
    }
    const bool littleEndianImage = image->byte_order == LSBFirst;
    fastWords =
        image->bits_per_pixel == 32 && littleEndianImage == (std::endian::native == std::endian::little);
    gc = XCreateGC(display, window, 0, nullptr);
}

PX_WindowBlit::~PX_WindowBlit() {
    if (!display) return;
    if (gc) XFreeGC(display, static_cast<GC>(gc));
    if (segment) {
        XShmDetach(display, &segment->info);
        XSync(display, False);
        shmdt(segment->info.shmaddr);
        image->data = nullptr;
        delete segment;
    }
    if (image) XDestroyImage(image); // frees plain memory through XDestroyImage's free()
}

void PX_WindowBlit::convertRow(const uint8_t* source, int32_t x, int32_t y, int32_t w, bool raw) {
    const uint8_t* in =
        source + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    char* out = image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
    if (fastWords) {
        uint32_t* words = reinterpret_cast<uint32_t*>(out) + x;
        if (raw) {
            std::memcpy(words, in, static_cast<size_t>(w) * 4);
            return;
        }
        for (int32_t i = 0; i < w; ++i, in += 4) {
            words[i] = place(in[0], shifts[0], bits[0]) | place(in[1], shifts[1], bits[1]) |
                       place(in[2], shifts[2], bits[2]) | place(in[3], shifts[3], bits[3]);
        }
        return;
    }
    for (int32_t i = 0; i < w; ++i, in += 4) {
        uint32_t value = 0;
        if (raw) {
            std::memcpy(&value, in, 4);
        } else {
            value = place(in[0], shifts[0], bits[0]) | place(in[1], shifts[1], bits[1]) |
                    place(in[2], shifts[2], bits[2]) | place(in[3], shifts[3], bits[3]);
        }
        XPutPixel(image, x + i, y, value);
    }
}

void PX_WindowBlit::copy(const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t windowX,
                         int32_t windowY, bool raw) {
    if (!image || !pixels || w <= 0 || h <= 0 || x < 0 || y < 0 || x > width - w || y > height - h) return;
    for (int32_t row = y; row < y + h; ++row) convertRow(pixels, x, row, w, raw);
    GC context = static_cast<GC>(gc);
    if (sharedMemory) {
        XShmPutImage(display, window, context, image, x, y, windowX, windowY, static_cast<unsigned>(w),
                     static_cast<unsigned>(h), False);
        // The server reads the segment after the call: the next conversion must wait for it.
        XSync(display, False);
    } else {
        XPutImage(display, window, context, image, x, y, windowX, windowY, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
        XFlush(display);
    }
}
