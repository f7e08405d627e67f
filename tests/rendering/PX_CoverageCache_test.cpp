#include "PX_View/render/PX_CoverageCache.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <vector>

namespace {

std::vector<uint8_t> bytes(size_t n, uint8_t value) {
    return std::vector<uint8_t>(n, value);
}

// Writes the key of shape k.
void keyOf(PX_CoverageCache& cache, int32_t k) {
    cache.beginKey('F');
    cache.add(k);
    cache.addText("shape");
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_CoverageCache_suite)

// Keys tell their inputs apart byte for byte (another tag, value, float bit pattern or text
// boundary is another key); a hit answers what was stored and makes it the most recent; past the
// budget the least recently used entries go; storing under a key again replaces its entry and its
// bytes; coverage beyond the whole budget is not kept; a budget of 0 drops everything.
BOOST_AUTO_TEST_CASE(keys_hits_and_the_budget) {
    PX_CoverageCache cache(3300); // three entries of 1000 bytes, with their keys and upkeep
    keyOf(cache, 1);
    BOOST_TEST(cache.find() == nullptr);
    cache.store(bytes(1000, 1));
    keyOf(cache, 1);
    const std::vector<uint8_t>* found = cache.find();
    BOOST_TEST_REQUIRE(found != nullptr);
    BOOST_TEST(found->size() == 1000u);
    BOOST_TEST((*found)[0] == 1);
    BOOST_TEST(cache.hits() == 1u);

    // Near keys.
    cache.beginKey('A');
    cache.add(1);
    cache.addText("shape");
    BOOST_TEST(cache.find() == nullptr);
    cache.beginKey('F');
    cache.add(0.0f);
    cache.store(bytes(1, 7));
    cache.beginKey('F');
    cache.add(-0.0f);
    BOOST_TEST(cache.find() == nullptr);
    cache.beginKey('F');
    cache.addText("ab");
    cache.addText("c");
    cache.store(bytes(1, 8));
    cache.beginKey('F');
    cache.addText("a");
    cache.addText("bc");
    BOOST_TEST(cache.find() == nullptr);
    cache.clear();
    BOOST_TEST(cache.entries() == 0u);
    BOOST_TEST(cache.storedBytes() == 0u);

    // Three fit; a fourth drops the least recently used (2, since 1 was just found).
    for (int32_t k = 1; k <= 3; ++k) {
        keyOf(cache, k);
        cache.store(bytes(1000, static_cast<uint8_t>(k)));
    }
    keyOf(cache, 1);
    BOOST_TEST(cache.find() != nullptr);
    keyOf(cache, 4);
    cache.store(bytes(1000, 4));
    BOOST_TEST(cache.entries() == 3u);
    for (const auto& [k, kept] : {std::pair{1, true}, {2, false}, {3, true}, {4, true}}) {
        keyOf(cache, k);
        BOOST_TEST((cache.find() != nullptr) == kept, "shape " << k);
    }

    // Replacing keeps one entry and counts the new bytes only.
    const size_t before = cache.storedBytes();
    keyOf(cache, 4);
    cache.store(bytes(10, 9));
    BOOST_TEST(cache.entries() == 3u);
    BOOST_TEST(cache.storedBytes() == before - 990u);
    keyOf(cache, 4);
    BOOST_TEST(cache.find()->size() == 10u);

    // Too large for the budget: not kept, and nothing else goes for it.
    keyOf(cache, 5);
    cache.store(bytes(4000, 5));
    keyOf(cache, 5);
    BOOST_TEST(cache.find() == nullptr);
    BOOST_TEST(cache.entries() == 3u);

    cache.setBudget(0);
    BOOST_TEST(cache.entries() == 0u);
    BOOST_TEST(cache.storedBytes() == 0u);
}

BOOST_AUTO_TEST_SUITE_END()
