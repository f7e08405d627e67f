// The product's whole state through a host's save and restore: every parameter the state text
// carries, set to a random valid value, comes back the same in a fresh instance, in every tape
// mode. Floats are stored to 0.01, so they are drawn on that grid; integers, lists, references
// and complex parameters come back exactly.
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/tape/MarloHostKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

using MarloHostKit::Host;

namespace {

// What a state text carries: no meters, nothing marked as never in a preset or never saved.
bool carried(const ParameterInfo& info) {
    return info.getKind() != k_meter &&
           !(info.flags & (PX_ParamFlag::NotInPreset | PX_ParamFlag::NotInState));
}

bool isText(const ParameterInfo& info) {
    return info.type == 0x604;
}

// A random valid value of each carried parameter, set as a host would set it (immediately).
void randomize(Host& host, std::mt19937& random) {
    PX_ParaMan* manager = host.core->getParameterManager();
    std::set<int32_t> namedModules;
    for (int32_t g = 0; g < host.core->getNumParameterGroups(); ++g)
        namedModules.insert(host.core->getParameterGroup(g)->moduleIndex);
    std::vector<int32_t> targets; // parameters a reference can name in the text
    for (int32_t n = 0; n < manager->getTableCount(); ++n)
        if (namedModules.count(manager->getParameterRecord(n, false)->moduleID)) targets.push_back(n);

    for (int32_t n = 0; n < manager->getTableCount(); ++n) {
        const ParameterInfo& info = *manager->getParameterRecord(n, false);
        if (!carried(info)) continue;
        const auto draw = [&](int32_t low, int32_t high) {
            return std::uniform_int_distribution<int32_t>(low, high)(random);
        };
        switch (info.getKind()) {
        case k_integer:
            manager->setParameter(n,
                                  static_cast<float>(draw(static_cast<int32_t>(info.minValue),
                                                          static_cast<int32_t>(info.maxValue))),
                                  44100.0f, true);
            break;
        case k_paramRef: {
            const int32_t pick = draw(-1, static_cast<int32_t>(targets.size()) - 1);
            manager->setParameter(n, pick < 0 ? -1.0f : static_cast<float>(targets[pick]), 44100.0f, true);
            break;
        }
        case k_complex: {
            std::vector<char> data(static_cast<std::size_t>(info.maxValue), 0);
            const std::size_t filled = isText(info) && !data.empty() ? data.size() - 1 : data.size();
            for (std::size_t i = 0; i < filled; ++i)
                data[i] = static_cast<char>(isText(info) ? draw(' ', '~') : draw(0, 255));
            manager->setParameterValueComplex(n, data.data(), static_cast<int32_t>(data.size()));
            break;
        }
        default: {
            // On the grid of two decimals, as the nearest float to what the text will say.
            const int32_t low = static_cast<int32_t>(std::ceil(info.minValue * 100.0f - 0.001f));
            const int32_t high = static_cast<int32_t>(std::floor(info.maxValue * 100.0f + 0.001f));
            char text[32];
            PX_STD::Sprintf(text, "%.2f", draw(low, high) / 100.0);
            manager->setParameter(n, std::strtof(text, nullptr), 44100.0f, true);
            break;
        }
        }
    }
}

// The state a host takes, and gives to another instance.
std::string stateOf(Host& host) {
    const std::vector<char> state = host.core->getStateInfo(1, nullptr);
    BOOST_REQUIRE(!state.empty());
    return std::string(state.begin(), state.end());
}

void restore(Host& host, const std::string& state) {
    host.core->setStateInfo(state.data(), static_cast<int32_t>(state.size()), 1);
}

std::string describe(PX_ParaMan* manager, int32_t n) {
    const ParameterInfo& info = *manager->getParameterRecord(n, false);
    return std::string(info.longName) + " (" + std::to_string(n) + ")";
}

} // namespace

BOOST_AUTO_TEST_SUITE(Marlo_StateRoundTrip)

BOOST_AUTO_TEST_CASE(every_carried_parameter_survives_a_host_state_in_every_mode) {
    std::mt19937 random(20261214);
    for (int32_t mode = 0; mode < 3; ++mode) {
        for (int32_t round = 0; round < 4; ++round) {
            BOOST_TEST_CONTEXT("mode " << mode << ", round " << round) {
                Host saved;
                PX_ParaMan* from = saved.core->getParameterManager();
                randomize(saved, random);
                const ParameterInfo* tapeMode = saved.core->findParameterObject("Marlo", "mode");
                BOOST_REQUIRE(tapeMode);
                from->setParameter(tapeMode->ParamID, static_cast<float>(mode), 44100.0f, true);
                // A block runs before the host saves: the flanger's trigger fires and clears itself.
                std::vector<float> left(64, 0.0f), right(64, 0.0f);
                saved.block(left.data(), right.data(), 64);

                Host restored;
                PX_ParaMan* to = restored.core->getParameterManager();
                BOOST_REQUIRE(to->getTableCount() == from->getTableCount());
                restore(restored, stateOf(saved));

                for (int32_t n = 0; n < from->getTableCount(); ++n) {
                    const ParameterInfo& info = *from->getParameterRecord(n, false);
                    if (!carried(info)) continue;
                    if (info.getKind() == k_complex) {
                        const void* a = saved.core->getComplexParameterData(n);
                        const void* b = restored.core->getComplexParameterData(n);
                        BOOST_TEST(
                            (a && b && std::memcmp(a, b, static_cast<std::size_t>(info.maxValue)) == 0),
                            describe(from, n));
                    } else {
                        BOOST_TEST(to->getValue(n, false) == from->getValue(n, false), describe(from, n));
                    }
                }
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_tape_switched_off_stays_off) {
    Host saved;
    const ParameterInfo* active = saved.core->findParameterObject("main", "#Marlo");
    BOOST_REQUIRE(active);
    PX_ParaMan* from = saved.core->getParameterManager();
    from->setParameter(active->ParamID, 0.0f, 44100.0f, true);
    const std::string text = stateOf(saved);
    BOOST_TEST(text.find("\n#cm=main\nCcOp=100.00\n#Marlo=0\n") != std::string::npos);

    Host restored;
    restore(restored, text);
    BOOST_TEST(restored.core->getParameterManager()->getValue(active->ParamID, false) == 0.0f);
    // A text without the line sets the switch back to its default.
    restore(restored, "#PX=Marlo\n#cm=main\nCcOp=100.00\n");
    BOOST_TEST(restored.core->getParameterManager()->getValue(active->ParamID, false) == 1.0f);
}

// Presets and states keep floats to 0.01, as they always have.
BOOST_AUTO_TEST_CASE(floats_are_stored_to_two_decimals) {
    Host saved;
    const ParameterInfo* speed = saved.core->findParameterObject("Marlo", "speed");
    BOOST_REQUIRE(speed);
    saved.core->getParameterManager()->setParameter(speed->ParamID, 16.242f, 44100.0f, true);
    const std::string text = stateOf(saved);
    BOOST_TEST(text.find("\nspeed=16.24\n") != std::string::npos);
    Host restored;
    restore(restored, text);
    BOOST_TEST(restored.core->getParameterManager()->getValue(speed->ParamID, false) == 16.24f);
}

// Three grouped instances joining and leaving the group: each one's host state, read back into
// the instance and into a new one that joins through it, saves the same bytes again.
BOOST_AUTO_TEST_CASE(grouped_states_save_the_same_bytes_after_a_round_trip) {
    Host a, b, c;
    Host* all[] = {&a, &b, &c};
    const ParameterInfo* group = a.core->findParameterObject("GC1", "GID");
    BOOST_REQUIRE(group);
    auto join = [&](Host& host, int32_t number) {
        host.core->setParameterValue(group->ParamID, static_cast<float>(number), false);
    };
    std::mt19937 random(5);
    auto roundTrips = [&](const char* when) {
        for (int32_t i = 0; i < 3; ++i) {
            BOOST_TEST_CONTEXT(when << ", instance "
                                    << "abc"[i]) {
                const std::string saved = stateOf(*all[i]);
                restore(*all[i], saved);
                BOOST_TEST(stateOf(*all[i]) == saved);
                Host fresh;
                restore(fresh, saved);
                BOOST_TEST(stateOf(fresh) == saved);
            }
        }
    };
    for (Host* host : all) join(*host, 1);
    randomize(b, random);
    roundTrips("all three joined");
    join(b, 0);
    roundTrips("b left");
    join(b, 1);
    join(c, 0);
    roundTrips("b back, c left");
    join(a, 0);
    join(c, 1);
    roundTrips("a left, c back");
}

BOOST_AUTO_TEST_SUITE_END()
