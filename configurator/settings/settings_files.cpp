// The files value: every path a run needs, built once from the setup file's
// names and the data directory.
#include "settings/settings_files.h"

#include <cerrno>

#include "safefile/safefile.h"

// Combines the chosen settings path with the other names a run uses. make_settings_files picks the
// path and passes it to files_at, which has lock_path_of name the lock. That step returns an errno
// value, zero on success, which is stored beside the path, so a failed lookup still yields a
// filled value with an empty lock path.
int lock_path_of(const std::string& settings_path, std::string* lock_path,
                 const std::function<void(safe_step)>& seam)
{
    std::string target;
    lock_path->clear();
    if (!resolve_links(settings_path, target, seam))
        return errno != 0 ? errno : ENOENT;
    *lock_path = target + ".lock";
    return 0;
}

settings_files files_at(const std::string& settings_path, const std::string& data_dir,
                        const std::string& config_file, const std::string& temp_file)
{
    settings_files files;
    files.data_dir = data_dir;
    files.settings_path = settings_path;
    files.settings_name = config_file;
    files.lock_error = lock_path_of(settings_path, &files.lock_path);
    // The plain name comes first: settings.tmp, then /opt/game/data/settings.tmp.
    files.temp_paths = {temp_file, data_dir + "/" + temp_file};
    files.temp_name = temp_file;
    return files;
}

settings_files make_settings_files(const std::string& data_dir, const std::string& config_file,
                                   const std::string& temp_file, bool in_data_dir)
{
    return files_at(in_data_dir ? data_dir + "/" + config_file : config_file, data_dir, config_file,
                    temp_file);
}
