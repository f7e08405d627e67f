// marlo-selfcheck MODULE [runner arguments]: loads a built plug-in module (VST 3 or VST 2.4) as a
// host would, calls its self-test entry UnitTestMain with the program name and the remaining
// arguments (the test runner's: --run_test=NAME, --log_level=..., --list_content, ...) and exits
// with the entry's result code: 0 all passed, 201 a case failed, 200 the runner's set-up failed.
// A module that cannot be loaded, or has no entry, exits with 2 after a message.
#include <cstdio>
#include <dlfcn.h>
#include <vector>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: marlo-selfcheck MODULE [runner arguments]\n");
        return 2;
    }
    void* module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "marlo-selfcheck: cannot load %s: %s\n", argv[1], ::dlerror());
        return 2;
    }
    typedef int (*Entry)(int, char**);
    Entry entry = reinterpret_cast<Entry>(::dlsym(module, "UnitTestMain"));
    if (!entry) {
        std::fprintf(stderr, "marlo-selfcheck: %s has no UnitTestMain\n", argv[1]);
        ::dlclose(module);
        return 2;
    }
    // The runner's command line: this program's name, then what follows the module.
    std::vector<char*> arguments;
    arguments.push_back(argv[0]);
    for (int i = 2; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    const int result = entry(static_cast<int>(arguments.size()) - 1, arguments.data());
    ::dlclose(module);
    return result;
}
