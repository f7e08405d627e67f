// PX_BitReversalTable: the index permutation of a radix-2 transform of 2^bits points.
// Entry i is i with its `bits` lowest bits in reverse order. Built once by its owner (PX_RealFFT),
// immutable afterwards, so any thread may read it. Tracked allocation.
#pragma once

#include <cstdint>

class PX_BitReversalTable {
public:
    explicit PX_BitReversalTable(int32_t bits);
    ~PX_BitReversalTable();
    PX_BitReversalTable(const PX_BitReversalTable&) = delete;
    PX_BitReversalTable& operator=(const PX_BitReversalTable&) = delete;

    const int32_t* get() const { return table; }
    int32_t size() const { return length; }

private:
    int32_t* table = nullptr;
    int32_t length = 0;
};
