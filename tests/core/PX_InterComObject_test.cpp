/*
 * Tests the InterCom module itself: its three parameters and their limits, and the text format
 * shared by encodeInterComMessage and decodeInterComMessage. In that format, \@ starts the
 * addressees, \# the subject and \+ the body. The tests also cover routing of a written message:
 * to modules by short or long name, to broadcasts by type name, or to the core's name lookup. Last
 * is the queue of at most 64 messages. Messages are written with writeMessage and taken with
 * core.drain. LockHolder holds the InterCom lock on another thread to show that the real-time send
 * gives up instead of waiting.
 */
#include "PlexarFrame/core/PX_InterComObject.h"
#include "tests/core/PreferencesTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using PreferencesTest::Core;
using PreferencesTest::writeMessage;

namespace {

using Texts = std::vector<std::string>;

// The encoded text that sendMessage("ViewMan", "COM_TEST", i) queues, for comparison with drained
// messages.
std::string numbered(int i) {
    return "\\@ViewMan\\#COM_TEST\\+" + std::to_string(i);
}

struct Decoded {
    int32_t count;
    Texts addressees;
    std::string subject, body;
};

// Decodes into buffers sized by the module's limits. count is the number of addressees found. The
// default maxLength of 1024 leaves the terminator as the end of the walk.
Decoded decode(const std::string& text, int32_t maxLength = 1024) {
    char addressees[InterCom_MAX_ADDRESSES][InterCom_ADDRESSEE_LENGTH];
    char subject[PX_InterComObject::kSubjectCapacity];
    char body[PX_InterComObject::kBodyCapacity];
    Decoded d;
    d.count = decodeInterComMessage(addressees, subject, sizeof subject, body, sizeof body, text.c_str(),
                                    maxLength);
    for (int32_t i = 0; i < d.count; ++i) d.addressees.push_back(addressees[i]);
    d.subject = subject;
    d.body = body;
    return d;
}

// Holds the InterCom lock on another thread until released.
class LockHolder {
public:
    // Returns only once the other thread holds the lock. The destructor releases it and joins, so
    // the lock is free after the holder's scope ends.
    LockHolder() {
        thread = std::thread([this] {
            std::lock_guard<std::recursive_mutex> lock(PX_InterComObject::getLock());
            held = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LockHolder() {
        release = true;
        thread.join();
    }

private:
    std::atomic<bool> held{false}, release{false};
    std::thread thread;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_InterComObject_tests)

BOOST_AUTO_TEST_CASE(the_module_declares_its_three_parameters_with_its_sizes) {
    Core core;
    PX_InterComObject& iCom = *core.makeInterCom();
    BOOST_TEST(std::string(iCom.getName()) == "iCom");
    BOOST_TEST((iCom.typeMask & 0x8u) != 0);
    BOOST_TEST(iCom.getNumParameters(false) == 3);

    struct Row {
        int32_t index;
        const char *shortName, *longName;
        uint32_t type;
        float maxValue, defaultValue;
        uint32_t flags;
    } rows[] = {{0, "iMSG", "intercom MSG", 0x604, 511.0f, 1.0f, 0x8001180},
                {1, "iMSGt", "MSG transmit", 0x604, 511.0f, 1.0f, 0x8000180},
                {2, "MSGqd", "messages queued", k_meter, 64.0f, 0.0f, 0}};
    for (const Row& r : rows) {
        const ParameterInfo* info = iCom.getParameterInfo(r.index);
        BOOST_REQUIRE(info);
        BOOST_TEST(std::string(info->shortName) == r.shortName);
        BOOST_TEST(std::string(info->longName) == r.longName);
        BOOST_TEST(info->type == r.type);
        BOOST_TEST(info->minValue == 0.0f);
        BOOST_TEST(info->maxValue == r.maxValue);
        BOOST_TEST(info->defaultValue == r.defaultValue);
        BOOST_TEST(info->flags == r.flags);
    }
    BOOST_TEST(!iCom.getParameterInfo(3));
    // Only parameter 2 has a float value cell; parameter 0 has no data to read.
    BOOST_TEST(iCom.getValueCell(2) != nullptr);
    BOOST_TEST(!iCom.getValueCell(0));
    BOOST_TEST(!iCom.getValueCell(1));
    BOOST_TEST(!iCom.getParameterData(0));
}

BOOST_AUTO_TEST_CASE(a_message_length_without_room_for_the_limits_fails_the_assertion) {
    Core core;
    // With break-on-assert off, the failed assertion arrives as a caught const char*. It is turned
    // back on right after.
    PX_STD::setBreakOnAssert(false);
    std::string thrown;
    try {
        // A length of 416 fails and 417 passes: the length must exceed the addressee space plus
        // the subject length plus 128.
        PX_InterComObject tooShort(&core, "iCom", 64, 416);
    } catch (const char* message) {
        thrown = message;
    }
    PX_STD::setBreakOnAssert(true);
    BOOST_TEST(thrown.find("\"inMaxMessageLength > ( InterCom_MAX_ADDRESSES * InterCom_ADDRESSEE_LENGTH + "
                           "InterCom_SUBJECT_LENGTH + 128 )\"") != std::string::npos);
    PX_InterComObject enough(&core, "iCom", 2, 417);
    // The message parameter's maximum is the length minus one (417 gives 416). The queue meter's
    // maximum is the message count, here 2.
    BOOST_TEST(enough.getParameterInfo(0)->maxValue == 416.0f);
    BOOST_TEST(enough.getParameterInfo(2)->maxValue == 2.0f);
}

BOOST_AUTO_TEST_CASE(decoding_splits_addressees_subject_and_body) {
    const std::string long40(40, 'a');
    struct Case {
        std::string text;
        Texts addressees;
        std::string subject, body;
    } cases[] = {
        {"\\@PCore,GC1\\#lock Parameter\\+17", {"PCore", "GC1"}, "lock Parameter", "17"},
        {"\\@AudioMan\\+no subject", {"AudioMan"}, "", "no subject"},
        {"before\\@A\\#s\\+after", {"A"}, "s", "beforeafter"},
        {"\\@A\\@B\\#s", {"A", "B"}, "s", ""},
        {"\\@A\\#s,t\\+b,c", {"A"}, "s,t", "b,c"},
        {"\\@A\\#back\\slash\\+ends\\", {"A"}, "back\\slash", "ends\\"},
        {"\\@A,B,C,D,E,F,G,H,I,J\\#s", {"A", "B", "C", "D", "E", "F", "G", "H"}, "s", ""},
        {"\\@" + long40 + "\\#" + long40, {std::string(31, 'a')}, std::string(32, 'a'), ""},
        {"", {}, "", ""},
    };
    // The cases show several rules. Text before a marker joins the body. A repeated \@ adds
    // addressees. Commas split only addressees. A backslash not starting a marker is kept. Only 8
    // addressees are kept. An addressee is cut to 31 characters and a subject to 32. Empty text
    // yields nothing.
    for (const Case& c : cases) {
        const Decoded d = decode(c.text);
        BOOST_TEST(d.addressees == c.addressees, c.text);
        BOOST_TEST(d.count == static_cast<int32_t>(c.addressees.size()), c.text);
        BOOST_TEST(d.subject == c.subject, c.text);
        BOOST_TEST(d.body == c.body, c.text);
    }
    // The maximum length ends the walk as the terminator does.
    BOOST_TEST(decode("\\@A\\#subject", 6).subject == "s");

    char text[64];
    // Returns the characters written: 31 here. With an 8-byte buffer, the text is cut to 7
    // characters plus the terminator instead of failing.
    BOOST_TEST(encodeInterComMessage(text, sizeof text, "PCore,GC1", "lock Parameter", "17") == 31);
    BOOST_TEST(std::string(text) == "\\@PCore,GC1\\#lock Parameter\\+17");
    BOOST_TEST(encodeInterComMessage(text, 8, "PCore,GC1", "s", "b") == 7);
    BOOST_TEST(std::string(text) == "\\@PCore");
}

BOOST_AUTO_TEST_CASE(lock_parameter_reaches_both_modules_by_name) {
    Core core;
    PX_InterComObject& iCom = *core.makeInterCom();
    PreferencesTest::Listener* paraMan = core.addModule("PCore: Core");
    PreferencesTest::Listener* group = core.addModule("GC1: GroupCont1");
    PreferencesTest::Listener* tape = core.addModule("Marlo: Marlo");
    writeMessage(iCom, "\\@PCore,GC1\\#lock Parameter\\+17");
    // "PCore" and "GC1" match the short names before the colon in the modules' names; Marlo is not
    // addressed and nothing is broadcast.
    BOOST_TEST(paraMan->heard == Texts{"lock Parameter|17"});
    BOOST_TEST(group->heard == Texts{"lock Parameter|17"});
    BOOST_TEST(tape->heard.empty());
    BOOST_TEST(core.broadcasts.empty());
    // The texts belong to the delivery only.
    BOOST_TEST(!iCom.getSubject());
    BOOST_TEST(!iCom.getBody());
    // Long names find modules too; other parameter indexes deliver nothing.
    writeMessage(iCom, "\\@Marlo\\#x\\+y");
    BOOST_TEST(tape->heard == Texts{"x|y"});
    int32_t index = PX_InterComObject::kParamTransmit;
    const std::string text = "\\@PCore\\#x\\+y";
    // A write to the transmit parameter's index routes nothing.
    iCom.complexParameterChanged(&index, text.c_str(), static_cast<int32_t>(text.size()));
    BOOST_TEST(paraMan->heard.size() == 1u);
}

BOOST_AUTO_TEST_CASE(type_names_broadcast_and_other_names_are_looked_up) {
    Core core;
    PX_InterComObject& iCom = *core.makeInterCom();
    PreferencesTest::Listener* tape = core.addModule("Marlo: Marlo");

    writeMessage(iCom, "\\@AudioMan,MidiAssignMenu\\#x\\+y");
    // AudioMan is a type name and becomes a broadcast. MidiAssignMenu matches no module here, so
    // it is passed to the core's lookup.
    BOOST_TEST(core.broadcasts == Texts{"x|y"});
    BOOST_TEST(core.lookups == Texts{"MidiAssignMenu"});
    BOOST_TEST(tape->heard.empty());
    BOOST_TEST(core.preferenceMessages.empty());

    // "AudioObject" (0x2) reaches every module but the InterCom itself, and not the core.
    writeMessage(iCom, "\\@AudioObject\\#a\\+b");
    BOOST_TEST(tape->heard == Texts{"a|b"});
    BOOST_TEST(core.broadcasts.size() == 1u);

    // "Preferences" goes to the core's audio preferences when no module has that name.
    writeMessage(iCom, "\\@Preferences\\#ADD_MIDI_ASSIGN\\+line");
    BOOST_TEST(core.preferenceMessages == Texts{"ADD_MIDI_ASSIGN|line"});
    // Once a module named Preferences exists, it takes the message and the core's preferences
    // receive nothing more.
    PreferencesTest::Listener* named = core.addModule("Preferences");
    writeMessage(iCom, "\\@Preferences\\#ADD_MIDI_ASSIGN\\+again");
    BOOST_TEST(named->heard == Texts{"ADD_MIDI_ASSIGN|again"});
    BOOST_TEST(core.preferenceMessages.size() == 1u);
}

BOOST_AUTO_TEST_CASE(a_full_ring_loses_its_oldest_message_and_is_taken_oldest_first) {
    Core core;
    PX_InterComObject& iCom = *core.makeInterCom();
    PX_Test::LogCapture log;
    iCom.sendMessage("ViewMan", "COM_TEST", "1");
    BOOST_TEST(iCom.getWriteSlot() == 1); // the first message goes into slot 1
    // Sixty-four messages fill the queue without a warning, and the meter reads 64.
    for (int i = 2; i <= 64; ++i) iCom.sendMessage("ViewMan", "COM_TEST", std::to_string(i).c_str());
    BOOST_TEST(!log.contains("numMessagesQueued >= maxNumMessages"));
    BOOST_TEST(*static_cast<float*>(iCom.getValueCell(2)) == 64.0f);
    // Messages 65 and 66 each push out the oldest, so 1 and 2 are lost and the drain yields 3 to
    // 66.
    iCom.sendMessage("ViewMan", "COM_TEST", "65");
    iCom.sendMessage("ViewMan", "COM_TEST", "66");
    BOOST_TEST(log.contains("numMessagesQueued >= maxNumMessages"));
    BOOST_TEST(iCom.getQueued() == 64.0f);

    const Texts taken = core.drain();
    BOOST_REQUIRE(taken.size() == 64u);
    for (int i = 0; i < 64; ++i) BOOST_TEST(taken[i] == numbered(i + 3));
    // Nothing queued: no text, and nothing moves.
    const int32_t readSlot = iCom.getReadSlot();
    BOOST_TEST(!iCom.getParameterData(1));
    BOOST_TEST(iCom.getReadSlot() == readSlot);
    BOOST_TEST(iCom.getQueued() == 0.0f);
}

BOOST_AUTO_TEST_CASE(a_message_is_cut_to_the_slot) {
    Core core;
    PX_InterComObject& iCom = *core.makeInterCom();
    const std::string body(600, 'b');
    // The 600-character body is cut so that the whole message is 511 characters, the message
    // parameter's maximum, with the header kept whole.
    iCom.sendMessage("ViewMan", "S", body.c_str());
    const Texts taken = core.drain();
    BOOST_REQUIRE(taken.size() == 1u);
    BOOST_TEST(taken[0].size() == 511u);
    BOOST_TEST(taken[0].substr(0, 14) == "\\@ViewMan\\#S\\+");
}

BOOST_AUTO_TEST_CASE(the_audio_thread_never_waits_for_the_lock) {
    Core core;
    PX_InterComObject& iCom = *core.makeInterCom();
    PX_Test::LogCapture log;
    {
        LockHolder busy;
        // While another thread holds the lock, the real-time send fails at once and queues
        // nothing.
        BOOST_TEST(!iCom.sendMessageRealtime("ViewMan", "COM_LATENCY_EMERGENCY", "reset"));
    }
    BOOST_TEST(iCom.getQueued() == 0.0f);
    BOOST_TEST(log.text().empty());

    // All 65 real-time sends report success even though the last one pushes out message 1. The
    // drop is logged only by the later drain, which yields 2 to 65.
    for (int i = 1; i <= 65; ++i)
        BOOST_TEST(iCom.sendMessageRealtime("ViewMan", "COM_TEST", std::to_string(i).c_str()));
    BOOST_TEST(!log.contains("numMessagesQueued")); // nothing logged on the audio thread
    const Texts taken = core.drain();               // the next taker logs what happened
    BOOST_TEST(log.contains("numMessagesQueued >= maxNumMessages"));
    BOOST_TEST(log.contains("1 messages of the audio thread dropped"));
    BOOST_REQUIRE(taken.size() == 64u);
    BOOST_TEST(taken.front() == numbered(2));
    BOOST_TEST(taken.back() == numbered(65));
}

BOOST_AUTO_TEST_SUITE_END()
