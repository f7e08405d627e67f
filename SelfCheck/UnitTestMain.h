// The self-test entry that both plug-in modules export: a test host loads the module and calls
// UnitTestMain with a runner command line (program name first, then the runner's parameters:
// --run_test=NAME, --log_level=..., --list_content, ...). It runs the registered self-check cases
// on the calling thread and answers the runner's result code unchanged: 0 all passed (or
// --result_code=no), 201 a failed check or an exception that left a case, 200 a set-up failure
// (a filter that matches nothing among them). Never exported as "main": Linux VST 2 hosts would
// take that for the plug-in's entry. Nothing is thrown out of it.
#pragma once

#include <boost/test/unit_test_suite.hpp>

extern "C" int UnitTestMain(int argc, char* argv[]);

// The runner's initialisation callback: clears the framework's break-on-assert flag for the rest
// of the process, adds nothing and answers null.
boost::unit_test::test_suite* UnitTestInit(int argc, char* argv[]);
