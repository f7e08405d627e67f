// PX_SerializableDictionary: the search for a value, the count, and the escaped text form in both
// directions.
#include "PX_Files/PX_SerializableDictionary.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "SelfCheck/SelfCheck_Case.h"

#include <string>

// hasValue searches values, not keys: after set("a", "A") the value "A" is found.
PX_SELFCHECK_CASE(px_PX_SerializableDictionary_hasValue) {
    PX_SerializableDictionary dict(50);
    BOOST_CHECK_EQUAL(false, dict.hasValue("a"));
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(true, dict.hasValue("A"));
}

// Makes the same calls as the case above, with hasValue for "A" before and after the set.
PX_SELFCHECK_CASE(px_PX_SerializableDictionary_hasKey) {
    PX_SerializableDictionary dict(50);
    BOOST_CHECK_EQUAL(false, dict.hasValue("A"));
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(true, dict.hasValue("A"));
}

// Setting an existing key replaces it, so the size stays 1; remove lowers the count by one.
PX_SELFCHECK_CASE(px_PX_SerializableDictionary_size) {
    PX_SerializableDictionary dict(50);
    BOOST_CHECK_EQUAL(0, dict.size());
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(1, dict.size());
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(1, dict.size());
    dict.set("b", "B");
    BOOST_CHECK_EQUAL(2, dict.size());
    dict.remove("a");
    BOOST_CHECK_EQUAL(1, dict.size());
}

PX_SELFCHECK_CASE(px_PX_SerializableDictionary_deserialize) {
    PX_SerializableDictionary dict(50);
    // Per the checks, ':' ends an entry, '>' splits key from value, and a backslash escapes
    // either. "\:c>\>C" thus gives key ":c" and value ">C".
    dict.deserialize("a>A:b>B:\\:c>\\>C");
    PX_STD::print("debug dictionary");
    dict.print();
    BOOST_CHECK_EQUAL(true, dict.get("a").compare("A") == 0);
    BOOST_CHECK_EQUAL(true, dict.get("b").compare("B") == 0);
    BOOST_CHECK_EQUAL(true, dict.get(":c").compare(">C") == 0);
}

PX_SELFCHECK_CASE(px_PX_SerializableDictionary_serialize) {
    PX_SerializableDictionary dict(50);
    dict.set("a", "A");
    dict.set("b", "B");
    dict.set(":c", ">C");
    // Round trip: keys and values containing both separators must survive, so serialize must
    // escape them.
    const std::string data = dict.serialize();
    PX_STD::print("data: %s", data.c_str());
    PX_SerializableDictionary dict2(50);
    dict2.deserialize(std::string(data));
    BOOST_CHECK_EQUAL(true, dict2.get("a").compare("A") == 0);
    BOOST_CHECK_EQUAL(true, dict2.get("b").compare("B") == 0);
    BOOST_CHECK_EQUAL(true, dict2.get(":c").compare(">C") == 0);
}
