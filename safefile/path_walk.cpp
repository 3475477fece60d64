// The component walk behind every name the writers are given. Links are read
// with readlink and their text put in front of what is left of the name, so
// ".." after a link leaves the link's target, as in the kernel's own walk.
#include "path_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "descriptor_name.h"

namespace {

// As many as the kernel follows in one lookup.
constexpr int max_links = 40;

// The components of text, without empty and "." ones, in front of rest.
void put_in_front(const std::string& text, std::deque<std::string>& rest)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string::npos)
            slash = text.size();
        std::string part = text.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    rest.insert(rest.begin(), parts.begin(), parts.end());
}

// The walked state as a name: absolute, or relative to the working directory.
struct position {
    bool absolute = false;
    std::vector<std::string> parts; // a relative name may start with ".."

    std::string name() const
    {
        std::string out = absolute ? "/" : "";
        for (std::size_t i = 0; i < parts.size(); ++i)
            out += (i > 0 ? "/" : "") + parts[i];
        return out.empty() ? "." : out;
    }
    void up()
    {
        if (!parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!absolute)
            parts.push_back("..");
    }
};

// The text of the link at path; a link's size may be 0 (on /proc) or wrong,
// so the buffer grows until the text fits.
bool read_link(const std::string& path, std::size_t size_hint, std::string& text)
{
    std::vector<char> buffer(size_hint > 0 ? size_hint + 1 : 256);
    ssize_t got;
    while ((got = readlink(path.c_str(), buffer.data(), buffer.size())) >= 0
           && static_cast<std::size_t>(got) >= buffer.size())
        buffer.resize(buffer.size() * 2);
    if (got < 0)
        return false;
    if (got == 0) {
        errno = ENOENT;
        return false;
    }
    text.assign(buffer.data(), static_cast<std::size_t>(got));
    return true;
}

} // namespace

bool walk_name(const std::string& path, bool stop_at_descriptors, walked_name& out)
{
    out = walked_name{};
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    position at;
    at.absolute = !path.empty() && path[0] == '/';
    std::deque<std::string> rest;
    put_in_front(path, rest);
    int links = 0;
    while (!rest.empty()) {
        std::string part = rest.front();
        rest.pop_front();
        if (part == "..") {
            at.up();
            continue;
        }
        at.parts.push_back(part);
        const std::string here = at.name();
        if (stop_at_descriptors && rest.empty() && (out.descriptor = named_descriptor(here)) >= 0)
            return true;
        struct stat st;
        if (lstat(here.c_str(), &st) != 0 || (!S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode))) {
            // Missing or no directory: whatever follows fails to open as it would.
            at.parts.insert(at.parts.end(), rest.begin(), rest.end());
            break;
        }
        if (!S_ISLNK(st.st_mode))
            continue;
        if (++links > max_links) {
            errno = ELOOP;
            return false;
        }
        std::string text;
        if (!read_link(here, static_cast<std::size_t>(st.st_size), text))
            return false;
        // Another process's descriptor of a pipe or socket names no path: the
        // link itself is the way to it.
        if (text[0] != '/' && is_descriptor_link(here)) {
            at.parts.insert(at.parts.end(), rest.begin(), rest.end());
            break;
        }
        at.parts.pop_back();
        if (text[0] == '/') {
            at.absolute = true;
            at.parts.clear();
        }
        put_in_front(text, rest);
    }
    out.path = at.name();
    if (path.size() > 1 && path.back() == '/')
        out.path += '/';
    return true;
}
