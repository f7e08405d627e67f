// The module exports its three entry points and the build number, and nothing else of ours: no
// symbol of the framework can bind to, or be bound by, another module in the host's process.
#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <dlfcn.h>
#include <set>
#include <string>

BOOST_AUTO_TEST_SUITE(vst3_exports)

BOOST_AUTO_TEST_CASE(nm_shows_only_the_entry_points_and_the_build_number) {
    const std::string command = std::string("nm -D --defined-only '") + MARLO_VST3_MODULE + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    BOOST_REQUIRE(pipe);
    std::set<std::string> defined;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        // "ADDRESS TYPE NAME": the name is the last word.
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        const std::size_t space = text.rfind(' ');
        defined.insert(space == std::string::npos ? text : text.substr(space + 1));
    }
    BOOST_REQUIRE_EQUAL(::pclose(pipe), 0);
    const std::set<std::string> expected = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "getBuildNo"};
    BOOST_CHECK_EQUAL_COLLECTIONS(defined.begin(), defined.end(), expected.begin(), expected.end());
}

BOOST_AUTO_TEST_CASE(the_module_answers_its_build_number) {
    void* handle = ::dlopen(MARLO_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    BOOST_REQUIRE(handle);
    auto getBuildNo = reinterpret_cast<int (*)()>(::dlsym(handle, "getBuildNo"));
    BOOST_REQUIRE(getBuildNo);
    BOOST_TEST(getBuildNo() == 4596);
    ::dlclose(handle);
}

BOOST_AUTO_TEST_SUITE_END()
