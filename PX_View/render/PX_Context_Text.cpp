// Text layout of PX_Context: shortening a text to a width and wrapping a text into a rectangle.
// Both measure and draw through the subclass's getTextWidth and drawText.
#include "PX_View/render/PX_Context.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstring>

namespace {

// One line collects at most 127 bytes; a longer run without breaks is cut there, and collected
// keeps one more byte for the terminator.
constexpr int32_t kMaxLineBytes = 127;
// Caps the lines of one call; reaching it logs and stops drawing.
constexpr int32_t kMaxLines = 2000;

// Zero, CR, LF and space end a word, and the line's width is checked only at these points.
bool isBreak(char c) {
    return c == 0 || c == '\n' || c == '\r' || c == ' ';
}

} // namespace

// Keeps the text whole when it is no wider than maxWidth plus 8. Otherwise it keeps a share of
// bytes in proportion to maxWidth / (w - 8); for example, 40 bytes at w 208 with maxWidth 100 give
// trunc(40 * 100 / 200) = 20 bytes, passed to abbreviate. The answer lives in textBuffer, so the
// next call overwrites it.
const char* PX_Context::fitText(const char* text, float maxWidth) {
    if (!text) text = "";
    constexpr int32_t kLimit = kTextBufferSize - 1;
    const float w = getTextWidth(text);
    const size_t length = std::strlen(text);
    if (maxWidth >= w - 8.0f) {
        if (length > static_cast<size_t>(kLimit)) logLimitOnce(kTextCut, "fitText keeps the first 255 bytes");
        PX_STD::StrncpyWhole(textBuffer, text, kTextBufferSize);
    } else {
        const double n = std::trunc(static_cast<double>(length) * (maxWidth / (w - 8.0f)));
        textBuffer[0] = 0;
        // A share below one byte leaves the empty text set above.
        if (n >= 1.0) {
            if (n > kLimit) logLimitOnce(kTextCut, "fitText keeps the first 255 bytes");
            PX_STD::abbreviate(textBuffer, text, n > kLimit ? kLimit : static_cast<int>(n));
        }
    }
    const size_t kept = std::strlen(textBuffer);
    // Zeroes the rest of the buffer, so no bytes of a longer earlier text remain behind the
    // terminator.
    std::memset(textBuffer + kept, 0, sizeof(textBuffer) - kept);
    return textBuffer;
}

float PX_Context::drawTextBlock(const char* text, const PX_Rect& rect, int32_t alignment, float lineHeight) {
    // Lines continue while their top is above half a line before the rect's bottom. With y 0, h 50
    // and lineHeight 20, bottom is 40: lines at 0 and 20 are drawn, the one at 40 is counted but
    // not drawn, and the block answers 60.
    const float bottom = rect.y + rect.h - lineHeight * 0.5f;
    PX_Rect line{rect.x, rect.y, rect.w, lineHeight};
    float total = 0.0f;
    // Every exit from the loop is a break, so popClip below always restores the clip pushed here.
    pushClip();
    clipRect(rect);
    const char* p = text ? text : "";
    for (int32_t lines = 0; *p; ++lines) {
        if (lines == kMaxLines) {
            PX_STD::print("lots of iterations...");
            break;
        }
        char collected[kMaxLineBytes + 1];
        int32_t length = 0;
        int32_t lastBlank = -1;
        const char* afterLastBlank = nullptr;
        const char* const start = p;
        bool textEnds = false;
        while (length < kMaxLineBytes) {
            const char c = *p;
            if (!isBreak(c)) {
                collected[length++] = c;
                ++p;
                continue;
            }
            collected[length] = 0;
            // A word is added whole before the width is checked; dividing by getScale compares the
            // measured width with rect.w in unscaled units.
            if (getTextWidth(collected) / getScale() > rect.w) {
                // Too wide: back to the last blank when there is one; a single long word stays
                // whole and the text goes on at the break.
                if (lastBlank >= 0) {
                    // Drops the last blank and the word after it, and resumes reading right after
                    // that blank.
                    length = lastBlank;
                    p = afterLastBlank;
                }
                break;
            }
            // A CR LF or LF CR pair ends one line, not two; reading p[1] stays in the text because
            // c is not zero.
            if ((c == '\r' && p[1] == '\n') || (c == '\n' && p[1] == '\r')) {
                p += 2;
                break;
            }
            if (c == '\r' || c == '\n') {
                ++p;
                break;
            }
            if (c == ' ') {
                lastBlank = length;
                collected[length++] = ' ';
                afterLastBlank = ++p;
                continue;
            }
            // Only the terminating zero reaches here, so this is the last line.
            textEnds = true;
            break;
        }
        collected[length] = 0;
        // A pass that consumed nothing would start at the same place again, so the loop ends.
        if (p == start) break;
        if (line.y < bottom) drawText(collected, line, alignment, false);
        line.y += lineHeight;
        total += lineHeight;
        if (line.y > bottom || textEnds) break;
    }
    popClip();
    return total;
}
