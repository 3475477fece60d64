// configctl's messages, its reading of whole files, and a switch's problems
// and failures in its words.
#include "report.h"

#include <cerrno>
#include <cstdio>

#include "settings/filehandle.h"
#include "terminal_text.h"

int fail(const std::string& message)
{
    // Every byte: a name read from a file may hold a NUL byte.
    write_shown(stderr, "configctl: " + message + "\n");
    return 1;
}

void warn(const std::string& message)
{
    write_shown(stderr, "configctl: warning: " + message + "\n");
}

void note(const std::string& message)
{
    write_shown(stderr, "configctl: " + message + "\n");
}

void setup_warning(const std::string& line)
{
    write_shown(stderr, "configctl: " + line);
}

void put_out(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void put_shown(const std::string& text)
{
    write_shown(stdout, text);
}

int unreadable(const std::string& path, int reason)
{
    if (reason == NOT_REGULAR_FILE)
        return fail(path + " is not a regular file");
    return fail("cannot read " + path + ": " + reason_text(reason));
}

int read_whole(const std::string& path, std::string* text)
{
    return read_whole_file(path, text) ? 0 : unreadable(path, errno);
}

int fail_unless_read(const read_result& r)
{
    if (r.ok)
        return 0;
    if (!r.file.empty())
        return unreadable(r.file, r.reason);
    std::string message = r.message;
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    return fail(message);
}

int report_problems(const std::vector<std::string>& problems)
{
    for (const std::string& p : problems)
        fail(p);
    return 1;
}

int report_failure(const switch_result& done, const settings_files& files)
{
    if (done.changed)
        return fail(files.settings_path + " changed while being switched; nothing changed");
    if (done.kind == failure_kind::read)
        return unreadable(files.settings_path, done.reason);
    if (done.reason == NOT_REGULAR_FILE)
        return fail(done.file + " is not a regular file");
    return fail("cannot write " + done.file + ": "
                + (done.reason != 0 ? reason_text(done.reason) : done.why));
}
