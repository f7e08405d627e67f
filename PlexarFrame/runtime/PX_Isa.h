// PX_Isa: the instruction sets the signal path's hot loops are compiled for. x86_64 guarantees
// SSE2, the level every unit is built for; the loops are compiled once more for AVX2 and for
// AVX-512 (with VL), and each entry picks at run time the highest level the processor and the
// operating system run. Every variant makes the same operations on the same values in the same
// order (the build contracts nothing into fused multiply-adds and allows no fast math), so its
// results are bit for bit the baseline's: the newer encodings give the compiler three-operand
// forms and, with AVX-512, 32 vector registers, not other arithmetic. Any thread, realtime-safe.
#pragma once

#include <cstdint>

enum class PX_Isa : int32_t { Sse2 = 0, Avx2 = 1, Avx512 = 2 };

namespace PX_IsaSelect {
// The highest level this processor and its operating system run (asked once, at load); PX_ISA=sse2
// or PX_ISA=avx2 in the environment holds it at that level.
PX_Isa fastest() noexcept;
// The level the loops run at: the fastest, or a lower one use() asked for.
PX_Isa current() noexcept;
// Runs the loops at `level`, or at the fastest when that is lower: for tests, which compare the
// variants, and benchmarks, which measure one.
void use(PX_Isa level) noexcept;
} // namespace PX_IsaSelect

// The attributes of a variant's entry: compiled for the level, with every call inside it inlined
// (across units where link-time optimisation sees them), so that what it runs is compiled for the
// level too. A call the compiler cannot inline runs the baseline's code, with the same results.
// GCC is also told to keep what it vectorises on its own to 256 bits; clang takes no such word in
// the attribute (only the fuzz targets are built with it).
#define PX_ISA_AVX2 gnu::target("avx2"), gnu::flatten
#if defined(__clang__)
#define PX_ISA_AVX512 gnu::target("avx2,avx512f,avx512vl"), gnu::flatten
#else
#define PX_ISA_AVX512 gnu::target("avx2,avx512f,avx512vl,prefer-vector-width=256"), gnu::flatten
#endif

// Defines the function `name` (return type `ret`, the parenthesised parameter list `params`) to
// run `body` with the parenthesised arguments `args`, compiled for the level in use: `body` is
// an always-inline function, and the macro makes its three variants (nameSse2, nameAvx2,
// nameAvx512, internal to the unit) and the entry that picks one.
#define PX_ISA_DISPATCH(ret, name, body, params, args)                                                       \
    namespace {                                                                                              \
    ret name##Sse2 params {                                                                                  \
        return body args;                                                                                    \
    }                                                                                                        \
    [[PX_ISA_AVX2]] ret name##Avx2 params {                                                                  \
        return body args;                                                                                    \
    }                                                                                                        \
    [[PX_ISA_AVX512]] ret name##Avx512 params {                                                              \
        return body args;                                                                                    \
    }                                                                                                        \
    }                                                                                                        \
    ret name params {                                                                                        \
        switch (PX_IsaSelect::current()) {                                                                   \
        case PX_Isa::Avx512:                                                                                 \
            return name##Avx512 args;                                                                        \
        case PX_Isa::Avx2:                                                                                   \
            return name##Avx2 args;                                                                          \
        default:                                                                                             \
            return name##Sse2 args;                                                                          \
        }                                                                                                    \
    }
