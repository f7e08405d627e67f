/*
 * Counts nesting: enter raises count, and leave lowers it and reports whether the scope is still
 * open.
 */
#include "PlexarFrame/script/ExpScope.h"

uint8_t ExpScope::getStateByte() {
    return stateByte;
}

int32_t ExpScope::enter() {
    ++count;
    return 1;
}

bool ExpScope::leave() {
    --count;
    return count > 0;
}

bool ExpScope::isMarked() {
    return marked != 0;
}
