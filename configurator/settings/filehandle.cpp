// Opening a file of the game under its plain name or in the data directory.
#include "settings/filehandle.h"

#include "settings/datadir.h"

FileHandle open_here_or_in_data_dir(const char* name, const char* mode, bool* from_data_dir)
{
    FileHandle f(std::fopen(name, mode));
    bool fallback = !f;
    if (fallback)
        f.reset(std::fopen(mangle_config(name).c_str(), mode));
    if (from_data_dir != nullptr)
        *from_data_dir = fallback;
    return f;
}
