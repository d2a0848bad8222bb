#pragma once

// Hooks into the main() every test program shares (KvipTestMainCore, …Gui, …Widgets). Declare
// them as constants at namespace scope of a test source:
//
//   const kvip::testing::ChildMode holdLock{"--hold-lock", &runHoldLock};

namespace kvip::testing {

// Set-up of the whole program that must come before the application object, such as the
// environment that Qt or GLib read only once.
class BeforeApplication {
public:
    explicit BeforeApplication(void (*step)());
};

// A helper process the tests start from their own binary: `program FLAG ARGS…` runs
// `run(argc, argv)` with the whole command line instead of the tests, before any application
// object exists, and exits with its result.
class ChildMode {
public:
    ChildMode(const char* flag, int (*run)(int argc, char** argv));
};

} // namespace kvip::testing
