// Process-wide objects that instances use are made once and never destroyed: a host may call exit()
// while instances are alive, and static destructors would then pull them away. When the module is
// unloaded they stay allocated, once per load, by design; the leak checker of a sanitizer build is
// told so. Any thread.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

template <typename T>
T& PX_keptForever(T* object) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(object);
#endif
    return *object;
}
