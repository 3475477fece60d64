// One pass of the rewriter: the configuration file streams line by line
// through the line rules into the temporary file, which is then copied back.
#include "rewrite.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "copyback.h"
#include "datadir.h"
#include "failure.h"
#include "filehandle.h"
#include "linerules.h"
#include "setupfile.h"

namespace {

// The line buffer that getline grows to the longest line, so that lines of
// any length stay whole.
struct line_buffer {
    char* data = nullptr;
    std::size_t capacity = 0;
    line_buffer() = default;
    line_buffer(const line_buffer&) = delete;
    line_buffer& operator=(const line_buffer&) = delete;
    ~line_buffer() { std::free(data); }
};

// Large stdio buffers, declared before the streams that use them so that
// they outlive them.
constexpr std::size_t STREAM_BUFFER = 1 << 16;
struct stream_buffers {
    std::unique_ptr<char[]> in{new char[STREAM_BUFFER]};
    std::unique_ptr<char[]> out{new char[STREAM_BUFFER]};
};

// Streams the configuration file through the rules into the temporary file.
// Returns the path the temporary file was written at, so that the very same
// file is read back.
std::string rewrite_into_temp(int mode, const char* catagory_name, const char* group_name)
{
    stream_buffers buffers;
    FileHandle in = open_here_or_in_data_dir(CONFIG.config_file, "r");
    if (!in)
        pass_failed("Unable to read from %s\n", CONFIG.config_file);
    bool temp_in_data_dir = false;
    FileHandle out = open_here_or_in_data_dir(CONFIG.temp_file, "w", &temp_in_data_dir);
    if (!out)
        pass_failed("Unable to write to %s\n", CONFIG.temp_file);
    std::setvbuf(in.get(), buffers.in.get(), _IOFBF, STREAM_BUFFER);
    std::setvbuf(out.get(), buffers.out.get(), _IOFBF, STREAM_BUFFER);

    pass_state pass{mode, catagory_name, group_name, 0, {}, {}};
    line_buffer line;
    while (getline(&line.data, &line.capacity, in.get()) >= 0)
        rewrite_line(&pass, line.data, out.get());

    // A read error would cut the file short; it must never be copied back.
    if (std::ferror(in.get()))
        pass_failed("Unable to read from %s\n", CONFIG.config_file);
    bool written = std::ferror(out.get()) == 0;
    if (std::fclose(out.release()) != 0 || !written)
        pass_failed("Unable to write to %s\n", CONFIG.temp_file);
    return temp_in_data_dir ? mangle_config(CONFIG.temp_file) : std::string(CONFIG.temp_file);
}

} // namespace

void Modconfig(int mode, const char* catagory_name, const char* group_name)
{
    copy_back(rewrite_into_temp(mode, catagory_name, group_name));
}

void DisableSetting(const char* catagory_name, const char* group_name)
{
    Modconfig(1, catagory_name, group_name);
}

void EnableSetting(const char* catagory_name, const char* group_name)
{
    Modconfig(2, catagory_name, group_name);
}
