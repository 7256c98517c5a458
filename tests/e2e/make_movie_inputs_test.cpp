// The inputs people hand make_movie, through the command and then played: a folder of JPEG
// files (made by ffmpeg) gives the movie its PPM copies give, pixel for pixel as libjpeg
// decodes them, in natural order of their names; 16-bit and float WAV files give the sound
// the rewrap makes of the same 16-bit samples, and the card plays exactly that.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "avi_writer/movie.h"
#include "jpeg_files.h"
#include "played_sound.h"
#include "test_movies.h"
#include "wav_file.h"

namespace {

namespace fs = std::filesystem;
namespace mm = avi_writer;
using played_sound::movie_sound;

player_run make_movie(std::vector<std::string> arguments)
{
    player_options options;
    options.arguments = std::move(arguments);
    options.timeout_seconds = 60;
    return run_program(MAKE_MOVIE_BINARY, options);
}

player_run record(const fs::path& folder, const fs::path& movie, std::vector<std::string> options)
{
    player_options run;
    run.arguments = {"--record=" + folder.string(), "--keys=enter@100000", movie.string()};
    run.arguments.insert(run.arguments.end(), options.begin(), options.end());
    run.unset_environment = {"BLASTER"};
    return run_player(run);
}

// The recorded screens in capture order, a run of equal ones counted once.
size_t distinct_screens(const fs::path& folder)
{
    std::ifstream rows(folder / "screens.tsv");
    std::string line;
    std::getline(rows, line);
    std::vector<uint8_t> last;
    size_t count = 0;
    while (std::getline(rows, line)) {
        std::vector<uint8_t> screen = read_bytes(folder / line.substr(line.rfind('\t') + 1));
        count += screen != last;
        last = std::move(screen);
    }
    return count;
}

void write_ppm(const fs::path& path, const decoded_jpeg& picture)
{
    const std::string header =
        "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    std::vector<uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), picture.rgb.begin(), picture.rgb.end());
    write_bytes(path, file);
}

struct jpeg_folder_case {
    const char* name;
    std::vector<std::string> sizes;  // one ffmpeg run of `frames` pictures each
    const char* pixel_format;
    int frames;
    std::string message;  // on make_movie's standard error; "%s" is the folder
    int exit_code;
};

TEST(make_movie_inputs, a_folder_of_jpeg_files_is_the_movie_of_their_libjpeg_pixels)
{
    if (!program_available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const jpeg_folder_case cases[] = {
        // frame1 to frame11: in byte order frame10 would come second.
        {"colour, 4:2:0", {"80x60"}, "yuvj420p", 11, "", 0},
        {"gray", {"64x40"}, "gray", 4, "", 0},
        {"colour, 4:4:4, larger than the screen",
         {"336x208"},
         "yuvj444p",
         2,
         "make_movie: warning: a picture of 336x208 is larger than the 320 x 200 screen",
         0},
        {"two sizes",
         {"80x60", "64x48"},
         "yuvj420p",
         2,
         "make_movie: '%s/frame3.jpg' is 64 x 48, not 80 x 60 as '%s/frame1.jpg'",
         2},
    };
    int number = 0;
    for (const jpeg_folder_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = scratch_folder("jpeg-folder-" + std::to_string(number++));
        const fs::path jpegs = folder / "jpegs", ppms = folder / "ppms";
        fs::create_directories(jpegs);
        fs::create_directories(ppms);
        int made = 0;
        for (const std::string& size : c.sizes) {
            player_options ffmpeg;
            ffmpeg.arguments = {"-hide_banner",
                                "-loglevel",
                                "error",
                                "-y",
                                "-f",
                                "lavfi",
                                "-i",
                                "testsrc2=size=" + size + ":rate=5",
                                "-frames:v",
                                std::to_string(c.frames),
                                "-pix_fmt",
                                c.pixel_format,
                                "-q:v",
                                "3",
                                "-start_number",
                                std::to_string(made + 1),
                                (jpegs / "frame%d.jpg").string()};
            ASSERT_EQ(run_program("ffmpeg", ffmpeg).exit_code, 0);
            made += c.frames;
        }
        for (int n = 1; n <= made; ++n) {
            const decoded_jpeg picture =
                decode_jpeg(read_bytes(jpegs / ("frame" + std::to_string(n) + ".jpg")));
            ASSERT_FALSE(picture.rgb.empty());
            char name[32];
            std::snprintf(name, sizeof name, "p%03d.ppm", n);
            write_ppm(ppms / name, picture);
        }
        const std::vector<std::string> options = {"pictures", "--codec=dib", "--depth=24",
                                                  "--fps=5"};
        auto with = [&](std::vector<std::string> tail) {
            std::vector<std::string> all = options;
            all.insert(all.end(), tail.begin(), tail.end());
            return all;
        };
        const fs::path from_jpegs = folder / "jpegs.avi", from_ppms = folder / "ppms.avi";
        const player_run jpeg_run = make_movie(with({jpegs.string(), from_jpegs.string()}));
        const player_run ppm_run =
            make_movie(with({(ppms / "p%03d.ppm").string(), from_ppms.string()}));
        EXPECT_EQ(jpeg_run.exit_code, c.exit_code) << jpeg_run.standard_error;
        EXPECT_EQ(ppm_run.exit_code, c.exit_code) << ppm_run.standard_error;
        std::string message = c.message;
        for (size_t at = message.find("%s"); at != std::string::npos; at = message.find("%s"))
            message.replace(at, 2, jpegs.string());
        if (message.empty())
            EXPECT_EQ(jpeg_run.standard_error, "");
        else
            EXPECT_NE(jpeg_run.standard_error.find(message), std::string::npos)
                << jpeg_run.standard_error;
        if (c.exit_code != 0) {
            EXPECT_FALSE(fs::exists(from_jpegs));
            continue;
        }
        EXPECT_TRUE(read_bytes(from_jpegs) == read_bytes(from_ppms))
            << "the JPEG files' movie is not their PPM copies' movie";
        if (!c.message.empty())
            continue;  // the player refuses a picture larger than its screen
        const player_run played = record(folder / "played", from_jpegs, {"-fast"});
        EXPECT_EQ(played.exit_code, 0) << played.standard_error;
        // The cleared screen, then every picture.
        EXPECT_EQ(distinct_screens(folder / "played"), size_t(made) + 1);
    }
}

// A WAV file of `channels` channels: 16-bit PCM, or 32-bit float holding each sample's level
// (s / 32768, exact in a float) and then `beyond_full_scale`; in a WAVE_FORMAT_EXTENSIBLE
// header when asked.
std::vector<uint8_t> wav_file(bool as_float, bool extensible, uint16_t channels, uint32_t rate,
                              const std::vector<int16_t>& samples,
                              const std::vector<float>& beyond_full_scale)
{
    const uint16_t bits = as_float ? 32 : 16;
    const uint16_t tag = as_float ? 3 : 1;
    std::vector<uint8_t> data;
    auto put16 = [](std::vector<uint8_t>& b, uint16_t v) {
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
    };
    auto put32 = [&](std::vector<uint8_t>& b, uint32_t v) {
        put16(b, uint16_t(v));
        put16(b, uint16_t(v >> 16));
    };
    auto put_float = [&](float f) {
        uint32_t bits32 = 0;
        std::memcpy(&bits32, &f, 4);
        put32(data, bits32);
    };
    for (int16_t s : samples) {
        if (as_float)
            put_float(float(s) / 32768);
        else
            put16(data, uint16_t(s));
    }
    for (float f : beyond_full_scale)
        put_float(f);
    std::vector<uint8_t> format;
    put16(format, extensible ? 0xFFFE : tag);
    put16(format, channels);
    put32(format, rate);
    put32(format, rate * channels * bits / 8);
    put16(format, uint16_t(channels * bits / 8));
    put16(format, bits);
    if (extensible) {
        put16(format, 22);                     // cbSize
        put16(format, bits);                   // valid bits
        put32(format, channels == 2 ? 3 : 4);  // front left and right, or front centre
        // The subformat GUID: the tag, then 0000-0010-8000-00AA00389B71.
        put16(format, tag);
        for (uint8_t b :
             {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
            format.push_back(b);
    }
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                                 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    put32(file, uint32_t(format.size()));
    file.insert(file.end(), format.begin(), format.end());
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    put32(file, uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    const uint32_t riff = uint32_t(file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + size_t(i)] = uint8_t(riff >> (8 * i));
    return file;
}

// The 8-bit sound `make_movie rewrap` makes of these 16-bit samples: a bare movie with them
// as its sound stream, rewrapped.
std::vector<uint8_t> rewrapped_sound(const fs::path& folder, uint16_t channels, uint32_t rate,
                                     const std::vector<int16_t>& samples)
{
    mm::movie m;
    m.micro_sec_per_frame = 100000;
    m.layout = mm::data_layout::bare;
    mm::video_format f;
    f.width = 8;
    f.height = 8;
    f.bit_count = 8;
    f.colours = mm::cube_palette();
    m.streams.push_back(mm::video_stream(f));
    mm::audio_format a;
    a.bits_per_sample = 16;
    a.channels = channels;
    a.samples_per_sec = rate;
    m.streams.push_back(mm::audio_stream(a));
    mm::bytes words;
    for (int16_t s : samples)
        mm::put_u16(words, uint16_t(s));
    mm::record r;
    r.chunks.push_back(mm::data_chunk(0, "db", mm::bytes(64, 7)));
    r.chunks.push_back(mm::data_chunk(1, "wb", words));
    m.records.push_back(r);
    const fs::path bare = folder / "sixteen-bit.avi", copy = folder / "rewrapped.avi";
    write_bytes(bare, mm::to_bytes(m));
    const player_run run = make_movie({"rewrap", bare.string(), copy.string()});
    EXPECT_EQ(run.exit_code, 0) << run.standard_error;
    return movie_sound(copy);
}

TEST(make_movie_inputs, sixteen_bit_and_float_wav_files_play_as_the_rewrap_makes_them_8_bit)
{
    struct wav_case {
        const char* name;
        bool as_float, extensible;
        uint16_t channels;
        uint32_t rate;
        std::vector<std::string> command;  // ahead of --sound and the output
    };
    const wav_case cases[] = {
        {"16-bit mono", false, false, 1, 11025, {"pattern", "--frames=8", "--fps=10"}},
        {"16-bit stereo, extensible", false, true, 2, 22050, {"pattern", "--frames=8", "--fps=10"}},
        {"float mono", true, false, 1, 11025, {"pattern", "--frames=8", "--fps=10"}},
        {"float stereo, extensible", true, true, 2, 22050, {"pictures", "--fps=10"}},
    };
    const std::vector<float> beyond = {1.5f, -3.0f, 1.0f, -1.0f};
    const std::vector<uint8_t> beyond_bytes = {0xFF, 0x00, 0xFF, 0x00};
    int number = 0;
    for (const wav_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = scratch_folder("wav-inputs-" + std::to_string(number++));
        // The levels where the rule turns (either side of each multiple of 256, both ends of
        // the range), then 0.6 s of a tone near full scale.
        std::vector<int16_t> samples = {-32768, -32767, -257, -256, -255,  -1,
                                        0,      1,      255,  256,  32767, 32512};
        const size_t count = size_t(c.rate * 6 / 10) * c.channels;
        for (size_t i = 0; i < count; ++i)
            samples.push_back(int16_t(std::lround(
                32000 * std::sin(double(i / c.channels) * 0.07 + double(i % c.channels)))));
        const bool beyond_fits = beyond.size() % c.channels == 0;
        const fs::path wav = folder / "sound.wav";
        write_bytes(wav, wav_file(c.as_float, c.extensible, c.channels, c.rate, samples,
                                  c.as_float && beyond_fits ? beyond : std::vector<float>{}));
        std::vector<uint8_t> expected = rewrapped_sound(folder, c.channels, c.rate, samples);
        ASSERT_EQ(expected.size(), samples.size());
        if (c.as_float && beyond_fits)
            expected.insert(expected.end(), beyond_bytes.begin(), beyond_bytes.end());

        std::vector<std::string> arguments = c.command;
        arguments.push_back("--sound=" + wav.string());
        if (c.command[0] == "pictures") {
            const std::string header = "P6\n4 4\n255\n";
            for (int n = 1; n <= 8; ++n) {
                std::vector<uint8_t> ppm(header.begin(), header.end());
                ppm.resize(ppm.size() + 48, uint8_t(n * 30));
                write_bytes(folder / (std::to_string(n) + ".ppm"), ppm);
            }
            arguments.push_back((folder / "%d.ppm").string());
        }
        const fs::path movie = folder / "movie.avi";
        arguments.push_back(movie.string());
        const player_run made = make_movie(arguments);
        ASSERT_EQ(made.exit_code, 0) << made.standard_error;
        EXPECT_EQ(movie_sound(movie), expected);

        // Paced, with the card playing.
        const player_run played = record(folder / "played", movie, {});
        EXPECT_EQ(played.exit_code, 0) << played.standard_error;
        const wave_file wave = read_wave(folder / "played" / "audio.wav");
        EXPECT_EQ(wave.channels, c.channels);
        EXPECT_NE(played_sound::sound_start(wave.data, expected), std::string::npos)
            << played_sound::first_difference(wave.data, expected);
    }
}

}  // namespace
