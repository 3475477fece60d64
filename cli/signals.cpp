// The signal settings all four programs start with.
#include "cli/signals.h"

#include <csignal>

void ignore_file_size_signal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
