// The empty case: it runs and checks nothing.
#include "SelfCheck/SelfCheck_Case.h"

PX_SELFCHECK_CASE(fft) {}
