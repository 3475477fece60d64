// One pass of the rewriter: the configuration file streams line by line
// through the line rules into the temporary file, which is then copied back.
#include "rewrite/rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <string>

#include "copyback.h"
#include "failure.h"
#include "configfile/linereader.h"
#include "linerules.h"
#include "settings/filehandle.h"
#include "textwriter.h"

namespace {

bool same_file(int fd, const std::string& path)
{
    struct stat open_file, named;
    return fstat(fd, &open_file) == 0 && stat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev
           && open_file.st_ino == named.st_ino;
}

// The temporary file made anew at name: whatever stands there is removed
// first and the file is created exclusively, so a link planted at the name
// is never followed. Where the name cannot be removed (a directory the user
// may not write), a regular file standing there is emptied instead.
stream_handle create_fresh(const std::string& name)
{
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    int fd = -1;
    if (unlink(name.c_str()) == 0 || errno == ENOENT) {
        fd = open(name.c_str(), flags | O_EXCL, 0666);
    } else {
        struct stat st;
        if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            fd = open(name.c_str(), flags | O_TRUNC, 0666);
    }
    if (fd < 0)
        return nullptr;
    stream_handle stream(fdopen(fd, "w"));
    if (!stream)
        close(fd);
    return stream;
}

// The temporary file at the first of its places where it can be made; *path
// tells which.
stream_handle create_temp(const settings_files& files, std::string* path)
{
    for (const std::string& place : files.temp_paths) {
        if (stream_handle made = create_fresh(place)) {
            *path = place;
            return made;
        }
    }
    return nullptr;
}

// What one pass does.
struct pass_job {
    pass_mode mode;
    const char* catagory_name;
    const char* group_name;
};

// Every line of the reader through the rules into the writer.
void run_pass(pass_mode mode, const char* catagory_name, const char* group_name, line_reader* reader,
              text_writer* writer)
{
    pass_state pass{mode, catagory_name, group_name, block_state::none};
    std::size_t size = 0;
    while (const char* line = next_line(reader, &size))
        rewrite_line(&pass, line, size, writer);
}

// Streams the settings file through the rules into the temporary file; *temp
// receives the path the temporary file was written at, so that the very same
// file is read back.
switch_result rewrite_into_temp(const settings_files& files, const pass_job& job, std::string* temp)
{
    // The pass reads the file under its plain name, else in the data
    // directory, wherever the copy back then puts it.
    stream_handle in = open_here_or_in_data_dir(files.data_dir, files.settings_name.c_str(), "r");
    if (!in)
        return failed_on("Unable to read from ", files.settings_name);
    // Opening the settings file itself as the temporary file would empty the
    // player's settings before a line of them is read.
    const int config_fd = fileno(in.get());
    for (const std::string& place : files.temp_paths) {
        if (same_file(config_fd, place)) {
            errno = 0; // no call failed: there is no reason of the system's to give
            return failed_on("Unable to write to ", files.temp_name);
        }
    }
    stream_handle out = create_temp(files, temp);
    if (!out)
        return failed_on("Unable to write to ", files.temp_name);

    // The streams only open the files; reading and writing go through the
    // descriptors in large blocks.
    line_reader reader = make_line_reader(fileno(in.get()));
    text_writer writer = make_text_writer(fileno(out.get()));
    run_pass(job.mode, job.catagory_name, job.group_name, &reader, &writer);

    // A read error would cut the file short; it must never be copied back.
    if (reader.failed)
        return failed_on("Unable to read from ", files.settings_name);
    bool written = flush(&writer);
    if (std::fclose(out.release()) != 0 || !written)
        return failed_on("Unable to write to ", files.temp_name);
    switch_result done;
    done.status = switch_status::switched;
    return done;
}

} // namespace

switch_result modconfig_pass(const settings_files& files, pass_mode mode, const char* catagory_name,
                             const char* group_name)
{
    std::string temp;
    const switch_result written = rewrite_into_temp(files, {mode, catagory_name, group_name}, &temp);
    return written.status == switch_status::failed ? written : copy_back(files, temp);
}

std::string ModconfigText(pass_mode mode, const char* catagory_name, const char* group_name,
                          const std::string& text)
{
    std::string result;
    // A pass adds a few bytes per switched line; room for them up front
    // spares a large text its copies while it grows.
    result.reserve(text.size() + text.size() / 16 + 4096);
    line_reader reader = make_text_line_reader(text);
    text_writer writer = make_memory_writer(&result);
    run_pass(mode, catagory_name, group_name, &reader, &writer);
    flush(&writer);
    return result;
}
