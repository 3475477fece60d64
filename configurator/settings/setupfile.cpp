// Reader of setup.config: keyword lines, their diagnostics and the defaults.
#include "settings/setupfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/datadir.h"
#include "settings/fatal.h"
#include "settings/filehandle.h"
#include "settings/lines.h"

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

void take_columns(found_marks* found, const char* value)
{
    if (CONFIG.columns > 0) {
        std::fputs("Duplicate columns in config file\n", stderr);
    } else if (value[0] == '\0') {
        std::fputs("Missing parameter for columns in config file\n", stderr);
    } else {
        CONFIG.columns = std::atoi(value);
        if (CONFIG.columns != 0)
            found->columns = true;
        else
            std::fputs("Invalid parameter for column in config file\n", stderr);
    }
}

void take_line(found_marks* found, char* line)
{
    char* value = next_parm(line);
    if (std::strcmp(line, "program_name") == 0)
        take_string(&CONFIG.program_name, &found->program_name, value,
                    "Duplicate program_name in config file\n", "Missing parameter for program_name\n");
    else if (std::strcmp(line, "config_file") == 0)
        take_string(&CONFIG.config_file, &found->config_file, value, "Duplicate config_file in config file\n",
                    "Missing parameter for config_file\n");
    else if (std::strcmp(line, "temp_file") == 0)
        take_string(&CONFIG.temp_file, &found->temp_file, value, "Duplicate temp_file in config file\n",
                    "Missing parameter for temp_file in config file\n");
    else if (std::strcmp(line, "columns") == 0)
        take_columns(found, value);
    else
        std::fprintf(stderr, "Unknown line in config file: %s %s\n", line, value);
}

void apply_defaults(const found_marks& found)
{
    if (!found.program_name) {
        std::fputs("Unable to find name of program. Using default (Application)\n", stderr);
        CONFIG.program_name = NewString("Application");
    }
    if (!found.config_file) {
        fatal("Fatal Error. Name of config file not found. What can I do without a config file to modify?\n"
              "To specify a config file, edit setup.config and add the following line (without the <>):\n"
              "config_file <Name of config file>\n");
    }
    if (!found.temp_file) {
        std::fputs("Unable to find name of temporary file. Using default (config.temp)\n", stderr);
        CONFIG.temp_file = NewString("config.temp");
    }
    if (!found.columns) {
        std::fputs("Unable to find number of columns. Using default (3)\n", stderr);
        CONFIG.columns = 3;
    }
}

} // namespace

void LoadMainConfig()
{
    FileHandle file = open_here_or_in_data_dir(origpath, "setup.config", "r");
    if (!file)
        file_fatal(false, "setup.config", errno, "Unable to read from %s\n");
    found_marks found;
    char line[1024];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        if (line[0] == '#')
            continue;
        chomp(line);
        if (line[0] == '\0')
            continue;
        take_line(&found, line);
    }
    file.reset();
    apply_defaults(found);
}
