// A module with nothing in it: what loading any shared object costs, the yardstick of an instance's
// start in PX_Instance_bench.
extern "C" int px_empty_module_entry() {
    return 0;
}
