// Generating, switching and rendering the model of a configuration file.
#include "config_model.h"

#include <algorithm>

namespace {

// Catagory names, some the prefix of another so that a match must be whole.
const std::vector<std::string> name_pool = {"a",   "ab",      "abc",      "low",  "lowest", "high",   "x1",
                                            "x10", "800x600", "1024x768", "end2", "soft",   "softer", "on"};
// Taken by index from the front, so it needs at least as many names as random_groups can make
// groups.
const std::vector<std::string> group_pool = {"Detail", "Resolution", "Sound", "Shadows"};

// Lines that are none of marker, end or #set line, though some look close.
const std::vector<std::string> content_pool = {"<size w='640' h='480'/>",
                                               "    <fullscreen value='true'/>",
                                               "",
                                               "<color value='#ff0000'/>",
                                               "<!-- a remark -->",
                                               "<!DOCTYPE config>",
                                               "<!--#nope-->",
                                               "\t<refresh hz='60'/>",
                                               "<a b='c d'>text</a>",
                                               "## a note",
                                               "<!--  #low",
                                               "x -->"};

// An index from 0 to count - 1. count must not be 0, since count - 1 would wrap to the largest
// size_t.
size_t pick(std::mt19937& random, size_t count)
{
    return std::uniform_int_distribution<size_t>(0, count - 1)(random);
}

bool chance(std::mt19937& random, double p)
{
    return std::bernoulli_distribution(p)(random);
}

std::string join(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

model_item plain(const std::string& text)
{
    model_item item{model_item::plain, text, "", "", {}};
    return item;
}

model_item set_line(const std::string& group, const std::string& value)
{
    model_item item{model_item::set, "", group, value, {}};
    return item;
}

// Names are dealt from one shuffled list, so no catagory belongs to two groups. after_pass relies
// on this: it finds blocks by catagory alone, without looking at their group. At most 3 groups of
// 4 take 12 of the 14 names; raising either limit could run past the end of the list.
std::vector<model_group> random_groups(std::mt19937& random)
{
    std::vector<std::string> names = name_pool;
    std::shuffle(names.begin(), names.end(), random);
    std::vector<model_group> groups(1 + pick(random, 3));
    size_t next_name = 0;
    for (size_t g = 0; g < groups.size(); g++) {
        groups[g].name = group_pool[g];
        size_t count = 2 + pick(random, 3);
        for (size_t c = 0; c < count; c++)
            groups[g].catagories.push_back(names[next_name++]);
        groups[g].setting = groups[g].catagories[pick(random, count)];
    }
    return groups;
}

// The #set lines go in as set items, not as plain text, so that after_pass can change their
// values. Everything else in the header is plain and stays the same through every pass.
void add_header(config_model& model)
{
    std::vector<std::string> group_names;
    for (const model_group& g : model.groups)
        group_names.push_back(g.name);
    model.items.push_back(plain("<!--"));
    model.items.push_back(plain("#groups " + join(group_names)));
    for (const model_group& g : model.groups)
        model.items.push_back(plain("#cat " + g.name + " " + join(g.catagories)));
    for (const model_group& g : model.groups)
        model.items.push_back(set_line(g.name, g.setting));
    model.items.push_back(plain("#desc " + model.groups[0].catagories[0] + " Shown text, with blanks"));
    model.items.push_back(plain("## a note"));
    model.items.push_back(plain("#endheader"));
    model.items.push_back(plain("-->"));
}

// A block of one group: its first name, sometimes more of the group's
// catagories, and sometimes a tail whose names must not count.
model_block random_block(const model_group& group, std::mt19937& random)
{
    const std::vector<std::string>& cats = group.catagories;
    model_block block;
    block.prefix = std::vector<std::string>{"", "", "  ", "    ", "\t"}[pick(random, 5)];
    block.names.push_back(cats[pick(random, cats.size())]);
    // The first name is skipped so that no marker names a catagory twice. The others follow in the
    // group's order, each with a chance of one in four.
    for (const std::string& c : cats) {
        if (c != block.names[0] && chance(random, 0.25))
            block.names.push_back(c);
    }
    // The tail may repeat a catagory that a pass switches. It is kept out of names, so neither
    // enabled below nor after_pass takes it into account.
    if (chance(random, 0.2))
        block.tail = "<depth bits='32'/> " + cats[pick(random, cats.size())];
    size_t lines = pick(random, 4);
    for (size_t i = 0; i < lines; i++)
        block.content.push_back(content_pool[pick(random, content_pool.size())]);
    // Must come after the names are complete: the setting may be one of the added names and not
    // the first.
    block.enabled = std::find(block.names.begin(), block.names.end(), group.setting) != block.names.end();
    return block;
}

model_item random_body_item(const config_model& model, std::mt19937& random)
{
    const model_group& group = model.groups[pick(random, model.groups.size())];
    // Of the ten values, 0 to 4 make a block, 5 and 6 a #set line, and 7 to 9 a plain line.
    size_t kind = pick(random, 10);
    if (kind < 5) {
        model_item item{model_item::block, "", "", "", random_block(group, random)};
        return item;
    }
    if (kind == 5)
        return set_line(group.name, group.setting);
    // This name is not in group_pool, so a pass for one of the model's groups must leave the line
    // alone.
    if (kind == 6)
        return set_line("Undeclared", "x");
    return plain(content_pool[pick(random, content_pool.size())]);
}

// An enabled block closes its marker comment at once, which leaves the content live; a disabled
// one leaves it open until the end line, so the content is commented out. With names low and high
// the marker is "<!-- #low high -->" or "<!-- #low high", and the end line "<!-- #end -->" or
// "#end -->". The prefix goes on the marker line only.
void render_block(const model_block& block, std::vector<std::string>& lines)
{
    std::string marker = block.prefix + "<!-- #" + join(block.names);
    if (!block.tail.empty())
        marker += " " + block.tail;
    lines.push_back(block.enabled ? marker + " -->" : marker);
    lines.insert(lines.end(), block.content.begin(), block.content.end());
    lines.push_back(block.enabled ? "<!-- #end -->" : "#end -->");
}

} // namespace

// The same state of random gives the same model, so the order of the draws matters: adding or
// moving one changes the file that a seed stands for. The groups come first because the header and
// the body items are built from them. The body has 3 to 22 items.
config_model random_config(std::mt19937& random)
{
    config_model model;
    model.groups = random_groups(random);
    add_header(model);
    model.items.push_back(plain("<config>"));
    size_t count = 3 + pick(random, 20);
    for (size_t i = 0; i < count; i++)
        model.items.push_back(random_body_item(model, random));
    model.items.push_back(plain("</config>"));
    return model;
}

// The model is taken by value, so the caller's stays as it was and calls can be nested to describe
// several passes in a row.
config_model after_pass(config_model model, pass_mode mode, const std::string& catagory,
                        const std::string& group)
{
    for (model_item& item : model.items) {
        if (item.kind == model_item::set && item.group == group)
            item.value = mode == pass_mode::disable ? "none" : catagory;
        const std::vector<std::string>& names = item.marked.names;
        // One matching name is enough. A block naming low and high is disabled by a pass for low
        // even while high is the setting, and a pass enabling either name brings it back.
        if (item.kind == model_item::block && std::find(names.begin(), names.end(), catagory) != names.end())
            item.marked.enabled = mode == pass_mode::enable;
    }
    return model;
}

std::vector<std::string> render_lines(const config_model& model)
{
    std::vector<std::string> lines;
    for (const model_item& item : model.items) {
        if (item.kind == model_item::plain)
            lines.push_back(item.text);
        else if (item.kind == model_item::set)
            lines.push_back("#set " + item.group + " " + item.value);
        else
            render_block(item.marked, lines);
    }
    return lines;
}

std::string normal_text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string rough_text(const std::vector<std::string>& lines, std::mt19937& random)
{
    const std::vector<std::string> endings = {"\n", "\n", "\n", "  \n", "\r\n", " \r\n", "\r \r\n"};
    std::string text;
    // One ending is drawn for each line, and three of the seven are a bare line feed, so normal
    // and rough lines mix within a file.
    for (const std::string& line : lines)
        text += line + endings[pick(random, endings.size())];
    // Takes off the line feed alone: a last line ending in " \r\n" keeps its blank and carriage
    // return. lines must not be empty, or there may be no character to remove.
    if (chance(random, 0.3))
        text.pop_back();
    return text;
}
