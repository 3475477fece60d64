// Fuzz target for configctl's dry run. The input's first line names the
// switch: the group, the choice given up and the choice taken, each after one
// blank. The rest of the input is the settings file. The two passes of the
// switch run on the file for real; the dry run's diff of the same passes in
// memory, applied to the old file, must give exactly the file they wrote.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "rewrite/rewrite.h"
#include "scratch_dir.h"
#include "settings/settings_files.h"
#include "settings_state.h"
#include "unidiff.h"
#include "unified_patch.h"

namespace {

std::string group_name, previous, choice;

// The settings file and the temporary file in the scratch directory, and a
// data directory that does not exist.
settings_files files;

// Both passes of the switch on the file; whether both went through.
bool switch_in_file()
{
    return modconfig_pass(files, pass_mode::disable, previous.c_str(), group_name.c_str()).status
               != switch_status::failed
           && modconfig_pass(files, pass_mode::enable, choice.c_str(), group_name.c_str()).status
                  != switch_status::failed;
}

std::string cut_word(std::string& text)
{
    const std::size_t blank = text.find(' ');
    std::string word = text.substr(0, blank);
    text = blank == std::string::npos ? "" : text.substr(blank + 1);
    return word;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    files = files_at("settings.xml", missing_data_dir(scratch_dir()), "settings.xml", "settings.tmp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    if (line_end == std::string::npos)
        return 0;
    // Names reach the passes as C strings, as they do from the model.
    std::string words = input.substr(0, line_end);
    if (words.find('\0') != std::string::npos)
        return 0;
    group_name = cut_word(words);
    previous = cut_word(words);
    choice = cut_word(words);
    const std::string before = input.substr(line_end + 1);

    enter_scratch_dir();
    write_scratch_file("settings.xml", reinterpret_cast<const uint8_t*>(before.data()), before.size());
    const bool switched = switch_in_file();
    const std::string written = read_scratch_file("settings.xml");
    leave_scratch_dir();
    FUZZ_CHECK(switched);

    const std::string in_memory =
        ModconfigText(pass_mode::enable, choice.c_str(), group_name.c_str(),
                      ModconfigText(pass_mode::disable, previous.c_str(), group_name.c_str(), before));
    FUZZ_CHECK(in_memory == written);
    const std::string diff = unified_diff(before, in_memory, "settings.xml");
    std::string patched;
    FUZZ_CHECK(apply_unified_diff(before, diff, &patched));
    FUZZ_CHECK(patched == written);
    return 0;
}
