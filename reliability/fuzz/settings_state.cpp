// Freeing what the setup and header readers keep for the process's life.
#include "settings_state.h"

#include <cstdlib>

#include "settings/model.h"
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

void clear_model()
{
    for (group* g = GROUPS.next; g != nullptr;) {
        group* next = g->next;
        std::free(g->name);
        std::free(g->setting);
        std::free(g);
        g = next;
    }
    std::free(GROUPS.name);
    std::free(GROUPS.setting);
    GROUPS = group{};

    // The choices of one #cat line follow one another and share one copy of
    // the group word: it is freed with the last choice that uses it.
    catagory* c = &CATS;
    while (c != nullptr) {
        catagory* next = c->next;
        std::free(c->name);
        std::free(c->info);
        if (next == nullptr || next->group != c->group)
            std::free(c->group);
        if (c != &CATS)
            std::free(c);
        c = next;
    }
    CATS = catagory{};
}
