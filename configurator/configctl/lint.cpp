// The checks of a settings file. The header is read by the header scanner the
// model reads it with, and every line is taken apart by the line rules the
// rewriter uses, so what is reported is what the window and a switch would
// make of the file.
// Blocks are judged once the header has ended (or at the end of the file):
// only then are all groups and choices known.
#include "lint.h"
#include "i18n/i18n.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "configfile/header.h"
#include "configfile/linereader.h"
#include "configfile/linerules.h"
#include "terminal_text.h"

namespace {

using std::string_view;

struct set_line {
    long line;
    std::string group, value;
    bool group_declared; // before the line, so that the reader takes it
};

struct cat_line {
    long line;
    std::string group;
};

struct block {
    long line;
    std::vector<std::string> names;
    bool live; // the marker line leaves no comment open
};

struct linter {
    lint_report* report;
    bool in_header = true;
    std::map<std::string, long> groups;          // declared groups
    std::map<std::string, std::string> choices;  // choice name to its group
    std::map<std::string, long> choice_lines;    // where each choice is declared
    std::vector<std::string> choice_order;       // in declaration order
    std::map<std::string, std::string> settings; // what the reader takes as each group's setting
    std::vector<set_line> sets;
    std::vector<cat_line> cats;
    std::vector<block> pending; // blocks met before the header ended
    std::set<std::string> with_block;
    // What was found about each kind of block, by its names and whether it is
    // live: a large file repeats the same few kinds many times.
    std::unordered_map<std::string, const std::string*> verdicts; // null when nothing is wrong
    std::string key;                                              // reused for every block
    long open_block = 0; // line of the open block's marker, 0 when none

    const std::string* keep(std::string text)
    {
        report->texts.push_back(std::move(text));
        return &report->texts.back();
    }
    void error(long line, const std::string* text) { report->found.push_back({line, true, text}); }
    void error(long line, std::string text) { error(line, keep(std::move(text))); }
    void warning(long line, std::string text)
    {
        report->found.push_back({line, false, keep(std::move(text))});
    }
};

std::string quoted(string_view s)
{
    return "'" + std::string(s) + "'";
}

void take_header_line(linter* l, const header_line& line)
{
    const long number = line.number;
    string_view rest = line.rest, word;
    if (line.kind == header_kind::groups) {
        while (next_word(&rest, &word)) {
            if (word.empty())
                l->error(number, _("#groups declares a group with the empty name (two blanks in a row)"));
            if (!l->groups.emplace(word, number).second)
                l->error(number, fill(_("group %s is declared twice"), {quoted(word)}));
        }
    } else if (line.kind == header_kind::cat) {
        string_view group_word;
        if (!next_word(&rest, &group_word))
            return;
        const std::string group_name(group_word);
        l->cats.push_back({number, group_name});
        while (next_word(&rest, &word)) {
            if (word.empty())
                l->error(number, _("#cat declares a choice with the empty name (two blanks in a row)"));
            auto [it, added] = l->choices.emplace(word, group_name);
            if (!added) {
                l->error(number, it->second == group_name
                                     ? fill(_("choice %s is declared twice"), {quoted(word)})
                                     : fill(_("choice %s is already in group %s"),
                                            {quoted(word), quoted(it->second)}));
                continue;
            }
            l->choice_lines.emplace(word, number);
            l->choice_order.emplace_back(word);
        }
    } else if (line.kind == header_kind::set) {
        string_view group_word;
        if (!next_word(&rest, &group_word))
            return;
        const std::string group_name(group_word);
        const bool declared = l->groups.count(group_name) != 0;
        l->sets.push_back({number, group_name, std::string(rest), declared});
        if (declared)
            l->settings[group_name] = rest;
    }
}

bool names_any_choice(const linter& l, const block& b)
{
    return std::any_of(b.names.begin(), b.names.end(),
                       [&](const std::string& n) { return l.choices.count(n); });
}

// A block must be live exactly when it names its group's current choice.
// Returns the problem, or the empty text.
std::string block_state_problem(linter* l, const block& b)
{
    std::map<std::string, std::string> named_in; // group to one of its choices the block names
    std::set<std::string> chosen_groups;
    for (const std::string& name : b.names) {
        auto c = l->choices.find(name);
        if (c == l->choices.end())
            continue;
        named_in.emplace(c->second, name);
        auto s = l->settings.find(c->second);
        if (s != l->settings.end() && s->second == name)
            chosen_groups.insert(c->second);
    }
    for (const auto& [group_name, name] : named_in) {
        auto s = l->settings.find(group_name);
        if (s == l->settings.end())
            continue; // no #set line: nothing says which block should be live
        const bool chosen = chosen_groups.count(group_name) != 0;
        if (chosen && !b.live)
            return fill(_("block of %s, the choice of group %s, is commented out"),
                        {quoted(s->second), quoted(group_name)});
        if (!chosen && b.live) {
            const bool has_choice = l->choices.count(s->second) && l->choices[s->second] == group_name;
            return has_choice ? fill(_("block of %s is live, but group %s has %s chosen"),
                                     {quoted(name), quoted(group_name), quoted(s->second)})
                              : fill(_("block of %s is live, but group %s has no choice"),
                                     {quoted(name), quoted(group_name)});
        }
    }
    return "";
}

void judge_block(linter* l, const block& b)
{
    l->key.clear();
    for (const std::string& name : b.names)
        l->key.append(name).push_back(' ');
    l->key.push_back(b.live ? '+' : '-');
    auto known = l->verdicts.find(l->key);
    if (known == l->verdicts.end()) {
        for (const std::string& name : b.names)
            l->with_block.insert(name);
        const std::string problem =
            names_any_choice(*l, b) ? block_state_problem(l, b) : _("marker names no declared choice");
        known = l->verdicts.emplace(l->key, problem.empty() ? nullptr : l->keep(problem)).first;
    }
    if (known->second != nullptr)
        l->error(b.line, known->second);
}

void end_of_header(linter* l)
{
    for (const set_line& s : l->sets) {
        if (!s.group_declared) {
            l->error(s.line, fill(_("#set for undeclared group %s"), {quoted(s.group)}));
            continue;
        }
        auto c = l->choices.find(s.value);
        if (s.value != "none" && (c == l->choices.end() || c->second != s.group))
            l->error(s.line, fill(_("#set gives %s, which is no choice of group %s"),
                                  {quoted(s.value), quoted(s.group)}));
    }
    for (const cat_line& c : l->cats) {
        if (l->groups.count(c.group) == 0)
            l->error(c.line, fill(_("#cat for undeclared group %s"), {quoted(c.group)}));
    }
    for (const block& b : l->pending)
        judge_block(l, b);
    l->pending.clear();
}

void marker_line(linter* l, long number, const line_parts& parts)
{
    if (l->open_block != 0)
        l->error(number, fill(_("marker inside the block of line %s, which is not closed"),
                              {std::to_string(l->open_block)}));
    block b{number, {}, !parts.opened || parts.closed};
    walk_names(parts.first_word, parts.further, [&](string_view name) {
        b.names.emplace_back(name);
        return true;
    });
    if (l->open_block == 0)
        l->open_block = number;
    if (l->in_header)
        l->pending.push_back(std::move(b));
    else
        judge_block(l, b);
}

void body_line(linter* l, long number, const char* line, std::size_t size)
{
    line_parts parts;
    switch (split_line(line, size, &parts)) {
    case line_rule::marker:
        marker_line(l, number, parts);
        break;
    case line_rule::end:
        if (l->open_block == 0)
            l->error(number, _("end line with no open block"));
        l->open_block = 0;
        break;
    default:
        break;
    }
}

} // namespace

void lint_settings(int fd, lint_report* report)
{
    linter l;
    l.report = report;
    line_reader reader = make_line_reader(fd);
    long number = 0;
    std::size_t size = 0;
    while (const char* line = next_line(&reader, &size)) {
        ++number;
        if (l.in_header) {
            if (read_in_pieces(size))
                l.warning(number, fill(_("header line longer than %s characters is read in pieces"),
                                       {std::to_string(HEADER_PIECE - 1)}));
            l.in_header = scan_header_line(number, string_view(line, size),
                                           [&l](const header_line& h) { take_header_line(&l, h); });
            if (!l.in_header)
                end_of_header(&l);
        }
        body_line(&l, number, line, size);
    }
    report->read_failed = reader.failed;
    if (l.in_header)
        end_of_header(&l);
    if (l.open_block != 0)
        l.error(l.open_block, _("block is never closed"));
    for (const std::string& name : l.choice_order) {
        if (l.with_block.count(name) == 0)
            l.warning(l.choice_lines[name], fill(_("choice %s has no block"), {quoted(name)}));
    }
    std::stable_sort(report->found.begin(), report->found.end(),
                     [](const diagnostic& a, const diagnostic& b) { return a.line < b.line; });
}

void print_diagnostics(std::FILE* out, const std::string& file, const lint_report& report)
{
    // Written whole: a name in the text may hold a NUL byte.
    std::string line;
    for (const diagnostic& d : report.found) {
        line = file + ":" + std::to_string(d.line) + (d.error ? ": error: " : ": warning: ") + *d.text + "\n";
        write_shown(out, line);
    }
}
