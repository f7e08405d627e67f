// The symbols a built module exports (nm -D --defined-only), for the tests that pin them.
#pragma once

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <set>
#include <string>

namespace PX_Test {

inline std::set<std::string> exportedSymbols(const char* module) {
    const std::string command = std::string("nm -D --defined-only '") + module + "' 2>&1";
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
    return defined;
}

} // namespace PX_Test
