// Lets a fuzz target live through the product's calls to exit(). The fuzz
// programs are linked with -Wl,--wrap=exit: while run_catching_exit runs its
// body, exit() jumps back to it instead of ending the process; at any other
// time (libFuzzer's own exit) it ends the process as usual.
#pragma once

// The outcome of one guarded call.
struct exit_outcome {
    bool exited; // the body called exit()
    int status;  // the status it passed, when it did
};

exit_outcome run_catching_exit(void (*body)());
