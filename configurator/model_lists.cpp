// GROUPS and CATS, the model's given lists: built from the settings model
// value by LoadConfig, for whoever still walks them. Every list ends in a
// node whose name is null; the lists are freed when they are built anew.
#include <cstdlib>

#include "configurator/wrappers.h"
#include "settings/lines.h"

group GROUPS;
catagory CATS;

namespace {

void free_lists()
{
    for (group* g = GROUPS.next; g != nullptr;) {
        group* next = g->next;
        std::free(g->name);
        std::free(g->setting);
        delete g;
        g = next;
    }
    std::free(GROUPS.name);
    std::free(GROUPS.setting);
    GROUPS = group{};
    for (catagory* c = &CATS; c != nullptr;) {
        catagory* next = c->next;
        std::free(c->group);
        std::free(c->name);
        std::free(c->info);
        if (c != &CATS)
            delete c;
        c = next;
    }
    CATS = catagory{};
}

} // namespace

void fill_lists(const settings_model& model)
{
    free_lists();
    group* g = &GROUPS;
    for (const model_group& m : model.groups) {
        g->name = NewString(m.name.c_str());
        g->setting = m.has_setting ? NewString(m.setting.c_str()) : nullptr;
        g = g->next = new group{};
    }
    catagory* c = &CATS;
    for (const model_choice& m : model.choices) {
        c->group = NewString(m.group.c_str());
        c->name = NewString(m.name.c_str());
        c->info = m.has_info ? NewString(m.info.c_str()) : nullptr;
        c = c->next = new catagory{};
    }
}
