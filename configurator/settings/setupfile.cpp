// Reader of setup.config: keyword lines, their diagnostics and the defaults.
#include "settings/setupfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "configfile/lines.h"
#include "i18n/i18n.h"
#include "settings/filehandle.h"
#include "settings/lines.h"
#include "settings/read_result.h"

// Reads setup.config line by line into a mainconfig and fills the gaps with defaults.
// read_setup_config drops notes and blank lines, take_line picks the taker for the keyword, and
// the taker stores the value or reports a diagnostic; apply_defaults runs last, going by the marks
// in found_marks. Duplicates are recognised by fields already filled, so the mainconfig must come
// in with null strings and zero columns, as this zero-initialised global starts out. Stored
// strings are heap copies made by NewString, which throws memory_exhausted when it gets no memory.
mainconfig CONFIG;

namespace {

// Where the reader's diagnostics go.
struct diagnostics {
    setup_warning_sink say;
};

void write_to_stderr(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// A mark is set only once a value is stored; a keyword whose value was empty or refused stays
// unmarked and gets its default.
struct found_marks {
    bool program_name = false;
    bool config_file = false;
    bool temp_file = false;
    bool columns = false;
};

// A string keyword: a second line is a duplicate even when it is empty, and an
// empty value stores nothing so a later line can still set it.
void take_string(char** field, bool* found, const char* value, const char* duplicate, const char* missing,
                 const diagnostics& out)
{
    // The first stored value wins: "config_file a" followed by "config_file b" keeps a and reports
    // the duplicate.
    if (*field != nullptr) {
        out.say(duplicate);
    } else if (value[0] == '\0') {
        out.say(missing);
    } else {
        *field = NewString(value);
        *found = true;
    }
}

// The temporary file is made in the per-user directory or the data
// directory, under a plain name: a path could name any file of the player's.
bool plain_name(const char* value)
{
    return std::strchr(value, '/') == nullptr && std::strcmp(value, ".") != 0
           && std::strcmp(value, "..") != 0;
}

void take_temp_file(mainconfig* config, found_marks* found, const char* value, const diagnostics& out)
{
    // Empty values and repeats go on to take_string for their own messages, so a second temp_file
    // is called a duplicate even if it holds a slash. A refused name stores nothing, and a later
    // line can still set it.
    if (config->temp_file == nullptr && value[0] != '\0' && !plain_name(value))
        out.say(_("Invalid parameter for temp_file in config file\n"));
    else
        take_string(&config->temp_file, &found->temp_file, value, _("Duplicate temp_file in config file\n"),
                    _("Missing parameter for temp_file in config file\n"), out);
}

void take_columns(mainconfig* config, found_marks* found, const char* value, const diagnostics& out)
{
    if (config->columns > 0) {
        out.say(_("Duplicate columns in config file\n"));
    } else if (value[0] == '\0') {
        out.say(_("Missing parameter for columns in config file\n"));
    } else {
        // atoi gives 0 for text with no leading number, so "abc" is refused just like "0", while
        // "4x" counts as 4.
        config->columns = std::atoi(value);
        if (config->columns != 0)
            found->columns = true;
        else
            out.say(_("Invalid parameter for column in config file\n"));
    }
}

void take_line(mainconfig* config, found_marks* found, char* line, const diagnostics& out)
{
    // next_parm cuts the line in place, leaving the keyword in line and the text behind it in
    // value; the comparisons below depend on that cut.
    char* value = next_parm(line);
    if (std::strcmp(line, "program_name") == 0)
        take_string(&config->program_name, &found->program_name, value,
                    _("Duplicate program_name in config file\n"), _("Missing parameter for program_name\n"),
                    out);
    else if (std::strcmp(line, "config_file") == 0)
        take_string(&config->config_file, &found->config_file, value,
                    _("Duplicate config_file in config file\n"), _("Missing parameter for config_file\n"),
                    out);
    else if (std::strcmp(line, "temp_file") == 0)
        take_temp_file(config, found, value, out);
    else if (std::strcmp(line, "columns") == 0)
        take_columns(config, found, value, out);
    else
        out.say(fill(_("Unknown line in config file: %s %s\n"), {line, value}));
}

read_result apply_defaults(mainconfig* config, const found_marks& found, const diagnostics& out)
{
    if (!found.program_name) {
        out.say(_("Unable to find name of program. Using default (Application)\n"));
        config->program_name = NewString("Application");
    }
    // The one gap without a default. Returning here leaves temp_file and columns as they were
    // read, so after a failure temp_file may still be null.
    if (!found.config_file) {
        return failed_with(
            _("Fatal Error. Name of config file not found. What can I do without a config file to modify?\n"
              "To specify a config file, edit setup.config and add the following line (without the <>):\n"
              "config_file <Name of config file>\n"));
    }
    if (!found.temp_file) {
        out.say(_("Unable to find name of temporary file. Using default (config.temp)\n"));
        config->temp_file = NewString("config.temp");
    }
    if (!found.columns) {
        out.say(_("Unable to find number of columns. Using default (3)\n"));
        config->columns = 3;
    }
    return {};
}

} // namespace

read_result read_setup_config(const std::string& data_dir, mainconfig* config, setup_warning_sink say)
{
    const diagnostics out{say != nullptr ? say : write_to_stderr};
    stream_handle file = open_here_or_in_data_dir(data_dir, "setup.config", "r");
    // errno is read straight after the failed open, before another call can change it.
    if (!file)
        return unreadable_file("setup.config", errno);
    found_marks found;
    // fgets takes at most 1023 characters at a time; the remainder of a longer line, even of a
    // note, is handled as a line of its own.
    char line[1024];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        // Only a # in the first column makes a note; an indented one reaches take_line as an
        // unknown line.
        if (line[0] == '#')
            continue;
        // Has to come before the empty test, since fgets keeps the line feed and a blank line
        // would not look empty.
        chomp(line);
        if (line[0] == '\0')
            continue;
        take_line(config, &found, line, out);
    }
    file.reset();
    return apply_defaults(config, found, out);
}
