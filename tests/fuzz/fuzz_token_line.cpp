// Fuzz target of the configuration and skin line reader (tokenizeLine): the input is a text of
// exactly its length, not zero-terminated, read line by line. Properties: every call advances the
// position and stays within the text; tokens lie inside the record, zero-terminated; a copy of the
// record holds the same tokens.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_Files/PX_TokenLine.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kName = "token_line";

bool tokenInside(const PX_TokenLine& line, const char* token) {
    if (token < line.text || token >= line.text + PX_TokenLine::kTextSize) return false;
    return std::memchr(token, 0, static_cast<std::size_t>(line.text + PX_TokenLine::kTextSize - token)) !=
           nullptr;
}

} // namespace

PX_FUZZ_TARGET(token_line) {
    FuzzSupport::prepareProcess();
    if (size > 1u << 20) return 0;
    // The reader is bounded by the length alone: a heap copy of exactly the input's bytes.
    std::vector<char> text(data, data + size);
    const int32_t length = static_cast<int32_t>(size);
    int32_t position = 0;
    PX_TokenLine line;
    while (position < length) {
        line.reset();
        const int32_t before = position;
        tokenizeLine(position, text.data(), length, line);
        FuzzSupport::check(position > before && position <= length, kName,
                           "each line advances within the text");
        FuzzSupport::check(line.separatorCount >= 0 && line.separatorCount < PX_TokenLine::kMaxTokens, kName,
                           "the token count stays within the record");
        const PX_TokenLine copy(line);
        for (int i = 0; i <= line.separatorCount; ++i) {
            const char* token = line.token(i);
            if (*token == 0 && token != line.tokens[i]) continue; // an unused start reads as ""
            FuzzSupport::check(tokenInside(line, token), kName, "tokens lie inside the record");
            FuzzSupport::check(std::strcmp(copy.token(i), token) == 0, kName, "a copy holds the same tokens");
        }
    }
    return 0;
}
