// A strict patch: every hunk must stand exactly where its header says, with
// its context and removed lines exactly as in the file; no fuzz, no offsets.
#include "unified_patch.h"

#include <cstdio>
#include <vector>

namespace {

// The lines of a text, each with its line feed (a last one may have none).
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t feed = text.find('\n', start);
        std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

const std::string NO_NEWLINE = "\\ No newline at end of file\n";

// "@@ -l[,s] +l[,s] @@": the old range's first line (1-based) and both counts.
bool read_hunk_header(const std::string& line, long* old_first, long* old_count, long* new_count)
{
    long new_first = 0;
    *old_count = *new_count = 1;
    if (std::sscanf(line.c_str(), "@@ -%ld,%ld +%ld,%ld @@", old_first, old_count, &new_first, new_count)
        == 4)
        return true;
    *old_count = *new_count = 1;
    if (std::sscanf(line.c_str(), "@@ -%ld +%ld,%ld @@", old_first, &new_first, new_count) == 3)
        return true;
    *new_count = 1;
    if (std::sscanf(line.c_str(), "@@ -%ld,%ld +%ld @@", old_first, old_count, &new_first) == 3)
        return true;
    *old_count = 1;
    return std::sscanf(line.c_str(), "@@ -%ld +%ld @@", old_first, &new_first) == 2;
}

} // namespace

bool apply_unified_diff(const std::string& before, const std::string& diff, std::string* after)
{
    const std::vector<std::string> old_lines = lines_of(before), d = lines_of(diff);
    after->clear();
    if (diff.empty()) {
        *after = before;
        return true;
    }
    if (d.size() < 3 || d[0].rfind("--- ", 0) != 0 || d[1].rfind("+++ ", 0) != 0)
        return false;
    std::size_t next_old = 0; // old lines before this one are done
    for (std::size_t k = 2; k < d.size();) {
        long first = 0, old_count = 0, new_count = 0;
        if (!read_hunk_header(d[k++], &first, &old_count, &new_count))
            return false;
        // An empty old range names the line before it.
        const std::size_t start = static_cast<std::size_t>(old_count == 0 ? first : first - 1);
        if (start < next_old || start > old_lines.size())
            return false;
        for (; next_old < start; ++next_old)
            *after += old_lines[next_old];
        while (k < d.size() && (old_count > 0 || new_count > 0)) {
            const char mark = d[k][0];
            std::string text = d[k].substr(1);
            ++k;
            if (k < d.size() && d[k] == NO_NEWLINE) {
                text.pop_back();
                ++k;
            }
            if (mark == ' ' || mark == '-') {
                if (next_old >= old_lines.size() || old_lines[next_old] != text || old_count-- <= 0)
                    return false;
                ++next_old;
            }
            if (mark == ' ' || mark == '+') {
                if (new_count-- <= 0)
                    return false;
                *after += text;
            }
            if (mark != ' ' && mark != '-' && mark != '+')
                return false;
        }
        if (old_count != 0 || new_count != 0)
            return false;
    }
    for (; next_old < old_lines.size(); ++next_old)
        *after += old_lines[next_old];
    return true;
}
