// The demo as people play it: in real time, its sound on an audio device (SDL's disk
// driver, which plays at a real device's pace and keeps what it played), its picture in a
// window under Xvfb or in a terminal under tmux. The picture moves all through the movie,
// and the device plays the whole sound track unbroken.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "child_process.h"
#include "played_sound.h"
#include "test_files.h"
#include "tmux_session.h"
#include "x_display.h"

namespace {

using steady = std::chrono::steady_clock;

// The demo lasts 6 s. From 1 s to 5 s after its picture first shows, a look at the screen
// every quarter of a second (or as often as looking allows) must find it changed since the
// last look: the pattern moves in every frame, at 15 frames a second.
struct looks {
    int taken = 0;
    int unchanged = 0;
};

looks watch_the_middle(const std::function<std::string()>& look)
{
    looks seen;
    const auto start = steady::now();
    std::string last;
    while (steady::now() < start + std::chrono::seconds(5)) {
        const auto at = steady::now();
        std::string now = look();
        if (at >= start + std::chrono::seconds(1)) {
            ++seen.taken;
            seen.unchanged += now == last;
        }
        last = std::move(now);
        std::this_thread::sleep_until(at + std::chrono::milliseconds(250));
    }
    return seen;
}

// The device's output holds the sound whole: silence, every byte in order, silence.
void expect_the_whole_sound(const std::filesystem::path& played_file)
{
    const std::vector<uint8_t> sound = played_sound::movie_sound(DEMO_MOVIE);
    const std::vector<uint8_t> played = read_bytes(played_file);
    ASSERT_GT(sound.size(), 1000u);
    EXPECT_NE(played_sound::sound_start(played, sound), std::string::npos)
        << "the device did not play silence, the sound, silence: "
        << played_sound::first_difference(played, sound);
}

std::map<std::string, std::string> disk_audio(const std::filesystem::path& played_file)
{
    return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played_file.string()}};
}

TEST(playing_with_sound, in_a_window_the_picture_moves_all_through_and_the_sound_is_whole)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!program_available(tool))
            GTEST_SKIP() << tool << " is not installed";
    const x_display display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    const std::filesystem::path folder = scratch_folder("window-with-sound");
    std::map<std::string, std::string> environment = disk_audio(folder / "played.raw");
    environment["DISPLAY"] = display.name();
    background_process player(
        {TRELUMO_BINARY, "--video=window", "--audio=device", "--scale=2", DEMO_MOVIE}, environment,
        (folder / "stdout").string(), (folder / "stderr").string());
    const command_result found =
        run_command({"xdotool", "search", "--sync", "--name", "^TRELUMO - demo\\.avi"},
                    {{"DISPLAY", display.name()}}, 30);
    ASSERT_EQ(found.exit_code, 0) << "no window; the player said: " << read_text(folder / "stderr");
    const std::string window = found.output.substr(0, found.output.find('\n'));

    const looks seen = watch_the_middle([&] {
        const rgb_image shot = screenshot(display, window, folder);
        return std::string(shot.rgb.begin(), shot.rgb.end());
    });
    EXPECT_GE(seen.taken, 2);
    EXPECT_EQ(seen.unchanged, 0) << "of " << seen.taken << " looks at the window";

    // The last picture waits for a key once the movie is over.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    run_command({"xdotool", "windowfocus", "--sync", window}, {{"DISPLAY", display.name()}});
    run_command({"xdotool", "key", "space"}, {{"DISPLAY", display.name()}});
    ASSERT_EQ(player.wait(30), std::optional<int>(0)) << read_text(folder / "stderr");
    expect_the_whole_sound(folder / "played.raw");
}

// Runs `command` (the player with the terminal view, its sound on SDL's disk device into
// `played_file`) in tmux and plays it as a person at the terminal would: the picture moves
// all through, the last one waits for a key, Enter ends it, and the sound was whole.
void play_in_a_terminal(const std::filesystem::path& folder, const std::string& command,
                        const std::filesystem::path& played_file)
{
    std::ofstream(folder / "run.sh")
        << "export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" << played_file.string() << "'\n"
        << command << "\necho \"exit=$?\"\nsleep 60\n";
    const tmux_session terminal(100, 30, {"sh", (folder / "run.sh").string()});
    ASSERT_TRUE(terminal.started());
    const auto deadline = steady::now() + std::chrono::seconds(20);
    while (!terminal.alternate_screen() && steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(terminal.alternate_screen()) << terminal.screen();

    const looks seen = watch_the_middle([&] { return terminal.screen_with_colours(); });
    EXPECT_GE(seen.taken, 2);
    EXPECT_EQ(seen.unchanged, 0) << "of " << seen.taken << " looks at the terminal";

    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(terminal.alternate_screen()) << "the last picture waits for a key";
    terminal.send_keys({"Enter"});
    const auto ended = steady::now() + std::chrono::seconds(20);
    while (terminal.screen().find("exit=") == std::string::npos && steady::now() < ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(terminal.screen().find("exit=0"), std::string::npos) << terminal.screen();
    expect_the_whole_sound(played_file);
}

TEST(playing_with_sound, in_a_terminal_the_picture_moves_all_through_and_the_sound_is_whole)
{
    if (!program_available("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    const std::filesystem::path folder = scratch_folder("terminal-with-sound");
    play_in_a_terminal(folder,
                       std::string("'") + TRELUMO_BINARY + "' --video=terminal --audio=device '" +
                           DEMO_MOVIE + "'",
                       folder / "played.raw");
}

// The demo with its sound chunks numbered "00wb" (as some writers number a movie's only
// track), piped into the player, as `cat movie | trelumo /dev/stdin` plays it: the bytes of
// the movie are never taken for keys, every 'wb' chunk is the sound, and the key that ends
// the final wait comes from the terminal the player runs in.
TEST(playing_with_sound, a_piped_movie_whose_track_is_numbered_00_plays_whole_in_a_terminal)
{
    if (!program_available("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    const std::filesystem::path folder = scratch_folder("piped-with-sound");
    std::vector<uint8_t> movie = read_bytes(DEMO_MOVIE);
    std::function<void(const riff_test::parsed_chunk&)> renumber =
        [&](const riff_test::parsed_chunk& list) {
            for (const riff_test::parsed_chunk& c : list.children) {
                if (c.is_list())
                    renumber(c);
                else if (c.id == "01wb")
                    movie[c.offset + 1] = '0';
            }
        };
    renumber(riff_test::parse(movie).root);
    write_bytes(folder / "movie.avi", movie);
    play_in_a_terminal(folder,
                       "cat '" + (folder / "movie.avi").string() + "' | '" + TRELUMO_BINARY +
                           "' --video=terminal --audio=device /dev/stdin",
                       folder / "played.raw");
}

}  // namespace
