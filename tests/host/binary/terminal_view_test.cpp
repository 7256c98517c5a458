// The real binary's terminal view in a terminal of the test's own, and the terminal as
// the player leaves it, however it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "avi_writer/dib.h"
#include "avi_writer/movie.h"
#include "child_process.h"
#include "front_movies.h"
#include "test_files.h"
#include "tmux_session.h"

namespace {

using steady = std::chrono::steady_clock;

bool eventually(const std::function<bool()>& condition, double seconds = 20)
{
    const auto deadline = steady::now() + std::chrono::duration<double>(seconds);
    while (steady::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

size_t drawn_cells(const std::string& screen)
{
    size_t count = 0;
    for (char c : screen)
        count += c != ' ' && c != '\n';
    return count;
}

// The player's process: the only child of the script the pane runs; -1 when there is none.
int player_pid(const tmux_session& terminal)
{
    const std::string script = std::to_string(terminal.pane_pid());
    std::ifstream children("/proc/" + script + "/task/" + script + "/children");
    int pid = -1;
    children >> pid;
    if (pid <= 0 ||
        read_text("/proc/" + std::to_string(pid) + "/cmdline").find("trelumo") == std::string::npos)
        return -1;
    return pid;
}

// The words of `stty -a`, flags among them ("icanon", "-icanon").
std::set<std::string> words_of(const std::string& text)
{
    std::istringstream in(text);
    std::set<std::string> words;
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}

enum class ending { escape_at_the_final_wait, ctrl_c_while_playing, signal_while_playing };

struct ending_case {
    const char* name;
    ending how;
    int frames;
    const char* exit_line;  // what the shell says of the player's end; none: 128 + the signal's
    int signal_number = 0;  // for a signal sent from outside
};

class terminal_view : public testing::TestWithParam<ending_case> {};

TEST_P(terminal_view, draws_the_picture_in_the_alternate_screen_and_gives_the_terminal_back)
{
    if (!program_available("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    const ending_case& c = GetParam();
    const std::filesystem::path folder = scratch_folder(std::string("terminal-") + c.name);
    write_bytes(
        folder / "movie.avi",
        avi_writer::to_bytes(front_movies::picture_movie(160, 120, c.frames, 15, false).movie));
    // Afterwards the script shows how the player ended, the terminal's settings, and that a
    // line typed there is echoed and read as a line.
    // The player starts with every signal at its default, as from a login shell, and a
    // signal that dumps core writes none.
    std::ofstream(folder / "run.sh")
        << "ulimit -c 0\n"
        << "env --default-signal '" TRELUMO_BINARY "' --audio=none --video=terminal '"
        << (folder / "movie.avi").string() << "'\n"
        << "echo \"exit=$?\"\n"
        << "stty -a\n"
        << "read line\n"
        << "echo \"typed=$line\"\n"
        << "sleep 60\n";
    const tmux_session terminal(100, 30, {"sh", (folder / "run.sh").string()});
    ASSERT_TRUE(terminal.started());

    ASSERT_TRUE(eventually([&] {
        return terminal.alternate_screen() && drawn_cells(terminal.screen()) > 500;
    })) << "alternate screen "
        << terminal.alternate_screen() << ", screen:\n"
        << terminal.screen();
    EXPECT_FALSE(terminal.cursor_visible());

    switch (c.how) {
    case ending::escape_at_the_final_wait:
        terminal.send_keys({"Escape"});
        break;
    case ending::ctrl_c_while_playing:
        terminal.send_keys({"C-c"});
        break;
    case ending::signal_while_playing: {
        const int pid = player_pid(terminal);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, c.signal_number), 0);
        break;
    }
    }
    ASSERT_TRUE(eventually([&] { return terminal.screen().find("exit=") != std::string::npos; }))
        << terminal.screen();
    const std::string after = terminal.screen();
    const std::string exit_line =
        c.exit_line != nullptr ? c.exit_line : "exit=" + std::to_string(128 + c.signal_number);
    EXPECT_NE(after.find(exit_line), std::string::npos) << after;
    EXPECT_FALSE(terminal.alternate_screen());
    EXPECT_TRUE(terminal.cursor_visible());
    const std::set<std::string> settings = words_of(after);
    for (const char* flag : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"})
        EXPECT_EQ(settings.count(flag), 1u) << flag << " is off:\n" << after;

    terminal.send_keys({"hello", "Enter"});
    EXPECT_TRUE(eventually([&] {
        return terminal.screen().find("typed=hello") != std::string::npos;
    })) << terminal.screen();
}

// The red and blue parts of a colour the terminal shows, from the parameters of an SGR
// sequence that set it (2;r;g;b or 5;n, n among the 240 fixed colours or pure red and blue).
int red_over_blue(const std::vector<int>& p, size_t at)
{
    if (p[at] == 2 && at + 3 < p.size())
        return p[at + 1] - p[at + 3];
    if (p[at] == 5 && at + 1 < p.size() && p[at + 1] >= 16 && p[at + 1] < 232) {
        const int n = p[at + 1] - 16;
        return 51 * (n / 36) - 51 * (n % 6);
    }
    return 0;
}

TEST(terminal_picture, a_cells_upper_half_shows_what_is_above_its_lower_half)
{
    if (!program_available("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    // Red over blue: every upper half block has no more blue against red than the half
    // under it, and where the two meet at least one cell shows both.
    const std::filesystem::path folder = scratch_folder("terminal-halves");
    avi_writer::movie m;
    m.micro_sec_per_frame = 1'000'000 / 15;
    avi_writer::video_format format;
    format.width = 320;
    format.height = 200;
    format.bit_count = 8;
    format.colours = avi_writer::palette(256);
    format.colours[1] = {255, 0, 0};
    format.colours[2] = {0, 0, 255};
    m.streams.push_back(avi_writer::video_stream(format));
    avi_writer::indexed_picture picture(320, 200, 2);
    for (uint32_t y = 0; y < 101; ++y)
        for (uint32_t x = 0; x < 320; ++x)
            picture.at(x, y) = 1;
    avi_writer::record r;
    r.chunks.push_back(avi_writer::data_chunk(0, "db", avi_writer::encode_dib8(picture)));
    m.records.push_back(std::move(r));
    write_bytes(folder / "movie.avi", avi_writer::to_bytes(m));

    const tmux_session terminal(
        100, 30,
        {TRELUMO_BINARY, "--audio=none", "--video=terminal", (folder / "movie.avi").string()});
    ASSERT_TRUE(terminal.started());
    // The cells as the terminal shows them: how many half blocks, how many of them have
    // less blue against red above than below (none should), and how many more.
    struct halves {
        int blocks = 0, bluer_above = 0, redder_above = 0;
    };
    auto count = [&terminal] {
        const std::string screen = terminal.screen_with_colours();
        halves h;
        int upper = 0, lower = 0;
        for (size_t i = 0; i < screen.size(); ++i) {
            if (screen.compare(i, 2, "\x1b[") == 0) {
                const size_t end = screen.find('m', i);
                if (end == std::string::npos)
                    break;
                std::vector<int> p;
                std::istringstream in(screen.substr(i + 2, end - i - 2));
                for (std::string field; std::getline(in, field, ';');)
                    p.push_back(field.empty() ? 0 : std::stoi(field));
                for (size_t k = 0; k < p.size(); ++k) {
                    if (p[k] == 0)
                        upper = lower = 0;
                    if ((p[k] == 38 || p[k] == 48) && k + 1 < p.size()) {
                        (p[k] == 38 ? upper : lower) = red_over_blue(p, k + 1);
                        k += p[k + 1] == 2 ? 4 : 2;
                    }
                }
                i = end;
            } else if (screen.compare(i, 3, "\u2580") == 0) {
                ++h.blocks;
                h.bluer_above += upper < lower;
                h.redder_above += upper > lower;
                i += 2;
            }
        }
        return h;
    };
    // The first pictures are black; the frame's follows.
    halves seen;
    EXPECT_TRUE(eventually([&] {
        seen = count();
        return seen.blocks > 500 && seen.redder_above + seen.bluer_above > 0;
    })) << terminal.screen_with_colours();
    EXPECT_EQ(seen.bluer_above, 0);
    EXPECT_GE(seen.redder_above, 1);
    terminal.send_keys({"Enter"});
}

// A movie whose 'movi' list is nothing but zeros walks for minutes, asking for no key, so
// the program never sees a Ctrl-C. The first still waits for it; a second within a second
// ends the run with 130 and the terminal given back.
TEST(terminal_escape, a_second_ctrl_c_within_a_second_ends_a_long_walk)
{
    if (!program_available("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    const std::filesystem::path folder = scratch_folder("terminal-escape");
    write_bytes(folder / "zeros.avi",
                {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 'A', 'V', 'I', ' ',
                 'L', 'I', 'S', 'T', 0xE0, 0xFF, 0xFF, 0x7F, 'm', 'o', 'v', 'i'});
    std::filesystem::resize_file(folder / "zeros.avi", 0x7FFFFFF8);  // sparse
    std::ofstream(folder / "run.sh") << "'" TRELUMO_BINARY "' --audio=none --video=terminal '"
                                     << (folder / "zeros.avi").string() << "'\n"
                                     << "echo \"exit=$?\"\n"
                                     << "stty -a\n"
                                     << "sleep 60\n";
    const tmux_session terminal(100, 30, {"sh", (folder / "run.sh").string()});
    ASSERT_TRUE(terminal.started());
    // Ctrl-C is a key once the player has the terminal raw.
    ASSERT_TRUE(eventually([&] {
        const int tty = open(terminal.pane_tty().c_str(), O_RDONLY | O_NOCTTY);
        termios settings{};
        const bool raw = tty >= 0 && tcgetattr(tty, &settings) == 0 && !(settings.c_lflag & ISIG);
        if (tty >= 0)
            close(tty);
        return raw && player_pid(terminal) > 0;
    }));

    terminal.send_keys({"C-c"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_GT(player_pid(terminal), 0) << "one Ctrl-C is the program's";
    EXPECT_EQ(terminal.screen().find("exit="), std::string::npos) << terminal.screen();

    terminal.send_keys({"C-c"});
    terminal.send_keys({"C-c"});
    ASSERT_TRUE(
        eventually([&] { return terminal.screen().find("exit=") != std::string::npos; }, 10))
        << terminal.screen();
    const std::string after = terminal.screen();
    EXPECT_NE(after.find("exit=130"), std::string::npos) << after;
    const std::set<std::string> settings = words_of(after);
    for (const char* flag : {"icanon", "echo", "isig"})
        EXPECT_EQ(settings.count(flag), 1u) << flag << " is off:\n" << after;
}

INSTANTIATE_TEST_SUITE_P(
    endings, terminal_view,
    testing::Values(
        ending_case{"escape_at_the_final_wait", ending::escape_at_the_final_wait, 4, "exit=0"},
        ending_case{"ctrl_c_while_playing", ending::ctrl_c_while_playing, 600, "exit=0"},
        // The escape hatch's: the run ends in order, with 128 + the signal's number.
        ending_case{"sigterm_while_playing", ending::signal_while_playing, 600, nullptr, SIGTERM},
        ending_case{"sighup_while_playing", ending::signal_while_playing, 600, nullptr, SIGHUP},
        // The others end the process by their default action, the terminal put back first.
        ending_case{"sigpipe_while_playing", ending::signal_while_playing, 600, nullptr, SIGPIPE},
        ending_case{"sigusr1_while_playing", ending::signal_while_playing, 600, nullptr, SIGUSR1},
        ending_case{"sigalrm_while_playing", ending::signal_while_playing, 600, nullptr, SIGALRM},
        ending_case{"sigquit_while_playing", ending::signal_while_playing, 600, nullptr, SIGQUIT},
        ending_case{"sigxcpu_while_playing", ending::signal_while_playing, 600, nullptr, SIGXCPU},
        ending_case{"real_time_signal_while_playing", ending::signal_while_playing, 600, nullptr,
                    SIGRTMIN}),
    [](const testing::TestParamInfo<ending_case>& info) { return std::string(info.param.name); });

}  // namespace
