// Fuzz target for the setup file reader: the input is setup.config.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "scratch_dir.h"
#include "settings/setupfile.h"
#include "settings_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enter_scratch_dir();
    write_scratch_file("setup.config", data, size);
    mainconfig config{};
    const read_result r = read_setup_config(missing_data_dir(scratch_dir()), &config);
    leave_scratch_dir();
    if (!r.ok) {
        // The one failure once the file is readable: no configuration file named.
        FUZZ_CHECK(r.file.empty() && r.reason == 0);
        FUZZ_CHECK(r.message.rfind("Fatal Error. Name of config file not found.", 0) == 0);
        FUZZ_CHECK(config.config_file == nullptr);
    } else {
        // columns may end as 0 or below (a negative value, then an invalid
        // one): the window then puts every group in one row.
        FUZZ_CHECK(config.program_name != nullptr && config.program_name[0] != '\0');
        FUZZ_CHECK(config.config_file != nullptr && config.config_file[0] != '\0');
        FUZZ_CHECK(config.temp_file != nullptr && config.temp_file[0] != '\0');
    }
    clear_config(&config);
    return 0;
}
