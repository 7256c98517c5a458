#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "test_files.h"

extern char** environ;

namespace {

using steady = std::chrono::steady_clock;

struct child_setup {
    int in = -1, out = -1, err = -1;  // its standard input, output and error
    bool own_process_group = false;
    unsigned long file_size_limit = 0;
    unsigned long address_space_limit = 0;
    std::string working_folder;
};

// Forks and execs `argv` with the environment `environment` (NAME=value texts); argv[0]
// is found on that environment's PATH when it has no slash. Descriptors of ours are opened close-on-exec, so the
// child holds only its three.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment,
            const child_setup& setup)
{
    std::vector<char*> argv_pointers = exec_pointers(argv);
    std::vector<char*> env_pointers = exec_pointers(environment);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(setup.in, 0);
        dup2(setup.out, 1);
        dup2(setup.err, 2);
        if (setup.own_process_group)
            setpgid(0, 0);
        if (setup.file_size_limit != 0) {
            const rlimit limit{setup.file_size_limit, setup.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setup.address_space_limit != 0) {
            const rlimit limit{setup.address_space_limit, setup.address_space_limit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (!setup.working_folder.empty() && chdir(setup.working_folder.c_str()) != 0)
            _exit(126);
        environ = env_pointers.data();
        execvp(argv_pointers[0], argv_pointers.data());
        _exit(127);
    }
    return child;
}

int open_or_null(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    return fd >= 0 ? fd : ::open("/dev/null", flags | O_CLOEXEC);
}

std::optional<int> code_of(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -2;
}

}  // namespace

bool program_available(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

player_run run_program(const std::string& program, const player_options& options)
{
    int in_pipe[2], out_pipe[2], err_pipe[2] = {-1, -1};
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        (!options.discard_standard_error && pipe2(err_pipe, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe failed");
    if (options.discard_standard_error)
        err_pipe[1] = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

    std::vector<std::string> argv_texts = {program};
    argv_texts.insert(argv_texts.end(), options.arguments.begin(), options.arguments.end());
    const pid_t child = spawn(
        std::move(argv_texts), child_environment(options.environment, options.unset_environment),
        {in_pipe[0], out_pipe[1], err_pipe[1], options.own_process_group, options.file_size_limit,
         options.address_space_limit, options.working_folder});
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
    const auto started = steady::now();
    const auto deadline = started + std::chrono::duration<double>(options.timeout_seconds);
    bool signal_due = options.send_signal != 0;
    const auto signal_time = started + std::chrono::duration<double>(options.signal_after_seconds);
    int open_outputs = err_pipe[0] >= 0 ? 2 : 1;
    while (open_outputs > 0) {
        pollfd fds[3] = {
            {out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {input_fd, POLLOUT, 0}};
        const int count = input_fd >= 0 ? 3 : 2;
        const auto now = steady::now();
        if (signal_due && now >= signal_time) {
            kill(child, options.send_signal);
            signal_due = false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            (signal_due ? std::min(deadline, signal_time) : deadline) - now);
        if (now >= deadline) {
            run.timed_out = true;
            kill(options.own_process_group ? -child : child, SIGKILL);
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
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.peak_kib = usage.ru_maxrss;
    if (WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    return run;
}

command_result run_command(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment,
                           double timeout_seconds)
{
    player_options options;
    options.arguments.assign(argv.begin() + 1, argv.end());
    options.environment = environment;
    options.timeout_seconds = timeout_seconds;
    options.discard_standard_error = true;
    options.own_process_group = true;
    const player_run run = run_program(argv.front(), options);
    return {run.timed_out ? -1 : run.exit_code, run.standard_output};
}

background_process::background_process(const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& environment,
                                       const std::string& output_file,
                                       const std::string& error_file)
{
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open_or_null(output_file, O_WRONLY | O_CREAT | O_TRUNC);
    const int err = open_or_null(error_file, O_WRONLY | O_CREAT | O_TRUNC);
    pid_ = spawn(argv, child_environment(environment), {in, out, err, true, 0, 0, {}});
    close(in);
    close(out);
    close(err);
}

background_process::~background_process()
{
    if (running()) {
        kill(-pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::optional<int> background_process::wait(double timeout_seconds)
{
    const auto deadline = steady::now() + std::chrono::duration<double>(timeout_seconds);
    while (running()) {
        if (steady::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ended_;
}

bool background_process::running()
{
    if (ended_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_)
        ended_ = code_of(status);
    return !ended_;
}
