#include "PX_String.h"

#include <cstring>

int PX_String::toMultiByte(char* buffer, int size, int start) const {
    std::memset(buffer, 0, static_cast<size_t>(size) + 1);
    std::string part = text_.substr(static_cast<size_t>(start));
    if (static_cast<int>(part.size()) + 1 > size) return 0;
    std::memcpy(buffer, part.data(), part.size());
    return static_cast<int>(part.size()) + 1;
}
