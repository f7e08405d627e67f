/*
 * Turns raw CPUID answers into a PX_CpuInfo record. getCpuInfo queries leaves 0 and 1, plus
 * 0x80000001 when the processor has it, and hands the registers to decodeCpuInfo. decodeCpuInfo
 * sets a bit for each reported MMX, SSE, SSE2 and 3DNow! flag and asks the platform layer whether
 * the operating system runs MMX, SSE and SSE2. It also derives the display family and model from
 * the signature. The model name comes from a fixed vendor, family and model table.
 */
#include "PlexarFrame/runtime/PX_CpuInfo.h"

#include "platform/PX_Cpu.h"

#include <algorithm>
#include <cstring>

namespace {

bool isVendor(const char* vendor, const char* known) {
    // Compares only the 12 vendor characters.
    return vendor && std::strncmp(vendor, known, 12) == 0;
}

const char* modelName(int32_t family, int32_t model, const char* vendor) {
    if (isVendor(vendor, "AuthenticAMD")) {
        if (family == 4) return "AMD Am486";
        if (family == 5) {
            if (model >= 0 && model <= 3) return "AMD K5";
            if (model == 6 || model == 7) return "AMD K6";
            if (model == 8) return "AMD K6-2";
            if (model >= 9 && model <= 15) return "AMD K6-3";
        }
        if (family == 6) return "AMD ATHLON";
    } else if (isVendor(vendor, "GenuineIntel")) {
        if (family == 4) {
            switch (model) {
            case 0:
            case 1:
                return "INTEL 486DX";
            case 2:
                return "INTEL 486SX";
            case 3:
                return "INTEL 486DX2";
            case 4:
                return "INTEL 486SL";
            case 5:
                return "INTEL 486SX2";
            case 7:
                return "INTEL 486DX2E";
            case 8:
                return "INTEL 486DX4";
            default:
                break;
            }
        } else if (family == 5) {
            if (model >= 1 && model <= 3) return "INTEL Pentium";
            if (model == 4) return "INTEL Pentium-MMX";
        } else if (family == 6) {
            switch (model) {
            case 1:
                return "INTEL Pentium-Pro";
            case 3:
            case 5:
                return "INTEL Pentium-II";
            case 6:
                return "INTEL Celeron";
            case 7:
            case 8:
            case 10:
                return "INTEL Pentium-III";
            default:
                break;
            }
        } else if (family == 15 && model == 0) {
            return "INTEL Pentium-4";
        }
    } else if (isVendor(vendor, "CyrixInstead")) {
        return "Cyrix";
    } else if (isVendor(vendor, "CentaurHauls")) {
        return "Centaur";
    }
    return "Unknown";
}

} // namespace

bool hasCpuid() {
    return PX_Platform::hasCpuid();
}

bool osSupports(int32_t extensionBit) {
    return PX_Platform::cpuExtensionRuns(extensionBit);
}

void getCpuModelName(int32_t family, int32_t model, const char* vendor, char* name, int nameSize) {
    if (!name || nameSize <= 0) return;
    const char* text = modelName(family, model, vendor);
    // Copies at most nameSize - 1 bytes, so nameSize 5 turns "AMD K6-2" into "AMD ".
    const std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(nameSize - 1));
    std::memcpy(name, text, length);
    name[length] = 0;
}

int32_t decodeCpuInfo(const char* vendor12, uint32_t signature, uint32_t featureFlags, uint32_t extendedFlags,
                      PX_CpuInfo* info) {
    int32_t features = 0;
    int32_t osSupport = 0;
    // Bits 23, 25 and 26 of leaf 1's EDX are the MMX, SSE and SSE2 flags; each is recorded as a
    // feature and, separately, as supported when the platform says the operating system runs it.
    if (featureFlags & (1u << 23)) {
        features |= kCpuMMX;
        if (osSupports(kCpuMMX)) osSupport |= kCpuMMX;
    }
    if (extendedFlags & (1u << 31)) {
        features |= kCpu3DNow;
        // 3DNow! counts as running under the operating system as soon as the processor reports it;
        // the platform is not asked.
        osSupport |= kCpu3DNow;
    }
    if (featureFlags & (1u << 25)) {
        features |= kCpuSSE;
        if (osSupports(kCpuSSE)) osSupport |= kCpuSSE;
    }
    if (featureFlags & (1u << 26)) {
        features |= kCpuSSE2;
        if (osSupports(kCpuSSE2)) osSupport |= kCpuSSE2;
    }

    if (info) {
        // The record is zeroed first, so with a null vendor the vendor text is empty and the model
        // name becomes "Unknown".
        std::memset(info, 0, sizeof *info);
        info->osSupport = osSupport;
        info->features = features;
        // The display family and model as the processor makers define them: the extended
        // family adds to a base family of 15, the extended model supplies the high nibble of
        // the model for families 6 and 15 (without it every later processor of family 6 would
        // be named after a model of the 1990s).
        const int32_t baseFamily = static_cast<int32_t>((signature >> 8) & 0xF);
        const int32_t extendedFamily = static_cast<int32_t>((signature >> 20) & 0xFF);
        const int32_t baseModel = static_cast<int32_t>((signature >> 4) & 0xF);
        const int32_t extendedModel = static_cast<int32_t>((signature >> 16) & 0xF);
        // Signature 0x000306A9 gives base family 6, base model 0xA and extended model 3, so model
        // 0x3A (58) and stepping 9; modelName has no Intel entry for 58 and answers "Unknown".
        // Signature 0x00800F11 gives base family 15 plus extended family 8, so family 23, with
        // model 1.
        info->family = baseFamily == 15 ? baseFamily + extendedFamily : baseFamily;
        info->model = (baseFamily == 6 || baseFamily == 15) ? baseModel + (extendedModel << 4) : baseModel;
        info->stepping = static_cast<int32_t>(signature & 0xF);
        if (vendor12) std::memcpy(info->vendor, vendor12, 12);
        info->vendor[12] = 0;
        // The template overload passes the array size 30, so names keep at most 29 bytes.
        getCpuModelName(info->family, info->model, info->vendor, info->modelName);
        info->checks = kCpuMMX | kCpuSSE | kCpuSSE2 | kCpu3DNow;
    }
    return features;
}

int32_t getCpuInfo(PX_CpuInfo* info) {
    // Without CPUID, 0 is returned and the record is left as it was.
    if (!PX_Platform::hasCpuid()) return 0;
    PX_Platform::CpuidRegisters leaf0{}, leaf1{}, extended{};
    PX_Platform::cpuid(0, leaf0);
    PX_Platform::cpuid(1, leaf1);
    uint32_t extendedFlags = 0;
    // Leaf 0x80000000 answers the highest extended leaf in EAX. Only when its top bit is set is
    // leaf 0x80000001 read; otherwise extendedFlags stays 0 and 3DNow! is never reported.
    if (PX_Platform::cpuid(0x80000000u, extended) && (extended.eax & 0x80000000u)) {
        PX_Platform::CpuidRegisters leaf81{};
        if (PX_Platform::cpuid(0x80000001u, leaf81)) extendedFlags = leaf81.edx;
    }
    // The vendor text is EBX, EDX, ECX in that order, 12 bytes without a terminator; decodeCpuInfo
    // copies exactly 12.
    char vendor[12];
    std::memcpy(vendor + 0, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    return decodeCpuInfo(vendor, leaf1.eax, leaf1.edx, extendedFlags, info);
}
