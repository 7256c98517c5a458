/*
 * Starts programs in child processes and collects their output and exit codes. Both ways of
 * running go through spawn(), which forks, sets the three standard descriptors and execs in a new
 * process group. run_command() stays with its child, reads a pipe until it ends or the deadline
 * passes, then reaps it. background_process returns at once and polls the pid later; the first
 * successful poll reaps the child and stores the result in ended_, because a reaped pid must not
 * be waited for or signalled again.
 */
#include "child_process.h"

#include "test_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

using steady = std::chrono::steady_clock;

// Forks and execs with the given descriptors as standard input, output and error.
pid_t spawn(const std::vector<std::string>& argv,
            const std::map<std::string, std::string>& environment, int in, int out, int err)
{
    std::vector<std::string> argv_texts = argv;
    std::vector<std::string> env_texts = child_environment(environment);
    std::vector<char*> argv_pointers = exec_pointers(argv_texts);
    std::vector<char*> env_pointers = exec_pointers(env_texts);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // dup2() leaves close-on-exec off on its copies, so these three survive the exec while the
        // descriptors opened with O_CLOEXEC do not.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Its own process group, so that it can be ended with whatever it started.
        setpgid(0, 0);
        execvpe(argv_pointers[0], argv_pointers.data(), env_pointers.data());
        // Reached only when the exec failed; 127 is the shell's code for a command not found.
        // _exit() skips the exit handlers and stdio buffers inherited from the parent.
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
    // Without WUNTRACED, waitpid() reports only ended children, so one that did not exit was
    // killed by a signal.
    return -2;
}

}  // namespace

bool tool_exists(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        // Empty PATH entries are skipped: "/usr/bin::/bin" searches two folders.
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

command_result run_command(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment,
                           double timeout_seconds)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = spawn(argv, environment, in, out[1], err);
    close(in);
    close(err);
    // While the parent holds a write end, read() would never report the end of the output.
    close(out[1]);

    command_result result;
    const auto deadline = steady::now() + std::chrono::duration<double>(timeout_seconds);
    bool timed_out = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
        // The rest is cut to whole milliseconds, so less than 1 ms left already counts as timed
        // out.
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd watch{out[0], POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    // The negative pid addresses the whole group, so helpers the program started end with it.
    if (timed_out)
        kill(-child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // After a timeout or a signal, exit_code keeps its initial -1.
    if (!timed_out && WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    return result;
}

background_process::background_process(const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& environment,
                                       const std::string& output_file,
                                       const std::string& error_file)
{
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open_or_null(output_file, O_WRONLY | O_CREAT | O_TRUNC);
    const int err = open_or_null(error_file, O_WRONLY | O_CREAT | O_TRUNC);
    pid_ = spawn(argv, environment, in, out, err);
    close(in);
    close(out);
    close(err);
}

background_process::~background_process()
{
    // running() also reaps a child that has ended, so the kill goes only to a pid that is still
    // ours.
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
        // Tested after running(), so even a timeout of 0 looks at the child once.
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
    // With WNOHANG the call returns 0 while the child still runs, which leaves ended_ empty.
    if (waitpid(pid_, &status, WNOHANG) == pid_)
        ended_ = code_of(status);
    return !ended_;
}
