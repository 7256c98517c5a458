#include "terminal_run.h"

#include <cerrno>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "test_files.h"

terminal_run run_on_a_terminal(const std::vector<std::string>& arguments)
{
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv = exec_pointers(texts);
    termios settings{};
    cfmakeraw(&settings);
    winsize size{24, 80, 0, 0};
    int controller = -1;
    const pid_t child = forkpty(&controller, nullptr, &settings, &size);
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    terminal_run run;
    if (child < 0)
        return run;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(controller, buffer, sizeof buffer);
        if (got > 0)
            run.output.append(buffer, static_cast<size_t>(got));
        else if (got < 0 && errno == EINTR)
            continue;
        else
            break;  // EIO once the child has closed its side
    }
    close(controller);
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
