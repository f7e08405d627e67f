// Marlo_AudioMan: the product's plug-in core. A host adapter creates one per instance and drives it
// only through the PX_AudioMan operations; this class adds the product's identity, its module chain
// (group controller, MIDI front end, tape module, inspector with the reference tape module), its
// edits of the collected parameter definitions and the idle work of the two tape modules.
// The object tree owns the modules. Constructor, createModules and setupAnalyser run on the
// creating thread; onIdle on the core's timer thread.
#pragma once

#include "PlexarFrame/core/PX_AudioMan.h"

#include <cstdint>

class Marlo_AudioMan : public PX_AudioMan {
public:
    static constexpr uint32_t kVersion = 0x00010300; // major 1, minor 3, patch 0

    // One of the editor's value formatters: values of 0 and below show offText, above 0 onText.
    struct ValueFormatter {
        const char* name;
        const char* offText;
        const char* onText;
    };
    static constexpr int32_t kNumValueFormatters = 3;
    static const ValueFormatter kValueFormatters[kNumValueFormatters];

    // The receiver of the formatters: the editor's controls registrar answers true when it took the
    // formatter and false when it already knew the name (and keeps its own).
    using RegisterFormatter = bool (*)(void* registrar, const ValueFormatter& formatter);

    // host's creating thread. A failing step destroys the base and passes the exception on.
    explicit Marlo_AudioMan(uint32_t pluginID);
    ~Marlo_AudioMan() override;

    // Hands the three formatters, in table order, to the registrar; answers how many it took.
    // Called once per registrar when the first editor creates it. editor thread.
    static int32_t registerValueToStrings(void* registrar, RegisterFormatter add);

    // The version text "1.3.0"; lives as long as the process.
    static const char* getVersionText();

    void createModules() override;
    // Called by the parameter manager once its table exists: the host bypass, the reference
    // module hidden, the output and inspector-mode definitions adjusted.
    void setupAnalyser() override;
    // The host's bypass switch. The tape module's "bypass" is set when bypassed (1 = Bypass), so
    // the host's "on" writes 1 and "off" writes 0; the core's own form writes the parameter as an
    // "active" switch, which would bypass the tape when the host switches bypass off. Without a
    // bypass parameter the core's form runs. any host thread.
    void setBypass(bool on) override;
    // core's timer thread: the idle ticks of "Marlo" and "MarloTest1"; the elapsed time is unused.
    void onIdle(float elapsedMs) override;
};
