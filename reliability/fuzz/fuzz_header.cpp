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
#include "settings/settings_model.h"
#include "scratch_dir.h"

namespace {

// The lookups find each name that the model holds, and no name holds a NUL
// byte (a word with one is left out).
void check_model(const settings_model& model)
{
    for (const model_group& g : model.groups) {
        FUZZ_CHECK(g.name.find('\0') == std::string::npos);
        FUZZ_CHECK(find_group(model, g.name)->name == g.name);
        FUZZ_CHECK(g.first == (find_group(model, g.name) == &g));
    }
    for (const model_choice& c : model.choices) {
        FUZZ_CHECK(c.name.find('\0') == std::string::npos && c.group.find('\0') == std::string::npos);
        FUZZ_CHECK(find_choice(model, c.group, c.name)->name == c.name);
        FUZZ_CHECK(declares(model, c.group, c.name) == (find_group(model, c.group) != nullptr));
    }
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
    leave_scratch_dir();
    check_model(read_model(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
