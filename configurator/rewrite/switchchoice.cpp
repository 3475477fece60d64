// One commit: the temporary file is written, and the settings file replaced
// once from the text in memory; and the settings file read whole.
#include "rewrite/switchchoice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "failure.h"
#include "rewrite/rewrite.h"
#include "safefile/safefile.h"
#include "settings/filehandle.h"
#include "tempfile.h"
#include "textwriter.h"

namespace {

// The switch's seam as the safe writer's: the name opened to replace it,
// and the moment before the replacement.
safe_seam replacing_seam(const switch_seam& seam)
{
    if (!seam)
        return {};
    return [seam](safe_step step) {
        if (step == safe_step::name_opened)
            seam(switch_step::name_opened);
        else if (step == safe_step::before_replace)
            seam(switch_step::before_replace);
    };
}

// Replaces the file read_from at path with text; false when it cannot be
// done, the file then as it was (unless it had to be written in place);
// *changed tells that another file had taken the name.
bool replace_with(const std::string& path, const std::string& text, const file_id& read_from,
                  const switch_seam& seam, bool* changed)
{
    safe_request request;
    request.end = shorter_end::blanks;
    request.expected = read_from;
    request.seam = replacing_seam(seam);
    safe_file out;
    if (!safe_open(path, out, request)) {
        *changed = out.changed;
        return false;
    }
    if (!write_all(out.fd, text.data(), text.size())) {
        safe_discard(out);
        return false;
    }
    const bool done = safe_commit(out);
    *changed = out.changed;
    return done;
}

// Whether a place of the temporary file is the settings file itself or its
// lock file (a new file there would let the next writer in).
bool clashes(const std::string& temp, const settings_files& files)
{
    return same_file(temp, files.settings_path) || same_file(temp, files.lock_path);
}

} // namespace

bool read_whole_file(const std::string& path, std::string* text, file_id* read_from)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    text->clear();
    struct stat st {};
    const bool stated = fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        const int reason = stated ? NOT_REGULAR_FILE : errno;
        close(fd);
        errno = reason;
        return false;
    }
    if (read_from != nullptr)
        *read_from = file_id{st.st_dev, st.st_ino, true};
    if (st.st_size > 0)
        text->reserve(static_cast<std::size_t>(st.st_size) + 1);
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int saved = errno;
            close(fd);
            errno = saved;
            return false;
        }
        text->append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

switch_result commit_text(const settings_files& files, const std::string& result, const file_id& read_from,
                          const switch_seam& seam)
{
    switch_result r;
    for (const std::string& temp : files.temp_paths) {
        if (clashes(temp, files)) {
            switch_result clash = failed_on(failure_kind::write_temp, files.temp_name, 0);
            clash.why = "it is the settings file or its lock file";
            return clash;
        }
    }
    // The first place that takes the text, or holds another user's file
    // that must stay, ends the search; a failure gives the reason of the
    // first place, the one the name stands for.
    int first_reason = 0;
    bool temp_done = false;
    for (const std::string& temp : files.temp_paths) {
        const temp_result written = write_temp_file(temp, result);
        if ((temp_done = written.status != temp_status::failed))
            break;
        if (first_reason == 0)
            first_reason = written.reason;
    }
    if (!temp_done)
        return failed_on(failure_kind::write_temp, files.temp_name, first_reason);
    if (seam)
        seam(switch_step::temp_written);
    bool changed = false;
    if (!replace_with(files.settings_path, result, read_from, seam, &changed)) {
        switch_result failed = failed_on(failure_kind::replace, files.settings_name, errno);
        failed.changed = changed;
        return failed;
    }
    r.status = switch_status::switched;
    return r;
}
