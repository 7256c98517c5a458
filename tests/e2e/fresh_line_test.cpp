// The fresh line at exit: on a terminal the host ends the line the program's last text left
// open, as the DOS command interpreter does before its prompt; a pipe gets the bytes exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_run.h"
#include "test_movies.h"

namespace {

using namespace test_movies;

// The player on a terminal, headless and in simulated time.
terminal_run run_player_on_a_terminal(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {TRELUMO_BINARY, "--video=none", "--audio=none",
                                     "--time=simulated"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_on_a_terminal(argv);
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
        const terminal_run on_terminal = run_player_on_a_terminal(c.arguments);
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
