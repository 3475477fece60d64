// set and import, and the locked change that they and reset share.
#include "changes.h"

#include <cerrno>
#include <cstdio>

#include "importfile.h"
#include "report.h"
#include "rewrite/switchchoice.h"
#include "rewrite/writers_lock.h"
#include "settings/filehandle.h"
#include "settings/model.h"
#include "unidiff.h"

namespace {

// Waits for the writers' lock as --wait allows, saying so after a second.
int lock_for_change(const request& req, const settings_files& files, writers_lock* held)
{
    const std::string& path = files.settings_path;
    const lock_attempt got = lock_writers_waiting(
        path, req.wait_seconds, held, [&path] { note("waiting for another program writing " + path); });
    if (got.status == lock_status::busy)
        return fail(path + " is still being written by another program; nothing changed");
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
        note(req.selections[0].choice + " is already the choice of " + req.selections[0].group
             + "; nothing written");
    else
        note("nothing to change; nothing written");
}

// Each group and choice of set in the model; reports every one missing.
int check_selections(const request& req, const std::string& path)
{
    int status = 0;
    for (const selection& s : req.selections) {
        if (GetGroupStruct(s.group.c_str()) == nullptr)
            status = fail("no group '" + s.group + "' in " + path);
        else if (GetGroupChoice(s.group.c_str(), s.choice.c_str()) == nullptr)
            status = fail("no choice '" + s.choice + "' in group '" + s.group + "' of " + path);
    }
    return status;
}

} // namespace

int read_import_input(const std::string& name, std::string* text)
{
    // Far more than any game's groups need; an endless stream stops here.
    constexpr std::size_t LIMIT = 16 << 20;
    const std::string shown = name == "-" ? "standard input" : name;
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
        return fail(shown + " is longer than 16 MiB; nothing changed");
    return 0;
}

int change_settings(const request& req, const settings_files& files, const selection_picker& pick)
{
    writers_lock held;
    if (!req.dry_run) {
        if (int status = lock_for_change(req, files, &held))
            return status;
    }
    if (int status = load_model(files))
        return status;
    std::string text;
    if (int status = read_whole(files.settings_path, &text))
        return status;
    std::vector<selection> wanted;
    if (int status = pick(text, &wanted))
        return status;
    const std::string result = apply_selections(text, wanted);
    if (req.dry_run) {
        put_out(unified_diff(text, result, files.settings_name));
        return 0;
    }
    if (result == text) {
        say_unchanged(req);
        return 0;
    }
    const switch_result done = commit_text(files, result);
    if (done.status != switch_status::failed)
        return 0;
    if (done.reason == NOT_REGULAR_FILE)
        return fail(done.file + " is not a regular file");
    return fail((done.writing ? "cannot write " : "cannot read ") + done.file + ": "
                + (done.reason != 0 ? reason_text(done.reason) : done.why));
}

int set_command(const request& req, const settings_files& files)
{
    return change_settings(req, files, [&](const std::string&, std::vector<selection>* wanted) {
        *wanted = req.selections;
        return check_selections(req, files.settings_path);
    });
}

int import_command(const request& req, const settings_files& files, const std::string& input)
{
    const std::string name = req.input == "-" ? "standard input" : req.input;
    return change_settings(req, files, [&](const std::string&, std::vector<selection>* wanted) {
        std::vector<std::string> problems;
        *wanted = read_selections(input, name, &problems);
        for (const std::string& p : problems)
            fail(p);
        if (problems.empty())
            return 0;
        return fail(name + ": " + std::to_string(problems.size())
                    + (problems.size() == 1 ? " bad line" : " bad lines") + "; nothing changed");
    });
}
