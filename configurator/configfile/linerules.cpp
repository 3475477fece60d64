// A line taken apart as the line helpers take it apart (prefix, marker text
// and suffix), but by positions and lengths rather than by cutting with NULs,
// so that a NUL byte in the line is one more byte of its word.
#include "configfile/linerules.h"

#include "configfile/lines.h"

namespace {

using std::string_view;

// Chosen by the character behind the '#' first, so that most marker lines
// need a single comparison.
line_rule rule_for(string_view first_word)
{
    if (first_word.size() < 2 || first_word[0] != '#' || first_word[1] == '#')
        return first_word == "#" ? line_rule::marker : line_rule::copy;
    switch (first_word[1]) {
    case 'e':
        if (first_word == "#end")
            return line_rule::end;
        return first_word == "#endheader" ? line_rule::copy : line_rule::marker;
    case 's':
        return first_word == "#set" ? line_rule::set : line_rule::marker;
    case 'd':
        return first_word == "#desc" ? line_rule::copy : line_rule::marker;
    case 'g':
        return first_word == "#groups" ? line_rule::copy : line_rule::marker;
    case 'c':
        return first_word == "#cat" ? line_rule::copy : line_rule::marker;
    default:
        return line_rule::marker;
    }
}

// xml_pre_chomp_comment: the front piece and the text behind the opener, the
// empty text at the end when there is none.
void split_at_opener(string_view line, string_view* front, string_view* marker)
{
    const std::size_t n = line.size();
    if (n >= 2 && line[0] == '<' && line[1] == '!') {
        *front = line.substr(0, 0);
        *marker = line.substr(n < 5 ? n : 5);
        return;
    }
    for (std::size_t i = 0; i + 5 <= n; ++i) {
        if (line[i] == '<' && line[i + 1] == '!') {
            *front = line.substr(0, i);
            *marker = line.substr(i + 5);
            return;
        }
    }
    *front = line;
    *marker = line.substr(n);
}

// xml_chomp_comment: cuts the closer and one blank before it off the marker
// text; returns the text behind the closer. Sets closed when there was one.
string_view split_at_closer(string_view* marker, bool* closed)
{
    const string_view text = *marker;
    const std::size_t n = text.size();
    *closed = false;
    if (n < 5)
        return text.substr(n);
    std::size_t at = string_view::npos;
    if (text.substr(n - 3) == "-->")
        at = n - 3;
    else
        at = text.substr(0, n - 1).find("-->");
    if (at == string_view::npos)
        return text.substr(n);
    *closed = true;
    *marker = text.substr(0, at > 0 && text[at - 1] == ' ' ? at - 1 : at);
    return text.substr(at + 3);
}

} // namespace

line_rule split_line(const char* line, std::size_t size, line_parts* parts)
{
    const string_view text = chomped(string_view(line, size));
    parts->saved = text;
    // A marker text that does not begin with '#' makes a first word that does
    // not either: the line is copied as it is.
    if (marker_start(text.data(), text.size()) != '#')
        return line_rule::plain;

    string_view front, marker;
    split_at_opener(text, &front, &marker);
    parts->prefix = front;
    parts->opened = true;
    // Without an opener (or with nothing behind it) the front piece is the marker text.
    if (marker.empty() && !front.empty()) {
        marker = front;
        parts->prefix = front.substr(0, 0);
        parts->opened = false;
    }
    parts->suffix = split_at_closer(&marker, &parts->closed);
    parts->marker = marker;
    const std::size_t blank = marker.find(' ');
    parts->first_word = marker.substr(0, blank);
    parts->further = blank == string_view::npos ? marker.substr(marker.size()) : marker.substr(blank + 1);
    return rule_for(parts->first_word);
}
