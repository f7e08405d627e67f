// PX_SampleDelay: a ring delay line of float samples, the core's latency compensation lines and the
// tape engine's delays. The ring is `max` floats inside one tracked, 16-byte aligned block of
// max + 2 floats whose first and last words hold the guard values 1337.0 and 1138.0. Every index
// is taken AND `mask`, and `mask` always stays below `max`, so no read or write leaves the ring.
// Lengths and positions are in samples. Construction, `init` and `release` allocate or free (set-up
// thread); every other operation is audio thread, realtime-safe, and takes no lock.
// A line whose bytes are all zero is a valid empty line, so records in zeroed memory may hold one.
#pragma once

#include <cstdint>

class PX_SampleDelay {
public:
    static constexpr float kGuardBefore = 1337.0f;
    static constexpr float kGuardAfter = 1138.0f;

    //--- set-up thread ---------------------------------------------------------------------
    // An empty line without a ring; `init` gives it one.
    PX_SampleDelay() = default;
    // The owning line: `init` (inMax).
    explicit PX_SampleDelay(int32_t inMax);
    // A line over a ring of inMax floats that the caller owns and keeps alive (no guard words
    // are written; the line never frees it). inMax below 1 fails the assertion "inMax > 0"; a
    // null ring is logged and leaves the line empty.
    PX_SampleDelay(int32_t inMax, float* ring);
    // Frees the block when the line owns it.
    ~PX_SampleDelay();
    PX_SampleDelay(const PX_SampleDelay&) = delete;
    PX_SampleDelay& operator=(const PX_SampleDelay&) = delete;

    // Gives the line its own zeroed ring of inMax floats between the guard words: max := inMax,
    // mask and len := inMax - 1, pos := 0, owned. inMax below 1 fails the assertion "inMax > 0"
    // before anything changes. A ring the line already owns with the same size is cleared and
    // kept, so a repeated set-up does not allocate; any other ring is given up first. A new ring
    // comes zeroed from the allocator, its pages not yet touched (see `touch`).
    void init(int32_t inMax);
    // Touches every page of the ring, leaving the samples as they are, so that the audio thread
    // takes no page fault when it first writes there. Nothing happens without a ring.
    void touch();
    // Frees the block when the line owns it and makes the line empty.
    void release();

    //--- audio thread, realtime-safe ---------------------------------------------------------
    // Sets the delay length and, with a newmask of 0 or more, the mask. Fails the assertions
    // "inLen >= 0", "newmask <= max", "!foundZero" (the mask is 0 or 2^k - 1) and "newmask < max"
    // before anything is stored. A length above the mask is logged ("sampleDelay::set(): inLen
    // (%d) >= mask (%d)") and limited to the mask. Answers the new length. Logs only on that
    // clamp, so the audio thread passes lengths within the mask.
    int32_t set(int32_t inLen, int32_t newmask = -1);
    // Zeroes slots 0 to mask, puts pos at min(len, mask) and the state value at 0. Only slots
    // below `written` are written: the others hold zeros already.
    void clear();
    // Code that stores into the ring through `data` calls this once per run of stores (the
    // line's own writers do so themselves), so that `clear` knows the slots up to the mask may
    // hold samples.
    void markWritten() {
        if (written <= mask) written = mask + 1;
    }

    // Stores x in the slot at pos and advances pos, wrapping after mask.
    void write(float x) {
        data[pos & mask] = x;
        pos = (pos + 1) & mask;
        markWritten();
    }
    // The sample written j writes before the last one (j = 0: the last one).
    float read_ix(int32_t j) const {
        return data[(static_cast<uint32_t>(pos) + static_cast<uint32_t>(mask) - static_cast<uint32_t>(j)) &
                    static_cast<uint32_t>(mask)];
    }
    // The sample len + 1 writes back from the next one: read_ix (len).
    float read() const { return read_ix(len); }
    // Takes read (), then stores x as `write` does: x comes back len + 1 calls later.
    float read(float x) {
        const float y = read_ix(len);
        write(x);
        return y;
    }
    // The same as read (x): answers the input of len + 1 ticks earlier.
    float tick(float x) { return read(x); }
    // Reads between two samples: len := n, the delay's integer part (cut toward zero), and answers
    // a + (b - a) x (delay - n) in single precision with a = read_ix (n) and b = read_ix (n + 1).
    // A delay that is not a number or lies beyond +-2^30 samples reads as n = 0.
    float readF(float delay) {
        const int32_t n = wholeSamples(delay);
        len = n;
        const float a = read_ix(n);
        const float b = read_ix(n + 1);
        return a + (b - a) * (delay - static_cast<float>(n));
    }

    // The core's latency compensation, one channel of one block:
    // Stores the frames of `in` as `write` does. Nothing happens without a ring or an input.
    void writeBlock(const float* in, int32_t frames);
    // out[i] := the input of exactly `latency` frames earlier, storing each input frame as it
    // goes (in and out may be the same buffer). A line whose len is d delays by d + 1, so len
    // becomes latency - 1; latency 0 passes the input through, and a latency beyond the ring is
    // limited to max frames without a log line. Nothing happens without a ring or buffers.
    void delayBlock(const float* in, float* out, int32_t frames, int32_t latency);

    float* data = nullptr; // the first ring slot; the block starts one float before it
    int32_t len = 0;       // the delay length that `read` and `tick` use
    int32_t max = 0;       // ring size in samples
    int32_t mask = 0;      // index mask: 0 or 2^k - 1, below max
    int32_t pos = 0;       // the slot the next write fills, 0 to mask
    float lastValue = 0.0f;
    int16_t owned = 0; // the block is this line's allocation
    // Slots from this one on hold zeros: no write reached them since the ring was zeroed.
    int32_t written = 0;

private:
    static int32_t wholeSamples(float delay) {
        constexpr float kLimit = 1073741824.0f; // 2^30
        return delay > -kLimit && delay < kLimit ? static_cast<int32_t>(delay) : 0;
    }
};
