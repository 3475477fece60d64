// What configctl does once its arguments are read.
#pragma once

#include <string>
#include <vector>

#include "selections.h"

struct request {
    std::string command;               // list, get, export, set, import, reset, check or watch
    std::string group;                 // get
    std::vector<selection> selections; // set: the groups and choices, in order
    std::vector<std::string> groups;   // reset, watch: the groups named (none: all)
    std::string input;                 // import: the file, or "-" for standard input
    std::string data_dir;              // --data: empty to search
    std::string settings_file;         // --file: check this file alone
    bool json = false;
    bool names = false; // list --null: the names for shell completion
    bool dry_run = false;
    bool verbose = false;
    double wait_seconds = 10; // --wait: how long a change waits for another writer
};

// Carries out the request; returns the exit status. program_path is the
// program's own path, from which the data directory is searched.
int run_request(const request& req, const std::string& program_path);
