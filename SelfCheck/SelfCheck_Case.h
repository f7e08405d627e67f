// How a self-check case is written: PX_SELFCHECK_CASE(name) { ...checks... } declares the case's
// field-less struct with its test method, a body caller that runs the method on a struct of its
// own stack, and the case's source record, which the registry (SelfCheck_Registry.cpp) hands to
// the test runner in the table's order. The name is the registration text. The record is
// constant-initialised, so the registry may read it during the module's static initialisation
// whatever the order of the units. Only the self-test entry's runner calls a case.
#pragma once

#include <boost/test/unit_test.hpp>

#include <cstddef>

namespace PX_SelfCheck {

struct CaseSource {
    void (*run)();    // the body caller
    const char* file; // the case's unit and line, for the runner's reports
    std::size_t line;
};

} // namespace PX_SelfCheck

#define PX_SELFCHECK_CASE(name)                                                                              \
    namespace PX_SelfCheck::Cases {                                                                          \
    struct name {                                                                                            \
        void test_method();                                                                                  \
    };                                                                                                       \
    static void name##_run() {                                                                               \
        name body;                                                                                           \
        body.test_method();                                                                                  \
    }                                                                                                        \
    extern const CaseSource name##_source;                                                                   \
    constinit const CaseSource name##_source = {&name##_run, __FILE__, __LINE__};                            \
    }                                                                                                        \
    void PX_SelfCheck::Cases::name::test_method()
