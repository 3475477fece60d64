// configctl's messages, its reading of whole files, and a switch's problems
// and failures in its words; and how what it writes is shown on a terminal:
// control bytes of names made visible, in the form ls uses.
#include "report.h"
#include "i18n/i18n.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "settings/filehandle.h"
#include "terminal_text.h"

namespace {

// The length of the UTF-8 character at text[at] when it is a valid one that
// a terminal prints as a character; 0 when its bytes must be quoted.
std::size_t printable_length(const std::string& text, std::size_t at)
{
    // Unsigned, since a plain char may be signed and bytes from 0x80 up would then compare as
    // negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7f)
        return 1;
    std::size_t length = 0;
    unsigned long code = 0;
    // 0xc0 and 0xc1 could only begin overlong forms, so two-byte leads start at 0xc2. Each mask
    // keeps the lead's payload bits.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // Tested before the following bytes are read: a character cut off by the end of the text is
    // quoted.
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0u) != 0x80u)
            return 0;
        // Each following byte adds six bits: c3 a9 gives 3, then 3 * 64 + 41 = 233, which is
        // U+00E9.
        code = (code << 6) | (byte(at + i) & 0x3fu);
    }
    // Overlong forms, surrogates, beyond U+10FFFF, and the C1 controls.
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    // least is indexed by length: e0 80 80 gives 0, below 0x800, and is refused.
    if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff || code < 0xa0)
        return 0;
    return length;
}

void append_escaped(std::string* out, unsigned char c)
{
    // Indexed from byte 7; the null entry is the line feed, which terminal_text keeps and never
    // passes here.
    static const char* const named[] = {"\\a", "\\b", "\\t", nullptr, "\\v", "\\f", "\\r"};
    if (c >= 7 && c <= 13 && named[c - 7] != nullptr) {
        *out += named[c - 7];
        return;
    }
    // ESC, 27, gives the digits 0, 3, 3. The array has no terminating NUL, so its size goes to
    // append.
    const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                          static_cast<char>('0' + (c & 7))};
    out->append(octal, sizeof octal);
}

} // namespace

std::string terminal_text(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // True while a $'...' run is open, so that neighbouring escaped bytes share one pair of
    // quotes.
    bool quoting = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = text[at] == '\n' ? 1 : printable_length(text, at);
        if (length > 0) {
            if (quoting)
                out += '\'';
            quoting = false;
            out.append(text, at, length);
            at += length;
            continue;
        }
        if (!quoting)
            out += "$'";
        quoting = true;
        append_escaped(&out, static_cast<unsigned char>(text[at]));
        // Only one byte is consumed, so a broken sequence does not swallow what follows: e2 and
        // then "A" becomes $'\342'A.
        ++at;
    }
    // A run that reaches the end of the text has no kept character behind it to close it.
    if (quoting)
        out += '\'';
    return out;
}

void write_shown(std::FILE* out, const std::string& text)
{
    // Decided by the stream at each call: a file or pipe gets the bytes unchanged.
    const std::string shown = isatty(fileno(out)) ? terminal_text(text) : text;
    std::fwrite(shown.data(), 1, shown.size(), out);
}

int fail(const std::string& message)
{
    // Every byte: a name read from a file may hold a NUL byte.
    write_shown(stderr, "configctl: " + message + "\n");
    return 1;
}

void warn(const std::string& message)
{
    write_shown(stderr, "configctl: " + fill(_("warning: %s"), {message}) + "\n");
}

void note(const std::string& message)
{
    write_shown(stderr, "configctl: " + message + "\n");
}

void setup_warning(const std::string& line)
{
    // No line feed is added here, as the line brings its own.
    write_shown(stderr, "configctl: " + line);
}

void put_out(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void put_shown(const std::string& text)
{
    write_shown(stdout, text);
}

int unreadable(const std::string& path, int reason)
{
    // This value comes in the same int as errno values, so it is sorted out before reason_text
    // words the others.
    if (reason == NOT_REGULAR_FILE)
        return fail(fill(_("%s is not a regular file"), {path}));
    return fail(fill(_("cannot read %s: %s"), {path, reason_text(reason)}));
}

int read_whole(const std::string& path, std::string* text)
{
    // errno is read straight after the failed call, before anything else can change it.
    return read_whole_file(path, text) ? 0 : unreadable(path, errno);
}

int fail_unless_read(const read_result& r)
{
    if (r.ok)
        return 0;
    // A named file means the reason tells what went wrong; without one only the message does.
    if (!r.file.empty())
        return unreadable(r.file, r.reason);
    std::string message = r.message;
    // fail ends the line itself, so line feeds left here would print blank lines.
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    return fail(message);
}

int report_problems(const std::vector<std::string>& problems)
{
    for (const std::string& p : problems)
        fail(p);
    return 1;
}

int report_failure(const switch_result& done, const settings_files& files)
{
    // The order matters: a changed file is reported as such whatever kind and reason hold, and a
    // read failure names the settings file, not done.file.
    if (done.changed)
        return fail(fill(_("%s changed while being switched; nothing changed"), {files.settings_path}));
    if (done.kind == failure_kind::read)
        return unreadable(files.settings_path, done.reason);
    if (done.reason == NOT_REGULAR_FILE)
        return fail(fill(_("%s is not a regular file"), {done.file}));
    // A reason of 0 is no system error; the text in why then takes its place.
    return fail(
        fill(_("cannot write %s: %s"), {done.file, done.reason != 0 ? reason_text(done.reason) : done.why}));
}
