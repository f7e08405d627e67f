// The controller side of PX_VST3_Processor, the state and the process entry: until they are built,
// the host sees a plug-in without parameters, programs or state that leaves its buffers alone.
#include "PX_VST3_Processor.h"

namespace PX_VST3 {

// Answers kNotImplemented without reading the stream, so a host restore changes nothing here.
tresult PX_VST3_Processor::setState(IBStream*) {
    return kNotImplemented;
}

tresult PX_VST3_Processor::getState(IBStream*) {
    return kNotImplemented;
}

// Succeeds without touching ProcessData, so the host's buffers come back exactly as it passed
// them.
tresult PX_VST3_Processor::process(ProcessData&) {
    return kResultOk;
}

tresult PX_VST3_Processor::setComponentState(IBStream*) {
    return kResultOk;
}

// No parameters are reported; every lookup by index, ID or string below refuses with
// kInvalidArgument.
int32_t PX_VST3_Processor::getParameterCount() {
    return 0;
}

tresult PX_VST3_Processor::getParameterInfo(int32_t, ParameterInfo&) {
    return kInvalidArgument;
}

tresult PX_VST3_Processor::getParamStringByValue(ParamID, ParamValue, String128) {
    return kInvalidArgument;
}

tresult PX_VST3_Processor::getParamValueByString(ParamID, TChar*, ParamValue&) {
    return kInvalidArgument;
}

// Normalized and plain values are the same in both directions: 0.25 comes back as 0.25.
ParamValue PX_VST3_Processor::normalizedParamToPlain(ParamID, ParamValue value) {
    return value;
}

ParamValue PX_VST3_Processor::plainParamToNormalized(ParamID, ParamValue value) {
    return value;
}

ParamValue PX_VST3_Processor::getParamNormalized(ParamID) {
    return 0.0;
}

tresult PX_VST3_Processor::setParamNormalized(ParamID, ParamValue) {
    return kResultOk;
}

// The new handler gets its reference before the exchange and the displaced one is released after
// it, so setting the same handler again leaves its count unchanged; passing null drops the held
// handler and leaves none.
tresult PX_VST3_Processor::setComponentHandler(IComponentHandler* handler) {
    if (handler) handler->addRef();
    if (IComponentHandler* old = componentHandler.exchange(handler)) old->release();
    return kResultOk;
}

IPlugView* PX_VST3_Processor::createView(FIDString) {
    return nullptr;
}

tresult PX_VST3_Processor::getMidiControllerAssignment(int32_t, int16_t, CtrlNumber, ParamID&) {
    return kResultFalse;
}

// One unit is counted, though getUnitInfo refuses every index for it.
int32_t PX_VST3_Processor::getUnitCount() {
    return 1;
}

tresult PX_VST3_Processor::getUnitInfo(int32_t, UnitInfo&) {
    return kInvalidArgument;
}

int32_t PX_VST3_Processor::getProgramListCount() {
    return 0;
}

tresult PX_VST3_Processor::getProgramListInfo(int32_t, ProgramListInfo&) {
    return kInvalidArgument;
}

tresult PX_VST3_Processor::getProgramName(ProgramListID, int32_t, String128) {
    return kInvalidArgument;
}

tresult PX_VST3_Processor::getProgramInfo(ProgramListID, int32_t, const char*, String128) {
    return kNotImplemented;
}

tresult PX_VST3_Processor::hasProgramPitchNames(ProgramListID, int32_t) {
    return kNotImplemented;
}

tresult PX_VST3_Processor::getProgramPitchName(ProgramListID, int32_t, int16_t, String128) {
    return kNotImplemented;
}

// Only unit 0 can be selected; any other ID is refused.
tresult PX_VST3_Processor::selectUnit(UnitID id) {
    return id == 0 ? kResultOk : kInvalidArgument;
}

// Every bus of every type and direction maps to unit 0.
tresult PX_VST3_Processor::getUnitByBus(MediaType, BusDirection, int32_t, int32_t, UnitID& unitId) {
    unitId = 0;
    return kResultOk;
}

tresult PX_VST3_Processor::setUnitProgramData(int32_t, int32_t, IBStream*) {
    return kNotImplemented;
}

} // namespace PX_VST3
