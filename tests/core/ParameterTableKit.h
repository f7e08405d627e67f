// The parameter table a manager builds from its module chain, for the test managers of the core
// tests: every module below `m` (its followers and, depth first, their children) gets its first
// parameter index, and each described parameter a row numbered in walk order with its owner beside it.
#pragma once

#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstdint>
#include <vector>

namespace CoreTest {

inline void collectParameters(PX_AudioObject* m, std::vector<ParameterInfo>& table,
                              std::vector<PX_AudioObject*>& owners) {
    for (; m; m = m->nextModule()) {
        m->setFirstParameterIndex(static_cast<int32_t>(table.size()));
        for (int32_t i = 0; i < m->getNumParameters(false); ++i) {
            ParameterInfo info;
            if (!m->copyParameterInfo(i, &info)) continue;
            info.ParamID = static_cast<int32_t>(table.size());
            table.push_back(info);
            owners.push_back(m);
        }
        collectParameters(m->firstChildModule(), table, owners);
    }
}

} // namespace CoreTest
