// The version number of the process record.
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "SelfCheck/SelfCheck_Case.h"

PX_SELFCHECK_CASE(PX_ProcessDescription_Version) {
    PX_ProcessDescription pd = PX_ProcessDescription();
    BOOST_CHECK_EQUAL(pd.getVersion(), 0x00020406);
}
