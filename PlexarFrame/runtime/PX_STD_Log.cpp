// The debug log (print, printv), the float check it uses, and assertions.
// The log is reached from the audio thread as well as from the GUI: it keeps its line on the
// caller's stack, allocates nothing on its normal path (only %S and the first message's set-up
// do), takes no lock, and reports none of its own failures.
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_STD_Engine.h"

#include "platform/PX_Platform.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace PX_STD {

namespace {

// The product's data-folder name; the log file is named after its part before the first '.'.
constexpr const char* kProductDataFolder = "Marlo.data";

constexpr int kMaxMessages = 100000; // messages 0..100000 are written: 100001 in all
constexpr int kPieceThreshold = 251;

std::atomic<int> g_messageCount{0};
std::atomic<bool> g_firstMessage{true};
std::atomic<FILE*> g_logFile{nullptr};
std::atomic<bool> g_breakOnAssert{true};

// The set-up's own notes go to the debug sink, never into the log file.
void note(const char* text) {
    PX_Platform::debugOutput(text);
    PX_Platform::debugOutput(" \n");
}

// First message of the process: use "Marlo.log" on the desktop when the user has put it there.
// The file is never created here; an existing one is emptied.
void setUpLogFile() noexcept {
    try {
        std::string name = kProductDataFolder;
        name = name.substr(0, name.find('.'));
        const std::string path = PX_Platform::desktopFolder() + "/" + name + ".log";
        note(path.c_str());
        if (FILE* probe = std::fopen(path.c_str(), "r")) {
            std::fclose(probe);
            FILE* file = std::fopen(path.c_str(), "w");
            note("deskTopFile found");
            if (file)
                g_logFile.store(file);
            else
                note("deskTopFile write protected");
        } else {
            note("no deskTopFile found");
        }
    } catch (...) {}
}

// The line of one message. Plain characters (and those of %s and %S) are checked after each
// one: a line end or 251 characters emit the piece. Other conversions add their whole text
// first, so a piece can run past 251 by one conversion; the buffer leaves room for that, and
// emits early rather than overflow should conversions follow each other without a check.
class LogLine {
public:
    LogLine() = default;
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    void putChecked(char c) {
        makeRoom(1);
        buffer_[length_++] = c;
        if (c == '\n' || c == '\r' || length_ >= kPieceThreshold) emit();
    }
    void putConverted(const char* text, int n) {
        makeRoom(n);
        std::memcpy(buffer_ + length_, text, static_cast<size_t>(n));
        length_ += n;
    }
    // The rest of the message: into the file with a line end unless it has one, or to the
    // debug sink followed by a separate "\n".
    void finish() {
        buffer_[length_] = 0;
        if (FILE* file = g_logFile.load()) {
            std::fputs(buffer_, file);
            if (length_ > 0 && buffer_[length_ - 1] != '\n') std::fputs("\n", file);
            std::fflush(file);
        } else {
            if (length_ > 0) PX_Platform::debugOutput(buffer_);
            PX_Platform::debugOutput("\n");
        }
        length_ = 0;
    }

private:
    static constexpr int kCapacity = kPieceThreshold + 256;

    void makeRoom(int n) {
        if (length_ + n > kCapacity - 1) emit();
    }
    void emit() {
        buffer_[length_] = 0;
        if (FILE* file = g_logFile.load()) {
            std::fputs(buffer_, file);
            std::fflush(file);
        } else {
            PX_Platform::debugOutput(buffer_);
        }
        length_ = 0;
    }

    char buffer_[kCapacity];
    int length_ = 0;
};

void putFloat(LogLine& line, float classified, double value, int decimals) {
    switch (test_Float(classified, "printfdouble")) {
    case 1:
        line.putConverted("inf", 3);
        break;
    case 2:
        line.putConverted("NaN", 3);
        break;
    default: {
        char text[kFormatFloatMax];
        line.putConverted(text, formatFloat(text, value, decimals));
        break;
    }
    }
}

void putVector(LogLine& line, PX_ArgumentList& list) {
    float lanes[4];
    if (!Engine::takeVector(list, lanes)) {
        line.putConverted("NULL", 4);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (i > 0) line.putConverted(" ", 1);
        switch (test_Float(lanes[i], "logging")) {
        case 1:
            line.putConverted("inf", 3);
            break;
        case 2:
            line.putConverted("NaN", 3);
            break;
        default: {
            char text[kFormatFloatMax];
            line.putConverted(text, formatFloat(text, lanes[i], 2));
            break;
        }
        }
    }
}

// Walks the format into the line; throws "Error in getNext..." when an argument is missing.
void compose(LogLine& line, const char* format, PX_ArgumentList& list) {
    const char* f = format;
    while (*f) {
        if (*f != '%') {
            line.putChecked(*f++);
            continue;
        }
        const char c = f[1];
        if (c == 0) break; // a '%' that ends the format is dropped
        f += 2;
        switch (c) {
        case '%':
            line.putChecked('%');
            break;
        case 'd':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
        case 'M':
        case 'm': {
            char text[Engine::kNumberMax];
            line.putConverted(text, Engine::convertNumber(c, list, text));
            break;
        }
        case 's':
        case 'S': {
            Engine::ArgText text;
            Engine::takeText(list, c == 'S', text);
            if (text.text)
                for (const char* t = text.text; *t; ++t) line.putChecked(*t);
            break;
        }
        case 'f': {
            const double value = list.getNextDouble();
            putFloat(line, Engine::toFloat(value), value, 2);
            break;
        }
        case '.': {
            int decimals = -1;
            const char* after = f + parseSignedInt(f, &decimals);
            if (*after != 'f' || decimals < 0) {
                print("format mismatch error");
                f = after;
                break;
            }
            f = after + 1;
            const double value = list.getNextDouble();
            putFloat(line, Engine::toFloat(value), value, decimals);
            break;
        }
        case 'v':
            putVector(line, list);
            break;
        case 'R':
            // The collector takes no argument for %R, so there is no pointer to show.
            line.putConverted("[NULL]", 6);
            break;
        default:
            break; // no conversion: the character is dropped
        }
    }
}

} // namespace

void printv(const char* format, PX_ArgumentList list) noexcept {
    if (g_messageCount.load(std::memory_order_relaxed) > kMaxMessages) return;
    g_messageCount.fetch_add(1, std::memory_order_relaxed);
    if (g_firstMessage.exchange(false) && !g_logFile.load()) setUpLogFile();
    if (!format) format = "PX_STD::print format NULL";
    LogLine line;
    try {
        compose(line, format, list);
    } catch (...) {
        // A missing argument ends the message with what was composed.
    }
    line.finish();
}

void printLine(const char* text) noexcept {
    if (!text) return;
    std::size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n') --length;
    try {
        const std::string line(text, length);
        print("%s", line.c_str());
    } catch (...) {}
}

void resetLogForTesting() {
    if (FILE* file = g_logFile.exchange(nullptr)) std::fclose(file);
    g_messageCount.store(0);
    g_firstMessage.store(true);
}

int test_Float(float value, const char* checkName) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent == 0xFF) {
        if (mantissa == 0) {
            if (checkName) print("test_Float infinity at check %s", checkName);
            return 1;
        }
        if (checkName) print("test_Float NaN at check %s", checkName);
        return 2;
    }
    if (exponent == 0 && mantissa != 0) print("test_Float denormal at check %s", checkName);
    if (std::fabs(value) > 10000.0f) {
        if (checkName) {
            char text[512];
            std::snprintf(text, sizeof text, "%f - %s", static_cast<double>(value), checkName);
            print("test_Float BIGZAHL at %s", text);
        }
        return 3;
    }
    return 0;
}

//--- assertions ---------------------------------------------------------------------------

void setBreakOnAssert(bool flag) {
    g_breakOnAssert.store(flag);
}

bool getBreakOnAssert() {
    return g_breakOnAssert.load();
}

void assertFailed(const char* message) {
    if (!message) message = "Assert failed";
    print("%s", message);
    // Without a debugger a break would end the host process: the process goes on instead.
    if (g_breakOnAssert.load() && PX_Platform::debuggerAttached()) PX_Platform::debugBreak();
    throw message;
}

} // namespace PX_STD
