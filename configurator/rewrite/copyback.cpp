// Copying the temporary file back over the configuration file, through the
// safe replacement that every program shares: a crash, a kill or a full disk
// leaves either the old or the new file.
#include "copyback.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "failure.h"
#include "fd_guard.h"
#include "safefile/safefile.h"
#include "textwriter.h"

namespace {

enum class copy_result { done, read_failed, write_failed };

// Copies everything from in to out, byte for byte: inside the kernel as long
// as it can, then through a buffer from wherever that stopped. The buffer also
// tells a failed read from a failed write.
copy_result copy_fd(int in, int out)
{
    while (::sendfile(out, in, nullptr, std::size_t{1} << 30) > 0) {
    }
    std::vector<char> buffer(1 << 17);
    for (;;) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            return copy_result::done;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return copy_result::read_failed;
        }
        if (!write_all(out, buffer.data(), static_cast<std::size_t>(got)))
            return copy_result::write_failed;
    }
}

} // namespace

switch_result copy_back(const settings_files& files, const std::string& temp_path)
{
    fd_guard temp(::open(temp_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (temp.fd < 0)
        return failed_on("Unable to read from ", files.temp_name);
    safe_file out;
    if (!safe_open(files.settings_path, out, shorter_end::blanks))
        return failed_on("Unable to write  to ", files.settings_name);
    copy_result copied = copy_fd(temp.fd, out.fd);
    if (copied != copy_result::done) {
        const int reason = errno;
        safe_discard(out);
        errno = reason;
        if (copied == copy_result::read_failed)
            return failed_on("Unable to read from ", files.temp_name);
        return failed_on("Unable to write  to ", files.settings_name);
    }
    if (!safe_commit(out))
        return failed_on("Unable to write  to ", files.settings_name);
    switch_result done;
    done.status = switch_status::switched;
    return done;
}
