// The entry points by their given names: each reads or writes through the
// libraries with the program's globals as values and ends the program when
// that fails, memory exhaustion included.
#include "configurator/wrappers.h"

#include "settings/datadir.h"
#include "settings/model.h"
#include "settings/setupfile.h"

bool origconfig = false;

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
        end_if_failed(load_config(origpath, CONFIG.config_file, &origconfig));
    } catch (const memory_exhausted& e) {
        end_program(e.message);
    }
}

settings_files program_files()
{
    return make_settings_files(origpath, CONFIG.config_file, CONFIG.temp_file, origconfig);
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
