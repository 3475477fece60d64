// Clicks back and forth between two choices of one group the way the window
// does, many times, in a process of its own, so that tests can run two windows'
// worth of clicks at once on one settings file:
//   click_probe CONFIG_FILE TEMP_FILE GROUP FIRST SECOND CLICKS
// FIRST is the group's choice in the file at the start. Before each click it
// checks, under the lock, that the file still holds its last choice; a click
// another writer undid counts as lost. Prints "clicks N lost L".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/model.h"
#include "rewrite/rewrite.h"
#include "settings/setupfile.h"
#include "rewrite/writers_lock.h"

namespace {

bool holds_choice(const char* path, const std::string& group, const std::string& choice)
{
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    const std::string wanted = "#set " + group + " " + choice + "\n";
    char line[1024];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file) != nullptr)
        found = wanted == line;
    std::fclose(file);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fputs("usage: click_probe CONFIG_FILE TEMP_FILE GROUP FIRST SECOND CLICKS\n", stderr);
        return 2;
    }
    CONFIG.config_file = argv[1];
    CONFIG.temp_file = argv[2];
    const char* group = argv[3];
    const char* choices[2] = {argv[4], argv[5]};
    const int clicks = std::atoi(argv[6]);
    int lost = 0;
    for (int i = 0; i < clicks; ++i) {
        const char* now = choices[i % 2];
        const char* next = choices[(i + 1) % 2];
        writers_lock held = lock_writers();
        if (!holds_choice(argv[1], group, now))
            ++lost;
        DisableSetting(now, group);
        EnableSetting(next, group);
    }
    std::printf("clicks %d lost %d\n", clicks, lost);
    return 0;
}
