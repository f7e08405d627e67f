// PX_WaveCompanion: what the multipoint wave editor (PX_View_Multipoint) tells the control that
// lists its 16 waves as thumbnails (the multi-order control derives from it). The editor holds its
// companion without owning it and lets go of it when it goes (message 31); the companion does
// the same with the editor. Waves are numbered 0 to 15. editor thread only.
#pragma once

#include <cstdint>

class PX_WaveCompanion {
public:
    virtual ~PX_WaveCompanion() = default;
    // The wave changed: its thumbnail is drawn anew.
    virtual void markStale(int32_t wave) = 0;
    // The editor's current wave changed to this one.
    virtual void setSelection(int32_t wave) = 0;
    // The editor goes (also when its whole tree is destroyed, which sends no message 31): the
    // companion forgets it.
    virtual void waveEditorGone() {}
};
