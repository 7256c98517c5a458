// A headless recording of an 8-bit movie: the screens, their palette and the machine's
// state at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "avi_writer/sound.h"
#include "png_file.h"
#include "test_movies.h"

namespace {

using namespace test_movies;
namespace mm = avi_writer;

// A palette that is none of the fixed ones, so that the screens prove it was loaded.
mm::palette movie_colours()
{
    mm::palette colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7),
                      static_cast<uint8_t>(i / 2)};
    return colours;
}

std::vector<std::vector<std::string>> read_rows(const std::filesystem::path& file)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string field;
        while (std::getline(cells, field, '\t'))
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

struct recorded {
    player_run run;
    std::filesystem::path folder;
};

recorded record(const std::string& name, std::vector<std::string> movie_arguments,
                const std::string& keys)
{
    const std::string path =
        write_movie(name, palette_movie(160, 120, 3, movie_colours())).string();
    recorded result{{}, scratch_folder(name + "-out")};
    player_options options;
    options.arguments = {"--record=" + result.folder.string(), "--keys=" + keys, path};
    options.arguments.insert(options.arguments.end(), movie_arguments.begin(),
                             movie_arguments.end());
    result.run = run_player(options);
    return result;
}

// The DAC holds the movie's colours cut to 6 bits; the PNG widens them back.
void expect_movie_palette(const indexed_png& screen)
{
    ASSERT_EQ(screen.palette.size(), 256u);
    const mm::palette colours = movie_colours();
    for (int i = 0; i < 256; ++i) {
        const uint8_t expected[3] = {colours[i].red, colours[i].green, colours[i].blue};
        for (int c = 0; c < 3; ++c) {
            const uint8_t v = expected[c] >> 2;
            ASSERT_EQ(screen.palette[i][c], static_cast<uint8_t>(v << 2 | v >> 4)) << i << " " << c;
        }
    }
}

TEST(recording, screens_show_the_movie_in_its_palette)
{
    const recorded r = record("palette", {}, "enter@1000");
    ASSERT_EQ(r.run.exit_code, 0) << r.run.standard_error;
    EXPECT_EQ(r.run.standard_output, " ");

    const auto rows = read_rows(r.folder / "screens.tsv");
    ASSERT_EQ(rows.size(),
              1u + 3 + 2);  // header, a key test a frame, the final wait, the mode change
    EXPECT_EQ(rows[0], (std::vector<std::string>{"index", "time_ms", "mode", "file"}));
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4u);
        EXPECT_EQ(rows[i][0], std::to_string(i));
        EXPECT_EQ(rows[i][2], "13");
        char file[32];
        std::snprintf(file, sizeof file, "screen-%06zu.png", i);
        EXPECT_EQ(rows[i][3], file);
        if (i > 1) {
            EXPECT_GE(std::stoi(rows[i][1]), std::stoi(rows[i - 1][1]));
        }
    }

    // The last screen holds the last frame, centred: pixel (x, y) of the picture is
    // x + 2y + 2 at screen (80 + x, 40 + y); the border keeps index 0.
    const indexed_png screen = read_indexed_png(r.folder / rows.back()[3]);
    ASSERT_EQ(screen.width, 320u);
    ASSERT_EQ(screen.height, 200u);
    EXPECT_EQ(screen.bit_depth, 8);
    EXPECT_EQ(screen.colour_type, 3);  // palette
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 160; x += 5)
            ASSERT_EQ(screen.pixels[(40 + y) * 320 + 80 + x], static_cast<uint8_t>(x + 2 * y + 2))
                << x << "," << y;
    EXPECT_EQ(screen.pixels[0], 0);
    EXPECT_EQ(screen.pixels[39 * 320 + 100], 0);

    expect_movie_palette(screen);

    const auto machine = read_key_values(r.folder / "machine.txt");
    EXPECT_EQ(machine.at("exit_code"), "0");
    EXPECT_EQ(machine.at("video_mode"), "03");
    EXPECT_EQ(machine.at("captures"), "5");
    EXPECT_EQ(machine.at("vectors_changed"), "none");
    EXPECT_EQ(machine.at("pic_masks"), machine.at("pic_masks_boot"));
    EXPECT_EQ(machine.at("interrupts"), "on");
}

// -gray turns only true colour to gray: an 8-bit movie keeps its own palette.
TEST(recording, gray_leaves_a_palettised_movie_in_its_own_palette)
{
    const recorded r = record("gray", {"-gray"}, "enter@1000");
    ASSERT_EQ(r.run.exit_code, 0) << r.run.standard_error;
    const auto rows = read_rows(r.folder / "screens.tsv");
    ASSERT_GE(rows.size(), 2u);
    expect_movie_palette(read_indexed_png(r.folder / rows.back()[3]));
}

TEST(recording, shell_keeps_the_graphics_screen_and_writes_the_key)
{
    const recorded r = record("shell", {"-shell"}, "x@1000");
    ASSERT_EQ(r.run.exit_code, 0) << r.run.standard_error;
    ASSERT_FALSE(r.run.standard_output.empty());
    EXPECT_EQ(r.run.standard_output.back(), 'x');
    const auto machine = read_key_values(r.folder / "machine.txt");
    EXPECT_EQ(machine.at("video_mode"), "13");
    EXPECT_EQ(machine.at("exit_code"), "0");
    // No mode change at the end: one capture a frame and one at the final wait.
    EXPECT_EQ(machine.at("captures"), "4");
}

TEST(recording, fatal_error_restores_text_mode)
{
    mm::movie m = palette_movie(16, 16, 1);
    m.streams[0].strh_shape.body_size = 64;
    const std::string path = write_movie("fatal", m).string();
    const auto folder = scratch_folder("fatal-out");
    player_options options;
    options.arguments = {"--record=" + folder.string(), path};
    const player_run run = run_player(options);
    EXPECT_EQ(run.exit_code, 5);
    const auto machine = read_key_values(folder / "machine.txt");
    EXPECT_EQ(machine.at("exit_code"), "5");
    EXPECT_EQ(machine.at("video_mode"), "03");
}

// Under a file-size limit (ulimit -f) the sound outgrows what a file may hold: the run is
// not killed by the signal, says which file failed, still shuts the machine down and
// writes machine.txt, and fails with 3.
TEST(recording, a_file_size_limit_is_a_failed_recording_not_a_crash)
{
    mm::movie m = palette_movie(16, 16, 15);
    mm::sound_layout layout;
    layout.initial_frames = 1;
    mm::add_sound(m, mm::tones(1.0, 22050, 1), layout);
    const std::string path = write_movie("size-limit", m).string();
    const auto folder = scratch_folder("size-limit-out");
    player_options options;
    options.arguments = {"--record=" + folder.string(), "--keys=enter@2000", path};
    options.file_size_limit = 16384;
    const player_run run = run_player(options);
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.standard_error, "trelumo: recording: cannot write '" +
                                      (folder / "audio.wav").string() + "': File too large\n");
    const auto machine = read_key_values(folder / "machine.txt");
    EXPECT_EQ(machine.at("exit_code"), "0");
    EXPECT_EQ(machine.at("video_mode"), "03");
    EXPECT_EQ(machine.at("dsp_playing"), "no");
    EXPECT_FALSE(std::filesystem::exists(folder / "audio.wav.partial"));
}

}  // namespace
