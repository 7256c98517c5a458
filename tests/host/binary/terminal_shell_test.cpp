// -shell in the terminal view: the program keeps its last picture and writes the key that
// ended the final wait; the picture stays on the terminal's normal screen and the key
// follows it, on the line under it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "front_movies.h"
#include "test_files.h"
#include "tmux_session.h"

namespace {

bool eventually(const std::function<bool()>& condition, double seconds = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

size_t drawn_cells(const std::string& line)
{
    size_t count = 0;
    for (char c : line)
        count += c != ' ';
    return count;
}

TEST(terminal_shell, keeps_the_last_picture_on_the_normal_screen_with_the_key_under_it)
{
    if (!program_available("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    const std::filesystem::path folder = scratch_folder("terminal-shell");
    write_bytes(folder / "movie.avi",
                avi_writer::to_bytes(front_movies::picture_movie(160, 120, 4, 15, false).movie));
    std::ofstream(folder / "run.sh")
        << "echo before\n'" TRELUMO_BINARY "' --audio=none --video=terminal '"
        << (folder / "movie.avi").string() << "' -shell\n"
        << "echo \"exit=$?\"\n"
        << "sleep 60\n";
    const tmux_session terminal(80, 40, {"sh", (folder / "run.sh").string()});
    ASSERT_TRUE(terminal.started());
    // The last picture, at the final key wait, says under it that a key is awaited.
    ASSERT_TRUE(eventually([&] {
        return terminal.alternate_screen() && drawn_cells(terminal.screen()) > 500 &&
               terminal.screen().find("press a key") != std::string::npos;
    })) << terminal.screen();
    terminal.send_keys({"x"});
    ASSERT_TRUE(eventually([&] { return terminal.screen().find("exit=0") != std::string::npos; }))
        << terminal.screen();
    EXPECT_FALSE(terminal.alternate_screen());
    EXPECT_EQ(terminal.screen().find("press a key"), std::string::npos) << terminal.screen();

    const std::vector<std::string> lines = lines_of(terminal.screen());
    size_t exit_line = 0;
    while (exit_line < lines.size() && lines[exit_line] != "exit=0")
        ++exit_line;
    ASSERT_LT(exit_line, lines.size());
    ASSERT_GE(exit_line, 3u);
    ASSERT_EQ(lines[0], "before");
    // The key on its own line (the host ends it for the prompt), under the picture's rows.
    EXPECT_EQ(lines[exit_line - 1], "x");
    size_t picture_rows = 0;
    for (size_t i = 1; i + 1 < exit_line; ++i)
        picture_rows += drawn_cells(lines[i]) > 20;
    EXPECT_GE(picture_rows, 10u) << terminal.screen();
}

}  // namespace
