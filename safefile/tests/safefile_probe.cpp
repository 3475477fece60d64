// Replaces one file with a text, so that tests can do it as another user:
//   safefile_probe PATH TEXT
// Prints the reason and exits 1 when that fails.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "safefile/safefile.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: safefile_probe PATH TEXT\n", stderr);
        return 2;
    }
    safe_file out;
    bool done = safe_open(argv[1], out);
    if (done) {
        std::size_t length = std::strlen(argv[2]);
        done = write(out.fd, argv[2], length) == static_cast<ssize_t>(length);
        if (done)
            done = safe_commit(out);
        else
            safe_discard(out);
    }
    if (!done) {
        std::printf("%s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
