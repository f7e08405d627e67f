// PX_ViewCompressedImageData: the visible pixels of a drawing context as horizontal runs, for a
// picture drawn once offscreen (a patch wire) and repainted often: `compress` keeps every run of
// pixels with alpha above 0, row by row, and `paint` writes the runs back at an offset, replacing
// the target's pixels and leaving the rest of it untouched. A run holds at most 65535 pixels
// (its length is a 16-bit field); a longer stretch is kept as several runs. Filled by the wire's
// painting thread and painted on the editor thread, which the wire keeps apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PX_Context;

// One run: its first pixel's column and row in the scanned context and its pixels' bytes in
// buffer order (red, green, blue, alpha each).
class PX_ViewPixelRun {
public:
    static constexpr size_t kMaxLength = 65535;

    // Copies the pixels, each 32-bit word as its four bytes, lowest first. An empty list is
    // logged and gives a run of length 0; a list longer than 65535 keeps its first 65535 (logged).
    PX_ViewPixelRun(int32_t x, int32_t y, const uint32_t* data, size_t dataLengthInPixels);
    PX_ViewPixelRun(const PX_ViewPixelRun&) = delete;
    PX_ViewPixelRun& operator=(const PX_ViewPixelRun&) = delete;
    virtual ~PX_ViewPixelRun() = default;

    int32_t getX() const { return x; }
    int32_t getY() const { return y; }
    uint16_t getLength() const { return length; }
    // length x 4 bytes.
    const uint8_t* getPixels() const { return pixels.get(); }

private:
    int32_t x;
    int32_t y;
    std::unique_ptr<uint8_t[]> pixels;
    uint16_t length = 0;
};

class PX_ViewCompressedImageData {
public:
    PX_ViewCompressedImageData() = default;
    PX_ViewCompressedImageData(const PX_ViewCompressedImageData&) = delete;
    PX_ViewCompressedImageData& operator=(const PX_ViewCompressedImageData&) = delete;
    virtual ~PX_ViewCompressedImageData();

    // Appends the runs of the context (read with getPixel, top to bottom, left to right) to those
    // already kept and sets the compressed flag; clear first to replace the picture.
    void compress(PX_Context* context);
    // Writes every run's pixels to (dx + x + i, dy + y) with setPixel (no blending; pixels outside
    // the context are dropped) and sets the painted flag.
    void paint(PX_Context* context, int32_t dx, int32_t dy);
    // Deletes the runs; both flags 0.
    void clear();
    bool wasPainted() const { return painted != 0; }
    bool isCompressed() const { return compressed != 0; }

    size_t getNumRuns() const { return runs.size(); }
    // Null past the end.
    const PX_ViewPixelRun* getRun(size_t index) const {
        return index < runs.size() ? runs[index].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<PX_ViewPixelRun>> runs;
    uint8_t compressed = 0;
    uint8_t painted = 0;
};
