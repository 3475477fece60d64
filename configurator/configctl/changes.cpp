// set and import, and the locked change that they and reset share.
#include "changes.h"
#include "i18n/i18n.h"

#include <cerrno>
#include <cstdio>

#include "importfile.h"
#include "report.h"
#include "rewrite/switchchoice.h"
#include "rewrite/writers_lock.h"
#include "settings/filehandle.h"
#include "unidiff.h"

namespace {

// Waits for the writers' lock as --wait allows, saying so after a second.
int lock_for_change(const request& req, const settings_files& files, writers_lock* held)
{
    const std::string& path = files.settings_path;
    const lock_attempt got = lock_writers_waiting(files, req.wait_seconds, held, [&path] {
        note(fill(_("waiting for another program writing %s"), {path}));
    });
    if (got.status == lock_status::busy)
        return fail(fill(_("%s is still being written by another program; nothing changed"), {path}));
    if (got.status == lock_status::failed)
        return fail(got.message);
    return 0;
}

// Nothing to write: --verbose says so, naming the choice for a single set.
void say_unchanged(const request& req)
{
    if (!req.verbose)
        return;
    if (req.command == "set" && req.selections.size() == 1)
        note(fill(_("%s is already the choice of %s; nothing written"),
                  {req.selections[0].choice, req.selections[0].group}));
    else
        note(_("nothing to change; nothing written"));
}

// Import's lines checked against the model of the text read under the lock;
// a group already at the choice asked for is left alone, so that what export
// printed comes back without a write.
text_change import_change(const std::string& input, const std::string& name)
{
    return [input, name](const std::string& text, const settings_model& model, std::string* result) {
        std::vector<std::string> problems;
        const std::vector<selection> asked = read_selections(input, name, model, &problems);
        if (!problems.empty()) {
            const std::size_t n = problems.size();
            problems.push_back(
                fill(P_("%s: %s bad line; nothing changed", "%s: %s bad lines; nothing changed", n),
                     {name, std::to_string(n)}));
            return problems;
        }
        std::vector<selection> wanted;
        for (const selection& s : asked) {
            if (s.choice != current_choice_in(text, model, s.group))
                wanted.push_back(s);
        }
        *result = apply_selections(text, model, wanted);
        return problems;
    };
}

} // namespace

int read_import_input(const std::string& name, std::string* text)
{
    // Far more than any game's groups need; an endless stream stops here.
    constexpr std::size_t LIMIT = 16 << 20;
    const std::string shown = name == "-" ? _("standard input") : name;
    if (name != "-") {
        if (int status = read_whole(name, text))
            return status;
    } else {
        char buffer[1 << 16];
        std::size_t got;
        while (text->size() <= LIMIT && (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
            text->append(buffer, got);
        if (std::ferror(stdin))
            return unreadable(shown, errno);
    }
    if (text->size() > LIMIT)
        return fail(fill(_("%s is longer than 16 MiB; nothing changed"), {shown}));
    return 0;
}

int change_settings(const request& req, const settings_files& files, const text_change& change)
{
    writers_lock held;
    if (!req.dry_run) {
        if (int status = lock_for_change(req, files, &held))
            return status;
    }
    const switch_outcome done = switch_settings(files, change, req.dry_run ? nullptr : &held);
    if (done.result.status == switch_status::failed)
        return report_failure(done.result, files);
    if (done.result.status == switch_status::undeclared)
        return report_problems(done.problems);
    if (req.dry_run)
        put_out(unified_diff(done.before, done.after, files.settings_name));
    else if (done.result.status == switch_status::unchanged)
        say_unchanged(req);
    return 0;
}

int set_command(const request& req, const settings_files& files)
{
    return change_settings(req, files, select(req.selections, files.settings_path));
}

int import_command(const request& req, const settings_files& files, const std::string& input)
{
    return change_settings(req, files,
                           import_change(input, req.input == "-" ? _("standard input") : req.input));
}
