// Writes a drawing context's pixels as a PNG file (8-bit RGBA, colour un-premultiplied), so that
// what the renderer drew can be looked at and compared outside the program. editor thread or
// tests; may block on the disk.
#pragma once

class PX_Context;

namespace PX_ContextPng {

// Answers false, with a log line, when the context has no pixels or the file cannot be written.
bool write(PX_Context& context, const char* path);

} // namespace PX_ContextPng
