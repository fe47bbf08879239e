// The render tests' sanitizer options. Mesa's driver leaves a few allocations behind and is unloaded
// before the leak check runs, so its leaks come without names to suppress them by: the check is off
// for this binary only (address errors are still caught). The engine's and game's tests keep it.
// Its worker threads are not instrumented, so the thread checker sees races inside it: those are its
// own (support/mesa.tsan, for the runner's render tests). Set here rather than in the tests'
// environment: discovered tests take one variable at most.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }
