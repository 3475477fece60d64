// Fuzz target for the header scanner and the header reader: the input is the
// configuration file.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "configfile/header.h"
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

// Each header line as text, and checks on its form: a keyword without
// blanks, a rest without the line end and trailing blanks, line numbers in
// order, nothing after #endheader.
struct scanned {
    std::string lines;
    long last_number = 0;
    bool ended = false;
};

void take(scanned* s, const header_line& h)
{
    FUZZ_CHECK(!s->ended);
    FUZZ_CHECK(h.number >= 1 && h.number >= s->last_number);
    FUZZ_CHECK(h.keyword.find(' ') == std::string_view::npos);
    FUZZ_CHECK(h.rest.empty() || (h.rest.back() != ' ' && h.rest.back() != '\r'));
    FUZZ_CHECK(h.keyword.size() + h.rest.size() < HEADER_PIECE);
    FUZZ_CHECK((h.kind == header_kind::endheader) == (h.keyword == "endheader"));
    FUZZ_CHECK((h.kind == header_kind::other)
               == (h.keyword != "groups" && h.keyword != "cat" && h.keyword != "set" && h.keyword != "desc"
                   && h.keyword != "endheader"));
    s->last_number = h.number;
    s->ended = h.kind == header_kind::endheader;
    s->lines.append(std::to_string(h.number)).append(h.keyword).append("|").append(h.rest).append("\n");
}

// The scanner reads the file alike from a text, a descriptor and a stream.
void check_scanner(const uint8_t* data, size_t size)
{
    scanned from_text, from_fd, from_stream;
    scan_header_text(std::string_view(reinterpret_cast<const char*>(data), size),
                     [&](const header_line& h) { take(&from_text, h); });
    const int fd = open("settings.xml", O_RDONLY);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(scan_header(fd, [&](const header_line& h) { take(&from_fd, h); }));
    close(fd);
    std::FILE* stream = std::fopen("settings.xml", "r");
    FUZZ_CHECK(stream != nullptr);
    FUZZ_CHECK(scan_header(stream, [&](const header_line& h) { take(&from_stream, h); }));
    std::fclose(stream);
    FUZZ_CHECK(from_fd.lines == from_text.lines);
    FUZZ_CHECK(from_stream.lines == from_text.lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enter_scratch_dir();
    write_scratch_file("settings.xml", data, size);
    check_scanner(data, size);
    clear_model();
    bool from_data_dir = true;
    const read_result loaded = load_config(missing_data_dir(scratch_dir()), "settings.xml", &from_data_dir);
    leave_scratch_dir();
    FUZZ_CHECK(loaded.ok);
    FUZZ_CHECK(!from_data_dir);
    check_lists();
    return 0;
}
