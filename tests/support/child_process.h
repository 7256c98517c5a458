// Running other programs from a test: to their end, with what they wrote and how they
// ended, or in the background while the test looks at them. One fork and exec serves all.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

struct player_run {
    std::string standard_output;
    std::string standard_error;
    int exit_code = -1;  // -1 when it did not exit normally
    bool timed_out = false;
    long peak_kib = 0;  // its largest resident set, as GNU time reports it
};

struct player_options {
    std::vector<std::string> arguments;              // host options, movie and its options
    std::map<std::string, std::string> environment;  // added to (or replacing in) ours
    std::vector<std::string> unset_environment;      // removed from ours
    std::string standard_input;                      // fed, then closed
    double timeout_seconds = 60;
    unsigned long file_size_limit = 0;      // bytes a file may grow to (ulimit -f); 0: none
    unsigned long address_space_limit = 0;  // bytes of memory it may map (ulimit -v); 0: none
    std::string working_folder;             // where it starts; empty: ours
    int send_signal = 0;                    // sent to the child once, after...
    double signal_after_seconds = 0;        // ...this long; 0: no signal
    // Standard error to /dev/null rather than collected: a program that leaves a server
    // behind holding it open (tmux) ends all the same.
    bool discard_standard_error = false;
    // Its own process group, so that a timeout ends whatever it started too.
    bool own_process_group = false;
};

// Any program, found on PATH when `program` has no slash.
player_run run_program(const std::string& program, const player_options& options);
// Whether a program is on PATH.
bool program_available(const std::string& program);

struct command_result {
    int exit_code = -1;  // -1 when it did not exit normally or in time
    std::string output;  // standard output
};

// Runs `argv` to its end (at most `timeout_seconds`), standard input empty, standard
// error dropped, `environment` added to ours, in a process group of its own.
command_result run_command(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment = {},
                           double timeout_seconds = 20);

// A program running while the test looks at it, in a process group of its own; killed with
// that group when dropped.
class background_process {
public:
    // Standard input empty, standard output and error into the files given (or dropped).
    background_process(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& environment,
                       const std::string& output_file = "/dev/null",
                       const std::string& error_file = "/dev/null");
    ~background_process();
    background_process(const background_process&) = delete;
    background_process& operator=(const background_process&) = delete;

    // Its exit code once it has ended within `timeout_seconds`; -2 when it died by a
    // signal; nothing while it runs.
    std::optional<int> wait(double timeout_seconds);
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> ended_;
};
