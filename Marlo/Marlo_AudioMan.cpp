#include "Marlo/Marlo_AudioMan.h"

#include "Marlo/PX_Marlo.h"
#include "Marlo/PX_Midi4FX.h"
#include "ObjectLibrary/PX_ModuleInsp.h"
#include "PlexarFrame/core/PX_GroupController.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstring>

namespace {

void copyName(char (&dst)[PX_PluginInfo::kNameSize], const char* text) {
    std::strncpy(dst, text, sizeof(dst) - 1);
    dst[sizeof(dst) - 1] = 0;
}

} // namespace

const Marlo_AudioMan::ValueFormatter Marlo_AudioMan::kValueFormatters[kNumValueFormatters] = {
    {"vintage_modern", "Vintage", "Modern"},
    {"in_out", "In", "Out"},
    {"trigger", "", "trigger"},
};

Marlo_AudioMan::Marlo_AudioMan(uint32_t pluginID) : PX_AudioMan(nullptr, 16, 0) {
    selectPluginDefinition(pluginID);
    copyName(pluginInfo.productName, "Marlo");
    copyName(pluginInfo.componentName, "Marlo");
    copyName(pluginInfo.makerName, "navo");
    pluginInfo.version = kVersion;
    PX_STD::Sprintf(pluginInfo.pluginName, "Marlo %s", getVersionText());
    createFilesystem();
    // The editor's controls registrar receives the formatters through registerValueToStrings from
    // its initialisation callback, which the editor library installs (PX_ProductFormatters).
}

Marlo_AudioMan::~Marlo_AudioMan() {
    // No timer tick may reach the instance once its destruction has begun.
    stopCallbacks();
    // The controller leaves its group before the core tears the module tree down, so that no
    // write forwarded from another instance reaches a half-destroyed one.
    if (PX_GroupController* group = dynamic_cast<PX_GroupController*>(parameterTarget)) group->detach();
}

const char* Marlo_AudioMan::getVersionText() {
    // Written once, by the first caller on any thread, and only read afterwards.
    struct VersionText {
        char text[16] = {};
        VersionText() {
            PX_STD::Sprintf(text, "%d.%d.%d", static_cast<int>((kVersion >> 16) & 0xff),
                            static_cast<int>((kVersion >> 8) & 0xff), static_cast<int>(kVersion & 0xff));
        }
    };
    static const VersionText version;
    return version.text;
}

int32_t Marlo_AudioMan::registerValueToStrings(void* registrar, RegisterFormatter add) {
    if (!add) return 0;
    int32_t taken = 0;
    for (const ValueFormatter& formatter : kValueFormatters)
        if (add(registrar, formatter)) ++taken;
    return taken;
}

void Marlo_AudioMan::createModules() {
    // Parameter writes reach the manager through the group controller from now on.
    if (paraMan) {
        PX_GroupController* group = new PX_GroupController(this, "GC1: GroupCont1");
        paraMan->addChild(group);
        group->setHost(host);
        setGroupController(group);
    } else {
        PX_STD::print("Marlo_AudioMan: no parameter manager for the group controller");
    }

    addModule(new PX_Midi4FX(this, "Midi: MidiManager", 8, 0));

    PX_Marlo* tape = new PX_Marlo(this, "Marlo: Marlo");
    tape->setReference(false);
    addModule(tape);

    PX_ModuleInspector* inspector = new PX_ModuleInspector(this, "Insp1: Inspector1");
    addModule(inspector);

    PX_Marlo* reference = new PX_Marlo(this, "CMT1: MarloTest1");
    reference->setReference(true);
    inspector->addChild(reference);
    reference->setHost(host);

    inspector->addTestObject("Tape", tape, reference);
}

void Marlo_AudioMan::setupAnalyser() {
    setBypassParameter("bypass");
    hideModuleParameters("CMT1");

    ParameterInfo* output = findParameterObject("main", "CcOp");
    if (!output) {
        PX_STD::print("AnalyserAudioMan: Couldn't find Output Parameter");
        return;
    }
    output->flags = 0;
    output->minValue = 100.0f;
    output->defaultValue = 100.0f;

    ParameterInfo* mode = findParameterObject("Insp1", "Mode");
    if (!mode) {
        PX_STD::print("AnalyserAudioMan: Couldn't find Inspector Mode Parameter");
        return;
    }
    mode->minValue = 1.0f;
    mode->defaultValue = 1.0f;
}

void Marlo_AudioMan::setBypass(bool on) {
    if (!bypassParameter) {
        PX_AudioMan::setBypass(on);
        return;
    }
    if ((bypassState != 0) == on) return;
    bypassState = on ? 1 : 0;
    setParameterValue(bypassParameter->ParamID, on ? 1.0f : 0.0f, false);
}

void Marlo_AudioMan::onIdle(float) {
    if (PX_Marlo* tape = dynamic_cast<PX_Marlo*>(findModule("Marlo"))) tape->idleTick();
    if (PX_Marlo* reference = dynamic_cast<PX_Marlo*>(findModule("MarloTest1"))) reference->idleTick();
}
