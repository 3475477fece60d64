// Random configuration files made of the forms the rewriter reads and writes:
// a header, plain XML lines, #set lines and marked blocks in their enabled or
// disabled form. The file is kept as a model, so that what one pass must make
// of it is known without running the rewriter's own rules.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "rewrite/rewrite.h"

struct model_group {
    std::string name;
    std::vector<std::string> catagories;
    std::string setting; // one of catagories: its blocks are the enabled ones
};

// A marked block: marker line, content lines, end line.
struct model_block {
    std::string prefix;             // indentation in front of the marker's comment
    std::vector<std::string> names; // the catagories the marker names
    std::string tail;               // words from the first one that begins with '<'; may be empty
    std::vector<std::string> content;
    bool enabled;
};

// One item of the file: a plain line, a #set line or a block.
struct model_item {
    enum { plain, set, block } kind;
    std::string text;         // plain: the line
    std::string group, value; // set: "#set group value"
    model_block marked;       // block
};

struct config_model {
    std::vector<model_group> groups;
    std::vector<model_item> items;
};

// A file with one to three groups, each block enabled exactly when it names
// its group's setting, and every #set line of a group naming that setting.
config_model random_config(std::mt19937& random);

// The model after one pass: the blocks that name catagory take the pass's
// form, and the group's #set lines read "none" (disabling) or the catagory
// (enabling). Nothing else changes.
config_model after_pass(config_model model, pass_mode mode, const std::string& catagory,
                        const std::string& group);

// The file's lines in the rewriter's normal form: no trailing blanks or
// carriage returns, end lines from the first column.
std::vector<std::string> render_lines(const config_model& model);

// The lines joined with a line feed after each: the rewriter's normal form.
std::string normal_text(const std::vector<std::string>& lines);

// The same lines as a person may have left them: random trailing blanks and
// carriage returns, and sometimes no line feed after the last line.
std::string rough_text(const std::vector<std::string>& lines, std::mt19937& random);
