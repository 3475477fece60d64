// The one switch: one read under the lock, every request checked against
// that text, all applied in memory, one commit or none. The commit, whole:
// the temporary file is written (a new file that takes the name, else the
// user's own file there in place), the settings file is replaced once from
// the text in memory, and a step that fails is reported by the file it
// names.
#include "rewrite/settings_switch.h"
#include "i18n/i18n.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fd_guard.h"
#include "rewrite/rewrite.h"
#include "rewrite/switchchoice.h"
#include "safefile/safefile.h"
#include "textwriter.h"

namespace {

// The disable pass for every choice the group would give up.
std::string without_choice(const std::string& text, const settings_model& model, const std::string& group)
{
    std::string result = text;
    for (const std::string& p : previous_choices(text, group, choices_of(model, group)))
        result = ModconfigText(pass_mode::disable, p.c_str(), group.c_str(), result);
    return result;
}

// Every previous choice disabled, then the new one enabled; the text as it
// is when the #set line already names the choice.
std::string switched_to(const std::string& text, const settings_model& model, const selection& s)
{
    bool named = false;
    const std::vector<std::string> previous =
        previous_choices(text, s.group, choices_of(model, s.group), &named);
    if (named && previous.front() == s.choice)
        return text;
    std::string result = text;
    for (const std::string& p : previous) {
        if (p != s.choice)
            result = ModconfigText(pass_mode::disable, p.c_str(), s.group.c_str(), result);
    }
    return ModconfigText(pass_mode::enable, s.choice.c_str(), s.group.c_str(), result);
}

} // namespace

std::string apply_selections(const std::string& text, const settings_model& model,
                             const std::vector<selection>& wanted)
{
    std::string result = text;
    for (const selection& s : wanted)
        result = s.choice.empty() ? without_choice(result, model, s.group) : switched_to(result, model, s);
    return result;
}

std::string current_choice_in(const std::string& text, const settings_model& model, const std::string& group)
{
    return current_choice(text, group, choices_of(model, group));
}

text_change select(const std::vector<selection>& wanted, const std::string& name)
{
    return [wanted, name](const std::string& text, const settings_model& model, std::string* result) {
        std::vector<std::string> problems;
        for (const selection& s : wanted) {
            if (find_group(model, s.group) == nullptr)
                problems.push_back(fill(_("no group '%s' in %s"), {s.group, name}));
            else if (!s.choice.empty() && find_choice(model, s.group, s.choice) == nullptr)
                problems.push_back(fill(_("no choice '%s' in group '%s' of %s"), {s.choice, s.group, name}));
        }
        if (problems.empty())
            *result = apply_selections(text, model, wanted);
        return problems;
    };
}

namespace {

const char* message_start(failure_kind kind)
{
    switch (kind) {
    case failure_kind::read:
        return _("Unable to read from %s\n");
    case failure_kind::replace:
        return _("Unable to write  to %s\n");
    default:
        return _("Unable to write to %s\n");
    }
}

enum class temp_status {
    written, // the text is in the file at path
    left,    // another user's file has the name and may not be replaced: it stays as it is
    failed,  // nothing could be written; reason says why
};

struct temp_result {
    temp_status status = temp_status::failed;
    int reason = 0; // for failed: the errno value of the call that failed
};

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

// Writes text to a new file at path, which takes the name, so whatever stood
// there (another game's text, another user's file, a planted link) is
// replaced, never written through. A name that cannot be taken over (another
// user's file in a sticky directory), or a directory where no new file may be
// made, may still hold a file of the user's own to write, or else one to
// leave: the temporary file is never read back.
temp_result write_temp_file(const std::string& path, const std::string& text)
{
    if (safe_put_new(path, text))
        return {temp_status::written, 0};
    return write_in_place(path, text, errno);
}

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

// A failed result of kind for the file called name, with the reason the
// system gave (0 for none): the message is "Unable to read from NAME" for
// read, "Unable to write to NAME" for write_temp and "Unable to write  to
// NAME" (two blanks) for replace, with a line feed.
switch_result failed_on(failure_kind kind, const std::string& name, int reason)
{
    switch_result r;
    r.kind = kind;
    r.reason = reason;
    r.message = fill(message_start(kind), {name});
    r.file = name;
    return r;
}

// Commits a new text of the settings file: the temporary file, then the
// settings file replaced once. The caller holds the writers' lock and has
// made sure the text differs from the file's. read_from is the file the text
// was read from, which must be the one replaced: where another file has
// taken its name, nothing is replaced and the result's changed is set.
switch_result commit_text(const settings_files& files, const std::string& result, const file_id& read_from,
                          const switch_seam& seam)
{
    switch_result r;
    for (const std::string& temp : files.temp_paths) {
        if (clashes(temp, files)) {
            switch_result clash = failed_on(failure_kind::write_temp, files.temp_name, 0);
            clash.why = _("it is the settings file or its lock file");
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

// How often the file is read again when another file took its name between
// the read and the replacement.
constexpr int switch_tries = 3;

// One read, change and commit.
switch_outcome switch_once(const settings_files& files, const text_change& change, const writers_lock* held,
                           const switch_seam& seam)
{
    switch_outcome out;
    file_id read_from;
    if (!read_whole_file(files.settings_path, &out.before, &read_from)) {
        out.result = failed_on(failure_kind::read, files.settings_name, errno);
        return out;
    }
    if (seam)
        seam(switch_step::read);
    out.problems = change(out.before, read_model(out.before), &out.after);
    if (!out.problems.empty()) {
        out.after = out.before;
        out.result.status = switch_status::undeclared;
        out.result.message = out.problems.front() + "\n";
        return out;
    }
    if (out.after == out.before) {
        out.result.status = switch_status::unchanged;
        return out;
    }
    if (held == nullptr) {
        out.result.status = switch_status::switched;
        return out;
    }
    out.result = commit_text(files, out.after, read_from, seam);
    return out;
}

} // namespace

switch_outcome switch_settings(const settings_files& files, const text_change& change,
                               const writers_lock* held, const switch_seam& seam)
{
    switch_outcome out;
    for (int tries = 0; tries < switch_tries; ++tries) {
        out = switch_once(files, change, held, seam);
        if (!out.result.changed)
            return out;
    }
    out.result.message = fill(_("%s changed while being switched; nothing changed\n"), {files.settings_name});
    out.result.why = _("changed while being switched");
    return out;
}
