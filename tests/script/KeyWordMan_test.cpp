/*
 * Tests of the keyword table the script machine consults. A fresh table holds one symbol, main.
 * findFunction searches the built-in machine function table before the user symbol list, and for a
 * user symbol it fills the table's own found descriptor. clear empties the accessor list, the
 * symbol list and the stored value, and the base resolve, call and add methods give null. Each
 * case builds its own TestKeyWords, and several capture the log to check what the search reported.
 */
#include "tests/script/ScriptTestKit.h"

#include "PlexarFrame/script/PX_MachineFunction.h"
#include "PlexarFrame/script/PX_Symbol.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>

using ScriptTest::TestKeyWords;

BOOST_AUTO_TEST_SUITE(KeyWordMan_suite)

BOOST_AUTO_TEST_CASE(starts_with_main_only) {
    // A fresh table has main as its only symbol, with value 0 and no parameters, and it has no
    // accessors.
    TestKeyWords k;
    BOOST_REQUIRE(k.symbols);
    BOOST_TEST(std::string(k.symbols->name) == "main");
    BOOST_TEST(k.symbols->value == 0);
    BOOST_TEST(k.symbols->count == 0);
    BOOST_TEST(!k.symbols->next);
    BOOST_TEST(!k.accessors);
}

BOOST_AUTO_TEST_CASE(finds_built_ins_before_user_functions) {
    PX_Test::LogCapture log;
    TestKeyWords k;
    // addSymbol puts the symbol at the head of the list and returns it. The search below still
    // gives the first built-in entry, with no symbol and no "found Symbol" log, because built-ins
    // are searched first.
    auto* shadow = k.addSymbol(new ::PX_Symbol("abs", 40, 'F'));
    BOOST_TEST(k.symbols == shadow);

    const PX_FunctionDescriptor* d = k.findFunction("abs");
    BOOST_REQUIRE(d);
    BOOST_TEST(d == &PX_MachineFunction::table()[0].descriptor);
    BOOST_TEST(!d->symbol);
    BOOST_TEST(log.contains("searching function 'abs'"));
    BOOST_TEST(!log.contains("found Symbol"));
}

BOOST_AUTO_TEST_CASE(describes_a_user_function_in_found) {
    PX_Test::LogCapture log;
    TestKeyWords k;
    auto* s = k.addSymbol(new ::PX_Symbol("twice", 17, 'F'));
    s->addParameter('F', nullptr);
    s->addParameter('I', nullptr);

    // A user function's descriptor is the table's found member. Its signature is the return letter
    // followed by one letter per parameter ("F" then "F", "I" gives "FFI", count 3), and its
    // handler is the kJSR op's handler.
    const PX_FunctionDescriptor* d = k.findFunction("twice");
    BOOST_REQUIRE(d == &k.found);
    BOOST_TEST(std::string(d->name) == "twice");
    BOOST_TEST(std::string(d->signature) == "FFI");
    BOOST_TEST(d->count == 3);
    BOOST_TEST(d->symbol == s);
    BOOST_TEST(d->handler == PX_MachineOp::table()[PX_MachineOp::kJSR].handler);
    BOOST_TEST(log.contains("found Symbol 'twice'"));
}

// A symbol's name and signature are wider than the descriptor's fields: they arrive cut and
// terminated, nothing is written past them.
BOOST_AUTO_TEST_CASE(long_symbols_fit_the_descriptor) {
    TestKeyWords k;
    // The 60-character name keeps its first 31 characters. The return letter plus 7 parameters
    // gives an 8-letter signature and a count of 8.
    const std::string longName(60, 'q');
    auto* s = k.addSymbol(new ::PX_Symbol(longName.c_str(), 1, 'I'));
    for (int p = 0; p < 7; ++p) s->addParameter('F', nullptr);

    const PX_FunctionDescriptor* d = k.findFunction(longName.c_str());
    BOOST_REQUIRE(d);
    BOOST_TEST(std::string(d->name) == longName.substr(0, 31));
    BOOST_TEST(std::string(d->signature) == "IFFFFFFF");
    BOOST_TEST(d->count == 8);
}

BOOST_AUTO_TEST_CASE(unknown_names_give_null) {
    PX_Test::LogCapture log;
    TestKeyWords k;
    BOOST_TEST(!k.findFunction("nowhere"));
    BOOST_TEST(log.contains("Not found... returning NULL"));
    // A null name gives null as well.
    BOOST_TEST(!k.findFunction(nullptr));
    BOOST_TEST(!k.findFunction("!")); // the table's terminator is no function
}

BOOST_AUTO_TEST_CASE(clear_empties_both_lists_and_the_stored_value) {
    TestKeyWords k;
    // addKeyword also adds at the head, so b comes first and links to a.
    auto* a = k.addKeyword(new PXM_ObjectAccessor);
    auto* b = k.addKeyword(new PXM_ObjectAccessor);
    BOOST_TEST(k.accessors == b);
    BOOST_TEST(b->next == a);
    k.setStoredValue(42);
    BOOST_TEST(k.getStoredValue() == 42);

    k.clear();
    BOOST_TEST(!k.accessors);
    BOOST_TEST(!k.symbols);
    BOOST_TEST(k.getStoredValue() == 0);
    // After clear even main is gone.
    BOOST_TEST(!k.findFunction("main"));
}

BOOST_AUTO_TEST_CASE(base_operations_are_neutral) {
    // The overrides forward to KeyWordMan's own versions, so the base behaviour is reached through
    // the test table.
    struct Bare : TestKeyWords {
        PXM_ObjectAccessor* resolveObject(const char* path) override {
            return KeyWordMan::resolveObject(path);
        }
        PXM_ObjectMethod* resolveMethod(const char* path) override { return KeyWordMan::resolveMethod(path); }
    } k;
    BOOST_TEST(!k.resolveObject("Gain@.Level"));
    BOOST_TEST(!k.resolveMethod("Mixer.scale"));
    BOOST_TEST(!k.callMethod("Mixer.scale", 1, 2, 3));
    BOOST_TEST(!k.addKeyword(nullptr));
    BOOST_TEST(!k.addSymbol(nullptr));
}

BOOST_AUTO_TEST_SUITE_END()
