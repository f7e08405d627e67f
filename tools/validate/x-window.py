#!/usr/bin/env python3
"""Small X11 helpers for ./build.sh validate, on $DISPLAY, through libX11 alone.

  x-window.py shot WINDOW FILE.png   writes what the window shows (with its children) as PNG
  x-window.py close WINDOW           asks the window to close as a window manager would
                                     (WM_DELETE_WINDOW), or destroys it when it takes no such
                                     request
  x-window.py xembed WINDOW          prints the window's _XEMBED_INFO ("_XEMBED_INFO version
                                     flags") or "none"
  x-window.py toplevel WINDOW        prints the window's ancestor just below the root window
  x-window.py size WINDOW            prints the window's size ("WIDTHxHEIGHT")
WINDOW is a number (decimal or 0x hexadecimal), as xdotool prints it."""
import ctypes, struct, sys, zlib

x = ctypes.cdll.LoadLibrary("libX11.so.6")
c_ulong, c_int, c_void_p = ctypes.c_ulong, ctypes.c_int, ctypes.c_void_p


class XImage(ctypes.Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", c_int), ("bitmap_unit", c_int),
                ("bitmap_bit_order", c_int), ("bitmap_pad", c_int), ("depth", c_int),
                ("bytes_per_line", c_int), ("bits_per_pixel", c_int), ("red_mask", c_ulong),
                ("green_mask", c_ulong), ("blue_mask", c_ulong)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
                ("window", c_ulong), ("message_type", c_ulong), ("format", c_int), ("l", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 16)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int), ("border_width", c_int),
                ("depth", c_int), ("visual", c_void_p), ("root", c_ulong), ("rest", ctypes.c_long * 32)]


x.XOpenDisplay.restype = c_void_p
x.XGetImage.restype = ctypes.POINTER(XImage)
x.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, ctypes.c_uint, ctypes.c_uint, c_ulong, c_int]
x.XInternAtom.restype = c_ulong
x.XInternAtom.argtypes = [c_void_p, ctypes.c_char_p, c_int]
x.XGetWindowAttributes.argtypes = [c_void_p, c_ulong, ctypes.POINTER(XWindowAttributes)]
x.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, ctypes.c_long, ctypes.POINTER(XClientMessageEvent)]
x.XGetWMProtocols.argtypes = [c_void_p, c_ulong, ctypes.POINTER(ctypes.POINTER(c_ulong)), ctypes.POINTER(c_int)]
x.XDestroyWindow.argtypes = [c_void_p, c_ulong]
x.XFlush.argtypes = [c_void_p]
x.XCloseDisplay.argtypes = [c_void_p]
x.XQueryTree.argtypes = [c_void_p, c_ulong, ctypes.POINTER(c_ulong), ctypes.POINTER(c_ulong),
                         ctypes.POINTER(ctypes.POINTER(c_ulong)), ctypes.POINTER(ctypes.c_uint)]
x.XGetWindowProperty.argtypes = [c_void_p, c_ulong, c_ulong, ctypes.c_long, ctypes.c_long, c_int, c_ulong,
                                 ctypes.POINTER(c_ulong), ctypes.POINTER(c_int), ctypes.POINTER(c_ulong),
                                 ctypes.POINTER(c_ulong), ctypes.POINTER(ctypes.POINTER(c_ulong))]


def png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def shot(d, window, path):
    a = XWindowAttributes()
    if not x.XGetWindowAttributes(d, window, ctypes.byref(a)):
        sys.exit("x-window.py: no window 0x%x" % window)
    image = x.XGetImage(d, window, 0, 0, a.width, a.height, ~0 & 0xFFFFFFFFFFFFFFFF, 2)  # ZPixmap
    if not image:
        sys.exit("x-window.py: the server gave no image of 0x%x" % window)
    i = image.contents
    if i.bits_per_pixel != 32:
        sys.exit("x-window.py: %d bits per pixel not handled" % i.bits_per_pixel)
    data = ctypes.string_at(i.data, i.bytes_per_line * i.height)
    rows = []
    for y in range(i.height):
        line = data[y * i.bytes_per_line:y * i.bytes_per_line + 4 * i.width]
        row = bytearray(3 * i.width)
        row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]  # BGRX to RGB
        rows.append(bytes(row))
    png(path, i.width, i.height, rows)
    print("%s: %d x %d" % (path, i.width, i.height))


def size(d, window):
    a = XWindowAttributes()
    if not x.XGetWindowAttributes(d, window, ctypes.byref(a)):
        sys.exit("x-window.py: no window 0x%x" % window)
    print("%dx%d" % (a.width, a.height))


def close(d, window):
    delete = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    protocols, count = ctypes.POINTER(c_ulong)(), c_int(0)
    takes = x.XGetWMProtocols(d, window, ctypes.byref(protocols), ctypes.byref(count)) and \
        any(protocols[k] == delete for k in range(count.value))
    if takes:
        e = XClientMessageEvent()
        e.type, e.window, e.format = 33, window, 32  # ClientMessage
        e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
        e.l[0], e.l[1] = delete, 0
        x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
    else:
        x.XDestroyWindow(d, window)
    x.XFlush(d)


def xembed(d, window):
    info = x.XInternAtom(d, b"_XEMBED_INFO", 1)
    kind, fmt, items, after = c_ulong(), c_int(), c_ulong(), c_ulong()
    value = ctypes.POINTER(c_ulong)()
    got = info and x.XGetWindowProperty(d, window, info, 0, 2, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                                        ctypes.byref(items), ctypes.byref(after), ctypes.byref(value)) == 0
    print("_XEMBED_INFO %d %d" % (value[0], value[1]) if got and items.value >= 2 else "none")


def toplevel(d, window):
    while True:
        root, parent, children, n = c_ulong(), c_ulong(), ctypes.POINTER(c_ulong)(), ctypes.c_uint(0)
        if not x.XQueryTree(d, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                            ctypes.byref(n)):
            sys.exit("x-window.py: no window 0x%x" % window)
        if parent.value == root.value or parent.value == 0:
            print("0x%x" % window)
            return
        window = parent.value


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("shot", "close", "xembed", "toplevel", "size"):
        sys.exit(__doc__)
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("x-window.py: cannot open the display")
    window = int(sys.argv[2], 0)
    if sys.argv[1] == "shot":
        if len(sys.argv) < 4:
            sys.exit(__doc__)
        shot(d, window, sys.argv[3])
    elif sys.argv[1] == "close":
        close(d, window)
    elif sys.argv[1] == "toplevel":
        toplevel(d, window)
    elif sys.argv[1] == "size":
        size(d, window)
    else:
        xembed(d, window)
    x.XCloseDisplay(d)


main()
