// PX_CosineTable: the twiddle factors of PX_RealFFT's passes 3 to bits - 1.
// For each pass level L from 3 to bits - 1 it holds the 2^(L-1) values cos(i x pi / 2^L),
// i = 0 .. 2^(L-1) - 1, starting at offset 2^(L-1) - 4; 2^(bits-1) - 4 floats in all. The sines come
// from the same values (sin(i x pi / 2^L) = cos((2^(L-1) - i) x pi / 2^L)). Immutable after
// construction; tracked allocation.
#pragma once

#include <cstdint>

class PX_CosineTable {
public:
    explicit PX_CosineTable(int32_t bits); // bits > 3
    ~PX_CosineTable();
    PX_CosineTable(const PX_CosineTable&) = delete;
    PX_CosineTable& operator=(const PX_CosineTable&) = delete;

    // The values of pass level `level` (3 .. bits - 1).
    const float* level(int32_t level) const { return table + ((int32_t{1} << (level - 1)) - 4); }
    int32_t size() const { return length; }

private:
    float* table = nullptr;
    int32_t length = 0;
};
