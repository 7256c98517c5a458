// The command line: usage, options, the unknown-option prompt, opening the movie.
#include <gtest/gtest.h>

#include <cctype>

#include "test_movies.h"

namespace {

using namespace test_movies;

const std::string usage =
    "TRELUMO 0.1 (22.12.2026) - the player for AVI movies\n"
    "usage : TRELUMO AVI-file [-info] [-gray] [-dither] [-nosound] [-fast]\n"
    "\t\t\t [-cdrom] [-disk]";

TEST(start_up, usage_without_arguments_or_with_a_question_mark)
{
    const std::vector<std::vector<std::string>> command_lines = {
        {}, {"?"}, {"?", "movie.avi", "-gray"}};
    for (const auto& arguments : command_lines) {
        const player_run run = run_headless(arguments);
        EXPECT_EQ(run.standard_output, usage);
        EXPECT_EQ(run.exit_code, 0);
    }
}

TEST(start_up, missing_file_cannot_be_opened)
{
    // The first argument is always the movie, even when it looks like an option.
    const std::string missing = (scratch_folder("missing") / "absent.avi").string();
    std::string missing_lower = missing;
    for (char& c : missing_lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{missing}, "cannot open '" + missing + "' ..."},
        {{"-info"}, "cannot open '-info' ..."},
        // The movie named second is only an unknown option, asked about.
        {{"-info", missing},
         "unknown option '" + missing_lower +
             "' detected ... continue ? [y/n]\ncannot open '-info' ..."},
        {{scratch_folder("a-folder").string()},
         "cannot open '" + scratch_folder("a-folder").string() + "' ..."},
    };
    for (const auto& [arguments, message] : cases) {
        const player_run run = run_headless(arguments);
        EXPECT_EQ(run.standard_output, message);
        EXPECT_EQ(run.exit_code, 5);
    }
}

struct option_case {
    const char* name;
    std::vector<std::string> options;
    std::string keys;
    std::string expected_output;
    int expected_exit;
};

TEST(start_up, options_and_the_unknown_option_prompt)
{
    const std::string path = write_movie("options", palette_movie(16, 16, 1)).string();
    const std::string prompt = "unknown option '-x' detected ... continue ? [y/n]";
    const option_case cases[] = {
        {"capitals are accepted", {"-GRAY", "-Dither", "-NOSOUND"}, "enter", " ", 0},
        {"every known option",
         {"-nochk", "-gray", "-nosound", "-dither", "-cdrom", "-disk", "-fast"},
         "enter",
         " ",
         0},
        {"unknown answered y", {"-x"}, "y,enter", prompt + "\n ", 0},
        {"unknown in capitals is shown lower-cased", {"-X"}, "y,enter", prompt + "\n ", 0},
        {"any key but n goes on", {"-x"}, "space,enter", prompt + "\n ", 0},
        {"unknown answered n", {"-x", "-gray"}, "n", prompt, 5},
        {"unknown answered N", {"-x"}, "N", prompt, 5},
        {"-nochk covers later options only", {"-x", "-nochk", "-y"}, "y,enter", prompt + "\n ", 0},
        {"-nochk before", {"-nochk", "-x", "-y"}, "enter", " ", 0},
        {"each unknown is asked about",
         {"-x", "-x"},
         "y,y,enter",
         prompt + "\n" + prompt + "\n ",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--keys=" + c.keys, path};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const player_run run = run_headless(arguments);
        EXPECT_EQ(run.standard_output, c.expected_output);
        EXPECT_EQ(run.exit_code, c.expected_exit);
    }
}

TEST(start_up, shell_writes_the_key_that_ended_the_final_wait)
{
    const std::string path = write_movie("shell", palette_movie(16, 16, 1)).string();
    // Held back from the key tests of playback; the final wait takes it at once.
    const player_run with_shell = run_headless({"--keys=q@1000", path, "-shell"});
    EXPECT_EQ(with_shell.standard_output, "q");
    EXPECT_EQ(with_shell.exit_code, 0);
    const player_run without = run_headless({"--keys=q@1000", path});
    EXPECT_EQ(without.standard_output, " ");
    EXPECT_EQ(without.exit_code, 0);
}

TEST(start_up, escape_ends_playback_at_once)
{
    // ESC at the first video chunk: no key is awaited afterwards, so the next script key
    // is never read; with -shell the ESC itself is written.
    const std::string path = write_movie("escape", palette_movie(16, 16, 5)).string();
    const player_run run = run_headless({"--keys=esc,q", path, "-shell"});
    EXPECT_EQ(run.standard_output, "\x1b");
    EXPECT_EQ(run.exit_code, 0);
    const player_run plain = run_headless({"--keys=esc,q", path});
    EXPECT_EQ(plain.standard_output, " ");
}

TEST(start_up, ctrl_break_ends_playback_with_the_last_key_read)
{
    // A key read and dropped during playback, then a break: after a break no key is
    // awaited and -shell writes the last key read.
    const std::string path = write_movie("break", palette_movie(16, 16, 5)).string();
    const player_run run = run_headless({"--keys=a,ctrl-break", path, "-shell"});
    EXPECT_EQ(run.standard_output, "a");
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
