// The settings model: reads the #groups, #cat, #set and #desc header lines of
// the configuration file into the lists GROUPS and CATS, and looks entries up
// by name. Every list ends in a node whose name is null.
#include "settings/model.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "configfile/header.h"
#include "configfile/lines.h"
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

// Acts on one header line of the model being built, as the model can hold it.
void build_model(list_tails* tails, const header_line& line)
{
    std::string held;
    if (!held_rest(line, &held))
        return;
    char* rest = held.data();
    if (line.kind == header_kind::groups)
        read_groups(tails, rest);
    else if (line.kind == header_kind::cat)
        read_cat(tails, rest);
    else if (line.kind == header_kind::set)
        read_named_value(rest, SetGroup);
    else if (line.kind == header_kind::desc)
        read_named_value(rest, SetInfo);
}

// What the header lines read so far declare of one group and one choice in it.
struct declaration {
    const char* group_name;
    const char* catagory_name;
    bool group = false;
    bool choice = false;
};

void note_declaration(declaration* d, const header_line& line)
{
    const bool groups = line.kind == header_kind::groups, cat = line.kind == header_kind::cat;
    std::string held;
    if ((!groups && !cat) || !held_rest(line, &held))
        return;
    std::string_view words = held, word;
    if (cat && (!next_word(&words, &word) || word != d->group_name))
        return;
    while (next_word(&words, &word))
        (groups ? d->group : d->choice) |= word == (groups ? d->group_name : d->catagory_name);
}

} // namespace

read_result load_config(const std::string& data_dir, const char* config_file, bool* from_data_dir)
{
    stream_handle file = open_here_or_in_data_dir(data_dir, config_file, "r", from_data_dir);
    if (!file)
        return unreadable_file(config_file, errno);
    list_tails tails = {&GROUPS, &CATS};
    scan_header(file.get(), [&](const header_line& line) { build_model(&tails, line); });
    return {};
}

bool ReloadConfig(const settings_files& files)
{
    stream_handle file = open_regular(files.settings_path);
    if (!file)
        return false;
    // The old nodes stay where they are, as every node of the model does.
    GROUPS = group{};
    CATS = catagory{};
    list_tails tails = {&GROUPS, &CATS};
    scan_header(file.get(), [&](const header_line& line) { build_model(&tails, line); });
    return true;
}

bool ReadHeaderShape(const settings_files& files, std::string* shape)
{
    stream_handle file = open_regular(files.settings_path);
    if (!file)
        return false;
    shape->clear();
    scan_header(file.get(), [&](const header_line& line) {
        std::string rest;
        const header_kind k = line.kind;
        if ((k == header_kind::groups || k == header_kind::cat || k == header_kind::desc)
            && held_rest(line, &rest))
            shape->append(line.keyword).append(" ").append(rest).append("\n");
    });
    return true;
}

bool FileDeclaresChoice(const settings_files& files, const char* group_name, const char* catagory_name)
{
    stream_handle file = open_regular(files.settings_path);
    if (!file)
        return true;
    declaration d{group_name, catagory_name};
    scan_header(file.get(), [&d](const header_line& line) { note_declaration(&d, line); });
    return d.group && d.choice;
}

bool HeaderDeclaresChoice(std::string_view text, const char* group_name, const char* catagory_name)
{
    declaration d{group_name, catagory_name};
    scan_header_text(text, [&d](const header_line& line) { note_declaration(&d, line); });
    return d.group && d.choice;
}

bool ReadFileSettings(const settings_files& files, std::map<std::string, std::string>* settings)
{
    stream_handle file = open_regular(files.settings_path);
    if (!file)
        return false;
    header_settings found;
    scan_header(file.get(), [&](const header_line& line) { take_setting(&found, line); });
    *settings = std::move(found.settings);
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
