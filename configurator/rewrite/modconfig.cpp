// One pass of the rewriter: the settings file's text line by line through
// the line rules, in memory; and a pass as one locked switch of the file.
#include "rewrite/rewrite.h"

#include <string>
#include <vector>

#include "configfile/linereader.h"
#include "linerules.h"
#include "rewrite/settings_switch.h"
#include "rewrite/writers_lock.h"
#include "textwriter.h"

namespace {

// How long a pass waits for another program writing the file.
constexpr double PASS_WAIT_SECONDS = 10;

// Every line of the reader through the rules into the writer.
void run_pass(pass_mode mode, const char* catagory_name, const char* group_name, line_reader* reader,
              text_writer* writer)
{
    pass_state pass{mode, catagory_name, group_name, block_state::none};
    std::size_t size = 0;
    while (const char* line = next_line(reader, &size))
        rewrite_line(&pass, line, size, writer);
}

} // namespace

switch_result modconfig_pass(const settings_files& files, pass_mode mode, const char* catagory_name,
                             const char* group_name)
{
    writers_lock held;
    const lock_attempt got = lock_writers_waiting(files, PASS_WAIT_SECONDS, &held, [] {});
    if (got.status != lock_status::held) {
        switch_result r;
        r.message = (got.status == lock_status::busy
                         ? files.settings_path + " is still being written by another program"
                         : got.message)
                    + "\n";
        return r;
    }
    return switch_settings(files, pass_change(mode, catagory_name, group_name), &held).result;
}

text_change pass_change(pass_mode mode, const std::string& catagory_name, const std::string& group_name)
{
    return [mode, catagory_name, group_name](const std::string& text, const settings_model&,
                                             std::string* result) {
        *result = ModconfigText(mode, catagory_name.c_str(), group_name.c_str(), text);
        return std::vector<std::string>();
    };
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
