// The entry points by their given names: each reads or writes through the
// libraries with the program's globals as values and ends the program when
// that fails, memory exhaustion included.
#include "configurator/wrappers.h"

#include <cerrno>
#include <cstdio>

#include "settings/datadir.h"
#include "settings/filehandle.h"
#include "settings/setupfile.h"

bool origconfig = false;

namespace {

// The model of the settings file as LoadConfig read it.
settings_model loaded_model;

} // namespace

void LoadMainConfig()
{
    try {
        end_if_failed(read_setup_config(origpath, &CONFIG));
    } catch (const memory_exhausted& e) {
        end_program(e.message);
    }
}

void LoadConfig()
{
    try {
        bool from_data_dir = false;
        stream_handle file = open_here_or_in_data_dir(origpath, CONFIG.config_file, "r", &from_data_dir);
        if (!file)
            end_if_failed(unreadable_file(CONFIG.config_file, errno));
        origconfig = from_data_dir;
        std::string text;
        if (!read_rest(file.get(), &text))
            end_if_failed(unreadable_file(CONFIG.config_file, errno));
        loaded_model = read_model(text);
        fill_lists(loaded_model);
    } catch (const memory_exhausted& e) {
        end_program(e.message);
    }
}

settings_files program_files()
{
    return make_settings_files(origpath, CONFIG.config_file, CONFIG.temp_file, origconfig);
}

session program_session()
{
    session s;
    s.files = program_files();
    s.has_program_name = CONFIG.program_name != nullptr;
    s.program_name = s.has_program_name ? CONFIG.program_name : "";
    s.columns = CONFIG.columns;
    s.model = loaded_model;
    return s;
}

void Modconfig(pass_mode mode, const char* catagory_name, const char* group_name)
{
    end_if_failed(modconfig_pass(program_files(), mode, catagory_name, group_name));
}

void DisableSetting(const char* catagory_name, const char* group_name)
{
    Modconfig(pass_mode::disable, catagory_name, group_name);
}

void EnableSetting(const char* catagory_name, const char* group_name)
{
    Modconfig(pass_mode::enable, catagory_name, group_name);
}
