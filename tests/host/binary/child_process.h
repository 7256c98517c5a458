// Programs the front-end tests run beside the player: Xvfb, xdotool, import, tmux.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// Whether `name` is a program on PATH.
bool tool_exists(const std::string& name);

struct command_result {
    int exit_code = -1;  // -1 when it did not exit normally or in time
    std::string output;  // standard output
};

// Runs `argv` to its end (at most `timeout_seconds`), standard input empty, standard
// error dropped, `environment` added to ours.
command_result run_command(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment = {},
                           double timeout_seconds = 20);

// A program running while the test looks at it; killed when dropped.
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
