// Fuzz target for configctl's check: the input is the settings file. Every
// file is read to its end without a crash, and every report names a line of
// the file, in line order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_check.h"
#include "lint.h"
#include "scratch_dir.h"

namespace {

long count_lines(const std::string& text)
{
    long lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t feed = text.find('\n', at);
        at = feed == std::string::npos ? text.size() : feed + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    enter_scratch_dir();
    write_scratch_file("settings.xml", data, size);
    std::FILE* file = std::fopen("settings.xml", "r");
    FUZZ_CHECK(file != nullptr);
    lint_report report;
    lint_settings(fileno(file), &report);
    std::fclose(file);
    leave_scratch_dir();

    FUZZ_CHECK(!report.read_failed);
    const long lines = count_lines(text);
    long previous = 1;
    for (const diagnostic& d : report.found) {
        FUZZ_CHECK(d.line >= previous && d.line <= lines);
        previous = d.line;
    }
    std::FILE* out = std::fopen("/dev/null", "w");
    print_diagnostics(out, "settings.xml", report);
    std::fclose(out);
    return 0;
}
