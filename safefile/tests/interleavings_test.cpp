// Another writer at every step of one write of an output, on purpose: the
// seam runs, at one chosen step, a rename of a new file over the output, its
// removal, or another program's whole write of it. The write ends with its
// own contents under the name and reports success, or fails and says so;
// it never reports a success whose bytes went into a file no name leads to,
// and leaves no stray name.
#include "safefile/safefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/testsupport.h"

namespace {

enum class other_writer { rename_over, remove, whole_write };

struct interleaving {
    const char* name;
    safe_step step;
    other_writer other;
};

bool write_through(const std::string& path, const std::string& text, const safe_seam& seam = {})
{
    safe_request request;
    request.seam = seam;
    safe_file out;
    if (!safe_open(path, out, request))
        return false;
    if (write(out.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        safe_discard(out);
        return false;
    }
    return safe_commit(out);
}

void interfere(const temp_dir& dir, const std::string& path, other_writer other)
{
    if (other == other_writer::rename_over) {
        write_file(dir / "theirs", "theirs");
        ASSERT_EQ(std::rename((dir / "theirs").c_str(), path.c_str()), 0);
    } else if (other == other_writer::remove) {
        ASSERT_EQ(unlink(path.c_str()), 0);
    } else {
        ASSERT_TRUE(write_through(path, "theirs"));
    }
}

TEST(SafeFileInterleavings, AnotherWriterAtEveryStepOfAWrite)
{
    const std::vector<interleaving> rows = {
        {"rename after the name is opened", safe_step::name_opened, other_writer::rename_over},
        {"rename after the new contents", safe_step::staged, other_writer::rename_over},
        {"rename before the replacement", safe_step::before_replace, other_writer::rename_over},
        {"removal after the name is opened", safe_step::name_opened, other_writer::remove},
        {"removal after the new contents", safe_step::staged, other_writer::remove},
        {"removal before the replacement", safe_step::before_replace, other_writer::remove},
        {"whole write after the name is opened", safe_step::name_opened, other_writer::whole_write},
        {"whole write after the new contents", safe_step::staged, other_writer::whole_write},
        {"whole write before the replacement", safe_step::before_replace, other_writer::whole_write},
    };
    for (const interleaving& row : rows) {
        temp_dir dir;
        const std::string path = dir / "out.png";
        write_file(path, "old");
        int times = 0;
        const bool done = write_through(path, "ours", [&](safe_step step) {
            if (step == row.step && times++ == 0)
                interfere(dir, path, row.other);
        });
        EXPECT_TRUE(done) << row.name;
        EXPECT_EQ(read_file(path), "ours") << row.name;
        EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"out.png"}) << row.name;
    }
}

// Another process's descriptor link to a removed file leads nowhere a name
// does: it is refused, not written where nobody will read it.
TEST(SafeFileInterleavings, AnotherProcesssLinkToARemovedFileIsRefused)
{
    temp_dir dir;
    const std::string path = dir / "gone";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    child_process holder;
    start_in_child(
        holder, dir.path,
        [&] {
            const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
            const char byte = fd >= 0 && unlink(path.c_str()) == 0 && dup2(fd, 9) == 9 ? 'y' : 'n';
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            pause();
        },
        false);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    errno = 0;
    EXPECT_FALSE(write_through("/proc/" + std::to_string(holder.pid) + "/fd/9", "ours"));
    EXPECT_EQ(errno, ENOENT);
    kill_child(holder);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{});
}

} // namespace
