#include "PX_Files/PX_TuneFile.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxLineLength = 511;
constexpr float kCentsToSemitones = 0.01f;
constexpr float kHighestPitch = 150.0f;

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// The scanner counts a "%f" conversion even when no digit stands there (and stores 0), so a value
// such as "abc" would silently tune the note to pitch 0. Only a text that starts like a number is
// taken as a value.
bool startsWithNumber(const char* p) {
    if (*p == '-') ++p;
    if (*p == '.' || *p == ',') ++p;
    return *p >= '0' && *p <= '9';
}

} // namespace

PX_TuneFile::PX_TuneFile() {
    reset();
}

PX_TuneFile::PX_TuneFile(const char* extension, const char* content) {
    reset();
    parse(extension, content);
}

void PX_TuneFile::reset() {
    for (int n = 0; n < kNumNotes; ++n) pitches_[n] = static_cast<float>(n);
}

bool PX_TuneFile::isExtensionSupported(const char* extension) {
    if (extension == nullptr) return false;
    const char* EXT = extension;
    PX_ASSERT(PX_STD::Strlen(EXT) < 16);
    if (*EXT == '.') ++EXT;
    char lower[16];
    PX_STD::toLower(lower, EXT);
    return PX_STD::Strcmp(lower, "tun") == 0;
}

void PX_TuneFile::parse(const char* extension, const char* content) {
    PX_ASSERT(content != NULL);
    PX_ASSERT(extension != NULL);
    PX_ASSERT(isExtensionSupported(extension));

    if (const char* section = PX_STD::Find(content, "[Tuning]", true)) readSection(section);
    if (const char* section = PX_STD::Find(content, "[Exact Tuning]", true)) readSection(section);
}

void PX_TuneFile::readSection(const char* section) {
    const char* p = section;
    while (*p != 0) {
        // A CR LF pair ends one line and then an empty one, which reads as nothing.
        char line[kMaxLineLength + 1];
        int length = 0;
        while (*p != 0 && *p != '\n' && *p != '\r') {
            if (length < kMaxLineLength) line[length++] = *p;
            ++p;
        }
        line[length] = 0;
        if (*p != 0) ++p;

        const char* text = skipBlanks(line);
        if (*text == '[') return;
        if (*text == ';' || *text == 0) continue;
        readLine(text);
    }
}

void PX_TuneFile::readLine(const char* line) {
    int note = -1;
    PX_STD::SScanf(line, "note %d", &note);
    if (note < 0 || note >= kNumNotes) return;

    const char* equals = std::strchr(line, '=');
    if (equals == nullptr) {
        PX_STD::print("tuning line without '=' skipped: %s", line);
        return;
    }
    const char* value = skipBlanks(equals + 1);
    float cents = 0.0f;
    const int found = startsWithNumber(value) ? PX_STD::SScanf(value, "%f", &cents) : 0;
    // Digits beyond the float range scan as an infinite value; such a note keeps its pitch.
    if (found == 1 && !std::isfinite(cents * kCentsToSemitones))
        PX_STD::print("tuning value out of range skipped: %s", line);
    else if (found == 1)
        pitches_[note] = cents * kCentsToSemitones;
    else
        PX_STD::print("bad line! found vars: %d", found);
}

float PX_TuneFile::getPitch(int note) const {
    PX_ASSERT(note >= 0 && note < 128);
    const float pitch = pitches_[note];
    return pitch > kHighestPitch ? kHighestPitch : pitch;
}
