// Fuzz target for the setup file reader: the input is setup.config.
#include <cstddef>
#include <cstdint>

#include "exit_trap.h"
#include "fuzz_check.h"
#include "scratch_dir.h"
#include "settings_state.h"
#include "settings/setupfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    use_missing_data_dir(scratch_dir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enter_scratch_dir();
    write_scratch_file("setup.config", data, size);
    clear_config();
    exit_outcome outcome = run_catching_exit(LoadMainConfig);
    leave_scratch_dir();
    if (outcome.exited) {
        // The one fatal path once the file is readable: no configuration file named.
        FUZZ_CHECK(outcome.status == -1);
        FUZZ_CHECK(CONFIG.config_file == nullptr);
    } else {
        // columns may end as 0 or below (a negative value, then an invalid
        // one): the window then puts every group in one row.
        FUZZ_CHECK(CONFIG.program_name != nullptr && CONFIG.program_name[0] != '\0');
        FUZZ_CHECK(CONFIG.config_file != nullptr && CONFIG.config_file[0] != '\0');
        FUZZ_CHECK(CONFIG.temp_file != nullptr && CONFIG.temp_file[0] != '\0');
    }
    return 0;
}
