/*
 * Holds the script language's built-in math functions as a fixed table of descriptors, ended by an
 * entry with no handler, and finds a handler's descriptor in that table. Each handler works in
 * place on the machine's temporaries. It reads its arguments from float temporary regB onward
 * (ints from regA onward), writes the result to float temporary regB, and continues with next().
 * The unary and binary templates wrap plain float functions, so each table entry gets its own
 * handler pointer.
 */
#include "PlexarFrame/script/PX_MachineFunction.h"

#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/PX_MachineCompiler.h"

#include <bit>
#include <cmath>

namespace {

// The built-ins work in double precision where the result benefits, and store a float.
template <float (*F)(float)>
void unary(PX_MachineCompiler* m) {
    // The single argument is overwritten by the result, so abs with -2.5 in temporary B leaves 2.5
    // there.
    float& x = m->floatTemps[m->current().regB];
    x = F(x);
    m->next();
}

template <float (*F)(float, float)>
void binary(PX_MachineCompiler* m) {
    const int b = m->current().regB;
    // The second argument sits in the next float temporary. max with 3 in B and 7 in B+1 leaves 7
    // in B and does not change B+1.
    m->floatTemps[b] = F(m->floatTemps[b], m->floatTemps[b + 1]);
    m->next();
}

// log2 and log10 multiply the natural log by these reciprocals, so log2(8) is ln 8 × 1/ln 2 = 3,
// up to rounding.
const double kInvLn2 = 1.0 / std::log(2.0);
const double kInvLn10 = 1.0 / std::log(10.0);

float fnAbs(float x) {
    // Clearing the sign bit gives +0 for -0, and a NaN stays a NaN.
    return std::bit_cast<float>(std::bit_cast<uint32_t>(x) & 0x7fffffffu);
}
float fnAtan(float x) {
    return static_cast<float>(std::atan(static_cast<double>(x)));
}
float fnCos(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
float fnClamp(float x, float limit) {
    // With a non-negative limit this clamps to [-limit, limit]: clamp(5, 2) gives 2 and clamp(-5,
    // 2) gives -2. A NaN x fails both tests and comes back unchanged.
    if (x > limit) x = limit;
    if (x < -limit) x = -limit;
    return x;
}
float fnLn(float x) {
    return static_cast<float>(std::log(static_cast<double>(x)));
}
float fnLog2(float x) {
    return static_cast<float>(std::log(static_cast<double>(x)) * kInvLn2);
}
float fnLog10(float x) {
    return static_cast<float>(std::log(static_cast<double>(x)) * kInvLn10);
}
float fnMax(float x, float y) {
    // Whenever the comparison fails, including when either operand is NaN, y is returned; fnMin
    // behaves the same way.
    return x > y ? x : y;
}
float fnMin(float x, float y) {
    return y > x ? x : y;
}
float fnPow(float x, float y) {
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}
float fnPow2(float x) {
    return static_cast<float>(std::exp2(static_cast<double>(x)));
}
float fnRand(float lo, float hi) {
    return randomFloat(lo, hi);
}
float fnSin(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
float fnSqrt(float x) {
    // Negative inputs give 0 instead of NaN.
    return x < 0.0f ? 0.0f : static_cast<float>(std::sqrt(static_cast<double>(x)));
}
float fnTan(float x) {
    return static_cast<float>(std::tan(static_cast<double>(x)));
}
float fnTanh(float x) {
    return static_cast<float>(std::tanh(static_cast<double>(x)));
}

// Signature "FFIFIIF": floats and ints interleave, each kind taken in order from its own file.
void paramTest(PX_MachineCompiler* m) {
    const int b = m->current().regB;
    const int a = m->current().regA;
    const float* f = m->floatTemps;
    const int32_t* i = m->intTemps;
    // The letters after the result map as F→f[b], I→i[a], F→f[b+1], I→i[a+1], I→i[a+2], F→f[b+2].
    PX_STD::print("paramTest( %.2f, %d, %.2f, %d, %d, %.2f )\n", f[b], i[a], f[b + 1], i[a + 1], i[a + 2],
                  f[b + 2]);
    m->next();
}

// count is the signature length with the result letter included, so "FFF" gives 3. The final "!"
// entry has a null handler, and isBuiltin stops there.
const PX_MachineFunction kBuiltins[PX_MachineFunction::kNumBuiltins + 1] = {
    {0, {"abs", "FF", 2, &unary<fnAbs>, nullptr}},
    {0, {"atan", "FF", 2, &unary<fnAtan>, nullptr}},
    {0, {"cos", "FF", 2, &unary<fnCos>, nullptr}},
    {0, {"clamp", "FFF", 3, &binary<fnClamp>, nullptr}},
    {0, {"ln", "FF", 2, &unary<fnLn>, nullptr}},
    {0, {"log2", "FF", 2, &unary<fnLog2>, nullptr}},
    {0, {"log10", "FF", 2, &unary<fnLog10>, nullptr}},
    {0, {"max", "FFF", 3, &binary<fnMax>, nullptr}},
    {0, {"min", "FFF", 3, &binary<fnMin>, nullptr}},
    {0, {"pow", "FFF", 3, &binary<fnPow>, nullptr}},
    {0, {"pow2", "FF", 2, &unary<fnPow2>, nullptr}},
    {0, {"rand", "FFF", 3, &binary<fnRand>, nullptr}},
    {0, {"sin", "FF", 2, &unary<fnSin>, nullptr}},
    {0, {"sqrt", "FF", 2, &unary<fnSqrt>, nullptr}},
    {0, {"tan", "FF", 2, &unary<fnTan>, nullptr}},
    {0, {"tanh", "FF", 2, &unary<fnTanh>, nullptr}},
    {0, {"paramTest", "FFIFIIF", 7, &paramTest, nullptr}},
    {0, {"!", "", 0, nullptr, nullptr}},
};

} // namespace

const PX_MachineFunction* PX_MachineFunction::table() {
    return kBuiltins;
}

bool PX_MachineFunction::isBuiltin(PX_MachineHandler handler, const PX_FunctionDescriptor** descriptor) {
    // A null handler is answered at once, because no entry before the terminator has one.
    if (!handler) return false;
    // Linear scan up to the terminator's null handler, where the first entry with an equal handler
    // pointer wins. The "JSR" handler used for user functions is not in the table, so it gives
    // false.
    for (const PX_MachineFunction* e = kBuiltins; e->descriptor.handler; ++e) {
        if (e->descriptor.handler == handler) {
            if (descriptor) *descriptor = &e->descriptor;
            return true;
        }
    }
    return false;
}
