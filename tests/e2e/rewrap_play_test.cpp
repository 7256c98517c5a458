// --rewrap on the files ffmpeg writes: without it the program stops at the INFO list and
// the host says what plays such a file; with it the movie plays as make_movie rewrap's
// file of it does, picture for picture, and paced with sound the card plays exactly its PCM.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "test_movies.h"
#include "wav_file.h"

namespace {

using namespace test_movies;
namespace fs = std::filesystem;

constexpr uint8_t silence = 0x80;

std::vector<std::vector<uint8_t>> recorded_pictures(const fs::path& folder)
{
    std::ifstream rows(folder / "screens.tsv");
    std::string line;
    std::getline(rows, line);
    std::vector<std::vector<uint8_t>> pictures;
    while (std::getline(rows, line))
        pictures.push_back(read_bytes(folder / line.substr(line.rfind('\t') + 1)));
    return pictures;
}

player_run record(const fs::path& folder, std::vector<std::string> arguments)
{
    player_options options;
    options.arguments = {"--record=" + folder.string(), "--keys=enter@100000"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.unset_environment = {"BLASTER"};
    return run_player(options);
}

// Whether `wave` is silence, then `sound`, then silence (the sound may begin with silence).
bool holds_between_silences(const std::vector<uint8_t>& wave, const std::vector<uint8_t>& sound)
{
    for (size_t start = 0; start + sound.size() <= wave.size(); ++start) {
        if (std::equal(sound.begin(), sound.end(), wave.begin() + long(start)) &&
            std::all_of(wave.begin() + long(start + sound.size()), wave.end(),
                        [](uint8_t b) { return b == silence; }))
            return true;
        if (wave[start] != silence)
            return false;
    }
    return false;
}

TEST(rewrap, ffmpeg_files_play_as_their_rewrapped_copy_and_the_card_plays_their_pcm)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::vector<std::vector<std::string>> encoders = {
        {"-c:v", "msvideo1"},
        {"-c:v", "rawvideo", "-pix_fmt", "pal8"},
        {"-c:v", "rawvideo", "-pix_fmt", "rgb555le"},
        {"-c:v", "rawvideo", "-pix_fmt", "bgr24"},
    };
    int number = 0;
    for (const auto& encoder : encoders) {
        SCOPED_TRACE(encoder[1] + (encoder.size() > 2 ? " " + encoder[3] : ""));
        const fs::path folder = scratch_folder("rewrap-play-" + std::to_string(number++));
        const fs::path movie = folder / "ffmpeg.avi";
        player_options make;
        make.arguments = {
            "-hide_banner", "-loglevel", "error", "-y",
            "-f",           "lavfi",     "-i",    "testsrc=size=96x64:rate=10",
            "-f",           "lavfi",     "-i",    "sine=frequency=440:sample_rate=11025",
            "-t",           "1.5"};
        make.arguments.insert(make.arguments.end(), encoder.begin(), encoder.end());
        make.arguments.insert(make.arguments.end(), {"-c:a", "pcm_u8", movie.string()});
        ASSERT_EQ(run_program("ffmpeg", make).exit_code, 0);
        player_options decode;
        decode.arguments = {"-hide_banner", "-loglevel", "error",
                            "-y",           "-i",        movie.string(),
                            "-f",           "u8",        (folder / "pcm.raw").string()};
        ASSERT_EQ(run_program("ffmpeg", decode).exit_code, 0);
        const std::vector<uint8_t> pcm = read_bytes(folder / "pcm.raw");
        ASSERT_GT(pcm.size(), 10000u);

        const player_run as_it_is = run_headless({"--keys=enter", movie.string(), "-fast"});
        EXPECT_EQ(as_it_is.standard_output, "read_LIST failed ...");
        EXPECT_EQ(as_it_is.standard_error,
                  "trelumo: '" + movie.string() +
                      "' holds an INFO list, which the player does not read; "
                      "play it with: trelumo --rewrap " +
                      movie.string() + "\n");
        EXPECT_EQ(as_it_is.exit_code, 5);

        const fs::path copy = folder / "rewrapped.avi";
        player_options rewrap;
        rewrap.arguments = {"rewrap", movie.string(), copy.string()};
        ASSERT_EQ(run_program(MAKE_MOVIE_BINARY, rewrap).exit_code, 0);
        // -info reports the copy the player reads.
        const player_run report = run_headless({"--rewrap", movie.string(), "-info"});
        EXPECT_EQ(report.standard_output, run_headless({copy.string(), "-info"}).standard_output);
        EXPECT_EQ(report.exit_code, 0);
        const player_run on_the_fly =
            record(folder / "on-the-fly", {"--rewrap", movie.string(), "-fast"});
        const player_run from_the_copy = record(folder / "from-the-copy", {copy.string(), "-fast"});
        EXPECT_EQ(on_the_fly.exit_code, 0) << on_the_fly.standard_error;
        EXPECT_EQ(on_the_fly.standard_error, "");
        EXPECT_EQ(from_the_copy.exit_code, 0);
        const auto pictures = recorded_pictures(folder / "on-the-fly");
        EXPECT_GT(pictures.size(), 10u);
        EXPECT_TRUE(pictures == recorded_pictures(folder / "from-the-copy"));

        const player_run paced = record(folder / "paced", {"--rewrap", movie.string()});
        EXPECT_EQ(paced.exit_code, 0) << paced.standard_error;
        const wave_file wave = read_wave(folder / "paced" / "audio.wav");
        EXPECT_TRUE(holds_between_silences(wave.data, pcm))
            << wave.data.size() << " bytes recorded";
    }
}

}  // namespace
