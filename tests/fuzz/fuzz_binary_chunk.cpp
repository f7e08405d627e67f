// Fuzz target of the checksummed chunk text (decodeBinaryChunk): the input is read as a chunk text,
// and its bytes also go through encode and decode. Properties: counting (no output) and writing
// agree; a decoded chunk encodes to a text that decodes to the same bytes; decode(encode(x)) = x;
// a too small output is refused without a byte written beyond it.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_Files/PX_BinaryChunk.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kName = "binary_chunk";
constexpr int kMaxBytes = 1 << 14;

void roundTrip(const uint8_t* bytes, int length, const char* what) {
    const std::string encoded = encodeBinaryChunk(bytes, length);
    FuzzSupport::check(static_cast<int>(encoded.size()) <= binaryChunkTextSize(length), kName,
                       "the text fits the size binaryChunkTextSize announces");
    // Exactly as large as the data: a write beyond it is a heap overflow. The form of zero bytes
    // needs a maximum of 1: with 0 the check before its first token refuses it, by design.
    const int bound = length > 0 ? length : 1;
    std::vector<uint8_t> back(static_cast<std::size_t>(bound));
    int produced = -1;
    const bool ok = decodeBinaryChunk(back.data(), encoded.c_str(), bound, &produced);
    FuzzSupport::check(ok && produced == length, kName, what);
    FuzzSupport::check(length == 0 || std::memcmp(back.data(), bytes, static_cast<std::size_t>(length)) == 0,
                       kName, what);
}

} // namespace

PX_FUZZ_TARGET(binary_chunk) {
    FuzzSupport::prepareProcess();
    const std::string text = FuzzSupport::textOf(data, size);

    int counted = -1;
    const bool countedOk = decodeBinaryChunk(nullptr, text.c_str(), kMaxBytes, &counted);
    // Left uninitialised: only the bytes the decoder reports are read.
    const std::unique_ptr<uint8_t[]> output(new uint8_t[kMaxBytes]);
    int produced = -1;
    const bool ok = decodeBinaryChunk(output.get(), text.c_str(), kMaxBytes, &produced);
    FuzzSupport::check(countedOk == ok && counted == produced, kName, "counting and writing agree");
    FuzzSupport::check(produced >= 0 && produced <= kMaxBytes, kName,
                       "the decoded size stays within the bound");
    if (ok) {
        roundTrip(output.get(), produced, "a decoded chunk survives encode and decode");
        if (produced > 0) {
            std::vector<uint8_t> small(static_cast<std::size_t>(produced - 1));
            int cut = -1;
            FuzzSupport::check(!decodeBinaryChunk(small.data(), text.c_str(), produced - 1, &cut), kName,
                               "a chunk larger than the bound is refused");
            FuzzSupport::check(cut >= 0 && cut <= produced - 1, kName,
                               "a refused chunk stays within the bound");
        }
    }

    if (size <= static_cast<size_t>(kMaxBytes))
        roundTrip(data, static_cast<int>(size), "decode(encode(x)) = x");
    return 0;
}
