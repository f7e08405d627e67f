// Helpers of the tape tests: a zeroed, 16-byte aligned state block as the framework hands it to
// the tape module, released with its delay rings.
#pragma once

#include "Marlo/PX_MarloState.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace TapeTest {

class StateBlock {
public:
    StateBlock() {
        state_ = static_cast<PX_MarloState*>(PX_MALLOC_ALIGNED(sizeof(PX_MarloState), 16));
        std::memset(static_cast<void*>(state_), 0, sizeof(PX_MarloState));
    }
    ~StateBlock() {
        state_->tape.releaseDelayLines();
        PX_FREE(state_);
    }
    StateBlock(const StateBlock&) = delete;
    StateBlock& operator=(const StateBlock&) = delete;

    PX_MarloState& operator*() { return *state_; }
    PX_MarloState* operator->() { return state_; }

private:
    PX_MarloState* state_;
};

// The rates the block set-up gives the tape engine at a host rate.
inline void setEngineRates(PX_MarloTape& tape, float hostRate) {
    const PX_MarloRates r = PX_MarloState::computeRates(hostRate, 64);
    tape.setRates(r.hostRate, r.osRate, r.midRate);
}

constexpr float kRates[] = {44100.0f, 48000.0f, 48001.0f, 96000.0f, 192000.0f};

} // namespace TapeTest
