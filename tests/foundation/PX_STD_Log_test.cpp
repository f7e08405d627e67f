#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// Captures what the process writes to its standard error while it lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    ~StderrCapture() {
        restore();
        std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    std::string text() {
        restore();
        std::string all;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) all += static_cast<char>(c);
        return all;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    FILE* file_;
    int saved_;
};

// Sends a message with the debug sink captured: the first message of a fresh log reports its
// set-up there.
void quietMessage(const char* text) {
    PX_Test::LogCapture swallow;
    PX_STD::print("%s", text);
}

// The log as it is at load, with the user's folders in a temporary home, so that the first
// message looks for its file on a temporary desktop and never on the real one. Afterwards the
// log is set up once more there, without a file, for the tests that follow.
struct FreshLog {
    PX_Test::TempHome home;

    FreshLog() { PX_STD::resetLogForTesting(); }
    ~FreshLog() {
        std::remove(logPath().c_str());
        PX_STD::resetLogForTesting();
        quietMessage("log set up again after a test");
    }
    std::string logPath() const { return home.path() + "/Desktop/Marlo.log"; }
};

void failAssertion(int value) {
    PX_ASSERT(value % 2 == 0);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_STD_Log)

BOOST_FIXTURE_TEST_CASE(first_message_without_a_desktop_file_goes_to_the_debug_sink, FreshLog) {
    StderrCapture err;
    PX_Test::LogCapture log;
    PX_STD::print("hello %d", 1);
    // The set-up's notes go to the debug sink too: nothing reaches the host's stderr.
    BOOST_TEST(err.text().empty());
    BOOST_TEST(log.pieces() == (Pieces{logPath(), " \n", "no deskTopFile found", " \n", "hello 1", "\n"}));
    BOOST_TEST(home.readFile("Desktop/Marlo.log").empty()); // never created
}

BOOST_FIXTURE_TEST_CASE(messages_are_cut_into_pieces_of_251_characters, FreshLog) {
    quietMessage("first");
    PX_Test::LogCapture log;
    const std::string text(300, 'a');
    PX_STD::print(text.c_str());
    BOOST_TEST(log.pieces() == (Pieces{std::string(251, 'a'), std::string(49, 'a'), "\n"}));

    log.clear();
    PX_STD::print("%s", text.c_str()); // a %s text is checked character by character
    BOOST_TEST(log.pieces() == (Pieces{std::string(251, 'a'), std::string(49, 'a'), "\n"}));

    // A line end emits the piece; the end of the message adds a separate "\n".
    log.clear();
    PX_STD::print("abc\nx\ry");
    BOOST_TEST(log.pieces() == (Pieces{"abc\n", "x\r", "y", "\n"}));
}

BOOST_FIXTURE_TEST_CASE(conversions_may_run_past_the_threshold_but_never_overflow, FreshLog) {
    quietMessage("first");
    PX_Test::LogCapture log;
    // 250 plain characters, then 40 conversions without a plain character to check after.
    std::string format(250, 'a');
    PX_ArgumentList list;
    for (int i = 0; i < 40; ++i) {
        format += "%x";
        list.slots[i] = PX_Arg::ofInt(-1).slot;
    }
    list.count = 40;
    PX_STD::printv(format.c_str(), list);
    std::string expected(250, 'a');
    for (int i = 0; i < 40; ++i) expected += "ffffffff";
    BOOST_TEST(log.text() == expected + "\n");
    for (const std::string& piece : log.pieces()) BOOST_TEST(piece.size() < 512u);
}

BOOST_FIXTURE_TEST_CASE(the_100002nd_message_is_dropped, FreshLog) {
    quietMessage("first"); // message 1
    {
        PX_Test::LogCapture log;
        for (int i = 0; i < 100000; ++i) PX_STD::print("m");
        BOOST_TEST(log.pieces().size() == 200000u);
        log.clear();
        PX_STD::print("dropped");
        PX_STD::print("dropped too");
        BOOST_TEST(log.pieces().empty());
    }
    PX_STD::resetLogForTesting();
    quietMessage("first again");
    PX_Test::LogCapture log;
    PX_STD::print("back");
    BOOST_TEST(log.text() == "back\n");
}

BOOST_FIXTURE_TEST_CASE(an_existing_desktop_file_is_emptied_and_receives_the_log, FreshLog) {
    home.writeFile("Desktop/Marlo.log", "old content\n");
    StderrCapture err;
    PX_Test::LogCapture log;
    PX_STD::print("first line\n"); // ends in LF: no second line end
    PX_STD::print("%s", std::string(300, 'b').c_str());
    PX_STD::print("");
    PX_STD::print("last");
    BOOST_TEST(err.text().empty());
    BOOST_TEST(log.pieces() == (Pieces{logPath(), " \n", "deskTopFile found", " \n"})); // never into the file
    BOOST_TEST(home.readFile("Desktop/Marlo.log") == "first line\n" + std::string(300, 'b') + "\nlast\n");
}

BOOST_FIXTURE_TEST_CASE(floats_are_checked_before_they_are_written, FreshLog) {
    quietMessage("first");
    PX_Test::LogCapture log;
    PX_STD::print("%f", 12345.0);
    BOOST_TEST(log.text() == "test_Float BIGZAHL at 12345.000000 - printfdouble\n12345.00\n");

    log.clear();
    PX_STD::print("%f %.1f %f", INFINITY, -INFINITY, NAN);
    BOOST_TEST(log.text() == "test_Float infinity at check printfdouble\n"
                             "test_Float infinity at check printfdouble\n"
                             "test_Float NaN at check printfdouble\n"
                             "inf inf NaN\n");

    log.clear();
    PX_STD::print("%f", 1e-40); // a denormal as a float
    BOOST_TEST(log.text() == "test_Float denormal at check printfdouble\n0.00\n");

    log.clear();
    PX_STD::print("%.3f|%f", 1.0005, 1e300); // beyond float range: infinity
    BOOST_TEST(log.text() == "test_Float infinity at check printfdouble\n1.000|inf\n");

    log.clear();
    const float lanes[4] = {1.0f, 20000.0f, INFINITY, NAN};
    PX_STD::print("v=%v", lanes);
    BOOST_TEST(log.text() == "test_Float BIGZAHL at 20000.000000 - logging\n"
                             "test_Float infinity at check logging\n"
                             "test_Float NaN at check logging\n"
                             "v=1.00 20000.00 inf NaN\n");

    BOOST_TEST(PX_STD::test_Float(1.0f, "x") == 0);
    BOOST_TEST(PX_STD::test_Float(-10001.0f, nullptr) == 3);
}

BOOST_FIXTURE_TEST_CASE(bad_formats_and_missing_arguments_never_throw, FreshLog) {
    quietMessage("first");
    PX_Test::LogCapture log;
    PX_STD::print("a %d b"); // the missing argument ends the message
    BOOST_TEST(log.text() == "a \n");
    log.clear();
    PX_STD::print("x%qy%");
    BOOST_TEST(log.text() == "xy\n"); // no conversion: the character is dropped
    log.clear();
    PX_STD::print("100%% %R %s", nullptr);
    BOOST_TEST(log.text() == "100% [NULL] NULL\n");
    log.clear();
    PX_STD::print(nullptr);
    BOOST_TEST(log.text() == "PX_STD::print format NULL\n");
}

BOOST_AUTO_TEST_CASE(failed_assertion_logs_and_throws_without_ending_the_process) {
    BOOST_TEST(PX_STD::getBreakOnAssert()); // set at load
    PX_Test::LogCapture log;
    std::string message;
    try {
        failAssertion(7);
    } catch (const char* thrown) {
        message = thrown;
    }
    BOOST_TEST(message.rfind("Assert failed at ", 0) == 0u);
    BOOST_TEST(message.find("PX_STD_Log_test.cpp line ") != std::string::npos);
    const std::string expression = ": \"value % 2 == 0\"";
    BOOST_TEST(message.size() > expression.size());
    BOOST_TEST(message.substr(message.size() - expression.size()) == expression);
    BOOST_TEST(log.text() == message + "\n"); // logged as text, '%' included

    PX_STD::setBreakOnAssert(false);
    BOOST_TEST(!PX_STD::getBreakOnAssert());
    BOOST_CHECK_THROW(failAssertion(1), const char*);
    PX_STD::setBreakOnAssert(true);
    BOOST_CHECK_NO_THROW(failAssertion(2));
}

BOOST_AUTO_TEST_SUITE_END()
