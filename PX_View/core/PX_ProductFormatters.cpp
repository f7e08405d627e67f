/*
 * Routes the product's formatter table into the editor's control registry. install sets an
 * initialisation callback, and that callback has Marlo_AudioMan::registerValueToStrings call
 * addButtonFormatter once per entry, passing the registry as an untyped pointer.
 */
#include "PX_View/core/PX_ProductFormatters.h"

#include "Marlo/Marlo_AudioMan.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"

namespace {

// Turns one entry into a button formatter with its off and on texts, registers it, and returns the
// registry's answer.
bool addButtonFormatter(void* registrar, const Marlo_AudioMan::ValueFormatter& formatter) {
    return static_cast<PX_View_ControlsRegistrar*>(registrar)->registerValueToStringObject(
        new PX_BtnValueToStringObject(formatter.name, formatter.offText, formatter.onText));
}

void registerProductFormatters(PX_View_ControlsRegistrar* registrar) {
    Marlo_AudioMan::registerValueToStrings(registrar, &addButtonFormatter);
}

} // namespace

void PX_ProductFormatters::install() {
    PX_View_ControlsRegistrar::setInitCallback(&registerProductFormatters);
}
