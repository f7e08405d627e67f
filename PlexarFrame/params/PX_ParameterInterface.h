// PX_ParameterInterface: the audio module through which the core reaches parameters: the
// parameter manager, or the group controller standing in front of it. Numbers are internal.
// The rate is handed unchanged to the owning module's parameterChanged. Threads: any thread that
// writes parameters; state reads and writes as the implementer states.
#pragma once

#include "PlexarFrame/core/PX_AudioObject.h"

class PX_ParameterInterface : public PX_AudioObject {
public:
    using PX_AudioObject::PX_AudioObject;

    virtual void setParameter(int32_t number, float value, float rate, bool immediate) = 0;
    // length 0 means the parameter's full size.
    virtual void setParameterValueComplex(int32_t number, const void* data, int32_t length) = 0;
    // The state text, led by the header text as its first line when one is given; *length gets
    // its length. The second argument is ignored.
    virtual char* writeStateInfo(int32_t* length, int32_t ignored, const char* header) = 0;
    // mode 0 preset, 1 host state, 2 module preset. Answers whether anything of a state was read
    // (false: no text, or no line the reader takes; the instance is left as it was).
    virtual bool readStateInfo(const char* text, int32_t length, int32_t mode) = 0;
    virtual void* getBinaryState(int32_t* size) = 0;
    virtual void setBinaryState(const void* state) = 0;
};
