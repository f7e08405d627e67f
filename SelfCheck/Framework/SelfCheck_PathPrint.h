// How the runner writes a path in a failed equality check: by its text (as stored, with
// backslashes). Leaves the path's own narrow copy (c_str) alone.
#pragma once

#include "PX_Files/PX_FilePath.h"

#include <ostream>

inline std::ostream& boost_test_print_type(std::ostream& out, const PX_FilePath& path) {
    return out << path.toUtf8();
}
