// The fresh line at exit: on a terminal the host ends the line the program's last text left
// open, as the DOS command interpreter does before its prompt; a pipe gets the bytes exactly.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "test_movies.h"

namespace {

using namespace test_movies;

struct terminal_run {
    std::string output;  // standard output and standard error, as the terminal got them
    int exit_code = -1;
};

// The player with a pseudo-terminal as its standard streams, line ends passed as they are.
terminal_run run_on_a_terminal(const std::vector<std::string>& arguments)
{
    std::vector<std::string> texts = {TRELUMO_BINARY, "--video=none", "--audio=none",
                                      "--time=simulated"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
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

TEST(fresh_line, on_a_terminal_only_when_the_program_left_the_line_open)
{
    const std::string movie = write_movie("fresh-line", palette_movie(16, 16, 1)).string();
    const std::string absent = (scratch_folder("fresh-line-absent") / "absent.avi").string();
    avi_writer::movie with_component = palette_movie(16, 16, 1);
    with_component.extras.push_back(
        {avi_writer::place::after_hdrl, avi_writer::chunk("ABCD", {1, 2, 3})});
    const std::string component = write_movie("fresh-line-component", with_component).string();
    struct line_case {
        const char* name;
        std::vector<std::string> arguments;
        std::string program_output;  // on a pipe, exactly
        std::string terminal_end;    // how the terminal's text ends
        int exit_code;
    };
    const line_case cases[] = {
        {"usage", {}, "", "[-cdrom] [-disk]\n", 0},
        {"the report",
         {movie, "-info"},
         "16x16x256 1 frames (0:00) , codec 'Full Frame'",
         "16x16x256 1 frames (0:00) , codec 'Full Frame'\n",
         0},
        {"the last character of playback", {"--keys=enter", movie}, " ", " \n", 0},
        // A change to text mode between two messages (03h to 03h here) starts a fresh line
        // on a terminal, where it stands for the screen DOS clears; a pipe gets no byte more.
        {"a mode change between two messages",
         {"--keys=enter", component},
         "component 'ABCD' detected ...unexpected component ...",
         "component 'ABCD' detected ...\nunexpected component ...\n",
         5},
        // The fresh line comes before the host's hint.
        {"an error message",
         {absent},
         "cannot open '" + absent + "' ...",
         "cannot open '" + absent + "' ...\ntrelumo: cannot open '" + absent +
             "': No such file or directory\n",
         5},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        const terminal_run on_terminal = run_on_a_terminal(c.arguments);
        EXPECT_EQ(on_terminal.exit_code, c.exit_code);
        ASSERT_GE(on_terminal.output.size(), c.terminal_end.size()) << on_terminal.output;
        EXPECT_EQ(on_terminal.output.substr(on_terminal.output.size() - c.terminal_end.size()),
                  c.terminal_end);
        if (!c.program_output.empty()) {
            const player_run on_pipe = run_headless(c.arguments);
            EXPECT_EQ(on_pipe.standard_output, c.program_output);
        }
    }
}

}  // namespace
