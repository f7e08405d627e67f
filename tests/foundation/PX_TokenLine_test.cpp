/*
 * Checks tokenizeLine, which splits one line of a buffer into a PX_TokenLine record and moves a
 * caller-held position past that line. next runs it from a given position on a fresh record and
 * copies separatorCount plus one tokens out as strings, and first starts it at zero. The cases pin
 * down separators, quotes, comments, line ends, how long text and many tokens are cut, and reset,
 * copy and bad arguments.
 */
#include "PX_Files/PX_TokenLine.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

struct Line {
    std::vector<std::string> tokens;
    int count;
};

// Tokenizes the next line of text from position into a freshly reset record.
Line next(const std::string& text, int32_t& position) {
    PX_TokenLine line;
    tokenizeLine(position, text.data(), static_cast<int32_t>(text.size()), line);
    Line out{{}, line.separatorCount};
    // A line with n separators holds n+1 tokens, so the loop includes separatorCount; a trailing
    // blank yields an empty last token.
    for (int i = 0; i <= line.separatorCount; ++i) out.tokens.emplace_back(line.token(i));
    return out;
}

Line first(const std::string& text) {
    int32_t position = 0;
    return next(text, position);
}

using Tokens = std::vector<std::string>;

} // namespace

BOOST_AUTO_TEST_SUITE(PX_TokenLine_suite)

BOOST_AUTO_TEST_CASE(control_line_example) {
    const Line line = first("CONTROL name='Main Pane' x = 10 // comment");
    // Quotes keep Main Pane whole, blanks around '=' make a single split, and the blank before the
    // comment leaves an empty sixth token.
    BOOST_TEST(line.count == 5);
    BOOST_TEST((line.tokens == Tokens{"CONTROL", "name", "Main Pane", "x", "10", ""}));
}

BOOST_AUTO_TEST_CASE(separators_quotes_and_comments) {
    const std::vector<std::pair<std::string, Tokens>> cases = {
        {"a b", {"a", "b"}},
        {"a b ", {"a", "b", ""}},
        {" \t= a", {"a"}},
        {"a \t = b", {"a", "b"}},
        {"v='x=1\ty'", {"v", "x 1 y"}},
        {"a '' b", {"a", "", "b"}},
        {"'only quoted'", {"only quoted"}},
        {"a/b /c", {"a/b", "/c"}},
        {"a /* skipped */ b", {"a", "b"}},
        {"a/*x*/b", {"ab"}},
        {"a '// not a string' b", {"a", ""}},
        {"x//", {"x"}},
        {"end/", {"end/"}},
        {"", {""}},
        {"// only", {""}},
    };
    for (const auto& [text, tokens] : cases) BOOST_TEST((first(text).tokens == tokens), "line " << text);
}

BOOST_AUTO_TEST_CASE(lines_advance_the_position) {
    const std::string all = "one 1\r\ntwo /* across\nlines */ 2\nthree";
    int32_t position = 0;
    BOOST_TEST((next(all, position).tokens == Tokens{"one", "1"}));
    // Position 6 is just past the CR, so the LF is read next as an empty line.
    BOOST_TEST(position == 6);
    BOOST_TEST((next(all, position).tokens == Tokens{""})); // the '\n' of CR LF
    // The block comment spans the newline, so two and 2 share one line.
    BOOST_TEST((next(all, position).tokens == Tokens{"two", "2"}));
    BOOST_TEST((next(all, position).tokens == Tokens{"three"}));
    BOOST_TEST(position == static_cast<int32_t>(all.size()));

    const std::string withZero("a\0b", 3);
    position = 0;
    BOOST_TEST((next(withZero, position).tokens == Tokens{"a"}));
    // A zero byte ends a line like a newline; at the end of the buffer a call yields one empty
    // token and position stays put.
    BOOST_TEST(position == 2);
    BOOST_TEST((next(withZero, position).tokens == Tokens{"b"}));
    BOOST_TEST(position == 3);
    BOOST_TEST((next(withZero, position).tokens == Tokens{""}));
    BOOST_TEST(position == 3);

    position = 0;
    next("a /* never closed\nb", position);
    // The unclosed comment swallows the newline, so position runs to the end of the buffer, 19.
    BOOST_TEST(position == 19);
}

BOOST_AUTO_TEST_CASE(long_lines_are_cut_to_the_record) {
    const std::string longToken(3000, 'x');
    int32_t position = 0;
    const std::string text = longToken + " y\nnext";
    const Line line = next(text, position);
    BOOST_TEST(line.tokens[0].size() == 1023u);
    BOOST_TEST(line.count == 1);
    BOOST_TEST(line.tokens[1] == ""); // no room left for y, but the split is made
    // The token is cut to 1023 characters, and 3003 is one past the newline at index 3002.
    BOOST_TEST(position == 3003);
}

BOOST_AUTO_TEST_CASE(at_most_32_tokens) {
    PX_Test::LogCapture log;
    std::string text;
    for (int i = 0; i < 40; ++i) text += "t" + std::to_string(i) + " ";
    const Line line = first(text);
    // Counting stops at 31 separators, so tokens 0 to 31 are kept and the overflow is logged.
    BOOST_TEST(line.count == 31);
    BOOST_TEST(line.tokens[31] == "t31");
    BOOST_TEST(log.contains("more than 32 tokens"));

    // A record that was not reset keeps counting, and stays inside its slots.
    PX_TokenLine record;
    record.separatorCount = 30;
    int32_t position = 0;
    tokenizeLine(position, "a b c d", 7, record);
    BOOST_TEST(record.separatorCount == 31);
    BOOST_TEST(std::string(record.tokens[31]) == "b");
}

BOOST_AUTO_TEST_CASE(reset_and_copy) {
    PX_TokenLine line;
    int32_t position = 0;
    tokenizeLine(position, "k v", 3, line);
    line.ints[3] = 7;
    PX_TokenLine copy(line);
    line.reset();
    BOOST_TEST(line.separatorCount == 0);
    BOOST_TEST(line.ints[3] == 0);
    BOOST_TEST(line.tokens[1] == nullptr);
    BOOST_TEST(std::string(copy.token(1)) == "v");
    // The copy's tokens point into its own text, so they survive resetting the original; "v" sits
    // at offset 2 of "k v".
    BOOST_TEST(static_cast<const void*>(copy.tokens[1]) == static_cast<const void*>(copy.text + 2));
    // An index past the slots yields an empty string.
    BOOST_TEST(std::string(copy.token(40)) == "");
}

BOOST_AUTO_TEST_CASE(bad_arguments) {
    PX_Test::LogCapture log;
    PX_TokenLine line;
    int32_t position = 0;
    tokenizeLine(position, nullptr, 10, line);
    // A null buffer is logged and position jumps to the given length; the negative start below is
    // read from the beginning.
    BOOST_TEST(position == 10);
    BOOST_TEST(std::string(line.token(0)) == "");
    BOOST_TEST(log.contains("tokenizeLine"));
    position = -5;
    tokenizeLine(position, "ab", 2, line);
    BOOST_TEST(std::string(line.token(0)) == "ab");
    BOOST_TEST(position == 2);
}

BOOST_AUTO_TEST_SUITE_END()
