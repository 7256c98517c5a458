// Full screen on an X server without a window manager, where nobody but the player makes
// the window cover the screen: the whole picture shows, letter-boxed at 4:3, however full
// screen is reached (--fullscreen, or F11 from a window), and F11 gives the window back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "front_movies.h"
#include "test_files.h"
#include "x_display.h"

namespace {

using steady = std::chrono::steady_clock;

// What one screenshot showed. The last two fields keep their defaults unless the shot has the size
// of the whole screen, so a smaller window can never count as covering it.
struct coverage {
    int width = 0;
    int height = 0;
    bool bars_black = false;  // above and below the 4:3 picture
    double picture_lit = 0;   // the share of the picture's pixels that are not black
};

// Xvfb's screen is 1280 x 1024: a 4:3 picture fills 1280 x 960 of it, 32 rows of bar above
// and below.
coverage look(const rgb_image& shot)
{
    // The size is kept even when the rest is not measured: the wait for the 960 x 720 window and
    // the failure messages use it.
    coverage c{shot.width, shot.height};
    if (shot.width != 1280 || shot.height != 1024)
        return c;
    // (1024 - 960) / 2 = 32, so the upper bar is rows 0 to 31 and the lower one rows 992 to 1023.
    // Two rows of each are sampled at every seventh column, and one pixel that is not black clears
    // the flag.
    c.bars_black = true;
    for (int y : {0, 31, 993, 1023})
        for (int x = 0; x < shot.width; x += 7)
            c.bars_black = c.bars_black && shot.at(x, y) == 0;
    // Every fifth row and column of the picture gives 192 x 256 = 49152 samples, enough to judge
    // the share without reading each pixel.
    int lit = 0, seen = 0;
    for (int y = 32; y < 992; y += 5)
        for (int x = 0; x < 1280; x += 5, ++seen)
            lit += shot.at(x, y) != 0;
    c.picture_lit = static_cast<double>(lit) / seen;
    return c;
}

// Both halves are needed: a wholly black screen has black bars too, and a picture stretched over
// the full height is lit but has no bars. Of the 49152 samples at least 46695 must be lit.
bool covers_the_screen(const coverage& c) { return c.bars_black && c.picture_lit > 0.95; }

// Takes screenshots until one satisfies the condition or 20 seconds have passed. It returns the
// last measurement either way, so the caller has to test the condition again and can report what
// was seen instead. A failed screenshot measures 0 x 0 and is simply tried again.
coverage wait_for(const x_display& display, const std::string& window,
                  const std::filesystem::path& folder,
                  const std::function<bool(const coverage&)>& wanted)
{
    coverage last;
    const auto deadline = steady::now() + std::chrono::seconds(20);
    while (steady::now() < deadline) {
        last = look(screenshot(display, window, folder));
        if (wanted(last))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return last;
}

// One way of reaching full screen; the name also goes into the scratch folder's name and the
// test's name.
struct fullscreen_case {
    const char* name;
    std::vector<std::string> host_options;
    bool by_key;  // reached with F11 from a window, and left again with it
};

class window_fullscreen : public testing::TestWithParam<fullscreen_case> {};

TEST_P(window_fullscreen, shows_the_whole_picture_without_a_window_manager)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!program_available(tool))
            GTEST_SKIP() << tool << " is not installed";
    const fullscreen_case& c = GetParam();
    const x_display display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    const std::map<std::string, std::string> environment{{"DISPLAY", display.name()}};
    const std::filesystem::path folder = scratch_folder(std::string("fullscreen-") + c.name);
    write_bytes(folder / "movie.avi",
                avi_writer::to_bytes(front_movies::picture_movie(160, 120, 4, 15, false).movie));
    std::vector<std::string> argv{TRELUMO_BINARY, "--video=window", "--audio=none"};
    argv.insert(argv.end(), c.host_options.begin(), c.host_options.end());
    argv.push_back((folder / "movie.avi").string());
    background_process player(argv, environment, (folder / "stdout").string(),
                              (folder / "stderr").string());

    // --sync makes xdotool wait until a window of that name exists. The pattern has no end anchor,
    // so a title with more text after the file name matches as well.
    const command_result found = run_command(
        {"xdotool", "search", "--sync", "--name", "^TRELUMO - movie\\.avi"}, environment, 30);
    ASSERT_EQ(found.exit_code, 0) << "no window; the player said: " << read_text(folder / "stderr");
    // The output is one window id per line; the first is taken without its newline, so that it can
    // be passed on as an argument.
    const std::string window = found.output.substr(0, found.output.find('\n'));
    // The size the F11 case has at --scale=3: 3 x 320 by 3 x 240.
    const auto windowed = [](const coverage& seen) {
        return seen.width == 960 && seen.height == 720;
    };
    if (c.by_key) {
        // Seeing the window at its own size first proves that the key, not the start, made it
        // cover the screen.
        ASSERT_TRUE(windowed(wait_for(display, window, folder, windowed)));
        // No window manager hands out the focus here, and xdotool sends a key to whichever window
        // has it, so the focus must be set before the key.
        EXPECT_EQ(run_command({"xdotool", "windowfocus", "--sync", window}, environment).exit_code,
                  0);
        EXPECT_EQ(run_command({"xdotool", "key", "F11"}, environment).exit_code, 0);
    }
    const coverage full = wait_for(display, window, folder, covers_the_screen);
    EXPECT_TRUE(covers_the_screen(full))
        << "the window is " << full.width << " x " << full.height << ", bars black "
        << full.bars_black << ", picture lit " << full.picture_lit;
    // The second F11 must bring back the very size seen before the first.
    if (c.by_key) {
        EXPECT_EQ(run_command({"xdotool", "key", "F11"}, environment).exit_code, 0);
        const coverage back = wait_for(display, window, folder, windowed);
        EXPECT_TRUE(windowed(back)) << "the window is " << back.width << " x " << back.height;
    }
    // Both cases end alike: a key press ends the player, which must exit with 0.
    EXPECT_EQ(run_command({"xdotool", "windowfocus", "--sync", window}, environment).exit_code, 0);
    EXPECT_EQ(run_command({"xdotool", "key", "space"}, environment).exit_code, 0);
    EXPECT_EQ(player.wait(20), std::optional<int>(0)) << read_text(folder / "stderr");
}

// The first case starts in full screen and skips the steps with F11; the second starts as a window
// and takes them.
INSTANTIATE_TEST_SUITE_P(ways, window_fullscreen,
                         testing::Values(fullscreen_case{"asked_for", {"--fullscreen"}, false},
                                         fullscreen_case{"by_f11", {"--scale=3"}, true}),
                         [](const testing::TestParamInfo<fullscreen_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
