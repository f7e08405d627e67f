// The control base's block write for complex and text parameters (PX_ViewControl::writeParameterBlock).
#include "PX_View/core/PX_ViewControl.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Blocks above this size are refused (no complex parameter of the product comes near it).
constexpr float kMaxBlockBytes = 16.0f * 1024.0f * 1024.0f;
constexpr uint32_t kTextType = 0x604;
} // namespace

bool PX_ViewControl::writeParameterBlock(int port, const void* data, int length) {
    const PX_ControlPort* target = getPort(port);
    const ParameterInfo* info = target ? target->parameter : nullptr;
    PX_View_Interface* provider = getProvider();
    // Only a complex parameter is written, and only when a provider exists, the block pointer is
    // non-null and the length is not negative; in every other case the call returns false and
    // nothing is sent.
    if (!info || !provider || info->getKind() != k_complex || !data || length < 0) return false;
    // The test is written negated so that a NaN maxValue is refused as well, because every
    // comparison with NaN is false.
    if (!(info->maxValue >= 0.0f && info->maxValue <= kMaxBlockBytes)) {
        PX_STD::print("PX_ViewControl::writeParameterBlock: %s declares %f bytes", info->longName,
                      static_cast<double>(info->maxValue));
        return false;
    }
    const auto size = static_cast<std::size_t>(info->maxValue);
    // The buffer holds the declared size rounded up to whole floats, plus one more float, all
    // zeroed. For example, a size of 10 gives (10 + 3) / 4 + 1 = 4 floats, which is 16 bytes.
    std::vector<float> block((size + sizeof(float) - 1) / sizeof(float) + 1, 0.0f);
    auto* bytes = reinterpret_cast<unsigned char*>(block.data());
    // For parameters whose type is not kTextType, the provider's current value is copied in first.
    // A shorter incoming block then overwrites only the leading bytes. Text blocks start from
    // zeros instead.
    if (info->type != kTextType)
        if (const float* last = provider->getParameterValueAddress(info->ParamID))
            std::memcpy(bytes, last, size);
    // At most the declared size is copied, so a longer input block is cut at maxValue bytes.
    std::memcpy(bytes, data, std::min(size, static_cast<std::size_t>(length)));
    provider->view_setParameter(info->ParamID, block.data());
    return true;
}
