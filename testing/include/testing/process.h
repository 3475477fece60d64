// child_process processes for the tests: a program or a piece of the test itself run
// in a child, in a given directory, environment and resource limits, with its
// output captured and its status collected, waited for or timed out.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/testsupport.h"

// What a child process left behind.
struct child_result {
    int status = -1;        // exit status, 128 + signal number when killed, -1 when timed out
    std::string out;        // everything written to standard output
    std::string err;        // everything written to standard error
    long peak_kib = 0;      // the child's largest resident set
    double cpu_seconds = 0; // the child's user and system processor time
};

// How a program is started. Standard input is always /dev/null.
struct run_options {
    std::string cwd;               // the directory it starts in; empty: the test's own
    std::vector<std::string> env;  // "NAME=value" entries added to the test's environment, each in place of
                                   // the test's own of that name
    bool own_environment = false;  // when set, env is the whole environment
    long file_size_limit = -1;     // RLIMIT_FSIZE; a write past it fails with EFBIG
    bool file_size_signal = false; // when set, SIGXFSZ keeps the default action a shell leaves it
                                   // (it ends a program that does not ignore it); else it is ignored
    long data_limit = -1;          // RLIMIT_DATA; a larger heap allocation fails
    bool leak_check = true;        // when clear, a sanitizer build skips its check at exit
    std::string output_file;       // when set, standard output goes there (made or emptied), not to
                                   // out; a child that cannot open it ends with status 99
};

// Options that start a program in directory cwd and change nothing else.
run_options in_dir(const std::string& cwd);

struct reader_gate;

// A child started in the background. Its standard output and error go
// through pipes that a thread of the test reads as they fill, so a chatty
// child never blocks and a file size limit does not cut what it says.
struct child_process {
    child_process() = default;
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    pid_t pid = -1;
    std::string out, err;
    std::thread reader;
    std::shared_ptr<reader_gate> gate; // how the reader and the test wait for each other
};

// Starts program with exactly the argument vector argv (argv[0] included).
void start_program(child_process& child, const std::string& program, const std::vector<std::string>& argv,
                   const run_options& options = {});

// Runs body in a forked child inside directory cwd. The child exits with 0
// when body returns and with 97, the exception said on standard error, when
// it throws: it never goes back into the test program. Globals that body
// changes stay in the child. Without leak_check it ends without the exit
// handlers, so a sanitizer build does no leak check that a kill could cut.
void start_in_child(child_process& child, const std::string& cwd, const std::function<void()>& body,
                    bool leak_check = true);

// Polls condition until it holds or timeout_seconds pass; tells whether it held.
bool wait_until(const std::function<bool()>& condition, double timeout_seconds);

// Tells whether the child has ended, without collecting its status.
bool has_ended(const child_process& child);

// Waits for the child to end, at most timeout_seconds when that is not
// negative; a child still running then is killed and reported with status -1.
child_result finish_child(child_process& child, double timeout_seconds = -1);

// finish_child for a child that runs the test's own code: one still running
// after timeout_seconds has the stacks of its threads, as gdb shows them where
// it is installed, added to what it said on standard error (and told on the
// test's own) before it is killed, so that a hang says where it is.
child_result finish_child_showing_hang(child_process& child, double timeout_seconds);

// Sends the child signo (SIGKILL unless given) and collects it.
void kill_child(child_process& child, int signo = 9);

// start_program or start_in_child, then finish_child.
child_result run_program(const std::string& program, const std::vector<std::string>& argv,
                         const run_options& options = {});
// run_in_child with a timeout collects the child by finish_child_showing_hang.
child_result run_in_child(const std::string& cwd, const std::function<void()>& body,
                          double timeout_seconds = -1);

// The program that runs another program as another user, and why it cannot
// do so here (empty when it can): only root may change to another user.
inline constexpr const char* SETPRIV = "/usr/bin/setpriv";
std::string why_no_other_user();

// The argument vector or environment that exec calls take: pointers into v's
// strings and a closing null, valid while v lives unchanged.
std::vector<char*> c_strings(const std::vector<std::string>& v);
