// Reader of setup.config: keyword lines, their diagnostics and the defaults.
#include "settings/setupfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "configfile/lines.h"
#include "settings/filehandle.h"
#include "settings/lines.h"
#include "settings/read_result.h"

mainconfig CONFIG;

namespace {

struct found_marks {
    bool program_name = false;
    bool config_file = false;
    bool temp_file = false;
    bool columns = false;
};

// A string keyword: a second line is a duplicate even when it is empty, and an
// empty value stores nothing so a later line can still set it.
void take_string(char** field, bool* found, const char* value, const char* duplicate, const char* missing)
{
    if (*field != nullptr) {
        std::fputs(duplicate, stderr);
    } else if (value[0] == '\0') {
        std::fputs(missing, stderr);
    } else {
        *field = NewString(value);
        *found = true;
    }
}

void take_columns(mainconfig* config, found_marks* found, const char* value)
{
    if (config->columns > 0) {
        std::fputs("Duplicate columns in config file\n", stderr);
    } else if (value[0] == '\0') {
        std::fputs("Missing parameter for columns in config file\n", stderr);
    } else {
        config->columns = std::atoi(value);
        if (config->columns != 0)
            found->columns = true;
        else
            std::fputs("Invalid parameter for column in config file\n", stderr);
    }
}

void take_line(mainconfig* config, found_marks* found, char* line)
{
    char* value = next_parm(line);
    if (std::strcmp(line, "program_name") == 0)
        take_string(&config->program_name, &found->program_name, value,
                    "Duplicate program_name in config file\n", "Missing parameter for program_name\n");
    else if (std::strcmp(line, "config_file") == 0)
        take_string(&config->config_file, &found->config_file, value,
                    "Duplicate config_file in config file\n", "Missing parameter for config_file\n");
    else if (std::strcmp(line, "temp_file") == 0)
        take_string(&config->temp_file, &found->temp_file, value, "Duplicate temp_file in config file\n",
                    "Missing parameter for temp_file in config file\n");
    else if (std::strcmp(line, "columns") == 0)
        take_columns(config, found, value);
    else
        std::fprintf(stderr, "Unknown line in config file: %s %s\n", line, value);
}

read_result apply_defaults(mainconfig* config, const found_marks& found)
{
    if (!found.program_name) {
        std::fputs("Unable to find name of program. Using default (Application)\n", stderr);
        config->program_name = NewString("Application");
    }
    if (!found.config_file) {
        return failed_with(
            "Fatal Error. Name of config file not found. What can I do without a config file to modify?\n"
            "To specify a config file, edit setup.config and add the following line (without the <>):\n"
            "config_file <Name of config file>\n");
    }
    if (!found.temp_file) {
        std::fputs("Unable to find name of temporary file. Using default (config.temp)\n", stderr);
        config->temp_file = NewString("config.temp");
    }
    if (!found.columns) {
        std::fputs("Unable to find number of columns. Using default (3)\n", stderr);
        config->columns = 3;
    }
    return {};
}

} // namespace

read_result read_setup_config(const std::string& data_dir, mainconfig* config)
{
    stream_handle file = open_here_or_in_data_dir(data_dir, "setup.config", "r");
    if (!file)
        return unreadable_file("setup.config", errno);
    found_marks found;
    char line[1024];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        if (line[0] == '#')
            continue;
        chomp(line);
        if (line[0] == '\0')
            continue;
        take_line(config, &found, line);
    }
    file.reset();
    return apply_defaults(config, found);
}
