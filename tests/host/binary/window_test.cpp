// The real binary in a real window, on an X server of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "front_movies.h"
#include "test_files.h"
#include "x_display.h"

namespace {

using steady = std::chrono::steady_clock;

// A VGA DAC drives 6-bit values at full scale: 63 shows as 255.
uint32_t widened(uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); }

// Empty when the picture is the screen at 960 x 720, each pixel's middle its colour
// through the DAC; otherwise the first difference.
std::string difference(const rgb_image& shot, const front_movies::expected_screen& screen)
{
    if (shot.width != 960 || shot.height != 720)
        return "the window is " + std::to_string(shot.width) + " x " + std::to_string(shot.height);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t index = screen.pixels[y * 320 + x];
            const uint32_t wanted = widened(screen.dac[3 * index]) << 16 |
                                    widened(screen.dac[3 * index + 1]) << 8 |
                                    widened(screen.dac[3 * index + 2]);
            const uint32_t seen = shot.at((2 * x + 1) * 960 / 640, (2 * y + 1) * 720 / 400);
            if (seen != wanted) {
                std::ostringstream text;
                text << "screen pixel " << x << "," << y << " is " << std::hex << seen << ", not "
                     << wanted;
                return text.str();
            }
        }
    return {};
}

TEST(window, shows_the_last_picture_at_the_window_scale_until_a_key_ends_the_program)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!program_available(tool))
            GTEST_SKIP() << tool << " is not installed";
    const x_display display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    const std::map<std::string, std::string> environment{{"DISPLAY", display.name()}};

    const front_movies::built_movie built = front_movies::picture_movie(160, 120, 4, 15, false);
    const std::filesystem::path folder = scratch_folder("window");
    write_bytes(folder / "movie.avi", avi_writer::to_bytes(built.movie));
    background_process player({TRELUMO_BINARY, "--video=window", "--audio=none", "--scale=3",
                               (folder / "movie.avi").string()},
                              environment, (folder / "stdout").string(),
                              (folder / "stderr").string());

    const command_result found = run_command(
        {"xdotool", "search", "--sync", "--name", "^TRELUMO - movie\\.avi"}, environment, 30);
    ASSERT_EQ(found.exit_code, 0) << "no window; the player said: " << read_text(folder / "stderr");
    const std::string window = found.output.substr(0, found.output.find('\n'));

    // The movie lasts a quarter of a second; then the player waits for a key with its last
    // picture on the screen.
    std::string last_difference = "no screenshot";
    const auto deadline = steady::now() + std::chrono::seconds(20);
    while (steady::now() < deadline) {
        last_difference = difference(screenshot(display, window, folder), built.last_screen);
        if (last_difference.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(last_difference, "");
    ASSERT_TRUE(player.running()) << "the player did not wait for a key";
    EXPECT_EQ(run_command({"xdotool", "search", "--sync", "--name",
                           "^TRELUMO - movie\\.avi - press a key$"},
                          environment, 20)
                  .output,
              found.output)
        << "the title does not say that a key is awaited";

    EXPECT_EQ(run_command({"xdotool", "windowfocus", "--sync", window}, environment).exit_code, 0);
    EXPECT_EQ(run_command({"xdotool", "key", "space"}, environment).exit_code, 0);
    EXPECT_EQ(player.wait(20), std::optional<int>(0)) << read_text(folder / "stderr");
    EXPECT_EQ(read_text(folder / "stdout"), " ");
    EXPECT_EQ(read_text(folder / "stderr"), "");
}

// The close button at the final key wait is the key that ends the program; the window goes
// as the screen returns to text mode, and nothing of it may outlive the process. A race
// with the window's destruction showed up about one time in seven, so the close is
// repeated.
TEST(window, the_close_button_at_the_final_wait_ends_cleanly_every_time)
{
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!program_available(tool))
            GTEST_SKIP() << tool << " is not installed";
    const x_display display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    const std::map<std::string, std::string> environment{{"DISPLAY", display.name()}};
    const std::filesystem::path folder = scratch_folder("window-close");
    write_bytes(folder / "movie.avi",
                avi_writer::to_bytes(front_movies::picture_movie(160, 120, 2, 15, false).movie));

    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        background_process player({TRELUMO_BINARY, "--video=window", "--audio=none", "--scale=4",
                                   (folder / "movie.avi").string()},
                                  environment, (folder / "stdout").string(),
                                  (folder / "stderr").string());
        const command_result found = run_command(
            {"xdotool", "search", "--sync", "--name", "^TRELUMO - movie\\.avi"}, environment, 30);
        ASSERT_EQ(found.exit_code, 0)
            << "no window; the player said: " << read_text(folder / "stderr");
        // Two frames of a fifteenth of a second each, then the final wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(250 + 10 * (run % 10)));
        ASSERT_TRUE(press_close_button(display, found.output.substr(0, found.output.find('\n'))));
        ASSERT_EQ(player.wait(20), std::optional<int>(0)) << read_text(folder / "stderr");
        ASSERT_EQ(read_text(folder / "stderr"), "");
        ASSERT_EQ(read_text(folder / "stdout"), " ");
    }
}

}  // namespace
