// Freeing what the setup reader keeps for the process's life.
#include "settings_state.h"

#include <cstdlib>

#include "settings/setupfile.h"

std::string missing_data_dir(const std::string& dir)
{
    return dir + "/no-data-dir";
}

void clear_config(mainconfig* config)
{
    std::free(config->program_name);
    std::free(config->config_file);
    std::free(config->temp_file);
    *config = mainconfig{};
}
