// What configctl does once its arguments are read.
#pragma once

#include <string>

struct request {
    std::string command; // list, get, set or check
    std::string group, choice;
    std::string data_dir;      // --data: empty to search
    std::string settings_file; // --file: check this file alone
    bool json = false;
    bool dry_run = false;
    bool verbose = false;
    double wait_seconds = 10; // --wait: how long set waits for another writer
};

// Carries out the request; returns the exit status. program_path is the
// program's own path, from which the data directory is searched.
int run_request(const request& req, const std::string& program_path);
