// One commit: the temporary file is written, and the settings file replaced
// once from the text in memory.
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
