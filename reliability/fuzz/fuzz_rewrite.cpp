// Fuzz target for one pass of the config file rewriter. The input's first
// line holds the pass: a mode byte ('1' disables, anything else enables),
// then the catagory name and the group name, each after one blank. The rest
// of the input is the configuration file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "rewrite/rewrite.h"
#include "scratch_dir.h"
#include "settings_state.h"
#include "settings/settings_files.h"

namespace {

struct pass_request {
    pass_mode mode;
    std::string catagory;
    std::string group;
};

// The files of the pass: the settings file and the temporary file in the
// scratch directory, and a data directory that does not exist.
settings_files files;

// The text up to the first blank of text (all of it when there is none);
// text keeps what follows that blank.
std::string cut_word(std::string& text)
{
    size_t blank = text.find(' ');
    std::string word = text.substr(0, blank);
    text = blank == std::string::npos ? "" : text.substr(blank + 1);
    return word;
}

pass_request parse_request(const std::string& first_line)
{
    std::string rest = first_line;
    pass_request r;
    r.mode = cut_word(rest) == "1" ? pass_mode::disable : pass_mode::enable;
    r.catagory = cut_word(rest);
    r.group = cut_word(rest);
    return r;
}

// The lines of a file, each without its line feed; a last line without one counts too.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line as the rewriter copies it: every byte, NUL bytes included, without
// trailing carriage returns and blanks.
std::string copied_form(const std::string& text)
{
    size_t keep = text.find_last_not_of("\r ");
    return keep == std::string::npos ? "" : text.substr(0, keep + 1);
}

// Every line, however long, comes out as one line ending in a line feed; a
// line with no '#' in it can be no marker, end or #set line and comes out as
// copied.
void check_output(const std::string& before, const std::string& after)
{
    FUZZ_CHECK(after.empty() || after.back() == '\n');
    std::vector<std::string> in = lines_of(before);
    std::vector<std::string> out = lines_of(after);
    FUZZ_CHECK(in.size() == out.size());
    for (size_t i = 0; i < in.size(); i++) {
        if (in[i].find('#') == std::string::npos)
            FUZZ_CHECK(out[i] == copied_form(in[i]));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    files = files_at("settings.xml", missing_data_dir(scratch_dir()), "settings.xml", "settings.tmp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t line_end = input.find('\n');
    if (line_end == std::string::npos)
        return 0;
    const pass_request request = parse_request(input.substr(0, line_end));
    std::string before = input.substr(line_end + 1);
    enter_scratch_dir();
    write_scratch_file("settings.xml", reinterpret_cast<const uint8_t*>(before.data()), before.size());
    const switch_result done =
        modconfig_pass(files, request.mode, request.catagory.c_str(), request.group.c_str());
    std::string after = read_scratch_file("settings.xml");
    leave_scratch_dir();

    FUZZ_CHECK(done.status != switch_status::failed);
    check_output(before, after);
    return 0;
}
