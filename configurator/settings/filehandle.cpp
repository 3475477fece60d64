// Opening a file of the game under its plain name or in the data directory,
// and only when it is a regular file; reading one whole.
#include "settings/filehandle.h"
#include "i18n/i18n.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Failures travel through errno: open_regular leaves either a system value or NOT_REGULAR_FILE
// there, which open_here_or_in_data_dir consults to decide on its second attempt and reason_text
// turns into words. Cleanup that could overwrite errno is therefore followed by restoring it.
// read_whole_file builds on open_regular and read_rest.
std::string reason_text(int reason)
{
    return reason == NOT_REGULAR_FILE ? _("not a regular file") : std::strerror(reason);
}

stream_handle open_regular(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    int failure = 0;
    if (::fstat(fd, &st) != 0)
        failure = errno;
    else if (!S_ISREG(st.st_mode))
        failure = NOT_REGULAR_FILE;
    // A regular file reads the same with or without blocking; the stream
    // expects the usual blocking reads.
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        failure = errno;
    // On success the stream owns fd and closes it; when no stream was made, fd must be closed by
    // hand below.
    stream_handle f(failure == 0 ? ::fdopen(fd, "r") : nullptr);
    if (!f) {
        failure = failure != 0 ? failure : errno;
        ::close(fd);
        errno = failure;
    }
    return f;
}

bool read_rest(std::FILE* stream, std::string* text)
{
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        text->append(buffer, got);
    // fread returns 0 both at the end and on an error, so only ferror tells them apart.
    return !std::ferror(stream);
}

// *text keeps its old content when the open fails, but may hold a partial file when a later read
// fails.
bool read_whole_file(const std::string& path, std::string* text, file_id* read_from)
{
    stream_handle file = open_regular(path);
    if (!file)
        return false;
    text->clear();
    struct stat st;
    bool read = ::fstat(::fileno(file.get()), &st) == 0;
    if (read && read_from != nullptr)
        *read_from = file_id{st.st_dev, st.st_ino, true};
    if (read && st.st_size > 0)
        text->reserve(static_cast<std::size_t>(st.st_size) + 1);
    read = read && read_rest(file.get(), text);
    // Closing the stream may change errno, so the read's reason is saved across it.
    const int reason = errno;
    file.reset();
    errno = reason;
    return read;
}

stream_handle open_here_or_in_data_dir(const std::string& data_dir, const char* name, const char* mode,
                                       bool* from_data_dir)
{
    const std::string in_data_dir = data_dir + "/" + name;
    const bool reading = std::strcmp(mode, "r") == 0;
    stream_handle f(reading ? open_regular(name) : stream_handle(std::fopen(name, mode)));
    // When reading, any other failure, such as EACCES, also leads to the data directory.
    bool fallback = !f && !(reading && errno == NOT_REGULAR_FILE);
    if (fallback)
        f = reading ? open_regular(in_data_dir) : stream_handle(std::fopen(in_data_dir.c_str(), mode));
    // True once the data directory was tried, even if that open failed too.
    if (from_data_dir != nullptr)
        *from_data_dir = fallback;
    return f;
}
