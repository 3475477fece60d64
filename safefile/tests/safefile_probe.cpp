// Replaces one file with a text, so that tests can do it as another user:
//   safefile_probe [--text] PATH TEXT
// --text writes it as a text that readers may parse meanwhile. Prints the
// reason and exits 1 when that fails.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "safefile/safefile.h"

int main(int argc, char** argv)
{
    const bool text = argc == 4 && std::strcmp(argv[1], "--text") == 0;
    if (argc != 3 && !text) {
        std::fputs("usage: safefile_probe [--text] PATH TEXT\n", stderr);
        return 2;
    }
    const char* path = argv[argc - 2];
    const char* contents = argv[argc - 1];
    safe_file out;
    bool done = safe_open(path, out, text ? shorter_end::blanks : shorter_end::old_bytes);
    if (done) {
        std::size_t length = std::strlen(contents);
        done = write(out.fd, contents, length) == static_cast<ssize_t>(length);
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
