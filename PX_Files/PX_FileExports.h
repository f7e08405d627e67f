// Plain C entry points of the library from the file layer: two logging entries and a shortcut
// resolver. Each catches everything it could raise, so nothing is thrown across to the caller.
// The calling thread owns the resolver's static buffers (one caller at a time).
#pragma once

#define PX_EXPORT extern "C" __attribute__((visibility("default")))

// Logs "HELLO WORLD!".
PX_EXPORT void Function1();
// Logs "Log: " and the UTF-16 text; a null text is an assertion, logged and swallowed here.
PX_EXPORT void Function2(const char16_t* text);
// Resolves the shortcut (a symbolic link NAME.lnk) at the UTF-16 path; answers a static 260-byte
// buffer with the target's path (framework form), empty when anything fails.
PX_EXPORT const char* resolveShortcut(const char16_t* path);
