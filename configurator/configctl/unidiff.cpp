// Unified diffs: the shortest edit script found by Myers' algorithm, as diff
// finds it. For texts that differ in very many lines that search grows too
// large; since a switch rewrites lines in place and never adds or removes
// one, such texts are then lined up line by line, and only the runs of
// differing lines are aligned by a longest common subsequence. That diff is
// exact too, though not always the one diff would print.
#include "unidiff.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t CONTEXT = 3;
// Scripts of more edits than this are not searched for.
constexpr long MAX_EDITS = 2000;
// Runs of changed lines larger than this (in lines squared) are not aligned.
constexpr std::size_t ALIGN_LIMIT = std::size_t{1} << 22;

// The lines of a text, each with its line feed; a last line without one is
// told apart from the same text with one.
std::vector<std::string_view> lines_of(const std::string& text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t feed = text.find('\n', start);
        std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        lines.emplace_back(text.data() + start, end - start);
        start = end;
    }
    return lines;
}

enum class op { same, removed, added };

// One line of the edit script, with where it stands in both texts: a and b
// are the indices of the old and the new line it shows or comes before.
struct edit {
    op kind;
    std::size_t a, b;
};

// Aligns old[a0, a1) with new[b0, b1) by a longest common subsequence.
void align_run(const std::vector<std::string_view>& a, std::size_t a0, std::size_t a1,
               const std::vector<std::string_view>& b, std::size_t b0, std::size_t b1, std::vector<edit>* out)
{
    const std::size_t n = a1 - a0, m = b1 - b0;
    if (n * m > ALIGN_LIMIT || n == 0 || m == 0) {
        for (std::size_t i = a0; i < a1; ++i)
            out->push_back({op::removed, i, b0});
        for (std::size_t j = b0; j < b1; ++j)
            out->push_back({op::added, a1, j});
        return;
    }
    // lcs[i][j]: common length of old[a0+i..] and new[b0+j..].
    std::vector<std::size_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return lcs[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = a[a0 + i] == b[b0 + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[a0 + i] == b[b0 + j]) {
            out->push_back({op::same, a0 + i++, b0 + j++});
        } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            out->push_back({op::removed, a0 + i++, b0 + j});
        } else {
            out->push_back({op::added, a0 + i, b0 + j++});
        }
    }
}

// Lines up a[i, a_end) with b[j, b_end) line by line, aligning only the runs
// of differing lines; for texts too different for the shortest script.
void line_by_line(const std::vector<std::string_view>& a, std::size_t i, std::size_t a_end,
                  const std::vector<std::string_view>& b, std::size_t j, std::size_t b_end,
                  std::vector<edit>* out)
{
    while (i < a_end || j < b_end) {
        if (i < a_end && j < b_end && a[i] == b[j]) {
            out->push_back({op::same, i++, j++});
            continue;
        }
        // The run ends where the texts agree again line for line; a text that
        // ends first leaves the rest of the other one in the run.
        std::size_t ri = i, rj = j;
        while (ri < a_end && rj < b_end && a[ri] != b[rj]) {
            ++ri;
            ++rj;
        }
        if (ri == a_end || rj == b_end) {
            ri = a_end;
            rj = b_end;
        }
        align_run(a, i, ri, b, j, rj, out);
        i = ri;
        j = rj;
    }
}

// Myers' shortest edit script for a[a0, a1) and b[b0, b1), the one diff
// prints; false when it takes more than MAX_EDITS edits, whose trace would
// grow too large.
bool shortest_script(const std::vector<std::string_view>& a, long a0, long a1,
                     const std::vector<std::string_view>& b, long b0, long b1, std::vector<edit>* out)
{
    const long n = a1 - a0, m = b1 - b0;
    const long max_d = std::min(n + m, MAX_EDITS);
    const long offset = max_d + 1;
    std::vector<long> v(static_cast<std::size_t>(2 * max_d + 3),
                        0);               // furthest x on diagonal k, at offset + k
    std::vector<std::vector<long>> trace; // v on diagonals -d-1 .. d+1 before step d
    auto at = [&](std::vector<long>& row, long k) -> long& {
        return row[static_cast<std::size_t>(offset + k)];
    };
    for (long d = 0; d <= max_d; ++d) {
        trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
        for (long k = -d; k <= d; k += 2) {
            long x = k == -d || (k != d && at(v, k - 1) < at(v, k + 1)) ? at(v, k + 1) : at(v, k - 1) + 1;
            long y = x - k;
            while (x < n && y < m
                   && a[static_cast<std::size_t>(a0 + x)] == b[static_cast<std::size_t>(b0 + y)]) {
                ++x;
                ++y;
            }
            at(v, k) = x;
            if (x < n || y < m)
                continue;
            // Walks the trace back from the end, collecting the script backwards.
            std::vector<edit> script;
            for (long e = d; e > 0; --e) {
                const std::vector<long>& row = trace[static_cast<std::size_t>(e)];
                auto before = [&](long kk) { return row[static_cast<std::size_t>(kk + e + 1)]; };
                const long kk = x - y;
                const long pk = kk == -e || (kk != e && before(kk - 1) < before(kk + 1)) ? kk + 1 : kk - 1;
                const long px = before(pk), py = px - pk;
                for (; x > px && y > py; --x, --y)
                    script.push_back({op::same, static_cast<std::size_t>(a0 + x - 1),
                                      static_cast<std::size_t>(b0 + y - 1)});
                if (x == px) {
                    --y;
                    script.push_back(
                        {op::added, static_cast<std::size_t>(a0 + x), static_cast<std::size_t>(b0 + y)});
                } else {
                    --x;
                    script.push_back(
                        {op::removed, static_cast<std::size_t>(a0 + x), static_cast<std::size_t>(b0 + y)});
                }
            }
            for (; x > 0; --x, --y)
                script.push_back(
                    {op::same, static_cast<std::size_t>(a0 + x - 1), static_cast<std::size_t>(b0 + y - 1)});
            out->insert(out->end(), script.rbegin(), script.rend());
            return true;
        }
    }
    return false;
}

std::vector<edit> edits_of(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b)
{
    std::vector<edit> out;
    // The common head and tail first, as diff takes them.
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) {
        out.push_back({op::same, head, head});
        ++head;
    }
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head
           && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const std::size_t a_end = a.size() - tail, b_end = b.size() - tail;
    if (!shortest_script(a, static_cast<long>(head), static_cast<long>(a_end), b, static_cast<long>(head),
                         static_cast<long>(b_end), &out))
        line_by_line(a, head, a_end, b, head, b_end, &out);
    for (std::size_t k = 0; k < tail; ++k)
        out.push_back({op::same, a_end + k, b_end + k});
    return out;
}

// "l,s", or "l" alone for one line; an empty range names the line before it.
std::string range(std::size_t first, std::size_t count)
{
    if (count == 1)
        return std::to_string(first + 1);
    return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

void put_line(std::string* out, char mark, std::string_view line)
{
    *out += mark;
    out->append(line.data(), line.size());
    if (line.empty() || line.back() != '\n')
        *out += "\n\\ No newline at end of file\n";
}

// One hunk: edits [from, to) with their context already included.
void put_hunk(std::string* out, const std::vector<edit>& edits, std::size_t from, std::size_t to,
              const std::vector<std::string_view>& a, const std::vector<std::string_view>& b)
{
    std::size_t a_count = 0, b_count = 0;
    std::string body;
    for (std::size_t k = from; k < to; ++k) {
        const edit& e = edits[k];
        if (e.kind == op::same) {
            put_line(&body, ' ', a[e.a]);
            ++a_count;
            ++b_count;
        } else if (e.kind == op::removed) {
            put_line(&body, '-', a[e.a]);
            ++a_count;
        } else {
            put_line(&body, '+', b[e.b]);
            ++b_count;
        }
    }
    *out += "@@ -" + range(edits[from].a, a_count) + " +" + range(edits[from].b, b_count) + " @@\n" + body;
}

} // namespace

std::string unified_diff(const std::string& before, const std::string& after, const std::string& name)
{
    const std::vector<std::string_view> a = lines_of(before), b = lines_of(after);
    const std::vector<edit> edits = edits_of(a, b);
    std::string out;
    std::size_t k = 0;
    while (k < edits.size()) {
        if (edits[k].kind == op::same) {
            ++k;
            continue;
        }
        // A hunk: context before, then changes until more than twice the
        // context of unchanged lines separates them from the next change.
        const std::size_t from = k >= CONTEXT ? k - CONTEXT : 0;
        std::size_t last_change = k;
        for (std::size_t j = k; j < edits.size() && j - last_change <= 2 * CONTEXT + 1; ++j) {
            if (edits[j].kind != op::same)
                last_change = j;
        }
        const std::size_t to = std::min(edits.size(), last_change + 1 + CONTEXT);
        put_hunk(&out, edits, from, to, a, b);
        k = to;
    }
    return out.empty() ? out : "--- a/" + name + "\n+++ b/" + name + "\n" + out;
}
