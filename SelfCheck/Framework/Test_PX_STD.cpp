// The C-runtime layer: the word searches, trimming in place, lowering, the printf engine through
// both entry points, and trimming and splitting of std::string texts. Where a list comes back
// shorter than its expected list, only its size check reports: no entry past its end is read.
#include "PlexarFrame/runtime/PX_STD.h"
#include "SelfCheck/SelfCheck_Case.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
typedef std::vector<std::string> StringList;

// Splits every input with and without empty parts, against the expected lists of both; the
// parts are compared only when their numbers are right, so a wrong count fails one check.
void checkSplits(const StringList& input, const std::vector<StringList>& responseA,
                 const std::vector<StringList>& responseB, char escape) {
    // responseA and responseB are read at index i, so each must hold at least as many lists as
    // input.
    for (std::size_t i = 0; i < input.size(); ++i) {
        // The last argument false keeps empty parts and true drops them, as the expected lists
        // show: ",Test,," gives four parts against one.
        const StringList resultA = PX_STD::stdString_split(input[i], ',', escape, false);
        const StringList resultB = PX_STD::stdString_split(input[i], ',', escape, true);
        const bool correctSize =
            resultA.size() == responseA[i].size() && resultB.size() == responseB[i].size();
        BOOST_CHECK(correctSize);
        if (correctSize) BOOST_CHECK((resultA == responseA[i]) && (resultB == responseB[i]));
    }
}

// The six inputs without escape characters, and their parts with and without empty ones.
void addPlainSplits(StringList& input, std::vector<StringList>& responseA,
                    std::vector<StringList>& responseB) {
    input.push_back("Some, String,String");
    responseA.push_back({"Some", " String", "String"});
    responseB.push_back({"Some", " String", "String"});
    // A leading comma gives an empty first part, which only the list with empties keeps.
    input.push_back(", String");
    responseA.push_back({"", " String"});
    responseB.push_back({" String"});
    // Parts are not trimmed: the blanks on either side of the comma are parts of their own and
    // survive in both lists.
    input.push_back(" , ");
    responseA.push_back({" ", " "});
    responseB.push_back({" ", " "});
    // n separators give n + 1 parts, so three commas here give four parts, three of them empty.
    input.push_back(",Test,,");
    responseA.push_back({"", "Test", "", ""});
    responseB.push_back({"Test"});
    input.push_back(",,,Test");
    responseA.push_back({"", "", "", "Test"});
    responseB.push_back({"Test"});
    input.push_back("Test,,,");
    responseA.push_back({"Test", "", "", ""});
    responseB.push_back({"Test"});
}
} // namespace

PX_SELFCHECK_CASE(px_std_Find) {
    PX_STD::print("RUNNING A UNIT TEST");
    // The first character is NUL, so the searched text is empty as a C string and the answer is a
    // null pointer.
    BOOST_CHECK_EQUAL(PX_STD::Find("\0|findmenot|", "findmenot", false), (const char*)0);
    // A hit answers a pointer into the searched text at the match. The check compares the C string
    // from there, "findme|", which starts past the leading bar.
    BOOST_CHECK_EQUAL(PX_STD::Find("|findme|", "findme", false), "findme|");
    BOOST_CHECK_EQUAL(PX_STD::Find("|findme|", "findme|", false), "findme|");
    BOOST_CHECK_EQUAL(PX_STD::Find("|findme|", "|", false), "|findme|");
}

PX_SELFCHECK_CASE(px_std_find) {
    // find takes the needle first and the text second, the reverse of Find, and answers an index,
    // with -1 for no match.
    BOOST_CHECK_EQUAL(PX_STD::find("findmenot", "\0|findmenot|"), -1);
    BOOST_CHECK_EQUAL(PX_STD::find("findme", "|findme|"), 1);
    BOOST_CHECK_EQUAL(PX_STD::find("findme|", "|findme|"), 1);
    BOOST_CHECK_EQUAL(PX_STD::find("|", "|findme|"), 0);
}

PX_SELFCHECK_CASE(px_std_strlen) {
    const char text[] = "0123456789";
    // Strlen must answer 10 for the ten digits, and 180 × 10 = 1800 tests exactly that.
    const int diff = 180 * PX_STD::Strlen(text);
    BOOST_CHECK_EQUAL(diff, 1800);
}

PX_SELFCHECK_CASE(px_std_trimWhitespace) {
    char mutableString[100];
    std::strcpy(mutableString, "   space at beginning");
    // trimWhitespace works in place on the buffer. It removes whitespace at both ends and shrinks
    // each inner run of spaces and tabs to one space, as the later inputs show.
    PX_STD::trimWhitespace(mutableString);
    BOOST_CHECK_EQUAL(mutableString, "space at beginning");
    std::strcpy(mutableString, "\t more space at beginning");
    PX_STD::trimWhitespace(mutableString);
    BOOST_CHECK_EQUAL(mutableString, "more space at beginning");
    std::strcpy(mutableString, "space at end ");
    PX_STD::trimWhitespace(mutableString);
    BOOST_CHECK_EQUAL(mutableString, "space at end");
    std::strcpy(mutableString, "more space at end \t");
    PX_STD::trimWhitespace(mutableString);
    BOOST_CHECK_EQUAL(mutableString, "more space at end");
    std::strcpy(mutableString, "space     inside");
    PX_STD::trimWhitespace(mutableString);
    BOOST_CHECK_EQUAL(mutableString, "space inside");
    std::strcpy(mutableString, "more \t space\t     \tinside");
    PX_STD::trimWhitespace(mutableString);
    BOOST_CHECK_EQUAL(mutableString, "more space inside");
}

PX_SELFCHECK_CASE(px_std_stdString_trimWhitespaces) {
    // These trim only the ends: the newline inside "Some \n Text" stays, and an input of
    // whitespace alone becomes empty.
    const StringList input = {"\n\n SomeText\n ", "\n\n  ", " SomeText", "SomeText \n ", "Some \n Text"};
    const StringList response = {"SomeText", "", "SomeText", "SomeText", "Some \n Text"};

    for (std::size_t i = 0; i < input.size(); ++i)
        BOOST_CHECK_EQUAL(PX_STD::stdString_trimWhitespaces(input[i]).c_str(), response[i].c_str());

    StringList bulkResults = PX_STD::stdString_trimWhitespaces(input, true, false);
    // The loop stops at the shorter of the two lists, so a short answer is never read past its
    // end.
    for (std::size_t i = 0; i < bulkResults.size() && i < response.size(); ++i)
        BOOST_CHECK_EQUAL(bulkResults[i].c_str(), response[i].c_str());

    // With the last flag true, empty results are dropped. The second input trims to "", so five
    // inputs give four results, and the expected indexes skip 1.
    bulkResults = PX_STD::stdString_trimWhitespaces(input, true, true);
    BOOST_CHECK_EQUAL(bulkResults.size(), 4);
    if (bulkResults.size() >= 4) {
        BOOST_CHECK_EQUAL(bulkResults[0].c_str(), response[0].c_str());
        BOOST_CHECK_EQUAL(bulkResults[1].c_str(), response[2].c_str());
        BOOST_CHECK_EQUAL(bulkResults[2].c_str(), response[3].c_str());
        BOOST_CHECK_EQUAL(bulkResults[3].c_str(), response[4].c_str());
    }
}

PX_SELFCHECK_CASE(px_std_stdString_split_1) {
    StringList input;
    std::vector<StringList> responseA, responseB;
    addPlainSplits(input, responseA, responseB);
    // An escape of 0 names no character that these inputs hold, so these splits see no escapes.
    checkSplits(input, responseA, responseB, 0);
}

PX_SELFCHECK_CASE(px_std_stdString_split_2) {
    StringList input;
    std::vector<StringList> responseA, responseB;
    addPlainSplits(input, responseA, responseB);
    // An escaped comma does not split and stays in its part with its escape. Of the three commas
    // one is escaped, so two split and give three parts.
    input.push_back("Test/,,,");
    responseA.push_back({"Test/,", "", ""});
    responseB.push_back({"Test/,"});
    // A doubled escape escapes itself, so the comma after "A//" splits, and both slashes stay in
    // the part.
    input.push_back("A//,B/,,");
    responseA.push_back({"A//", "B/,", ""});
    responseB.push_back({"A//", "B/,"});
    // "/," and "//" stay together in the first part, and a lone escape at the very end is kept as
    // a part of its own.
    input.push_back("/,//,,/");
    responseA.push_back({"/,//", "", "/"});
    responseB.push_back({"/,//", "/"});
    checkSplits(input, responseA, responseB, '/');
}

PX_SELFCHECK_CASE(px_std_toLower) {
    char target[1000];
    // toLower writes the lowered text to target and answers its length. Only letters change, as
    // the second call with digits and signs shows.
    int len = PX_STD::toLower(target, "aaAAlzZ");
    BOOST_CHECK_EQUAL(target, "aaaalzz");
    BOOST_CHECK_EQUAL(len, 7);
    len = PX_STD::toLower(target, "1239<>?-_");
    BOOST_CHECK_EQUAL(target, "1239<>?-_");
    BOOST_CHECK_EQUAL(len, 9);
}

PX_SELFCHECK_CASE(px_std_sprintv) {
    char target[1000];
    int len = PX_STD::sprintv(target, "%d", 1234);
    BOOST_CHECK_EQUAL(target, "1234");
    BOOST_CHECK_EQUAL(len, 4);
    // 1234 is 0x4d2; %x writes lowercase hex digits and %X uppercase ones.
    len = PX_STD::sprintv(target, "%x", 1234);
    BOOST_CHECK_EQUAL(target, "4d2");
    BOOST_CHECK_EQUAL(len, 3);
    len = PX_STD::sprintv(target, "%X", 1234);
    BOOST_CHECK_EQUAL(target, "4D2");
    BOOST_CHECK_EQUAL(len, 3);
    // %f writes two decimals, for a float argument as for a double.
    len = PX_STD::sprintv(target, "%f", 7.1f);
    BOOST_CHECK_EQUAL(target, "7.10");
    BOOST_CHECK_EQUAL(len, 4);
    len = PX_STD::sprintv(target, "%f", 7.1);
    BOOST_CHECK_EQUAL(target, "7.10");
    BOOST_CHECK_EQUAL(len, 4);
    len = PX_STD::sprintv(target, "%u", 1234);
    BOOST_CHECK_EQUAL(target, "1234");
    BOOST_CHECK_EQUAL(len, 4);
    // 361 is 256 + 105, and 105 is the ASCII code of 'i', so %c writes only the low byte of its
    // argument.
    len = PX_STD::sprintv(target, "%c", 361);
    BOOST_CHECK_EQUAL(target, "i");
    BOOST_CHECK_EQUAL(len, 1);
    len = PX_STD::sprintv(target, "%s", "lalofo");
    BOOST_CHECK_EQUAL(target, "lalofo");
    BOOST_CHECK_EQUAL(len, 6);
    len = PX_STD::sprintv(target, "");
    BOOST_CHECK_EQUAL(target, "");
    BOOST_CHECK_EQUAL(len, 0);
    len = PX_STD::sprintv(target, "nothing");
    BOOST_CHECK_EQUAL(target, "nothing");
    BOOST_CHECK_EQUAL(len, 7);
    // The length counts every character written: 2 + 1 + 6 + 1 + 5 = 15.
    len = PX_STD::sprintv(target, "%d %s %f", -7, "equals", -7.0);
    BOOST_CHECK_EQUAL(target, "-7 equals -7.00");
    BOOST_CHECK_EQUAL(len, 15);
    // The NUL inside the literal ends the format, so the text after it is never seen.
    len = PX_STD::sprintv(target, "this is\0the end");
    BOOST_CHECK_EQUAL(target, "this is");
    BOOST_CHECK_EQUAL(len, 7);
    // A lone % just before that NUL writes nothing and does not step past the end of the format.
    len = PX_STD::sprintv(target, "this is%\0the end");
    BOOST_CHECK_EQUAL(target, "this is");
    BOOST_CHECK_EQUAL(len, 7);
    // The returned 12 counts the newline. The "\0" in the expected literal changes nothing,
    // because the C strings are compared only up to their first NUL.
    len = PX_STD::sprintv(target, "%s=%.2f\n", "lalalu", 7.0);
    BOOST_CHECK_EQUAL(target, "lalalu=7.00\n\0");
    BOOST_CHECK_EQUAL(len, 12);
}

PX_SELFCHECK_CASE(px_std_sprintf_va) {
    // The lists are filled slot by slot; each call reads a copy, so A serves four calls.
    PX_STD::ArgumentList A, B, C, D, E, F;
    // Each slot comes from a PX_Arg built for its type, and count tells how many slots the list
    // holds.
    A.slots[0] = PX_Arg::ofInt(1234).slot;
    A.count = 1;
    B.slots[0] = PX_Arg::ofDouble(7.1).slot;
    B.count = 1;
    C.slots[0] = PX_Arg::ofInt(361).slot;
    C.count = 1;
    D.slots[0] = PX_Arg::ofPointer("lalofo", -1).slot;
    D.count = 1;
    E.slots[0] = PX_Arg::ofInt(-7).slot;
    E.slots[1] = PX_Arg::ofPointer("equals", -1).slot;
    E.slots[2] = PX_Arg::ofDouble(-7.0).slot;
    E.count = 3;
    F.count = 0;
    // Reading starts at slot 0 in every list.
    A.readPosition = B.readPosition = C.readPosition = D.readPosition = E.readPosition = F.readPosition = 0;

    char target[1000];
    int len = PX_STD::sprintf_va(target, "%d", A);
    BOOST_CHECK_EQUAL(target, "1234");
    BOOST_CHECK_EQUAL(len, 4);
    len = PX_STD::sprintf_va(target, "%x", A);
    BOOST_CHECK_EQUAL(target, "4d2");
    BOOST_CHECK_EQUAL(len, 3);
    len = PX_STD::sprintf_va(target, "%X", A);
    BOOST_CHECK_EQUAL(target, "4D2");
    BOOST_CHECK_EQUAL(len, 3);
    len = PX_STD::sprintf_va(target, "%f", B);
    BOOST_CHECK_EQUAL(target, "7.10");
    BOOST_CHECK_EQUAL(len, 4);
    len = PX_STD::sprintf_va(target, "%u", A);
    BOOST_CHECK_EQUAL(target, "1234");
    BOOST_CHECK_EQUAL(len, 4);
    len = PX_STD::sprintf_va(target, "%c", C);
    BOOST_CHECK_EQUAL(target, "i");
    BOOST_CHECK_EQUAL(len, 1);
    len = PX_STD::sprintf_va(target, "%s", D);
    BOOST_CHECK_EQUAL(target, "lalofo");
    BOOST_CHECK_EQUAL(len, 6);
    len = PX_STD::sprintf_va(target, "", F);
    BOOST_CHECK_EQUAL(target, "");
    BOOST_CHECK_EQUAL(len, 0);
    // The three conversions read E's slots in order: int, pointer, double.
    len = PX_STD::sprintf_va(target, "%d %s %f", E);
    BOOST_CHECK_EQUAL(target, "-7 equals -7.00");
    BOOST_CHECK_EQUAL(len, 15);
    len = PX_STD::sprintf_va(target, "this is\0the end", F);
    BOOST_CHECK_EQUAL(target, "this is");
    BOOST_CHECK_EQUAL(len, 7);
    len = PX_STD::sprintf_va(target, "this is%\0the end", F);
    BOOST_CHECK_EQUAL(target, "this is");
    BOOST_CHECK_EQUAL(len, 7);
}
