/*
 * Checks the base object's messages and host membership. These are the call-back message that
 * makes each receiver answer the sender, the refusal to answer with the call-back message itself,
 * the host-gone message, and registration through the constructor, setHost and the destructor.
 * RecordingObject logs each delivery in order in got and then defers to the base, so answers and
 * their order can be read back.
 */
#include "PlexarFrame/runtime/PX_Object.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <vector>

namespace {

struct Received {
    PX_Object* sender;
    int32_t message;
    intptr_t argument;
    void* pointer;
};

// Records what it receives and then behaves as the base.
class RecordingObject : public PX_Object {
public:
    explicit RecordingObject(uint32_t mask = 0) { typeMask = mask; }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        got.push_back({sender, message, argument, pointer});
        PX_Object::receive(sender, message, argument, pointer);
    }
    std::vector<Received> got;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Object_suite)

BOOST_AUTO_TEST_CASE(call_back_makes_every_receiver_answer_the_sender) {
    PX_ObjectHost host(100, "AudioHost");
    // a and b have masks 0x2 and 0x800, and broadcast mask 0 reaches both.
    RecordingObject sender, a(0x2), b(0x800);
    for (PX_Object* o :
         {static_cast<PX_Object*>(&sender), static_cast<PX_Object*>(&a), static_cast<PX_Object*>(&b)})
        o->setHost(&host);
    int marker = 0;
    // Asks each receiver to send message 19 back to the sender along with the same pointer.
    sender.broadcast(0, PX_Object::kMessageCallBack, 19, &marker);

    BOOST_REQUIRE_EQUAL(sender.got.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Answers arrive in registration order, a before b, each as message 19 with argument 26,
        // the call-back message number, and the original pointer.
        BOOST_TEST(sender.got[i].sender == (i == 0 ? static_cast<PX_Object*>(&a) : &b));
        BOOST_TEST(sender.got[i].message == 19);
        BOOST_TEST(sender.got[i].argument == 26);
        BOOST_TEST(sender.got[i].pointer == &marker);
    }
    BOOST_TEST(a.got.size() == 1u);
    BOOST_TEST(b.got.size() == 1u);
}

BOOST_AUTO_TEST_CASE(call_back_asking_for_26_does_not_ping_pong) {
    PX_Test::LogCapture log;
    PX_ObjectHost host(10);
    RecordingObject sender, other;
    sender.setHost(&host);
    other.setHost(&host);
    // Asking for message 26 itself is refused with a log line rather than answered, so no receiver
    // sends a call back to the sender.
    sender.broadcast(0, PX_Object::kMessageCallBack, PX_Object::kMessageCallBack, nullptr);
    BOOST_TEST(other.got.size() == 1u);
    BOOST_TEST(sender.got.empty());
    BOOST_TEST(log.contains("call back asking for message 26"));
}

BOOST_AUTO_TEST_CASE(host_gone_forgets_the_host_without_calling_it) {
    PX_ObjectHost host(10);
    RecordingObject o;
    o.setHost(&host);
    // Host-gone drops only the object's own host pointer and leaves its pair in the host, hence
    // the explicit unregister before the host is destroyed.
    o.receive(nullptr, PX_Object::kMessageHostGone, 0, &host);
    BOOST_TEST(o.host == nullptr);
    BOOST_TEST(host.count == 1); // the host was not asked to unregister
    host.unregisterObject(&o);
}

BOOST_AUTO_TEST_CASE(constructor_with_host_registers_mask_zero_and_destructor_leaves) {
    PX_ObjectHost host(10);
    {
        PX_Object o(&host);
        BOOST_TEST(o.host == &host);
        BOOST_REQUIRE_EQUAL(host.count, 1);
        BOOST_TEST(host.entries[0].object == &o);
        BOOST_TEST(host.entries[0].typeMask == 0u);
        // A base object built with a host registers with mask 0 and reports the name Object;
        // leaving the scope unregisters it.
        BOOST_TEST(std::string(o.getName()) == "Object");
    }
    BOOST_TEST(host.count == 0);
}

BOOST_AUTO_TEST_CASE(set_host_moves_between_hosts_and_broadcast_needs_one) {
    PX_ObjectHost first(10), second(10);
    RecordingObject o, listener;
    o.broadcast(0, 26, 1, nullptr); // no host: nothing happens
    listener.setHost(&second);
    o.setHost(&first);
    // Moving to second unregisters the object from first.
    o.setHost(&second);
    BOOST_TEST(first.count == 0);
    BOOST_TEST(second.count == 2);
    o.setHost(nullptr);
    BOOST_TEST(second.count == 1);
    BOOST_TEST(o.host == nullptr);
    // listener heard nothing because the only broadcast came before o had a host.
    BOOST_TEST(listener.got.empty());
}

BOOST_AUTO_TEST_SUITE_END()
