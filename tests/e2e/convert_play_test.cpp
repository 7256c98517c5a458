// --convert on the files people have, made here by ffmpeg: each plays (exit 0) with a
// picture for every frame of the source at the converted rate, each close to FFmpeg's own
// decode scaled the same way; its sound lasts the movie's length; make_movie convert writes
// the file the player was served (the same recording and report from it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "png_file.h"
#include "terminal_run.h"
#include "test_movies.h"
#include "wav_file.h"

namespace {

using namespace test_movies;
namespace fs = std::filesystem;

constexpr uint8_t silence = 0x80;

struct source_case {
    std::string name;
    std::string file;     // its name, which tells ffmpeg the container
    std::string picture;  // the lavfi testsrc2 size and rate: "320x240:rate=15"
    std::vector<std::string> encoders;
    uint32_t width, height;  // the converted picture
    double fps;              // the converted rate
    uint16_t channels;       // of the converted sound; 0 for none
};

// One second of each (a 60 frames a second source is halved), small enough to keep the
// suite fast.
const std::vector<source_case> sources = {
    {"mpeg4-mp3-avi", "clip.avi", "320x240:rate=15", {}, 320, 200, 15, 1},
    {"h264-aac-mp4",
     "clip.mp4",
     "320x240:rate=15",
     {"-c:v", "libx264", "-c:a", "aac"},
     320,
     200,
     15,
     1},
    {"vp9-opus-webm",
     "clip.webm",
     "320x240:rate=15",
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus"},
     320,
     200,
     15,
     1},
    {"cinepak-pcm8",
     "clip.avi",
     "320x240:rate=12",
     {"-c:v", "cinepak", "-c:a", "pcm_u8"},
     320,
     200,
     12,
     1},
    {"mjpeg-640x480-silent",
     "clip.avi",
     "640x480:rate=10",
     {"-c:v", "mjpeg", "-an"},
     320,
     200,
     10,
     0},
    {"h264-16x9",
     "clip.mp4",
     "640x360:rate=15",
     {"-c:v", "libx264", "-c:a", "aac"},
     320,
     150,
     15,
     1},
    {"pcm16-44k-stereo",
     "clip.avi",
     "320x240:rate=15",
     {"-c:v", "mpeg4", "-c:a", "pcm_s16le", "-ar", "44100", "-ac", "2"},
     320,
     200,
     15,
     2},
    {"ima-adpcm",
     "clip.avi",
     "320x240:rate=15",
     {"-c:v", "mpeg4", "-c:a", "adpcm_ima_wav"},
     320,
     200,
     15,
     1},
    {"h264-60fps", "clip.mp4", "160x120:rate=60", {"-c:v", "libx264", "-an"}, 320, 200, 30, 0},
};

// The lowest PSNR a shown frame may have against FFmpeg's decode scaled the same way, in
// dB: the lowest frame of each case measured 35.8 to 38.3 dB, and 31.6 for the 160 x 120
// source scaled up; a frame shown one step off (the next testsrc2 picture) measures under 19.
constexpr double psnr_floor = 30;

player_run ffmpeg(std::vector<std::string> arguments)
{
    player_options options;
    options.arguments = {"-hide_banner", "-loglevel", "error", "-y"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.timeout_seconds = 120;
    return run_program("ffmpeg", options);
}

player_run record(const fs::path& folder, std::vector<std::string> arguments)
{
    player_options options;
    options.arguments = {"--record=" + folder.string(), "--keys=enter@100000"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.unset_environment = {"BLASTER"};
    options.timeout_seconds = 120;
    return run_player(options);
}

std::vector<fs::path> recorded_screens(const fs::path& folder)
{
    std::ifstream rows(folder / "screens.tsv");
    std::string line;
    std::getline(rows, line);
    std::vector<fs::path> screens;
    while (std::getline(rows, line))
        screens.push_back(folder / line.substr(line.rfind('\t') + 1));
    return screens;
}

// PSNR over RGB of the picture centred on a recorded screen against an RGB frame.
double psnr(const indexed_png& screen, const uint8_t* rgb, uint32_t width, uint32_t height)
{
    const uint32_t left = (320 - width) / 2, top = (200 - height) / 2;
    double squares = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto& shown = screen.palette[screen.pixels[(top + y) * 320 + left + x]];
            for (int c = 0; c < 3; ++c) {
                const double d = double(shown[c]) - rgb[3 * (y * width + x) + c];
                squares += d * d;
            }
        }
    const double mean = squares / (3.0 * width * height);
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// Bytes from the first sample that is not silence to the last.
size_t sounding_bytes(const std::vector<uint8_t>& wave)
{
    const auto first =
        std::find_if(wave.begin(), wave.end(), [](uint8_t b) { return b != silence; });
    const auto last =
        std::find_if(wave.rbegin(), wave.rend(), [](uint8_t b) { return b != silence; });
    return first == wave.end() ? 0 : size_t(last.base() - first);
}

TEST(convert, the_files_people_have_play_with_every_frame_and_their_sound)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    for (const source_case& c : sources) {
        SCOPED_TRACE(c.name);
        const fs::path folder = scratch_folder("convert-" + c.name);
        const fs::path movie = folder / c.file;
        std::vector<std::string> make = {
            "-f", "lavfi", "-i", "testsrc2=size=" + c.picture,
            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
            "-t", "1"};
        make.insert(make.end(), c.encoders.begin(), c.encoders.end());
        make.push_back(movie.string());
        ASSERT_EQ(ffmpeg(make).exit_code, 0);

        const player_run played = record(folder / "converted", {"--convert", movie.string()});
        ASSERT_EQ(played.exit_code, 0) << played.standard_error;
        EXPECT_EQ(played.standard_error, "");

        // FFmpeg's decode at the converted rate, scaled as the conversion scales.
        const std::string size = std::to_string(c.width) + ":" + std::to_string(c.height);
        std::ostringstream rate;
        rate << c.fps;
        ASSERT_EQ(
            ffmpeg({"-i", movie.string(), "-an", "-vf",
                    "fps=" + rate.str() + ",scale=" + size + ":flags=bicubic,format=bgra", "-f",
                    "rawvideo", "-pix_fmt", "rgb24", (folder / "reference.rgb").string()})
                .exit_code,
            0);
        const std::vector<uint8_t> reference = read_bytes(folder / "reference.rgb");
        const size_t frame_bytes = size_t(3) * c.width * c.height;
        const size_t frames = reference.size() / frame_bytes;
        ASSERT_GE(frames, size_t(c.fps) - 1);
        // The screen changes for each frame that differs from the one before; the first
        // screen is the one mode 13h cleared.
        std::vector<size_t> distinct = {0};
        for (size_t k = 1; k < frames; ++k)
            if (!std::equal(reference.begin() + long(k * frame_bytes),
                            reference.begin() + long((k + 1) * frame_bytes),
                            reference.begin() + long((k - 1) * frame_bytes)))
                distinct.push_back(k);
        const std::vector<fs::path> screens = recorded_screens(folder / "converted");
        // The screens as they looked, each change of picture once (a capture may repeat the
        // picture when only what it cannot show changed).
        std::vector<indexed_png> shown;
        for (const fs::path& screen : screens) {
            indexed_png picture = read_indexed_png(screen);
            if (shown.empty() || picture.pixels != shown.back().pixels ||
                picture.palette != shown.back().palette)
                shown.push_back(std::move(picture));
        }
        ASSERT_EQ(shown.size(), distinct.size() + 1);
        double lowest = 99;
        for (size_t i = 0; i < distinct.size(); ++i)
            lowest =
                std::min(lowest, psnr(shown[i + 1], reference.data() + distinct[i] * frame_bytes,
                                      c.width, c.height));
        EXPECT_GT(lowest, psnr_floor);

        const fs::path played_sound = folder / "converted" / "audio.wav";
        if (c.channels == 0) {
            EXPECT_FALSE(fs::exists(played_sound));
        } else {
            const wave_file wave = read_wave(played_sound);
            EXPECT_EQ(wave.channels, c.channels);
            // The card's rate is 22050 Hz as its time constant comes nearest.
            EXPECT_NEAR(wave.rate, 22050, 700);
            const double sounding = double(sounding_bytes(wave.data)) / (22050.0 * c.channels);
            EXPECT_NEAR(sounding, double(frames) / c.fps, 1 / c.fps);
        }

        // make_movie convert writes what the player was served: the same report, and the
        // same recording from the file as from the conversion.
        const fs::path written = folder / "converted.avi";
        player_options convert;
        convert.arguments = {"convert", movie.string(), written.string()};
        convert.timeout_seconds = 120;
        ASSERT_EQ(run_program(MAKE_MOVIE_BINARY, convert).exit_code, 0);
        EXPECT_EQ(run_headless({"--convert", movie.string(), "-info"}).standard_output,
                  run_headless({written.string(), "-info"}).standard_output);
        ASSERT_EQ(record(folder / "from-the-file", {written.string()}).exit_code, 0);
        const std::vector<fs::path> from_file = recorded_screens(folder / "from-the-file");
        ASSERT_EQ(from_file.size(), screens.size());
        for (size_t i = 0; i < screens.size(); ++i)
            EXPECT_EQ(read_bytes(screens[i]), read_bytes(from_file[i])) << screens[i];
        if (c.channels != 0) {
            EXPECT_EQ(read_bytes(played_sound), read_bytes(folder / "from-the-file" / "audio.wav"));
        }
    }
}

// The files of a new user's first tries: played as they are, each ends with the host's one
// line naming the command that plays it, and that command plays it to its end.
TEST(convert, the_hint_after_a_file_that_does_not_play_names_the_command_that_does)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    struct hint_case {
        std::string file;
        std::vector<std::string> encoders;
        std::string picture;  // testsrc2's size
        std::string reason;   // the hint's text between the movie's name and the command
        std::string option;
    };
    const hint_case cases[] = {
        {"default.avi",
         {},
         "320x200",
         " holds an INFO list, which the player does not read",
         "--convert"},
        {"vga.avi",
         {},
         "640x480",
         " has a picture of 640x480, larger than the 320 x 200 screen",
         "--convert"},
        {"cd-rom.avi",
         {"-c:v", "cinepak"},
         "320x240",
         " has a picture of 320x240, larger than the 320 x 200 screen",
         "--convert"},
        {"adpcm.avi",
         {"-c:v", "msvideo1", "-c:a", "adpcm_ima_wav"},
         "320x200",
         " holds an INFO list, which the player does not read",
         "--convert"},
        {"pcm.avi",
         {"-c:v", "msvideo1", "-c:a", "pcm_u8"},
         "320x200",
         " holds an INFO list, which the player does not read",
         "--rewrap"},
        {"today.mp4", {}, "320x240", " is not an AVI file", "--convert"},
        {"today.mkv", {}, "320x240", " is not an AVI file", "--convert"},
    };
    for (const hint_case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path movie = scratch_folder("convert-hint") / c.file;
        std::vector<std::string> make = {
            "-f", "lavfi", "-i", "testsrc2=size=" + c.picture + ":rate=10",
            "-f", "lavfi", "-i", "sine=sample_rate=22050",
            "-t", "0.5"};
        make.insert(make.end(), c.encoders.begin(), c.encoders.end());
        make.push_back(movie.string());
        ASSERT_EQ(ffmpeg(make).exit_code, 0);
        const player_run as_it_is = run_headless({"--keys=enter", movie.string(), "-fast"});
        EXPECT_EQ(as_it_is.exit_code, 5);
        EXPECT_EQ(as_it_is.standard_error, "trelumo: '" + movie.string() + "'" + c.reason +
                                               "; play it with: trelumo " + c.option + " " +
                                               movie.string() + "\n");
        const player_run named = run_headless({"--keys=enter", c.option, movie.string(), "-fast"});
        EXPECT_EQ(named.exit_code, 0);
        EXPECT_EQ(named.standard_error, "");
    }
}

// make_movie convert on a terminal keeps one line of progress, rewritten in place, and ends
// it once the movie is written; to a pipe it writes none.
TEST(convert, make_movie_shows_its_progress_on_a_terminal_and_ends_the_line)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path folder = scratch_folder("convert-progress");
    const fs::path clip = folder / "clip.avi";
    ASSERT_EQ(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15", "-f", "lavfi", "-i",
                      "sine=sample_rate=22050", "-t", "2", clip.string()})
                  .exit_code,
              0);
    const fs::path out = folder / "clip-converted.avi";
    const terminal_run shown =
        run_on_a_terminal({MAKE_MOVIE_BINARY, "convert", clip.string(), out.string()});
    ASSERT_EQ(shown.exit_code, 0) << shown.output;
    const std::string wrote = "wrote " + out.string() + ": ";
    const size_t first = shown.output.find("\rframes ");
    const size_t written = shown.output.find(wrote);
    ASSERT_NE(first, std::string::npos) << shown.output;
    ASSERT_NE(written, std::string::npos) << shown.output;
    EXPECT_LT(first, written);
    const std::string frames =
        std::to_string(std::stoul(shown.output.substr(written + wrote.size())));
    // Every update returns to the line's start; only the last, of every frame, ends it.
    const std::string updates = shown.output.substr(first, written - first);
    const size_t last = updates.rfind("\rframes ");
    EXPECT_EQ(updates.find('\n'), updates.size() - 1) << updates;
    const std::string every_frame = "\rframes " + frames + "/" + frames + ", ";
    EXPECT_EQ(updates.compare(last, every_frame.size(), every_frame), 0) << updates;
    EXPECT_EQ(updates.substr(updates.size() - 17), " frames a second\n") << updates;

    player_options piped;
    piped.arguments = {"convert", clip.string(), out.string()};
    const player_run quiet = run_program(MAKE_MOVIE_BINARY, piped);
    EXPECT_EQ(quiet.exit_code, 0);
    EXPECT_EQ(quiet.standard_error, "");
    EXPECT_EQ(quiet.standard_output.find(wrote), 0u) << quiet.standard_output;
}

}  // namespace
