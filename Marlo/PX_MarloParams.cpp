#include "Marlo/PX_MarloParams.h"

#include "Marlo/PX_MarloDsp.h"
#include "PlexarFrame/core/PX_Relaxed.h"

void PX_MarloParams::resetWorkingWords() {
    flangeDepth = 0.0f;
    flangeHeldDepth = 0.0f;
    flangeCentre = 0.5f;
    flangePosition = 0.0f;
    lastManual = 0.0f;
    triggerPending = 0;
    PX_Relaxed::store(ftrig, 0); // a parameter: its writer may store it at the same time
    flangeState = kFlangeIdle;
    for (float& m : meters) PX_Relaxed::store(m, PX_MarloDsp::kRest); // meter cells
}
