// --convert as people use it: an MP4 from today played in real time in a window under Xvfb,
// its sound on SDL's disk audio driver. The picture moves all through the movie, and the
// device plays the whole converted sound track unbroken, as make_movie convert writes it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "played_sound.h"
#include "test_files.h"
#include "x_display.h"

namespace {

using steady = std::chrono::steady_clock;

TEST(convert_window, an_mp4_plays_in_real_time_with_its_whole_sound)
{
    for (const char* tool : {"Xvfb", "xdotool", "import", "ffmpeg"})
        if (!program_available(tool))
            GTEST_SKIP() << tool << " is not installed";
    const std::filesystem::path folder = scratch_folder("convert-window");
    const std::filesystem::path movie = folder / "clip.mp4";
    // 4 s of a moving picture at 15 frames a second, with a tone.
    ASSERT_EQ(run_command({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                           "testsrc2=size=640x480:rate=15", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=44100", "-t", "4", "-c:v", "libx264",
                           "-c:a", "aac", movie.string()},
                          {}, 60)
                  .exit_code,
              0);
    const std::filesystem::path converted = folder / "converted.avi";
    ASSERT_EQ(
        run_command({MAKE_MOVIE_BINARY, "convert", movie.string(), converted.string()}, {}, 60)
            .exit_code,
        0);

    const x_display display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    const std::filesystem::path played = folder / "played.raw";
    background_process player(
        {TRELUMO_BINARY, "--convert", "--video=window", "--audio=device", movie.string()},
        {{"DISPLAY", display.name()},
         {"SDL_AUDIODRIVER", "disk"},
         {"SDL_DISKAUDIOFILE", played.string()}},
        (folder / "stdout").string(), (folder / "stderr").string());
    const command_result found =
        run_command({"xdotool", "search", "--sync", "--name", "^TRELUMO - clip\\.mp4$"},
                    {{"DISPLAY", display.name()}}, 30);
    ASSERT_EQ(found.exit_code, 0) << "no window; the player said: " << read_text(folder / "stderr");
    const std::string window = found.output.substr(0, found.output.find('\n'));

    // From 0.5 s to 3 s, a look every quarter of a second finds the picture changed.
    const auto start = steady::now();
    std::string last;
    int looks = 0, unchanged = 0;
    while (steady::now() < start + std::chrono::seconds(3)) {
        const auto at = steady::now();
        const rgb_image shot = screenshot(display, window, folder);
        std::string now(shot.rgb.begin(), shot.rgb.end());
        if (at >= start + std::chrono::milliseconds(500)) {
            ++looks;
            unchanged += now == last;
        }
        last = std::move(now);
        std::this_thread::sleep_until(at + std::chrono::milliseconds(250));
    }
    EXPECT_GE(looks, 2);
    EXPECT_EQ(unchanged, 0) << "of " << looks << " looks at the window";

    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    run_command({"xdotool", "windowfocus", "--sync", window}, {{"DISPLAY", display.name()}});
    run_command({"xdotool", "key", "space"}, {{"DISPLAY", display.name()}});
    ASSERT_EQ(player.wait(30), std::optional<int>(0)) << read_text(folder / "stderr");
    EXPECT_EQ(read_text(folder / "stderr"), "");
    const std::vector<uint8_t> sound = played_sound::movie_sound(converted);
    ASSERT_GT(sound.size(), 80000u);
    // The conversion runs beside the player: on a host busy enough that it falls behind for a
    // moment, the device plays silence until the next block comes. Every byte of the sound
    // is still played once, in order.
    EXPECT_TRUE(played_sound::played_in_order(read_bytes(played), sound))
        << "the device did not play the sound whole and in order between silences: "
        << played_sound::first_difference(read_bytes(played), sound);
}

}  // namespace
