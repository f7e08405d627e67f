// The registry of the self-check cases: every case joins the runner's master suite during the
// module's static initialisation, in the fixed order of the registry's table (not the order of
// the link or of the units' initialisers). The entry reads `casesRegistered`, which pulls the
// registry, and with it every case unit, into a module that links the self-check library.
#pragma once

namespace PX_SelfCheck {

extern const bool casesRegistered; // true once the cases are in the master suite

} // namespace PX_SelfCheck
