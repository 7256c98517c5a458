#include "run_player.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

player_run run_player(const player_options& options)
{
    return run_program(TRELUMO_BINARY, options);
}

std::string player_binary() { return TRELUMO_BINARY; }

bool program_available(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

player_run run_program(const std::string& program, const player_options& options)
{
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        throw std::runtime_error("pipe failed");

    std::vector<std::string> argv_texts = {program};
    argv_texts.insert(argv_texts.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> env_texts =
        child_environment(options.environment, options.unset_environment);
    std::vector<char*> argv = exec_pointers(argv_texts);
    std::vector<char*> envp = exec_pointers(env_texts);

    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        if (options.file_size_limit != 0) {
            const rlimit limit{options.file_size_limit, options.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.address_space_limit != 0) {
            const rlimit limit{options.address_space_limit, options.address_space_limit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (!options.working_folder.empty() && chdir(options.working_folder.c_str()) != 0)
            _exit(126);
        environ = envp.data();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    // Standard input is written as the child reads it, so a large input cannot block us.
    signal(SIGPIPE, SIG_IGN);
    size_t input_sent = 0;
    int input_fd = in_pipe[1];
    if (options.standard_input.empty()) {
        close(input_fd);
        input_fd = -1;
    } else {
        fcntl(input_fd, F_SETFL, O_NONBLOCK);
    }

    player_run run;
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::duration<double>(options.timeout_seconds);
    bool signal_due = options.send_signal != 0;
    const auto signal_time = started + std::chrono::duration<double>(options.signal_after_seconds);
    int open_outputs = 2;
    while (open_outputs > 0) {
        pollfd fds[3] = {
            {out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {input_fd, POLLOUT, 0}};
        const int count = input_fd >= 0 ? 3 : 2;
        const auto now = std::chrono::steady_clock::now();
        if (signal_due && now >= signal_time) {
            kill(child, options.send_signal);
            signal_due = false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            (signal_due ? std::min(deadline, signal_time) : deadline) - now);
        if (now >= deadline) {
            run.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        poll(fds, count, static_cast<int>(std::max<long long>(left.count(), 1)));
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[65536];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? run.standard_output : run.standard_error)
                    .append(buffer, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
                --open_outputs;
            }
        }
        if (input_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = write(input_fd, options.standard_input.data() + input_sent,
                                      options.standard_input.size() - input_sent);
            if (put > 0)
                input_sent += static_cast<size_t>(put);
            if (put < 0 || input_sent == options.standard_input.size()) {
                close(input_fd);
                input_fd = -1;
            }
        }
    }
    for (int fd : {out_pipe[0], err_pipe[0], input_fd})
        if (fd >= 0)
            close(fd);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    return run;
}
