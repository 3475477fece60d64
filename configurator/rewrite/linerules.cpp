// One line through the rewriter's rules. The line is taken apart with the line
// helpers into prefix, marker text and suffix; the first word of the marker
// text picks the rule.
#include "linerules.h"

#include <cstring>

#include "lines.h"

namespace {

// Chosen by the character behind the '#' first, so that most marker lines
// need a single comparison.
line_rule rule_for(const char* first_word)
{
    if (first_word[0] != '#' || first_word[1] == '#')
        return line_rule::copy;
    switch (first_word[1]) {
    case 'e':
        if (std::strcmp(first_word, "#end") == 0)
            return line_rule::end;
        return std::strcmp(first_word, "#endheader") == 0 ? line_rule::copy : line_rule::marker;
    case 's':
        return std::strcmp(first_word, "#set") == 0 ? line_rule::set : line_rule::marker;
    case 'd':
        return std::strcmp(first_word, "#desc") == 0 ? line_rule::copy : line_rule::marker;
    case 'g':
        return std::strcmp(first_word, "#groups") == 0 ? line_rule::copy : line_rule::marker;
    case 'c':
        return std::strcmp(first_word, "#cat") == 0 ? line_rule::copy : line_rule::marker;
    default:
        return line_rule::marker;
    }
}

void put_line(text_writer* out, const char* text)
{
    put(out, text);
    put(out, "\n", 1);
}

void copy_line(const pass_state* pass, text_writer* out)
{
    put(out, pass->saved.data(), pass->saved.size());
    put(out, "\n", 1);
}

// An end line closes an open block in the pass's form, from the first column.
void end_rule(pass_state* pass, text_writer* out)
{
    if (pass->block == 1)
        put(out, "#end -->\n");
    else if (pass->block == 2)
        put(out, "<!-- #end -->\n");
    else
        copy_line(pass, out);
    pass->block = 0;
}

// "#set %s none\n" with the group name in mode 1, "#set %s %s\n" with the group
// and the catagory name in mode 2.
void write_set_line(const pass_state* pass, text_writer* out)
{
    put(out, "#set ");
    put(out, pass->group_name);
    put(out, " ");
    put_line(out, pass->mode == 1 ? "none" : pass->catagory_name);
}

// The group's #set line is written bare with the new setting; others are copied.
void set_rule(const pass_state* pass, char* further, text_writer* out)
{
    next_parm(further);
    if (std::strcmp(further, pass->group_name) != 0)
        copy_line(pass, out);
    else
        write_set_line(pass, out);
}

bool names_catagory(const char* first_word, char* further, const char* catagory_name)
{
    return !walk_names(first_word, further,
                       [catagory_name](const char* name) { return std::strcmp(name, catagory_name) != 0; });
}

// While a block is open every marker line takes the open block's form.
void marker_rule(pass_state* pass, const char* first_word, char* further, const char* prefix,
                 const char* suffix, text_writer* out)
{
    if (names_catagory(first_word, further, pass->catagory_name))
        pass->block = pass->mode;
    if (pass->block == 0) {
        copy_line(pass, out);
        return;
    }
    put(out, prefix);
    put(out, "<!-- ");
    put(out, pass->marker_copy.data(), pass->marker_copy.size());
    if (pass->block == 2)
        put(out, " -->");
    put_line(out, suffix);
}

// The first character of the marker text that xml_pre_chomp_comment would
// give for this chomped line of length n, without cutting it: behind the
// first "<!" that the helper accepts (at the start, or where three more
// characters follow it), or the line's own first character when there is no
// opener or nothing behind it. NUL when the marker text is empty.
char marker_start(const char* line, std::size_t n)
{
    if (line[0] == '<' && line[1] == '!')
        return n > 5 ? line[5] : '\0';
    if (n < 5)
        return line[0];
    // '!' is rarer than '<' in XML, so the search looks for the '!' of an
    // opener whose '<' lies at position 0 to n-5.
    const char* last = line + n - 4;
    for (const char* bang = line + 1; bang <= last; ++bang) {
        bang = static_cast<const char*>(std::memchr(bang, '!', static_cast<std::size_t>(last + 1 - bang)));
        if (bang == nullptr)
            break;
        if (bang[-1] == '<')
            return bang + 4 < line + n ? bang[4] : line[0];
    }
    return line[0];
}

} // namespace

line_rule split_line(char* line, line_parts* parts, std::string* saved, std::string* marker_copy)
{
    std::size_t n = std::strlen(line);
    // Most lines end in neither of the characters chomp strips (the reader
    // already took the line feed off).
    if (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\r')) {
        chomp(line);
        n = std::strlen(line);
    }
    parts->length = n;
    // Cutting only writes NULs, so a marker text that does not begin with '#'
    // makes a first word that does not either: the line is copied as it is.
    if (marker_start(line, n) != '#')
        return line_rule::plain;
    if (saved != nullptr)
        saved->assign(line, n);

    parts->prefix = line;
    char* marker = xml_pre_chomp_comment(line);
    parts->opened = true;
    // Without an opener (or with nothing behind it) the whole line is the marker text.
    if (marker[0] == '\0' && line[0] != '\0') {
        marker = line;
        parts->prefix = "";
        parts->opened = false;
    }
    const std::size_t marker_length = std::strlen(marker);
    parts->suffix = xml_chomp_comment(marker);
    parts->closed = std::strlen(marker) != marker_length;
    if (marker_copy != nullptr)
        marker_copy->assign(marker);
    parts->further = next_parm(marker);
    parts->first_word = marker;
    return rule_for(marker);
}

void rewrite_line(pass_state* pass, char* line, text_writer* out)
{
    line_parts parts;
    switch (split_line(line, &parts, &pass->saved, &pass->marker_copy)) {
    case line_rule::plain:
        line[parts.length] = '\n'; // the line ends here; its terminator becomes the line feed
        put(out, line, parts.length + 1);
        break;
    case line_rule::copy:
        copy_line(pass, out);
        break;
    case line_rule::end:
        end_rule(pass, out);
        break;
    case line_rule::set:
        set_rule(pass, parts.further, out);
        break;
    case line_rule::marker:
        marker_rule(pass, parts.first_word, parts.further, parts.prefix, parts.suffix, out);
        break;
    }
}
