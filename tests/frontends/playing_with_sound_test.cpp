// The demo as people play it: in real time, its sound on an audio device (SDL's disk
// driver, which plays at a real device's pace and keeps what it played), its picture in a
// window under Xvfb or in a terminal under tmux. The picture moves all through the movie,
// and the device plays the whole sound track unbroken.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "child_process.h"
#include "riff_test_reader.h"
#include "test_files.h"
#include "tmux_session.h"
#include "x_display.h"

namespace {

using steady = std::chrono::steady_clock;

std::vector<uint8_t> file_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void collect_sound(const riff_test::parsed_chunk& list, std::vector<uint8_t>& out)
{
    for (const riff_test::parsed_chunk& c : list.children) {
        if (c.is_list())
            collect_sound(c, out);
        else if (c.id.size() == 4 && c.id.compare(2, 2, "wb") == 0)
            out.insert(out.end(), c.body.begin(), c.body.end());
    }
}

// The demo's 'wb' bytes in file order.
std::vector<uint8_t> demo_sound()
{
    std::vector<uint8_t> sound;
    collect_sound(riff_test::parse(file_bytes(DEMO_MOVIE)).root, sound);
    return sound;
}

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
    const std::vector<uint8_t> sound = demo_sound();
    const std::vector<uint8_t> played = file_bytes(played_file);
    ASSERT_GT(sound.size(), 1000u);
    // The track's first bytes may be 80h, the silence, so it is found by a piece of its middle.
    const auto piece = sound.begin() + long(sound.size() / 2);
    const auto found = std::search(played.begin(), played.end(), piece, piece + 1000);
    ASSERT_NE(found, played.end()) << "the device did not play the middle of the sound";
    const long start = (found - played.begin()) - long(sound.size() / 2);
    ASSERT_GE(start, 0);
    ASSERT_LE(size_t(start) + sound.size(), played.size());
    const auto differ = std::mismatch(sound.begin(), sound.end(), played.begin() + start);
    EXPECT_TRUE(differ.first == sound.end())
        << "the device's output differs from the sound at byte " << (differ.first - sound.begin()) << " of "
        << sound.size();
    EXPECT_TRUE(std::all_of(played.begin(), played.begin() + start, [](uint8_t b) { return b == 0x80; }));
}

std::map<std::string, std::string> disk_audio(const std::filesystem::path& played_file)
{
    return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played_file.string()}};
}

TEST(playing_with_sound, in_a_window_the_picture_moves_all_through_and_the_sound_is_whole)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!tool_exists(tool))
            GTEST_SKIP() << tool << " is not installed";
    const x_display display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    const std::filesystem::path folder = scratch_folder("window-with-sound");
    std::map<std::string, std::string> environment = disk_audio(folder / "played.raw");
    environment["DISPLAY"] = display.name();
    background_process player({TRELUMO_BINARY, "--video=window", "--audio=device", "--scale=2", DEMO_MOVIE},
                              environment, (folder / "stdout").string(), (folder / "stderr").string());
    const command_result found =
        run_command({"xdotool", "search", "--sync", "--name", "^TRELUMO - demo\\.avi$"}, {{"DISPLAY", display.name()}}, 30);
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

TEST(playing_with_sound, in_a_terminal_the_picture_moves_all_through_and_the_sound_is_whole)
{
    if (!tool_exists("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    const std::filesystem::path folder = scratch_folder("terminal-with-sound");
    const std::filesystem::path played_file = folder / "played.raw";
    std::ofstream(folder / "run.sh") << "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" << played_file.string() << "' '"
                                     << TRELUMO_BINARY << "' --video=terminal --audio=device '" << DEMO_MOVIE
                                     << "'\necho \"exit=$?\"\nsleep 60\n";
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
    terminal.send_keys({"Enter"});
    const auto ended = steady::now() + std::chrono::seconds(20);
    while (terminal.screen().find("exit=") == std::string::npos && steady::now() < ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(terminal.screen().find("exit=0"), std::string::npos) << terminal.screen();
    expect_the_whole_sound(played_file);
}

}  // namespace
