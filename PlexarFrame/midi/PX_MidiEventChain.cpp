/*
 * Runs one event through the chain: each member handles it, then hands it on to the next.
 */
#include "PlexarFrame/midi/PX_MidiEventChain.h"

void PX_MidiEventChain::receiveEvent(int32_t, int32_t, float, float, uint32_t) {}

void PX_MidiEventChain::receiveAndForward(int32_t type, int32_t id, float value1, float value2,
                                          uint32_t timeStamp) {
    receiveEvent(type, id, value1, value2, timeStamp);
    forward(type, id, value1, value2, timeStamp);
}

void PX_MidiEventChain::forward(int32_t type, int32_t id, float value1, float value2, uint32_t timeStamp) {
    // A null next ends the chain, so one call at the head reaches every linked member in turn.
    if (next) next->receiveAndForward(type, id, value1, value2, timeStamp);
}
