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
#include "settings/datadir.h"
#include "failure.h"
#include "settings/filehandle.h"
#include "configfile/linereader.h"
#include "linerules.h"
#include "settings/setupfile.h"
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
FileHandle create_fresh(const std::string& name)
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
    FileHandle stream(fdopen(fd, "w"));
    if (!stream)
        close(fd);
    return stream;
}

// The temporary file under its plain name or else in the data directory.
FileHandle create_temp(bool* in_data_dir)
{
    *in_data_dir = false;
    if (FileHandle here = create_fresh(CONFIG.temp_file))
        return here;
    *in_data_dir = true;
    return create_fresh(mangle_config(CONFIG.temp_file));
}

// Every line of the reader through the rules into the writer.
void run_pass(pass_mode mode, const char* catagory_name, const char* group_name, line_reader* reader,
              text_writer* writer)
{
    pass_state pass{mode, catagory_name, group_name, block_state::none};
    std::size_t size = 0;
    while (const char* line = next_line(reader, &size))
        rewrite_line(&pass, line, size, writer);
}

// Streams the configuration file through the rules into the temporary file.
// Returns the path the temporary file was written at, so that the very same
// file is read back.
std::string rewrite_into_temp(pass_mode mode, const char* catagory_name, const char* group_name)
{
    FileHandle in = open_here_or_in_data_dir(CONFIG.config_file, "r");
    if (!in)
        pass_failed("Unable to read from %s\n", CONFIG.config_file);
    // Opening the configuration file itself as the temporary file would empty
    // the player's settings before a line of them is read.
    const int config_fd = fileno(in.get());
    if (same_file(config_fd, CONFIG.temp_file) || same_file(config_fd, mangle_config(CONFIG.temp_file))) {
        errno = 0; // no call failed: there is no reason of the system's to give
        pass_failed("Unable to write to %s\n", CONFIG.temp_file);
    }
    bool temp_in_data_dir = false;
    FileHandle out = create_temp(&temp_in_data_dir);
    if (!out)
        pass_failed("Unable to write to %s\n", CONFIG.temp_file);

    // The streams only open the files; reading and writing go through the
    // descriptors in large blocks.
    line_reader reader = make_line_reader(fileno(in.get()));
    text_writer writer = make_text_writer(fileno(out.get()));
    run_pass(mode, catagory_name, group_name, &reader, &writer);

    // A read error would cut the file short; it must never be copied back.
    if (reader.failed)
        pass_failed("Unable to read from %s\n", CONFIG.config_file);
    bool written = flush(&writer);
    if (std::fclose(out.release()) != 0 || !written)
        pass_failed("Unable to write to %s\n", CONFIG.temp_file);
    return temp_in_data_dir ? mangle_config(CONFIG.temp_file) : std::string(CONFIG.temp_file);
}

} // namespace

void Modconfig(pass_mode mode, const char* catagory_name, const char* group_name)
{
    copy_back(rewrite_into_temp(mode, catagory_name, group_name));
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

void DisableSetting(const char* catagory_name, const char* group_name)
{
    Modconfig(pass_mode::disable, catagory_name, group_name);
}

void EnableSetting(const char* catagory_name, const char* group_name)
{
    Modconfig(pass_mode::enable, catagory_name, group_name);
}
