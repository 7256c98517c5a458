// Paced playback with sound, recorded as a script records it: every frame reaches the screen
// in its turn, as it does with -fast, and audio.wav holds the movie's sound unbroken: the
// card's silence before it starts, then every byte of the 'wb' chunks in file order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "avi_writer/sound.h"
#include "played_sound.h"
#include "test_movies.h"
#include "wav_file.h"

namespace {

using namespace test_movies;
namespace fs = std::filesystem;
namespace mm = avi_writer;

using played_sound::movie_sound;

// The recorded screens in capture order, a run of equal ones counted once.
std::vector<std::vector<uint8_t>> distinct_pictures(const fs::path& folder)
{
    std::ifstream rows(folder / "screens.tsv");
    std::string line;
    std::getline(rows, line);
    std::vector<std::vector<uint8_t>> pictures;
    while (std::getline(rows, line)) {
        const std::string file = line.substr(line.rfind('\t') + 1);
        std::vector<uint8_t> picture = read_bytes(folder / file);
        if (pictures.empty() || pictures.back() != picture)
            pictures.push_back(std::move(picture));
    }
    return pictures;
}

struct recording {
    player_run run;
    fs::path folder;
};

recording record(const fs::path& movie, const std::string& name,
                 std::vector<std::string> movie_options = {})
{
    recording r{{}, scratch_folder(name)};
    player_options options;
    options.arguments = {"--record=" + r.folder.string(), "--keys=enter@100000", movie.string()};
    options.arguments.insert(options.arguments.end(), movie_options.begin(), movie_options.end());
    options.unset_environment = {"BLASTER"};
    r.run = run_player(options);
    return r;
}

// Plays `movie` paced with its sound and with -fast, both recorded, and checks the two.
void expect_every_frame_with_unbroken_sound(const fs::path& movie, const std::string& name)
{
    SCOPED_TRACE(name);
    const recording paced = record(movie, name + "-paced");
    const recording fast = record(movie, name + "-fast", {"-fast"});
    ASSERT_EQ(paced.run.exit_code, 0) << paced.run.standard_output << paced.run.standard_error;
    ASSERT_EQ(fast.run.exit_code, 0) << fast.run.standard_output << fast.run.standard_error;

    const auto every_frame = distinct_pictures(fast.folder);
    const auto shown = distinct_pictures(paced.folder);
    EXPECT_GT(every_frame.size(), 2u);
    EXPECT_EQ(shown.size(), every_frame.size()) << "pictures shown with sound against -fast";
    EXPECT_TRUE(shown == every_frame) << "the paced run shows other pictures than -fast";

    const std::vector<uint8_t> sound = movie_sound(movie);
    ASSERT_FALSE(sound.empty());
    ASSERT_TRUE(fs::exists(paced.folder / "audio.wav"));
    const wave_file wave = read_wave(paced.folder / "audio.wav");
    EXPECT_NE(played_sound::sound_start(wave.data, sound), std::string::npos)
        << "audio.wav is not silence, the movie's sound, silence: "
        << played_sound::first_difference(wave.data, sound);
    const auto machine = read_key_values(paced.folder / "machine.txt");
    EXPECT_EQ(machine.at("audio_bytes"), std::to_string(sound.size()));
    // At 22 kHz stereo a byte lasts 23 us, about what the handler's twenty-odd port accesses
    // take, so a block may start a microsecond after the last byte ran out: the card counts
    // an idle start, which no listener can hear and audio.wav does not show.
}

player_run make_movie_command(std::vector<std::string> arguments)
{
    player_options options;
    options.arguments = std::move(arguments);
    return run_program(MAKE_MOVIE_BINARY, options);
}

TEST(sound_and_picture, the_demo_plays_every_frame_with_its_whole_sound)
{
    expect_every_frame_with_unbroken_sound(DEMO_MOVIE, "demo");
}

class made_movies : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(made_movies, play_every_frame_with_their_whole_sound)
{
    struct sound_case {
        const char* rate;
        const char* channels;
    };
    for (const sound_case& s : {sound_case{"11025", "1"}, sound_case{"22050", "1"},
                                sound_case{"11025", "2"}, sound_case{"22050", "2"}}) {
        const std::string name = GetParam()[0].substr(8) + "-" + s.rate + "-" + s.channels;
        const fs::path movie = scratch_folder(name) / "movie.avi";
        std::vector<std::string> arguments = {"pattern",
                                              "--frames=30",
                                              "--width=96",
                                              "--height=64",
                                              "--sound=tones",
                                              std::string("--sound-rate=") + s.rate,
                                              std::string("--sound-channels=") + s.channels};
        arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
        arguments.push_back(movie.string());
        const player_run made = make_movie_command(arguments);
        ASSERT_EQ(made.exit_code, 0) << made.standard_error;
        expect_every_frame_with_unbroken_sound(movie, name);
    }
}

INSTANTIATE_TEST_SUITE_P(codecs, made_movies,
                         testing::Values(std::vector<std::string>{"--codec=dib", "--depth=8"},
                                         std::vector<std::string>{"--codec=dib", "--depth=16"},
                                         std::vector<std::string>{"--codec=dib", "--depth=24"},
                                         std::vector<std::string>{"--codec=msvc", "--depth=8",
                                                                  "--palette-change=10"},
                                         std::vector<std::string>{"--codec=msvc", "--depth=16"},
                                         std::vector<std::string>{"--codec=rle"},
                                         std::vector<std::string>{"--codec=yvu9"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             std::string name;
                             for (const std::string& option : info.param)
                                 for (char c : option.substr(option.find('=') + 1))
                                     if (std::isalnum(static_cast<unsigned char>(c)))
                                         name += c;
                             return name;
                         });

// Fifteen seconds at 8 frames a second with 22 kHz sound in chunks of 2756 bytes, seven of
// them ahead of the picture, as a period file of this kind holds them: a block end every
// 0.9 s, each a chance for the sound to break.
TEST(sound_and_picture, a_fifteen_second_movie_in_a_period_files_layout_plays_whole)
{
    const fs::path movie = scratch_folder("fifteen-seconds") / "movie.avi";
    const player_run made =
        make_movie_command({"pattern", "--codec=msvc", "--width=80", "--height=60", "--fps=8",
                            "--frames=120", "--sound=tones", "--sound-rate=22050",
                            "--sound-chunk=2756", "--initial-frames=7", movie.string()});
    ASSERT_EQ(made.exit_code, 0) << made.standard_error;
    expect_every_frame_with_unbroken_sound(movie, "fifteen-seconds");
}

// Files of an independent encoder, rewrapped: ffmpeg's own sound chunks are re-cut.
TEST(sound_and_picture, rewrapped_ffmpeg_files_play_every_frame_with_their_whole_sound)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    struct ffmpeg_case {
        const char* name;
        std::vector<std::string> options;
    };
    for (const ffmpeg_case& c :
         {ffmpeg_case{"msvideo1-u8-mono",
                      {"-c:v", "msvideo1", "-c:a", "pcm_u8", "-ar", "22050", "-ac", "1"}},
          ffmpeg_case{"pal8-s16-stereo",
                      {"-c:v", "rawvideo", "-pix_fmt", "pal8", "-c:a", "pcm_s16le", "-ar", "11025",
                       "-ac", "2"}}}) {
        const fs::path folder = scratch_folder(std::string("ffmpeg-") + c.name);
        std::vector<std::string> arguments = {
            "-hide_banner", "-loglevel", "error", "-y",
            "-f",           "lavfi",     "-i",    "testsrc2=size=96x64:rate=12",
            "-f",           "lavfi",     "-i",    "sine=frequency=440:sample_rate=44100",
            "-t",           "2"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back((folder / "ffmpeg.avi").string());
        player_options encode;
        encode.arguments = arguments;
        const player_run encoded = run_program("ffmpeg", encode);
        ASSERT_EQ(encoded.exit_code, 0) << encoded.standard_error;
        const player_run made = make_movie_command(
            {"rewrap", (folder / "ffmpeg.avi").string(), (folder / "movie.avi").string()});
        ASSERT_EQ(made.exit_code, 0) << made.standard_error;
        expect_every_frame_with_unbroken_sound(folder / "movie.avi", c.name);
    }
}

// A movie whose whole lead of sound stands in one big chunk, its size the stream's suggested
// buffer: the player sizes its halves by that chunk, starts the sound late and then reaches
// every picture too late to show it. Kept as the players of the time behaved.
TEST(sound_and_picture, a_lead_in_one_big_chunk_still_drops_frames)
{
    mm::movie m = palette_movie(32, 16, 30);
    const uint32_t lead_frames = 12;
    mm::audio_format format;
    format.samples_per_sec = 22050;
    format.initial_frames = lead_frames;
    m.streams.push_back(mm::audio_stream(format));
    const std::vector<size_t> sizes =
        mm::sound_chunk_sizes(30 * 1470, 1, 22050, m.micro_sec_per_frame, 0);
    size_t first = 0;
    for (size_t k = 0; k <= lead_frames; ++k)
        first += sizes[k];
    m.records[0].chunks.insert(m.records[0].chunks.begin(),
                               mm::data_chunk(1, "wb", mm::bytes(first, 0x90)));
    for (size_t k = lead_frames + 1, r = 1; k < sizes.size() && r < m.records.size(); ++k, ++r)
        m.records[r].chunks.insert(m.records[r].chunks.begin(),
                                   mm::data_chunk(1, "wb", mm::bytes(sizes[k], 0x70)));
    m.streams[1].edit_strh = [first](mm::stream_header& h) {
        h.suggested_buffer_size = uint32_t(first);
    };
    const fs::path movie = write_movie("one-big-chunk", m);

    const recording paced = record(movie, "one-big-chunk-paced");
    const recording fast = record(movie, "one-big-chunk-fast", {"-fast"});
    ASSERT_EQ(paced.run.exit_code, 0) << paced.run.standard_error;
    EXPECT_EQ(distinct_pictures(fast.folder).size(), 31u) << "the cleared screen and 30 frames";
    EXPECT_LT(distinct_pictures(paced.folder).size(), 20u);
}

}  // namespace
