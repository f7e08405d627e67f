#include "Presets/PX_Exception.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

PX_Exception::PX_Exception(std::string text) : message(std::move(text)) {}

PX_Exception::PX_Exception(const PX_Exception& other) : std::exception(), message(other.message) {}

PX_Exception& PX_Exception::operator=(const PX_Exception& other) {
    message = other.message;
    return *this;
}

PX_Exception::~PX_Exception() = default;

const char* PX_Exception::what() const noexcept {
    return message.c_str();
}

namespace {

// One attempt after another from copies of `arguments`, which stays unwalked for the caller.
std::string formatFromList(const char* format, va_list arguments) {
    // A first guess of twice the format's length plus 50, grown until the result fits. A list
    // that vsnprintf has walked cannot be walked again, so every attempt takes its own copy.
    std::size_t n = 2 * std::strlen(format) + 50;
    std::string work;
    for (;;) {
        work.resize(n);
        va_list attempt;
        va_copy(attempt, arguments);
        const int r = std::vsnprintf(work.data(), n, format, attempt);
        va_end(attempt);
        if (r >= 0 && static_cast<std::size_t>(r) < n) {
            work.resize(static_cast<std::size_t>(r));
            return work;
        }
        // A negative answer asks for more room; past INT_MAX characters no room helps.
        if (r < 0 && n > static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
        n = r < 0 ? 2 * n : static_cast<std::size_t>(r) + 1;
    }
}

} // namespace

std::string formatString(const char* format, ...) {
    if (!format) return std::string();
    va_list arguments;
    va_start(arguments, format);
    try {
        std::string text = formatFromList(format, arguments);
        va_end(arguments);
        return text;
    } catch (...) {
        va_end(arguments);
        throw;
    }
}
