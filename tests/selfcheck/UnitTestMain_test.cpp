// The self tests as a test host meets them: the loader (marlo-selfcheck) runs a built module's
// exported UnitTestMain in a child process. What only a run can show is pinned here: the
// registered cases, their order and their check counts (golden/cases.txt, one "NAME CHECKS" line
// per case in run order), the runner's result codes, the human-readable check log whatever log
// format is asked for, and that a run leaves no file behind. The cases themselves are not
// restated: their checks run inside the module.
#include "tests/support/PX_RunCommand.h"

#include <boost/test/unit_test.hpp>

#include <cctype>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct GoldenCase {
    std::string name;
    int checks;
};

std::vector<GoldenCase> goldenCases() {
    std::ifstream in(PX_SELFCHECK_GOLDEN_DIR "/cases.txt");
    BOOST_REQUIRE(in);
    std::vector<GoldenCase> cases;
    GoldenCase entry;
    while (in >> entry.name >> entry.checks) cases.push_back(entry);
    return cases;
}

// The loader on a module with the runner's arguments, its output and errors together.
PX_Test::CommandRun selfcheck(const char* module, const std::string& arguments,
                              const std::string& tmpdir = "") {
    std::string command = std::string(MARLO_SELFCHECK) + " '" + module + "' " + arguments;
    if (!tmpdir.empty()) command = "TMPDIR='" + tmpdir + "' " + command;
    return PX_Test::runCommand(command);
}

// A fresh, empty folder for a run's TMPDIR; removed on destruction.
struct PrivateTmp {
    PrivateTmp() {
        std::string pattern = (std::filesystem::temp_directory_path() / "selfcheck_test.XXXXXX").string();
        BOOST_REQUIRE(::mkdtemp(pattern.data()));
        path = pattern;
    }
    ~PrivateTmp() { std::filesystem::remove_all(path); }
    bool empty() const { return std::filesystem::is_empty(path); }
    std::string path;
};

bool isName(const std::string& text) {
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return !text.empty();
}

// The cases that the detailed report shows as passed, with their checks: 'Test case "NAME" has
// passed', followed for a case that checks something by " with:" and, on the next line,
// "N assertion(s) out of N passed".
std::map<std::string, int> passedCases(const std::string& report) {
    std::map<std::string, int> counted;
    std::istringstream lines(report);
    std::string line;
    const std::string head = "Test case \"", passed = "\" has passed";
    while (std::getline(lines, line)) {
        const std::size_t start = line.find(head);
        if (start == std::string::npos) continue;
        const std::size_t end = line.find(passed, start + head.size());
        if (end == std::string::npos) continue;
        const std::string name = line.substr(start + head.size(), end - start - head.size());
        int checks = 0;
        if (line.compare(end + passed.size(), std::string::npos, " with:") == 0 &&
            std::getline(lines, line)) {
            std::istringstream stat(line);
            int total = -1;
            std::string word, outOf, of, passedWord;
            stat >> checks >> word >> outOf >> of >> total >> passedWord;
            if (word.rfind("assertion", 0) != 0 || total != checks || passedWord != "passed") checks = -1;
        }
        counted[name] = checks;
    }
    return counted;
}

const char* const modules[] = {MARLO_VST3_MODULE, MARLO_VST2_MODULE};

} // namespace

BOOST_AUTO_TEST_SUITE(selfcheck_entry)

BOOST_AUTO_TEST_CASE(the_master_suite_holds_the_cases_in_the_tables_order) {
    const std::vector<GoldenCase> golden = goldenCases();
    for (const char* module : modules) {
        BOOST_TEST_CONTEXT(module) {
            // The runner lists the tree on its report stream, one case a line, marked enabled ("*").
            const PX_Test::CommandRun run = selfcheck(module, "--list_content");
            BOOST_CHECK_EQUAL(run.status, 0);
            std::vector<std::string> listed;
            std::istringstream lines(run.out);
            std::string line;
            while (std::getline(lines, line))
                if (line.size() > 1 && line.back() == '*' && isName(line.substr(0, line.size() - 1)))
                    listed.push_back(line.substr(0, line.size() - 1));
            BOOST_REQUIRE_EQUAL(listed.size(), golden.size());
            for (std::size_t i = 0; i < golden.size(); ++i) BOOST_CHECK_EQUAL(listed[i], golden[i].name);
        }
    }
}

BOOST_AUTO_TEST_CASE(every_case_passes_with_its_checks_and_the_run_leaves_no_file) {
    const std::vector<GoldenCase> golden = goldenCases();
    for (const char* module : modules) {
        BOOST_TEST_CONTEXT(module) {
            PrivateTmp tmp;
            const PX_Test::CommandRun run =
                selfcheck(module, "--log_level=error --report_level=detailed", tmp.path);
            BOOST_CHECK_EQUAL(run.status, 0);
            const std::map<std::string, int> counted = passedCases(run.out);
            for (const GoldenCase& entry : golden) {
                BOOST_TEST_CONTEXT(entry.name) {
                    BOOST_REQUIRE(counted.count(entry.name)); // passed
                    BOOST_CHECK_EQUAL(counted.at(entry.name), entry.checks);
                }
            }
            BOOST_CHECK_EQUAL(counted.size(), golden.size());
            BOOST_CHECK_MESSAGE(tmp.empty(), "the run left files in " << tmp.path);
            if (run.status != 0) BOOST_TEST_MESSAGE(run.out);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_runners_result_code_comes_back_unchanged) {
    // 0 for a run that passed; 200 for a set-up failure, a filter that matches nothing among
    // them; 2 from the loader itself for a module it cannot load.
    const std::pair<std::string, int> runs[] = {
        {"--run_test=fft", 0},
        {"--run_test=PX_FilePath_concat", 0},
        {"--run_test=NoSuchCase", 200},
        {"--no_such_parameter", 200},
    };
    for (const auto& [arguments, expected] : runs) {
        BOOST_TEST_CONTEXT(arguments) {
            BOOST_CHECK_EQUAL(selfcheck(MARLO_VST3_MODULE, arguments).status, expected);
        }
    }
    BOOST_CHECK_EQUAL(selfcheck("/nonexistent/Marlo.so", "").status, 2);
}

BOOST_AUTO_TEST_CASE(the_checks_are_logged_human_readable_whatever_format_is_asked) {
    const PX_Test::CommandRun run =
        selfcheck(MARLO_VST3_MODULE, "--run_test=PX_FilePath_construction --log_format=XML --log_level=all");
    BOOST_CHECK_EQUAL(run.status, 0);
    // The XML header comes before the run starts; the checks after it are the compiler form.
    BOOST_CHECK(run.out.find("<TestLog>") != std::string::npos);
    BOOST_CHECK_MESSAGE(run.out.find("Test_PX_FilePath.cpp(") != std::string::npos &&
                            run.out.find("): info: check p.c_str('/') == \"/test/fest.ext\" has passed") !=
                                std::string::npos,
                        run.out);
    BOOST_CHECK(run.out.find("<Info") == std::string::npos);
}

// Every equality check logs its operands' source text: the path cases show the literal each path
// is compared with, never a helper's parameter.
BOOST_AUTO_TEST_CASE(the_path_cases_log_the_literals_they_compare_with) {
    const std::pair<const char*, const char*> cases[] = {
        {"PX_FilePath_parents", "check p.c_str('/') == \"/test/fest.ext\" has passed"},
        {"PX_FilePath_parents_doubleslashes", "check p.c_str('/') == \"/test//fest.ext\" has passed"},
    };
    for (const auto& [name, logged] : cases) {
        const PX_Test::CommandRun run =
            selfcheck(MARLO_VST3_MODULE, std::string("--run_test=") + name + " --log_level=all");
        BOOST_TEST_CONTEXT(name) {
            BOOST_CHECK_EQUAL(run.status, 0);
            BOOST_CHECK_MESSAGE(run.out.find(logged) != std::string::npos, run.out);
            BOOST_CHECK_MESSAGE(run.out.find(" == text ") == std::string::npos, run.out);
            BOOST_CHECK_MESSAGE(run.out.find("check parentFile.c_str() == \"test\" has passed") !=
                                    std::string::npos,
                                run.out);
        }
    }
}

BOOST_AUTO_TEST_CASE(an_entry_called_without_arguments_runs_as_a_program_named_marlo) {
    // No count and no vector: the runner still gets a program name, and the environment's
    // filter and log level apply (the module's runner is its own, apart from this program's).
    void* module = ::dlopen(MARLO_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    BOOST_REQUIRE(module);
    auto entry = reinterpret_cast<int (*)(int, char**)>(::dlsym(module, "UnitTestMain"));
    BOOST_REQUIRE(entry);
    ::setenv("BOOST_TEST_RUN_FILTERS", "fft", 1);
    ::setenv("BOOST_TEST_LOG_LEVEL", "nothing", 1);
    ::setenv("BOOST_TEST_REPORT_LEVEL", "no", 1);
    BOOST_CHECK_EQUAL(entry(0, nullptr), 0);
    ::unsetenv("BOOST_TEST_RUN_FILTERS");
    ::unsetenv("BOOST_TEST_LOG_LEVEL");
    ::unsetenv("BOOST_TEST_REPORT_LEVEL");
    ::dlclose(module);
}

BOOST_AUTO_TEST_SUITE_END()
