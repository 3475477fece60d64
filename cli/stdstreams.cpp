// Standard descriptors at start and standard output at the end, as the
// GNU tools keep them.
#include "cli/stdstreams.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "i18n/i18n.h"

bool open_missing_std_fds()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free descriptor is this one, as 0 .. fd-1 are in use.
        const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (opened != fd) {
            if (opened >= 0)
                ::close(opened);
            return false;
        }
    }
    return true;
}

int close_stdout(const char* program)
{
    const bool pending = __fpending(stdout) != 0;
    const bool failed_before = std::ferror(stdout) != 0;
    errno = 0;
    const bool close_failed = std::fclose(stdout) != 0;
    // A closed descriptor that nothing was written to is no loss.
    if (!failed_before && !(close_failed && (pending || errno != EBADF)))
        return 0;
    const int reason = close_failed ? errno : 0;
    if (reason != 0)
        std::fprintf(stderr, "%s: %s: %s\n", program, _("standard output"), std::strerror(reason));
    else
        std::fprintf(stderr, "%s: %s: %s\n", program, _("standard output"), _("write error"));
    return 1;
}
