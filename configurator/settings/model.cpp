// The settings model: reads the #groups, #cat, #set and #desc header lines of
// the configuration file into the lists GROUPS and CATS, and looks entries up
// by name. Every list ends in a node whose name is null.
#include "settings/model.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "settings/filehandle.h"
#include "settings/lines.h"
#include "settings/read_result.h"

group GROUPS;
catagory CATS;

namespace {

// A zeroed list node; throws memory_exhausted when there is no memory for one.
template <typename Node> Node* new_node()
{
    Node* node = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    if (node == nullptr)
        throw memory_exhausted{"Out of memory\n"};
    return node;
}

// Fills the tail node and hangs a fresh empty node behind it as the new tail.
void append_group(group** tail, const char* name)
{
    (*tail)->name = NewString(name);
    (*tail)->next = new_node<group>();
    *tail = (*tail)->next;
}

void append_catagory(catagory** tail, char* shared_group, const char* name)
{
    (*tail)->group = shared_group;
    (*tail)->name = NewString(name);
    (*tail)->next = new_node<catagory>();
    *tail = (*tail)->next;
}

// The tails of both lists while the header is read.
struct list_tails {
    group* groups;
    catagory* cats;
};

void read_groups(list_tails* tails, char* rest)
{
    for (char* after = next_parm(rest); after != nullptr; rest = after, after = next_parm(rest))
        append_group(&tails->groups, rest);
}

// One copy of the group word serves every choice of the line.
void read_cat(list_tails* tails, char* rest)
{
    char* words = next_parm(rest);
    if (words == nullptr)
        return;
    char* shared_group = nullptr;
    for (char* after = next_parm(words); after != nullptr; words = after, after = next_parm(words)) {
        if (shared_group == nullptr)
            shared_group = NewString(rest);
        append_catagory(&tails->cats, shared_group, words);
    }
}

// "#set group value" and "#desc choice text": the first word names the entry,
// everything behind the blank after it is the value, possibly empty.
void read_named_value(char* rest, void (*store)(const char*, const char*))
{
    char* value = next_parm(rest);
    if (value != nullptr)
        store(rest, value);
}

// The text a header line is looked for in: behind a leading "<!-- ", or the
// line itself. Null when the line cannot be a header line.
char* examined_text(char* line)
{
    if (line[0] != '<')
        return line;
    if (std::strlen(line) < 6)
        return nullptr;
    return line + 5;
}

// Acts on one header line of the model being built; false at the end of the header.
bool build_model(list_tails* tails, char* keyword, char* rest)
{
    if (std::strcmp(keyword, "groups") == 0)
        read_groups(tails, rest);
    else if (std::strcmp(keyword, "cat") == 0)
        read_cat(tails, rest);
    else if (std::strcmp(keyword, "set") == 0)
        read_named_value(rest, SetGroup);
    else if (std::strcmp(keyword, "desc") == 0)
        read_named_value(rest, SetInfo);
    else if (std::strcmp(keyword, "endheader") == 0)
        return false;
    return true;
}

// A group's setting from a #set line, for a group declared before the line,
// as SetGroup would store it.
void note_setting(const std::set<std::string>& declared, char* rest,
                  std::map<std::string, std::string>* settings)
{
    char* value = next_parm(rest);
    if (value != nullptr && declared.count(rest) != 0)
        (*settings)[rest] = value;
}

// What fgets would read, at most capacity - 1 bytes up to and with a line
// feed, but with its length, so that a NUL byte read is told from the end.
std::size_t read_piece(std::FILE* file, char* line, std::size_t capacity)
{
    std::size_t size = 0;
    int c = 0;
    while (size + 1 < capacity && (c = getc_unlocked(file)) != EOF) {
        line[size++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    line[size] = '\0';
    return size;
}

// A line that holds NUL bytes, made fit for the C strings of the model. A
// word with a NUL byte in it is one name, but no name the model can hold:
// such words are left out of #groups and #cat lines, and a header line whose
// keyword, or whose #set or #desc, holds one names nothing the model knows
// and is passed over (false), as is a line that is no header line.
bool without_nul_words(char* line, std::size_t* size)
{
    const std::string text(line, *size);
    const std::size_t offset = text[0] == '<' ? 5 : 0;
    if (text.size() < offset + 2 || text[offset] != '#' || text[offset + 1] == '#')
        return false;
    const std::size_t keyword_end = text.find(' ', offset);
    const std::string keyword = text.substr(offset, keyword_end - offset);
    if (keyword.find('\0') != std::string::npos || keyword == "#set" || keyword == "#desc")
        return false;
    std::string kept = text.substr(0, offset) + keyword;
    for (std::size_t at = keyword_end; at != std::string::npos;) {
        const std::size_t next = text.find(' ', at + 1);
        const std::string word = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (word.find('\0') == std::string::npos)
            kept += word;
        at = next;
    }
    std::memcpy(line, kept.c_str(), kept.size() + 1);
    *size = kept.size();
    return true;
}

} // namespace

char* header_keyword(char* line, char** rest)
{
    char* text = examined_text(line);
    if (text == nullptr || text[0] != '#' || text[1] == '#')
        return nullptr;
    chomp(text);
    *rest = next_parm(text);
    return text + 1;
}

void read_header(std::FILE* file, const std::function<bool(char* keyword, char* rest)>& handle)
{
    char line[1024];
    std::size_t size = 0;
    while ((size = read_piece(file, line, sizeof line)) > 0) {
        if (std::memchr(line, '\0', size) != nullptr && !without_nul_words(line, &size))
            continue;
        char* rest = nullptr;
        char* keyword = header_keyword(line, &rest);
        if (keyword != nullptr && !handle(keyword, rest))
            break;
    }
}

read_result load_config(const std::string& data_dir, const char* config_file, bool* from_data_dir)
{
    FileHandle file = open_here_or_in_data_dir(data_dir, config_file, "r", from_data_dir);
    if (!file)
        return unreadable_file(config_file, errno);
    list_tails tails = {&GROUPS, &CATS};
    read_header(file.get(), [&](char* keyword, char* rest) { return build_model(&tails, keyword, rest); });
    return {};
}

bool ReloadConfig(const settings_files& files)
{
    FileHandle file = open_regular(files.settings_path);
    if (!file)
        return false;
    // The old nodes stay where they are, as every node of the model does.
    GROUPS = group{};
    CATS = catagory{};
    list_tails tails = {&GROUPS, &CATS};
    read_header(file.get(), [&](char* keyword, char* rest) { return build_model(&tails, keyword, rest); });
    return true;
}

bool ReadHeaderShape(const settings_files& files, std::string* shape)
{
    FileHandle file = open_regular(files.settings_path);
    if (!file)
        return false;
    shape->clear();
    read_header(file.get(), [&](char* keyword, char* rest) {
        if (std::strcmp(keyword, "groups") == 0 || std::strcmp(keyword, "cat") == 0
            || std::strcmp(keyword, "desc") == 0)
            shape->append(keyword).append(" ").append(rest != nullptr ? rest : "").append("\n");
        return std::strcmp(keyword, "endheader") != 0;
    });
    return true;
}

bool FileDeclaresChoice(const settings_files& files, const char* group_name, const char* catagory_name)
{
    FileHandle file = open_regular(files.settings_path);
    return !file || HeaderDeclaresChoice(file.get(), group_name, catagory_name);
}

bool HeaderDeclaresChoice(std::FILE* file, const char* group_name, const char* catagory_name)
{
    bool group_declared = false, choice_declared = false;
    read_header(file, [&](char* keyword, char* rest) {
        const bool groups = std::strcmp(keyword, "groups") == 0, cat = std::strcmp(keyword, "cat") == 0;
        if (!groups && !cat)
            return std::strcmp(keyword, "endheader") != 0;
        char* word = cat ? next_parm(rest) : rest;
        if (cat && (word == nullptr || std::strcmp(rest, group_name) != 0))
            return true;
        for (char* after = next_parm(word); after != nullptr; word = after, after = next_parm(word)) {
            const bool same = std::strcmp(word, groups ? group_name : catagory_name) == 0;
            (groups ? group_declared : choice_declared) |= same;
        }
        return true;
    });
    return group_declared && choice_declared;
}

bool ReadFileSettings(const settings_files& files, std::map<std::string, std::string>* settings)
{
    FileHandle file = open_regular(files.settings_path);
    if (!file)
        return false;
    std::set<std::string> declared;
    settings->clear();
    read_header(file.get(), [&](char* keyword, char* rest) {
        if (std::strcmp(keyword, "groups") == 0) {
            for (char* after = next_parm(rest); after != nullptr; rest = after, after = next_parm(rest))
                declared.insert(rest);
        } else if (std::strcmp(keyword, "set") == 0) {
            note_setting(declared, rest, settings);
        }
        return std::strcmp(keyword, "endheader") != 0;
    });
    return true;
}

group* GetGroupStruct(const char* group_name)
{
    for (group* g = &GROUPS; g != nullptr; g = g->next) {
        if (g->name != nullptr && std::strcmp(g->name, group_name) == 0)
            return g;
    }
    return nullptr;
}

catagory* GetCatStruct(const char* catagory_name)
{
    for (catagory* c = &CATS; c != nullptr; c = c->next) {
        if (c->name != nullptr && std::strcmp(c->name, catagory_name) == 0)
            return c;
    }
    return nullptr;
}

void SetGroup(const char* group_name, const char* value)
{
    group* g = GetGroupStruct(group_name);
    if (g != nullptr)
        SetGroupSetting(g, value);
}

void SetGroupSetting(group* g, const char* value)
{
    g->setting = NewString(value);
}

void SetInfo(const char* catagory_name, const char* text)
{
    catagory* c = GetCatStruct(catagory_name);
    if (c != nullptr)
        c->info = NewString(text);
}

const char* GetInfo(const char* catagory_name)
{
    catagory* c = GetCatStruct(catagory_name);
    if (c != nullptr && c->info != nullptr)
        return c->info;
    return catagory_name;
}

char* GetSetting(const char* group_name)
{
    group* g = GetGroupStruct(group_name);
    return g != nullptr ? g->setting : nullptr;
}

catagory* GetGroupChoice(const char* group_name, const char* catagory_name)
{
    for (catagory* c = &CATS; c != nullptr; c = c->next) {
        if (c->name != nullptr && std::strcmp(c->name, catagory_name) == 0
            && std::strcmp(c->group, group_name) == 0)
            return c;
    }
    return nullptr;
}
