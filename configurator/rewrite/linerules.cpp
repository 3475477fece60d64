// One line through the rewriter's rules: the line is taken apart by
// split_line, and the first word of its marker text picks the rule.
#include "linerules.h"

namespace {

using std::string_view;

void put_view(text_writer* out, string_view text)
{
    put(out, text.data(), text.size());
}

void copy_line(const line_parts& parts, text_writer* out)
{
    put_view(out, parts.saved);
    put(out, "\n", 1);
}

// An end line closes an open block in the pass's form, from the first column.
void end_rule(pass_state* pass, const line_parts& parts, text_writer* out)
{
    if (pass->block == block_state::disabled)
        put(out, "#end -->\n");
    else if (pass->block == block_state::enabled)
        put(out, "<!-- #end -->\n");
    else
        copy_line(parts, out);
    pass->block = block_state::none;
}

// The group's #set line is written bare with the new setting ("#set %s none\n"
// when disabling, "#set %s %s\n" with the catagory when enabling); others are copied.
void set_rule(const pass_state* pass, const line_parts& parts, text_writer* out)
{
    if (parts.further.substr(0, parts.further.find(' ')) != pass->group_name) {
        copy_line(parts, out);
        return;
    }
    put(out, "#set ");
    put(out, pass->group_name);
    put(out, " ");
    put(out, pass->mode == pass_mode::disable ? "none" : pass->catagory_name);
    put(out, "\n", 1);
}

bool names_catagory(const line_parts& parts, string_view catagory_name)
{
    return !walk_names(parts.first_word, parts.further,
                       [catagory_name](string_view name) { return name != catagory_name; });
}

// While a block is open every marker line takes the open block's form.
void marker_rule(pass_state* pass, const line_parts& parts, text_writer* out)
{
    if (names_catagory(parts, pass->catagory_name))
        pass->block = pass->mode == pass_mode::disable ? block_state::disabled : block_state::enabled;
    if (pass->block == block_state::none) {
        copy_line(parts, out);
        return;
    }
    put_view(out, parts.prefix);
    put(out, "<!-- ");
    put_view(out, parts.marker);
    if (pass->block == block_state::enabled)
        put(out, " -->");
    put_view(out, parts.suffix);
    put(out, "\n", 1);
}

} // namespace

void rewrite_line(pass_state* pass, const char* line, std::size_t size, text_writer* out)
{
    line_parts parts;
    switch (split_line(line, size, &parts)) {
    case line_rule::plain:
    case line_rule::copy:
        copy_line(parts, out);
        break;
    case line_rule::end:
        end_rule(pass, parts, out);
        break;
    case line_rule::set:
        set_rule(pass, parts, out);
        break;
    case line_rule::marker:
        marker_rule(pass, parts, out);
        break;
    }
}
