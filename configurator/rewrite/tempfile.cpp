// The temporary file, made anew on every switch: a file of its own beside
// the name, written whole and then renamed to it, so no half-written
// temporary file is ever left, and the old one stays until the new one is in
// place.
#include "tempfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "safefile/safefile.h"
#include "fd_guard.h"
#include "textwriter.h"

namespace {

// The fallback where no new file can take the name: a regular file of the
// user's own at the name, emptied and written again; never through a link.
// Another user's file there (the name could not be had for want of rights:
// cause is the errno of that) is left as it is: nothing reads it back, and
// the settings text is not for its owner. Otherwise the failure's own reason
// is given.
temp_result write_in_place(const std::string& path, const std::string& text, int cause)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return {temp_status::failed, cause};
    if (st.st_uid != geteuid() && (cause == EACCES || cause == EPERM))
        return {temp_status::left, 0};
    if (!S_ISREG(st.st_mode))
        return {temp_status::failed, cause};
    fd_guard out(open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (out.fd < 0)
        return {temp_status::failed, errno};
    if (!write_all(out.fd, text.data(), text.size()))
        return {temp_status::failed, errno};
    return {temp_status::written, 0};
}

} // namespace

temp_result write_temp_file(const std::string& path, const std::string& text)
{
    if (safe_put_new(path, text))
        return {temp_status::written, 0};
    // A name that cannot be taken over (another user's file in a sticky
    // directory), or a directory where no new file may be made, may still
    // hold a file of the user's own to write, or else one to leave.
    return write_in_place(path, text, errno);
}
