// Import lines: split into words, checked against the model, each group once.
#include "importfile.h"
#include "i18n/i18n.h"

#include <map>

namespace {

const char BLANKS[] = " \t\r";

std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t start = line.find_first_not_of(BLANKS);
    while (start != std::string::npos) {
        const std::size_t end = line.find_first_of(BLANKS, start);
        words.push_back(line.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(BLANKS, end);
    }
    return words;
}

// What is wrong with one line's words; empty when they name a group and a
// choice of it (or none).
std::string judge(const settings_model& model, const std::vector<std::string>& words)
{
    if (words.size() != 2)
        return fill(
            P_("expected GROUP CHOICE, found %s word", "expected GROUP CHOICE, found %s words", words.size()),
            {std::to_string(words.size())});
    if (words[0].find('\0') != std::string::npos || find_group(model, words[0]) == nullptr)
        return fill(_("no group '%s'"), {words[0]});
    if (words[1] != "none"
        && (words[1].find('\0') != std::string::npos || find_choice(model, words[0], words[1]) == nullptr))
        return fill(_("no choice '%s' in group '%s'"), {words[1], words[0]});
    return "";
}

} // namespace

std::vector<selection> read_selections(const std::string& text, const std::string& name,
                                       const settings_model& model, std::vector<std::string>* problems)
{
    std::vector<selection> wanted;
    std::map<std::string, long> seen; // group to the line that named it
    const std::size_t problems_before = problems->size();
    long number = 0;
    for (std::size_t start = 0; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::vector<std::string> words = words_of(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string where = name + ":" + std::to_string(number + 1) + ": ";
        std::string problem = judge(model, words);
        if (problem.empty() && seen.count(words[0]) != 0)
            problem =
                fill(_("group '%s' already given on line %s"), {words[0], std::to_string(seen[words[0]])});
        if (!problem.empty()) {
            problems->push_back(where + problem);
            continue;
        }
        seen[words[0]] = number + 1;
        wanted.push_back({words[0], words[1] == "none" ? std::string() : words[1]});
    }
    if (problems->size() != problems_before)
        wanted.clear();
    return wanted;
}

std::string selections_text(const std::vector<selection>& all)
{
    std::string out;
    for (const selection& s : all) {
        // A group no line can name (the empty name, or one holding a tab,
        // carriage return or NUL that the words would split at) has no line:
        // import could not read it back.
        if (s.group.empty() || s.group.find_first_of(std::string(" \t\r\0", 4)) != std::string::npos)
            continue;
        out += s.group + " " + (s.choice.empty() ? "none" : s.choice) + "\n";
    }
    return out;
}
