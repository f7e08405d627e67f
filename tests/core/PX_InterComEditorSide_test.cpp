/*
 * Tests the editor side of InterCom. Editor implements the bridge's hooks over one core's InterCom
 * module: sends go straight into the module's message parameter, and the queued count and queued
 * texts are read back from it. It also records what was written and delivered. The tests check the
 * size limits on sending and that one poll takes at most 64 messages, oldest first. They also
 * cover how addressees route to the view manager, to controls or to a broadcast mask, that
 * delivery runs outside the InterCom lock and may re-enter the poll, and the log lines for a
 * missing parameter or value.
 */
#include "PlexarFrame/core/PX_InterComEditorSide.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "tests/core/PreferencesTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <functional>
#include <future>
#include <string>
#include <vector>

using PreferencesTest::Core;

namespace {

using Texts = std::vector<std::string>;

// The editor's bridge over one core's InterCom module, reaching its parameters directly as the
// parameter system would, and recording what it delivers.
class Editor : public PX_InterComEditorSide {
public:
    explicit Editor(PX_InterComObject* module) : iCom(module) {}

    // A null module stands for a missing message parameter: readQueuedCount then answers
    // kNoParameter, and setting noValue forces kNoValue.
    bool hasMessageParameter() override { return iCom != nullptr; }
    void writeMessageParameter(const char* text) override {
        written.push_back(text);
        PreferencesTest::writeMessage(*iCom, text);
    }
    QueueAnswer readQueuedCount(float& queued) override {
        if (!iCom) return QueueAnswer::kNoParameter;
        // Value cell 2 holds the number of queued messages as a float.
        const float* cell = noValue ? nullptr : static_cast<const float*>(iCom->getValueCell(2));
        if (!cell) return QueueAnswer::kNoValue;
        queued = *cell;
        return QueueAnswer::kValue;
    }
    // Each call takes the next queued text from parameter 1.
    const char* takeQueuedMessage() override { return static_cast<const char*>(iCom->getParameterData(1)); }
    void receiveViewManMessage(const char* subject, const char* body) override {
        delivered.push_back(std::string("ViewMan:") + subject + "|" + body);
        // onDelivery runs for view-manager and control deliveries, not for broadcasts.
        if (onDelivery) onDelivery();
    }
    void broadcastInterComMessage(uint32_t mask, const char* subject, const char* body) override {
        delivered.push_back("mask " + std::to_string(mask) + ":" + subject + "|" + body);
    }
    void deliverToControl(const char* name, const char* subject, const char* body) override {
        delivered.push_back(std::string(name) + ":" + subject + "|" + body);
        if (onDelivery) onDelivery();
    }

    PX_InterComObject* iCom;
    bool noValue = false;
    Texts written;
    Texts delivered;
    std::function<void()> onDelivery;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_InterComEditorSide_tests)

BOOST_AUTO_TEST_CASE(sending_refuses_long_subjects_and_addressee_lists) {
    Core core;
    PX_InterComObject* iCom = core.makeInterCom();
    PreferencesTest::Listener* paraMan = core.addModule("PCore: Core");
    Editor editor(iCom);
    PX_Test::LogCapture log;

    // 32 characters is the longest subject accepted; 33 is refused and logged.
    const std::string subject32(32, 's');
    BOOST_TEST(editor.sendInterComMessage("PCore", subject32.c_str(), "1"));
    BOOST_TEST(paraMan->heard == Texts{subject32 + "|1"});

    BOOST_TEST(!editor.sendInterComMessage("PCore", (subject32 + "s").c_str(), "1"));
    BOOST_TEST(
        log.contains("this subject string will explode in your face (32 chars max). will return instead.. "
                     "it's for your own good. trust me."));
    // "PCore," plus 27 characters makes a 33-character addressee list, one over the limit.
    const std::string list33 = "PCore," + std::string(27, 'x');
    BOOST_TEST(!editor.sendInterComMessage(list33.c_str(), "s", "1"));
    BOOST_TEST(log.contains("this addressee string will explode in your face (32 chars max). will return "
                            "instead.. it's for your own good. trust me."));
    // A text the module could not take whole is not sent cut.
    BOOST_TEST(!editor.sendInterComMessage("PCore", "s", std::string(600, 'b').c_str()));
    // Only the first, accepted send was written to the module and heard.
    BOOST_TEST(editor.written.size() == 1u);
    BOOST_TEST(paraMan->heard.size() == 1u);

    Editor without(nullptr);
    BOOST_TEST(!without.sendInterComMessage("PCore", "s", "1"));
    BOOST_TEST(log.contains("CAN'T FIND iCom:iMSG"));
}

BOOST_AUTO_TEST_CASE(the_poll_takes_the_newest_64_oldest_first) {
    Core core;
    PX_InterComObject* iCom = core.makeInterCom();
    Editor editor(iCom);
    // 65 messages go into a queue that holds 64, so the first is lost and the poll delivers 2 to
    // 65 in order.
    for (int i = 1; i <= 65; ++i) iCom->sendMessage("ViewMan", "COM_TEST", std::to_string(i).c_str());
    PX_Test::LogCapture log;
    BOOST_TEST(editor.pollInterComMessages() == 64);
    BOOST_TEST(log.contains("64 messages Queued (64.00)"));
    BOOST_REQUIRE(editor.delivered.size() == 64u);
    for (int i = 0; i < 64; ++i)
        BOOST_TEST(editor.delivered[i] == "ViewMan:COM_TEST|" + std::to_string(i + 2));
    log.clear();
    // A poll of an empty queue returns 0 and logs nothing.
    BOOST_TEST(editor.pollInterComMessages() == 0);
    BOOST_TEST(log.text().empty());
}

BOOST_AUTO_TEST_CASE(the_poll_routes_by_addressee) {
    Core core;
    PX_InterComObject* iCom = core.makeInterCom();
    Editor editor(iCom);
    iCom->sendMessage("ViewMan,AudioObject,Knob1", "a", "1"); // the view manager instead of a broadcast
    iCom->sendMessage("ViewControl,ViewGraphic", "b", "2");
    iCom->sendMessage("MidiAssignMenu", "MIDI_ASSIGN_MAP_CHANGED", "3");
    editor.pollInterComMessages();
    // Knob1 gets its own delivery; ViewControl and ViewGraphic together give a single broadcast
    // with one mask; MidiAssignMenu is delivered by name.
    BOOST_TEST(editor.delivered == (Texts{"ViewMan:a|1", "Knob1:a|1", "mask 3072:b|2",
                                          "MidiAssignMenu:MIDI_ASSIGN_MAP_CHANGED|3"}));
}

BOOST_AUTO_TEST_CASE(the_poll_delivers_without_the_lock_and_may_be_reentered) {
    Core core;
    PX_InterComObject* iCom = core.makeInterCom();
    Editor editor(iCom);
    bool lockFreeDuringDelivery = false;
    bool answered = false;
    // The lock is tried from another thread because the recursive mutex would always be granted
    // again to the polling thread. The hook also sends one reply and polls once from inside the
    // delivery. The reply is delivered by the nested poll, while the outer poll counts only its
    // own message.
    editor.onDelivery = [&] {
        // Another thread (the audio side) can take the lock while a message is delivered.
        lockFreeDuringDelivery =
            std::async(std::launch::async, [] {
                std::unique_lock<std::recursive_mutex> lock(PX_InterComObject::getLock(), std::try_to_lock);
                return lock.owns_lock();
            }).get();
        if (!answered) {
            answered = true;
            iCom->sendMessage("Answer", "reply", "x");
            editor.pollInterComMessages();
        }
    };
    iCom->sendMessage("ViewMan", "ask", "y");
    BOOST_TEST(editor.pollInterComMessages() == 1);
    BOOST_TEST(lockFreeDuringDelivery);
    BOOST_TEST(editor.delivered == (Texts{"ViewMan:ask|y", "Answer:reply|x"}));
}

BOOST_AUTO_TEST_CASE(a_missing_queue_parameter_or_value_is_logged) {
    Core core;
    // A null module logs the missing parameter, and noValue logs the missing value; both polls
    // return 0.
    Editor missing(nullptr);
    PX_Test::LogCapture log;
    BOOST_TEST(missing.pollInterComMessages() == 0);
    BOOST_TEST(log.contains("can't find InterCom message queue parameter"));
    Editor noValue(core.makeInterCom());
    noValue.noValue = true;
    BOOST_TEST(noValue.pollInterComMessages() == 0);
    BOOST_TEST(log.contains("can't get InterCom message queue value"));
}

BOOST_AUTO_TEST_SUITE_END()
