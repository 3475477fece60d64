// Clicks back and forth between two choices of one group the way the window
// does, many times, in a process of its own, so that tests can run two windows'
// worth of clicks at once on one settings file:
//   click_probe CONFIG_FILE TEMP_FILE GROUP FIRST SECOND CLICKS
// FIRST is the group's choice in the file at the start. Each click reads the
// file under the lock before it switches; a click that finds the file not
// holding its last choice (another writer undid it) counts as lost. Prints
// "clicks N lost L"; ends with status 1 and the message when a switch fails.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rewrite/settings_switch.h"
#include "rewrite/switchchoice.h"
#include "rewrite/writers_lock.h"
#include "settings/settings_files.h"

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fputs("usage: click_probe CONFIG_FILE TEMP_FILE GROUP FIRST SECOND CLICKS\n", stderr);
        return 2;
    }
    const std::string group = argv[3];
    const std::string choices[2] = {argv[4], argv[5]};
    const int clicks = std::atoi(argv[6]);
    int lost = 0;
    settings_files files = files_at(argv[1], ".", argv[1], argv[2]);
    files.temp_paths = {argv[2]};
    for (int i = 0; i < clicks; ++i) {
        writers_lock held;
        const lock_attempt got = lock_writers_waiting(files, 60, &held, [] {});
        if (got.status != lock_status::held) {
            std::fprintf(stderr, "no lock: %s\n", got.reason.c_str());
            return 1;
        }
        std::string text;
        if (!read_whole_file(argv[1], &text)
            || current_choice(text, group, {choices[0], choices[1]}) != choices[i % 2])
            ++lost;
        const switch_result done =
            switch_settings(files, select({{group, choices[(i + 1) % 2]}}, files.settings_name), &held)
                .result;
        if (done.status == switch_status::failed) {
            std::fputs(done.message.c_str(), stderr);
            return 1;
        }
    }
    std::printf("clicks %d lost %d\n", clicks, lost);
    return 0;
}
