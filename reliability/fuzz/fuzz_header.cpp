// Fuzz target for the header reader: the input is the configuration file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "settings/model.h"
#include "scratch_dir.h"
#include "settings_state.h"

namespace {

// Every list ends in one node with a null name, and the lookups find each
// name that the lists hold.
void check_lists()
{
    const group* g = &GROUPS;
    for (; g->next != nullptr; g = g->next) {
        FUZZ_CHECK(g->name != nullptr);
        FUZZ_CHECK(std::strcmp(GetGroupStruct(g->name)->name, g->name) == 0);
    }
    FUZZ_CHECK(g->name == nullptr);
    const catagory* c = &CATS;
    for (; c->next != nullptr; c = c->next) {
        FUZZ_CHECK(c->name != nullptr && c->group != nullptr);
        FUZZ_CHECK(std::strcmp(GetCatStruct(c->name)->name, c->name) == 0);
        FUZZ_CHECK(GetInfo(c->name) != nullptr);
    }
    FUZZ_CHECK(c->name == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enter_scratch_dir();
    write_scratch_file("settings.xml", data, size);
    clear_model();
    bool from_data_dir = true;
    const read_result loaded = load_config(missing_data_dir(scratch_dir()), "settings.xml", &from_data_dir);
    leave_scratch_dir();
    FUZZ_CHECK(loaded.ok);
    FUZZ_CHECK(!from_data_dir);
    check_lists();
    return 0;
}
