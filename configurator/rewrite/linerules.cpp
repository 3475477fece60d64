// One line through the rewriter's rules. The line is taken apart with the line
// helpers into prefix, marker text and suffix; the first word of the marker
// text picks the rule.
#include "linerules.h"

#include <cstring>

#include "lines.h"

namespace {

enum class rule { copy, end, set, marker };

rule rule_for(const char* first_word)
{
    if (first_word[0] != '#' || first_word[1] == '#')
        return rule::copy;
    if (std::strcmp(first_word, "#end") == 0)
        return rule::end;
    if (std::strcmp(first_word, "#set") == 0)
        return rule::set;
    if (std::strcmp(first_word, "#endheader") == 0 || std::strcmp(first_word, "#desc") == 0
        || std::strcmp(first_word, "#groups") == 0 || std::strcmp(first_word, "#cat") == 0)
        return rule::copy;
    return rule::marker;
}

void put_line(std::FILE* out, const char* text)
{
    std::fputs(text, out);
    std::fputc('\n', out);
}

void copy_line(const pass_state* pass, std::FILE* out)
{
    put_line(out, pass->saved.c_str());
}

// An end line closes an open block in the pass's form, from the first column.
void end_rule(pass_state* pass, std::FILE* out)
{
    if (pass->block == 1)
        std::fputs("#end -->\n", out);
    else if (pass->block == 2)
        std::fputs("<!-- #end -->\n", out);
    else
        copy_line(pass, out);
    pass->block = 0;
}

// The group's #set line is written bare with the new setting; others are copied.
void set_rule(const pass_state* pass, char* further, std::FILE* out)
{
    next_parm(further);
    if (std::strcmp(further, pass->group_name) != 0)
        copy_line(pass, out);
    else if (pass->mode == 1)
        std::fprintf(out, "#set %s none\n", pass->group_name);
    else
        std::fprintf(out, "#set %s %s\n", pass->group_name, pass->catagory_name);
}

// The first word without its '#', then the further words up to the first one
// that begins with '<'.
bool names_catagory(const char* first_word, char* further, const char* catagory_name)
{
    if (std::strcmp(first_word + 1, catagory_name) == 0)
        return true;
    for (char* word = further; word != nullptr && word[0] != '<';) {
        char* rest = next_parm(word);
        if (rest == nullptr)
            break;
        if (std::strcmp(word, catagory_name) == 0)
            return true;
        word = rest;
    }
    return false;
}

// While a block is open every marker line takes the open block's form.
void marker_rule(pass_state* pass, const char* first_word, char* further, const char* prefix, const char* suffix,
                 std::FILE* out)
{
    if (names_catagory(first_word, further, pass->catagory_name))
        pass->block = pass->mode;
    if (pass->block == 0) {
        copy_line(pass, out);
        return;
    }
    std::fputs(prefix, out);
    std::fputs("<!-- ", out);
    std::fputs(pass->marker_copy.c_str(), out);
    if (pass->block == 2)
        std::fputs(" -->", out);
    put_line(out, suffix);
}

} // namespace

void rewrite_line(pass_state* pass, char* line, std::FILE* out)
{
    chomp(line);
    pass->saved.assign(line);

    const char* prefix = line;
    char* marker = xml_pre_chomp_comment(line);
    // Without an opener (or with nothing behind it) the whole line is the marker text.
    if (marker[0] == '\0' && line[0] != '\0') {
        marker = line;
        prefix = "";
    }
    const char* suffix = xml_chomp_comment(marker);
    pass->marker_copy.assign(marker);
    char* further = next_parm(marker);

    switch (rule_for(marker)) {
    case rule::copy:
        copy_line(pass, out);
        break;
    case rule::end:
        end_rule(pass, out);
        break;
    case rule::set:
        set_rule(pass, further, out);
        break;
    case rule::marker:
        marker_rule(pass, marker, further, prefix, suffix, out);
        break;
    }
}
