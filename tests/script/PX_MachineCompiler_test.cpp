// The symbol side of the machine: variables, slots, scopes and the final dump.
#include "tests/script/ScriptTestKit.h"

#include "PlexarFrame/script/ExpScope.h"
#include "PlexarFrame/script/PX_ScriptVariable.h"
#include "PlexarFrame/script/PX_Symbol.h"

#include <boost/test/unit_test.hpp>

#include <string>

using ScriptTest::Machine;

namespace {
// Builds a numbered name, so "f" and 3 give "f3".
std::string name(const char* prefix, int k) {
    return prefix + std::to_string(k);
}
} // namespace

BOOST_FIXTURE_TEST_SUITE(PX_MachineCompiler_suite, Machine)

BOOST_AUTO_TEST_CASE(init_leaves_an_empty_machine_at_the_top_level) {
    BOOST_TEST(m->keywords == &keywords);
    BOOST_REQUIRE(m->scope);
    BOOST_TEST(m->scope->count == 1);
    BOOST_TEST(m->scope->owner == m.get());
    BOOST_TEST(m->scopeDepth == 0);
    BOOST_TEST(m->pc == 0);
    // The four counters hand out float, int, float-array and int-array slots, each starting from
    // 0.
    for (int k = 0; k < 4; ++k) BOOST_TEST(m->slotCounters[k] == 0);
}

BOOST_AUTO_TEST_CASE(slots_are_handed_out_in_order_per_type) {
    // Each kind counts its own slots: f0 and f1 take float slots 0 and 1 while i0 takes int slot
    // 0, and fa and ia take slot 0 of their array kinds.
    auto* f0 = m->declareVariable("f0", 0, 0, 0);
    auto* i0 = m->declareVariable("i0", 1, 0, 0);
    auto* f1 = m->declareVariable("f1", 0, 0, 0);
    auto* fa = m->declareVariable("fa", 0, 4, 0);
    auto* ia = m->declareVariable("ia", 1, 3, 0);
    BOOST_REQUIRE((f0 && i0 && f1 && fa && ia));
    BOOST_TEST(f0->slot == 0);
    BOOST_TEST(f1->slot == 1);
    BOOST_TEST(i0->slot == 0);
    BOOST_TEST(fa->type == PX_ScriptVariable::kFloatArray);
    BOOST_TEST(fa->length == 4);
    BOOST_TEST(ia->type == PX_ScriptVariable::kIntArray);
    BOOST_TEST(m->floatArrayLengths[0] == 4);
    BOOST_TEST(m->intArrayLengths[0] == 3);
    BOOST_REQUIRE(m->floatArrays[0]);
    // New arrays are filled with zeros, and the float array's storage is aligned to 16 bytes.
    BOOST_TEST(m->floatArrays[0][3] == 0.0f);
    BOOST_TEST(reinterpret_cast<std::uintptr_t>(m->floatArrays[0]) % 16 == 0u);
    BOOST_TEST(m->findVariable("fa", 2) == fa);
}

BOOST_AUTO_TEST_CASE(identical_redeclaration_returns_the_first_record) {
    auto* x = m->declareVariable("x", 0, 0, 0);
    // An identical declaration hands back the same record and takes no new slot, so the float
    // counter stays at 1.
    BOOST_TEST(m->declareVariable("x", 0, 0, 0) == x);
    BOOST_TEST(m->slotCounters[0] == 1);
    auto* arr = m->declareVariable("arr", 1, 5, 0);
    BOOST_TEST(m->declareVariable("arr", 1, 5, 0) == arr);

    // The same name with a different type, array length or declaration tag is refused with an
    // error.
    BOOST_TEST(!m->declareVariable("x", 1, 0, 0));
    BOOST_TEST(log.contains("ERROR can't redeclare variable x"));
    log.clear();
    BOOST_TEST(!m->declareVariable("arr", 1, 6, 0));
    BOOST_TEST(!m->declareVariable("x", 0, 0, 7)); // another declaration tag
    BOOST_TEST(log.contains("ERROR can't redeclare variable arr"));
}

BOOST_AUTO_TEST_CASE(only_float_and_int_are_declared) {
    // Base type 2 is refused. The logged type adds 2 for an array: type 4 with length 3 is
    // reported as type 6.
    BOOST_TEST(!m->declareVariable("s", 2, 0, 0));
    BOOST_TEST(log.contains("ERROR can't create variable s of type 2"));
    BOOST_TEST(!m->declareVariable("t", 4, 3, 0));
    BOOST_TEST(log.contains("ERROR can't create variable t of type 6"));
    BOOST_TEST(!m->declareVariable("u", -1, 3, 0));
    // Refused declarations take no slot of any kind.
    for (int k = 0; k < 4; ++k) BOOST_TEST(m->slotCounters[k] == 0);
}

BOOST_AUTO_TEST_CASE(the_257th_float_is_refused_an_int_still_fits) {
    // 256 floats fill float slots 0 to 255, so the next one finds no slot.
    for (int k = 0; k < 256; ++k) BOOST_REQUIRE(m->declareVariable(name("f", k).c_str(), 0, 0, 0));
    BOOST_TEST(!m->declareVariable("f256", 0, 0, 0));
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: can't create float f256"));
    // The int slots are counted apart, so n still gets int slot 0 and i1 to i255 then fill the
    // remaining 255.
    auto* n = m->declareVariable("n", 1, 0, 0);
    BOOST_REQUIRE(n);
    BOOST_TEST(n->slot == 0);

    for (int k = 1; k < 256; ++k) BOOST_REQUIRE(m->declareVariable(name("i", k).c_str(), 1, 0, 0));
    BOOST_TEST(!m->declareVariable("i256", 1, 0, 0));
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: can't create int i256"));
}

BOOST_AUTO_TEST_CASE(the_17th_array_and_huge_arrays_are_refused) {
    // 16 float arrays fill every float-array slot.
    for (int k = 0; k < 16; ++k) BOOST_REQUIRE(m->declareVariable(name("fa", k).c_str(), 0, 2, 0));
    BOOST_TEST(!m->declareVariable("fa16", 0, 2, 0));
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: can't create float array fa16"));

    // An int array of exactly kMaxArrayLength fits; one element more, or 99999999, is refused.
    BOOST_TEST(m->declareVariable("most", 1, PX_MachineCompiler::kMaxArrayLength, 0));
    BOOST_TEST(!m->declareVariable("big", 1, 99999999, 0));
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: can't create int array big[ 99999999 ]"));
    BOOST_TEST(!m->declareVariable("big2", 1, PX_MachineCompiler::kMaxArrayLength + 1, 0));
    // Only the accepted int array took a slot, and the refused name is not found.
    BOOST_TEST(m->slotCounters[PX_ScriptVariable::kIntArray] == 1);
    BOOST_TEST(!m->findVariable("big", 3));
}

// Identifiers hold 31 characters; longer names are refused, and a lookup by any length stays
// inside the 32 lists.
BOOST_AUTO_TEST_CASE(identifiers_are_bounded) {
    const std::string longest(31, 'a');
    const std::string tooLong(32, 'a');
    const std::string huge(5000, 'b');
    auto* v = m->declareVariable(longest.c_str(), 0, 0, 0);
    BOOST_REQUIRE(v);
    BOOST_TEST(m->findVariable(longest.c_str(), 31) == v);
    BOOST_TEST(!m->declareVariable(tooLong.c_str(), 0, 0, 0));
    BOOST_TEST(!m->declareVariable(huge.c_str(), 1, 4, 0));
    BOOST_TEST(log.contains("names have at most 31 characters"));
    // Empty and null names are refused as well.
    BOOST_TEST(!m->declareVariable("", 0, 0, 0));
    BOOST_TEST(!m->declareVariable(nullptr, 0, 0, 0));
    // A lookup with a length of 5000, 0 or a negative count finds nothing, without reading past
    // the 32 lists.
    BOOST_TEST(!m->findVariable(huge.c_str(), 5000));
    BOOST_TEST(!m->findVariable(huge.c_str(), 0));
    BOOST_TEST(!m->findVariable(huge.c_str(), -3));
    // Of all the declarations above only the 31-character name took a slot.
    BOOST_TEST(m->slotCounters[0] == 1);
}

BOOST_AUTO_TEST_CASE(lookup_compares_the_exact_name) {
    auto* ab = m->declareVariable("ab", 0, 0, 0);
    auto* ba = m->declareVariable("ba", 1, 0, 0);
    BOOST_TEST(m->findVariable("ab", 2) == ab);
    BOOST_TEST(m->findVariable("ba;", 2) == ba); // the length given decides, not the terminator
    // "aa" and "a" are not found: a name must match in length and in every character.
    BOOST_TEST(!m->findVariable("aa", 2));
    BOOST_TEST(!m->findVariable("a", 1));
}

BOOST_AUTO_TEST_CASE(a_closed_scope_retires_its_variables_and_keeps_their_slots) {
    auto* top = m->declareVariable("top", 0, 0, 0);
    m->enterScope();
    BOOST_TEST(m->scopeDepth == 1);
    BOOST_TEST(m->scope->count == 2);
    auto* inner = m->declareVariable("inner", 0, 0, 0);
    // The test marks each variable with its scope depth itself; leaveScope retires the variables
    // marked with the depth being closed.
    inner->scopeDepth = m->scopeDepth;
    m->enterScope();
    auto* deeper = m->declareVariable("deep", 1, 0, 0);
    deeper->scopeDepth = m->scopeDepth;

    BOOST_TEST(m->leaveScope());
    BOOST_TEST(!m->findVariable("deep", 4));
    BOOST_TEST(m->findVariable("inner", 5) == inner);
    BOOST_TEST(m->leaveScope());
    BOOST_TEST(!m->findVariable("inner", 5));
    BOOST_TEST(m->findVariable("top", 3) == top);
    // inner, retired last, heads the retired list and links to deep, retired first.
    BOOST_TEST(m->retired == inner);
    BOOST_TEST(inner->next == deeper);
    BOOST_TEST(m->scopeDepth == 0);
    BOOST_TEST(m->scope->count == 1);

    // The name is free again, but not the slot.
    auto* again = m->declareVariable("inner", 0, 0, 0);
    BOOST_REQUIRE(again);
    BOOST_TEST(again != inner);
    // Float slot 0 holds top and slot 1 the retired inner, so the new inner takes slot 2.
    BOOST_TEST(again->slot == 2);
}

BOOST_AUTO_TEST_CASE(the_top_level_scope_is_never_closed) {
    auto* top = m->declareVariable("top", 0, 0, 0);
    // At depth 0 leaveScope refuses and keeps the top-level variables and the scope.
    BOOST_TEST(!m->leaveScope());
    BOOST_TEST(log.contains("ERROR can't close a scope at the top level"));
    BOOST_TEST(m->findVariable("top", 3) == top);
    BOOST_TEST(m->scopeDepth == 0);
    BOOST_REQUIRE(m->scope);
    m->enterScope();
    BOOST_TEST(m->leaveScope());
}

BOOST_AUTO_TEST_CASE(dump_prints_every_variable_and_empties_the_machine) {
    m->declareVariable("x", 0, 0, 0);
    m->declareVariable("n", 1, 0, 0);
    m->declareVariable("a", 0, 2, 0);
    m->declareVariable("k", 1, 2, 0);
    m->floatVariables[0] = 1.5f;
    m->intVariables[0] = -7;
    m->floatArrays[0][1] = 0.25f;
    m->intArrays[0][0] = 9;
    m->enterScope();
    // gone is retired when the scope closes but still holds float slot 1, so the dump must still
    // print it.
    m->declareVariable("gone", 0, 0, 0)->scopeDepth = 1;
    m->floatVariables[1] = 2.0f;
    m->leaveScope();
    keywords.addSymbol(new ::PX_Symbol("f", 3, 'F'));
    keywords.addKeyword(new PXM_ObjectAccessor);
    log.clear();

    m->dumpVariables();
    const std::string text = log.text();
    // Floats print with two decimals, ints as whole numbers and array elements with their index,
    // one line each.
    for (const char* line : {"x = 1.50", "n = -7", "a[  0 ] = 0.00", "a[  1 ] = 0.25", "k[  0 ] = 9",
                             "k[  1 ] = 0", "gone = 2.00"})
        BOOST_TEST(text.find(line) != std::string::npos, line);
    BOOST_TEST(text.find("gone") > text.find("x = 1.50")); // retired variables come last
    // After the dump every list, the retired list, the scope and the keyword table's symbols and
    // accessors are empty.
    for (auto* head : m->lists) BOOST_TEST(!head);
    BOOST_TEST(!m->retired);
    BOOST_TEST(!m->scope);
    BOOST_TEST(!keywords.symbols);
    BOOST_TEST(!keywords.accessors);
}

// A machine can be set up again: what the earlier use held is released (the leak checker
// watches), and the new use starts from empty files.
BOOST_AUTO_TEST_CASE(init_again_starts_from_empty) {
    // A 100-element array, a float with a value and an open scope are all left behind before init
    // runs again.
    m->declareVariable("a", 0, 100, 0);
    m->declareVariable("x", 0, 0, 0);
    m->floatVariables[0] = 4.0f;
    m->enterScope();
    m->init(&keywords);
    BOOST_TEST(!m->findVariable("x", 1));
    BOOST_TEST(m->floatVariables[0] == 0.0f);
    // Values are reset to zero, arrays are released and the scope is back at the top level with
    // its count of 1.
    BOOST_TEST(!m->floatArrays[0]);
    BOOST_TEST(m->scopeDepth == 0);
    BOOST_TEST(m->scope->count == 1);
    // Slot counting starts again, so x takes float slot 0 once more.
    BOOST_TEST(m->declareVariable("x", 0, 0, 0)->slot == 0);
}

BOOST_AUTO_TEST_SUITE_END()
