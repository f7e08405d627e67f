// PX_AAX_ViewClient: what the AAX data model calls on the editor registered with it (custom data
// block 1000006). The editor's view interface implements it and registers itself; the data model
// never owns it. Called on the GUI thread only: the data model marks what the core changed and
// hands it over from the editor's timer (PX_AAX_Parameters::deliverEditorMarks); the editor keeps
// its registration only while it lives and clears it (a null pointer) before it goes.
#pragma once

#include <cstdint>

class PX_AAX_ViewClient {
public:
    virtual ~PX_AAX_ViewClient() = default;
    // The core loaded a preset or program: the editor shows its name.
    virtual void presentPresetChanged() = 0;
    // The core changed parameter `index` (internal when `published` is false) to *value.
    virtual void extern_setParameter(int32_t index, const float* value, bool published) = 0;
};
