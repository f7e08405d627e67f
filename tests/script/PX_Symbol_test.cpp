/*
 * Checks symbol records and expression scopes: a symbol's name is cut to 63 characters, its
 * signature starts with the result letter followed by at most seven parameter letters, deleting
 * the head of a long chain must free the whole chain, and a scope counts enter and leave calls.
 */
#include "PlexarFrame/script/ExpScope.h"
#include "PlexarFrame/script/PX_Symbol.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>

BOOST_AUTO_TEST_SUITE(PX_Symbol_suite)

BOOST_AUTO_TEST_CASE(name_is_cut_to_63_characters) {
    const std::string longName(100, 'n');
    ::PX_Symbol s(longName.c_str(), 12, 'F');
    BOOST_TEST(std::strlen(s.name) == 63u);
    BOOST_TEST(s.value == 12);
    BOOST_TEST(s.count == 1);
    BOOST_TEST(s.getResultLetter() == 'F');
}

BOOST_AUTO_TEST_CASE(holds_at_most_seven_parameters) {
    PX_Test::LogCapture log;
    ::PX_Symbol s("f", 0, 'I');
    for (int k = 0; k < 7; ++k) BOOST_TEST(s.addParameter(k % 2 ? 'I' : 'F', nullptr));
    // The result letter comes first, so 'I' and then F, I, F and so on fill all eight characters.
    BOOST_TEST(std::string(s.signature, 8) == "IFIFIFIF");
    BOOST_TEST(!s.addParameter('F', nullptr));
    BOOST_TEST(s.count == 8);
    BOOST_TEST(s.getNumParameters() == 7);
    BOOST_TEST(log.contains("ERROR: function f can't take more than 7 parameters"));

    ::PX_Symbol bare("main", 0);
    // Without a result letter no parameter is taken and count stays 0.
    BOOST_TEST(!bare.addParameter('F', nullptr));
    BOOST_TEST(bare.count == 0);
}

BOOST_AUTO_TEST_CASE(deleting_a_symbol_deletes_the_rest_of_its_list) {
    auto* head = new ::PX_Symbol("a", 0);
    ::PX_Symbol* tail = head;
    for (int k = 0; k < 10000; ++k) {
        tail->next = new ::PX_Symbol("b", k);
        tail = tail->next;
    }
    BOOST_TEST(tail->value == 9999);
    delete head; // the leak checker sees any record left behind
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ExpScope_suite)

BOOST_AUTO_TEST_CASE(counts_its_nesting) {
    ::ExpScope s(nullptr);
    BOOST_TEST(s.getStateByte() == 1);
    BOOST_TEST(!s.isMarked());
    // Nested enter calls each answer 1; the first leave answers true, and the one that brings
    // count back to 0 answers false.
    BOOST_TEST(s.enter() == 1);
    BOOST_TEST(s.enter() == 1);
    BOOST_TEST(s.leave());
    BOOST_TEST(!s.leave());
    BOOST_TEST(s.count == 0);
    s.marked = 3;
    BOOST_TEST(s.isMarked());
}

BOOST_AUTO_TEST_SUITE_END()
