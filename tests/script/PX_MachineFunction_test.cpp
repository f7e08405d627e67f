// The built-in functions, called through the machine the way compiled code calls them.
#include "tests/script/ScriptTestKit.h"

#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/script/PX_MachineFunction.h"

#include <boost/test/unit_test.hpp>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

using ScriptTest::Block;
using ScriptTest::Machine;

namespace {

// Calls the built-in with its float arguments from register 3 on; answers float register 3.
float call(const char* name, std::vector<float> arguments) {
    // Each call builds its own machine, so no register or variable carries from one call to the
    // next.
    Machine x;
    const PX_FunctionDescriptor* d = x.keywords.findFunction(name);
    BOOST_REQUIRE(d);
    Block b(*x.m);
    // Arguments go into float temporaries 3, 4 and on; the int base 0 is passed but none of these
    // built-ins takes an int.
    for (size_t k = 0; k < arguments.size(); ++k) b.constF(3 + static_cast<int>(k), arguments[k]);
    b.call(*d, 3, 0);
    BOOST_REQUIRE(b.run());
    // The result lands in float temporary 3, over the first argument.
    return x.m->floatTemporaries[3];
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_MachineFunction_suite)

BOOST_AUTO_TEST_CASE(table_of_seventeen_built_ins) {
    const ::PX_MachineFunction* t = ::PX_MachineFunction::table();
    const char* names[] = {"abs", "atan", "cos",  "clamp", "ln",   "log2", "log10", "max",      "min",
                           "pow", "pow2", "rand", "sin",   "sqrt", "tan",  "tanh",  "paramTest"};
    // Each entry's argument count equals the length of its signature string, and no entry has a
    // symbol attached.
    for (int k = 0; k < ::PX_MachineFunction::kNumBuiltins; ++k) {
        BOOST_TEST(t[k].reserved == 0);
        BOOST_TEST(std::string(t[k].descriptor.name) == names[k]);
        BOOST_TEST(t[k].descriptor.count == static_cast<int>(std::string(t[k].descriptor.signature).size()));
        BOOST_TEST(t[k].descriptor.handler != nullptr);
        BOOST_TEST(!t[k].descriptor.symbol);
    }
    BOOST_TEST(std::string(t[3].descriptor.signature) == "FFF");
    BOOST_TEST(std::string(t[16].descriptor.signature) == "FFIFIIF");
    // The entry after the seventeen built-ins is named "!" and has no handler.
    BOOST_TEST(std::string(t[17].descriptor.name) == "!");
    BOOST_TEST(!t[17].descriptor.handler);
}

BOOST_AUTO_TEST_CASE(results_on_a_table_of_inputs) {
    struct Case {
        const char* name;
        std::vector<float> arguments;
        float expected;
        float tolerance;
    };
    const float pi = 3.14159265f;
    // A tolerance of 0 demands exact equality. clamp(v, 2) clamps into -2 to 2, sqrt of a negative
    // gives 0, and rand with equal bounds gives that bound.
    const Case cases[] = {
        {"abs", {-2.5f}, 2.5f, 0},
        {"abs", {3.0f}, 3.0f, 0},
        {"atan", {1.0f}, pi / 4, 1e-6f},
        {"atan", {0.0f}, 0.0f, 0},
        {"cos", {0.0f}, 1.0f, 0},
        {"cos", {pi}, -1.0f, 1e-6f},
        {"clamp", {5.0f, 2.0f}, 2.0f, 0},
        {"clamp", {-5.0f, 2.0f}, -2.0f, 0},
        {"clamp", {1.0f, 2.0f}, 1.0f, 0},
        {"ln", {1.0f}, 0.0f, 0},
        {"ln", {2.718281828f}, 1.0f, 1e-6f},
        {"log2", {8.0f}, 3.0f, 0},
        {"log2", {0.5f}, -1.0f, 0},
        {"log10", {1000.0f}, 3.0f, 0},
        {"log10", {0.01f}, -2.0f, 1e-6f},
        {"max", {3.0f, 2.0f}, 3.0f, 0},
        {"max", {-1.0f, 4.0f}, 4.0f, 0},
        {"min", {3.0f, 3.0f}, 3.0f, 0},
        {"min", {2.0f, 3.0f}, 2.0f, 0},
        {"min", {5.0f, -3.0f}, -3.0f, 0},
        {"pow", {2.0f, 10.0f}, 1024.0f, 0},
        {"pow", {9.0f, 0.5f}, 3.0f, 0},
        {"pow2", {3.0f}, 8.0f, 0},
        {"pow2", {-1.0f}, 0.5f, 0},
        {"rand", {4.0f, 4.0f}, 4.0f, 0},
        {"sin", {0.0f}, 0.0f, 0},
        {"sin", {pi / 2}, 1.0f, 1e-6f},
        {"sqrt", {9.0f}, 3.0f, 0},
        {"sqrt", {-4.0f}, 0.0f, 0},
        {"tan", {pi / 4}, 1.0f, 1e-6f},
        {"tanh", {0.0f}, 0.0f, 0},
        {"tanh", {20.0f}, 1.0f, 1e-6f},
    };
    for (const Case& c : cases) {
        const float r = call(c.name, c.arguments);
        BOOST_TEST(std::fabs(r - c.expected) <= c.tolerance,
                   c.name << "(" << c.arguments[0] << ") gave " << r);
    }
    // abs(-0.0) must return +0.0 with the sign bit cleared, which an ordinary comparison with 0
    // could not show.
    BOOST_TEST(std::bit_cast<uint32_t>(call("abs", {-0.0f})) == 0u); // the sign bit is cleared
}

BOOST_AUTO_TEST_CASE(rand_draws_from_the_process_wide_generator) {
    // After the seed the draws follow a fixed sequence, so they are compared exactly; the first
    // draw is scaled as 10 + (20 - 10) times the draw.
    randomFloatSeed();
    BOOST_TEST(call("rand", {10.0f, 20.0f}) == 10.0f + 10.0f * 0x1.fb4f9p-2f);
    BOOST_TEST(call("rand", {0.0f, 1.0f}) == 0x1.27b318p-2f);
}

BOOST_FIXTURE_TEST_CASE(paramTest_logs_its_arguments_in_order, Machine) {
    const PX_FunctionDescriptor* d = keywords.findFunction("paramTest");
    BOOST_REQUIRE(d);
    Block b(*m);
    // Floats sit in temporaries 2 to 4 and ints in 7 to 9. The handler takes each kind in order
    // from its base, and the log interleaves them as the signature's letters after the first do:
    // F, I, F, I, I, F.
    b.constF(2, 1.25f);
    b.constF(3, 2.5f);
    b.constF(4, -3.0f);
    b.constI(7, 4);
    b.constI(8, 5);
    b.constI(9, 6);
    b.call(*d, 2, 7);
    BOOST_TEST(b.run());
    BOOST_TEST(log.contains("paramTest( 1.25, 4, 2.50, 5, 6, -3.00 )"));
    // The result register f2 holds 1.25 after the call, the value of the first float argument.
    BOOST_TEST(m->floatTemporaries[2] == 1.25f);
}

BOOST_AUTO_TEST_SUITE_END()
