// A property that every input must keep; a broken one is reported as a
// crash so that libFuzzer saves the input. The message goes where the
// sanitizers write their reports, which stays open when libFuzzer closes
// the target's standard error.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstdlib>

#define FUZZ_CHECK_TEXT(line) #line
#define FUZZ_CHECK_LINE(line) FUZZ_CHECK_TEXT(line)

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            __sanitizer_report_error_summary("property failed at " __FILE__                                  \
                                             ":" FUZZ_CHECK_LINE(__LINE__) ": " #condition);                 \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
