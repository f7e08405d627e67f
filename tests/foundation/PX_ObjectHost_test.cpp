/*
 * Checks the object host: a 16-byte aligned array of object and mask pairs that objects join
 * through setHost or registerObject and leave through unregisterObject. broadcast skips the sender
 * and hands the message to each object whose registered mask shares a bit with the broadcast mask,
 * or to every other object when that mask is 0. The array grows in the steps listed in
 * growth_steps, up to kMaximumCapacity. The destructor tells each object still registered that the
 * host is gone. StdoutCapture shows that the growth notice goes to the debug log and not to
 * standard output.
 */
#include "PlexarFrame/runtime/PX_Object.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class CountingObject : public PX_Object {
public:
    // The mask is set in the body, so it is in place before setHost copies it into the host.
    explicit CountingObject(uint32_t mask = 0) { typeMask = mask; }
    // Counts each delivery and keeps the last sender before the base handles the message.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        ++received;
        lastSender = sender;
        PX_Object::receive(sender, message, argument, pointer);
    }
    int received = 0;
    PX_Object* lastSender = nullptr;
};

// Redirects the process's standard output into a temporary file while it lives.
class StdoutCapture {
public:
    StdoutCapture() {
        // Flushes first so that text already buffered for the terminal does not land in the
        // capture file.
        std::fflush(stdout);
        char pattern[] = "/tmp/px_stdout_XXXXXX";
        // mkstemp rewrites the X's in pattern, so path_ is taken only after the call.
        fd_ = mkstemp(pattern);
        path_ = pattern;
        // Keeps a duplicate of descriptor 1 so that restore can put the real standard output back.
        saved_ = dup(1);
        dup2(fd_, 1);
    }
    ~StdoutCapture() {
        restore();
        std::remove(path_.c_str());
    }
    std::string text() {
        // Restores before reading, so buffered output is flushed into the file and descriptor 1 is
        // back in place; a second call reads the same file again.
        restore();
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    void restore() {
        // saved_ at -1 marks the capture as already restored, so the destructor after text() does
        // not close the descriptors twice.
        if (saved_ < 0) return;
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        close(fd_);
        saved_ = -1;
    }
    int fd_ = -1, saved_ = -1;
    std::string path_;
};

int occurrences(const std::string& text, const std::string& needle) {
    int n = 0;
    // Restarts one past each hit, so overlapping matches count: aa occurs twice in aaa.
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ObjectHost_suite)

BOOST_AUTO_TEST_CASE(array_is_aligned_cleared_and_named) {
    PX_ObjectHost host(256);
    BOOST_TEST(std::string(host.name) == "ObjectHost");
    BOOST_TEST(host.capacity == 256);
    BOOST_TEST(reinterpret_cast<uintptr_t>(host.entries) % 16 == 0u);
    BOOST_TEST(host.entries[255].object == nullptr);
    PX_ObjectHost named(10000, "ViewHost");
    BOOST_TEST(std::string(named.name) == "ViewHost");
}

BOOST_AUTO_TEST_CASE(broadcast_masks_and_sender) {
    PX_ObjectHost host(10);
    // sender and control share mask 0x800, colour has 0x2000, and plain registers with mask 0.
    CountingObject sender(0x800), control(0x800), colour(0x2000), plain(0);
    for (CountingObject* o : {&sender, &control, &colour, &plain}) o->setHost(&host);

    sender.broadcast(0, 3, 0, nullptr); // mask 0: everybody but the sender
    BOOST_TEST(sender.received == 0);
    BOOST_TEST(control.received == 1);
    BOOST_TEST(colour.received == 1);
    BOOST_TEST(plain.received == 1);
    BOOST_TEST(control.lastSender == &sender);

    sender.broadcast(0x800, 3, 0, nullptr); // sender matches the mask and still hears nothing
    BOOST_TEST(sender.received == 0);
    BOOST_TEST(control.received == 2);
    BOOST_TEST(colour.received == 1);
    BOOST_TEST(plain.received == 1);

    sender.broadcast(0xFFFFFFFFu, 3, 0, nullptr); // an object registered with mask 0 never matches
    BOOST_TEST(plain.received == 1);
    BOOST_TEST(colour.received == 2);
}

BOOST_AUTO_TEST_CASE(registered_mask_is_the_one_at_registration) {
    PX_ObjectHost host(10);
    CountingObject sender, late(0);
    sender.setHost(&host);
    late.setHost(&host);
    // The host keeps the mask copied at registration, so the new typeMask counts only after late
    // leaves and joins again.
    late.typeMask = 0x1000;
    sender.broadcast(0x1000, 3, 0, nullptr);
    BOOST_TEST(late.received == 0);
    late.setHost(nullptr);
    late.setHost(&host);
    sender.broadcast(0x1000, 3, 0, nullptr);
    BOOST_TEST(late.received == 1);
}

BOOST_AUTO_TEST_CASE(unregister_moves_the_last_pair_and_always_clears_the_host) {
    PX_ObjectHost host(10);
    CountingObject a, b, c, stranger;
    for (CountingObject* o : {&a, &b, &c}) o->setHost(&host);
    // Removing the first pair moves the last pair into its slot: a, b, c becomes c, b.
    host.unregisterObject(&a);
    BOOST_REQUIRE_EQUAL(host.count, 2);
    BOOST_TEST(host.entries[0].object == &c);
    BOOST_TEST(host.entries[1].object == &b);

    PX_ObjectHost other(10);
    stranger.host = &other; // claims a host it is not registered with
    // The host finds no pair for stranger, so its count is untouched, yet the object's host
    // pointer is still cleared.
    host.unregisterObject(&stranger);
    BOOST_TEST(host.count == 2);
    BOOST_TEST(stranger.host == nullptr);
}

BOOST_AUTO_TEST_CASE(objects_registered_during_a_broadcast_are_reached) {
    struct Spawner : PX_Object {
        PX_ObjectHost* into = nullptr;
        CountingObject* spawn = nullptr;
        void receive(PX_Object* s, int32_t m, intptr_t a, void* p) override {
            // spawned joins at the end of the array after the walk has begun, and it still
            // receives the same message.
            if (spawn && !spawn->host) spawn->setHost(into);
            PX_Object::receive(s, m, a, p);
        }
    };
    PX_ObjectHost host(10);
    CountingObject sender, spawned;
    Spawner spawner;
    spawner.into = &host;
    spawner.spawn = &spawned;
    sender.setHost(&host);
    spawner.setHost(&host);
    sender.broadcast(0, 3, 0, nullptr);
    BOOST_TEST(spawned.received == 1);
}

BOOST_AUTO_TEST_CASE(host_of_100_grows_to_110_and_says_so_once) {
    PX_ObjectHost host(100, "AudioHost");
    std::vector<CountingObject> objects(100);
    StdoutCapture standardOutput;
    PX_Test::LogCapture out;
    // Ninety-nine objects fit in capacity 100; the hundredth fills the array and triggers growth
    // to 110 along with one notice.
    for (int i = 0; i < 99; ++i) objects[i].setHost(&host);
    BOOST_TEST(host.capacity == 100);
    objects[99].setHost(&host);
    const std::string printed = out.text();
    BOOST_TEST(host.capacity == 110);
    BOOST_TEST(host.count == 100);
    BOOST_TEST(
        occurrences(printed, "Number of Objects exceeded 100. Please increase initial size in PX_Host!\n") ==
        1);
    BOOST_TEST(occurrences(printed, "Number of Objects exceeded") == 1);
    // The notice reaches the debug log only, so standard output stays empty.
    BOOST_TEST(standardOutput.text().empty());
    BOOST_TEST(reinterpret_cast<uintptr_t>(host.entries) % 16 == 0u);
    // Growth keeps every pair in place and in order.
    for (int i = 0; i < 100; ++i) BOOST_TEST(host.entries[i].object == &objects[i]);
}

BOOST_AUTO_TEST_CASE(growth_steps) {
    struct Step {
        int32_t initial, grown;
    };
    // Each pair is a starting capacity and the capacity after its first growth.
    const Step steps[] = {{0, 10},      {90, 100},     {100, 110},     {110, 120},     {990, 1000},
                          {1000, 2000}, {9000, 10000}, {10000, 20000}, {90000, 100000}};
    CountingObject o;
    for (const Step& step : steps) {
        PX_ObjectHost host(step.initial);
        {
            StdoutCapture quiet;
            // Registering one object again and again is allowed: the host does not check duplicates.
            while (host.capacity == step.initial) host.registerObject(&o);
        }
        BOOST_TEST(host.capacity == step.grown, "from " << step.initial);
        // Growth comes on the registration that fills the array, so count equals the old capacity;
        // from 0 the first registration grows at once and count is 1.
        BOOST_TEST(host.count == (step.initial > 0 ? step.initial : 1));
        host.count = 0; // the object never took this host
    }
}

BOOST_AUTO_TEST_CASE(registration_beyond_the_bound_is_refused) {
    PX_Test::LogCapture log;
    PX_ObjectHost host(PX_ObjectHost::kMaximumCapacity);
    CountingObject o;
    int32_t before = 0;
    {
        StdoutCapture quiet;
        // Fills to the bound by registering one object repeatedly; the extra call is refused and
        // logged as full, leaving count and capacity at the bound.
        for (int32_t i = 0; i < PX_ObjectHost::kMaximumCapacity; ++i) host.registerObject(&o);
        before = host.count;
        host.registerObject(&o);
    }
    BOOST_TEST(before == PX_ObjectHost::kMaximumCapacity);
    BOOST_TEST(host.count == PX_ObjectHost::kMaximumCapacity);
    BOOST_TEST(host.capacity == PX_ObjectHost::kMaximumCapacity);
    BOOST_TEST(log.contains("is full"));
    host.count = 0;
}

BOOST_AUTO_TEST_CASE(destructor_tells_the_survivors_and_names_them) {
    PX_Test::LogCapture log;
    CountingObject survivor;
    {
        PX_ObjectHost host(10);
        survivor.setHost(&host);
    }
    // The host's destructor sends the survivor one message, clears its host and logs its name,
    // Object by default.
    BOOST_TEST(survivor.host == nullptr);
    BOOST_TEST(survivor.received == 1);
    BOOST_TEST(log.contains("Object still alive while shutting down: Object"));
}

BOOST_AUTO_TEST_SUITE_END()
