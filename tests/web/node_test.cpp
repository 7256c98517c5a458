// The web page's player (build/<preset>/web) under node, in simulated time, against the
// desktop player's recording of the same run: the same captures at the same virtual
// times (video memory and DAC), the same sound laid on the same time line, the same text
// and exit code. Skipped where the web player was not built (no emscripten) or node is
// missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/pictures/screen_picture.h"
#include "host/recording/audio_track.h"
#include "png_file.h"
#include "run_player.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

struct web_case {
    const char* name;
    // make_movie pattern's options; empty for the demo, "text:..." for a file of that text,
    // "interop:NAME" for a movie ffmpeg wrote (tests/interop/movies), "none" for no file.
    std::vector<std::string> movie;
    std::vector<std::string> player_options;
    const char* keys = "enter";
    std::vector<std::string> host_options = {};
};

void PrintTo(const web_case& c, std::ostream* out) { *out << c.name; }

fs::path make_case_movie(const web_case& c, const fs::path& folder)
{
    const fs::path movie = folder / "movie.avi";
    if (c.movie.empty()) {
        fs::copy_file(DEMO_MOVIE, movie);
    } else if (c.movie[0].rfind("text:", 0) == 0) {
        const std::string text = c.movie[0].substr(5);
        write_bytes(movie, std::vector<uint8_t>(text.begin(), text.end()));
    } else if (c.movie[0].rfind("interop:", 0) == 0) {
        fs::copy_file(fs::path(INTEROP_MOVIES) / c.movie[0].substr(8), movie);
    } else if (c.movie[0] != "none") {
        player_options options;
        options.arguments = {"pattern"};
        options.arguments.insert(options.arguments.end(), c.movie.begin(), c.movie.end());
        options.arguments.push_back(movie.string());
        const player_run made = run_program(MAKE_MOVIE_BINARY, options);
        EXPECT_EQ(made.exit_code, 0) << made.standard_error;
    }
    return movie;
}

struct capture_row {
    std::string index;
    std::string time_ms;
    bool operator==(const capture_row&) const = default;
};

// "index<TAB>time_ms..." rows, after `skip` header lines.
std::vector<capture_row> read_rows(const fs::path& file, int skip)
{
    std::vector<capture_row> rows;
    std::ifstream in(file);
    std::string line;
    for (int i = 0; i < skip; ++i)
        std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        capture_row row;
        fields >> row.index >> row.time_ms;
        rows.push_back(row);
    }
    return rows;
}

// The node run's sound, laid on the time line by the recorder's own audio track.
fs::path node_sound_as_wave(const fs::path& node_folder)
{
    const fs::path wave = node_folder / "audio.wav";
    audio_track track(wave);
    std::ifstream calls(node_folder / "sound.tsv");
    const std::vector<uint8_t> bytes = read_bytes(node_folder / "sound.bin");
    uint64_t rate = 0;
    int channels = 0;
    if (calls >> rate >> channels)
        track.set_format(static_cast<uint32_t>(rate), channels);
    double start_us = 0;
    size_t count = 0, at = 0;
    while (calls >> start_us >> count) {
        track.play(bytes.data() + at, count, static_cast<uint64_t>(start_us));
        at += count;
    }
    std::string error;
    EXPECT_TRUE(track.finish(&error)) << error;
    return wave;
}

class web_player_in_node : public testing::TestWithParam<web_case> {};

TEST_P(web_player_in_node, records_what_the_desktop_player_records)
{
    if (!program_available("node"))
        GTEST_SKIP() << "node is not installed";
    const web_case& c = GetParam();
    const fs::path folder = scratch_folder(std::string("web-node-") + c.name);
    const fs::path movie = make_case_movie(c, folder);
    const fs::path host_folder = folder / "host", node_folder = folder / "node";

    player_options host;
    host.arguments = {"--record=" + host_folder.string(), std::string("--keys=") + c.keys};
    host.arguments.insert(host.arguments.end(), c.host_options.begin(), c.host_options.end());
    host.arguments.push_back(movie.string());
    host.arguments.insert(host.arguments.end(), c.player_options.begin(), c.player_options.end());
    const player_run desktop = run_player(host);

    player_options node;
    // The page serves the movie under the name the player is given: here the same path.
    node.arguments = {RUN_IN_NODE,
                      WEB_FOLDER,
                      node_folder.string(),
                      fs::exists(movie) ? movie.string() : "-",
                      "--",
                      "--time=simulated",
                      std::string("--keys=") + c.keys};
    node.arguments.insert(node.arguments.end(), c.host_options.begin(), c.host_options.end());
    node.arguments.push_back(movie.string());
    node.arguments.insert(node.arguments.end(), c.player_options.begin(), c.player_options.end());
    const player_run web = run_program("node", node);

    EXPECT_EQ(web.exit_code, desktop.exit_code) << web.standard_error;
    EXPECT_EQ(web.standard_output, desktop.standard_output);
    if (desktop.exit_code == 2) {
        // Refused before the machine starts: the same reason, and nothing recorded.
        EXPECT_EQ(web.standard_error, desktop.standard_error);
        return;
    }

    const std::vector<capture_row> host_rows = read_rows(host_folder / "screens.tsv", 1);
    ASSERT_EQ(read_rows(node_folder / "captures.tsv", 0), host_rows);
    for (const capture_row& row : host_rows) {
        const std::vector<uint8_t> capture =
            read_bytes(node_folder / ("capture-" + row.index + ".bin"));
        ASSERT_EQ(capture.size(), 768u + screen_pixels);
        char name[32];
        std::snprintf(name, sizeof name, "screen-%06d.png", std::stoi(row.index));
        const indexed_png png = read_indexed_png(host_folder / name);
        std::vector<std::array<uint8_t, 3>> palette(256);
        for (size_t i = 0; i < 768; ++i)
            palette[i / 3][i % 3] = widen_dac_value(capture[i]);
        EXPECT_EQ(palette, png.palette) << "the DAC of capture " << row.index;
        EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), capture.begin() + 768))
            << "video memory of capture " << row.index;
    }

    const bool host_sound = fs::exists(host_folder / "audio.wav");
    const fs::path node_wave = node_sound_as_wave(node_folder);
    ASSERT_EQ(fs::exists(node_wave), host_sound);
    if (host_sound) {
        EXPECT_TRUE(read_bytes(node_wave) == read_bytes(host_folder / "audio.wav"))
            << "the sound differs";
    }
}

// A movie of 62 MiB, nearly four times the module's first 16 MiB of memory, plays with or
// without --rewrap, and the memory does not grow to hold it: the page reads the movie a
// window at a time.
TEST(web_player_in_node_memory, a_movie_larger_than_the_modules_memory_is_read_a_window_at_a_time)
{
    if (!program_available("node"))
        GTEST_SKIP() << "node is not installed";
    const fs::path folder = scratch_folder("web-node-large");
    const fs::path movie = folder / "large.avi";
    player_options make;
    make.arguments = {"pattern",     "--width=320",   "--height=200",  "--frames=1000",
                      "--codec=dib", "--layout=bare", "--sound=tones", movie.string()};
    ASSERT_EQ(run_program(MAKE_MOVIE_BINARY, make).exit_code, 0);
    ASSERT_GT(fs::file_size(movie), 48u << 20);
    for (const std::vector<std::string>& host_options :
         {std::vector<std::string>{}, std::vector<std::string>{"--rewrap"}}) {
        SCOPED_TRACE(host_options.empty() ? "as it is" : "--rewrap");
        const fs::path out = folder / (host_options.empty() ? "plain" : "rewrap");
        player_options node;
        node.arguments = {RUN_IN_NODE, WEB_FOLDER,         out.string(),  movie.string(),
                          "--",        "--time=simulated", "--keys=enter"};
        node.arguments.insert(node.arguments.end(), host_options.begin(), host_options.end());
        node.arguments.insert(node.arguments.end(), {movie.string(), "-fast"});
        const player_run web = run_program("node", node);
        EXPECT_EQ(web.exit_code, 0) << web.standard_error;
        // Without --rewrap the frames bare in 'movi' are passed over; with it they play.
        EXPECT_EQ(read_rows(out / "captures.tsv", 0).size() > 1000, !host_options.empty());
        EXPECT_LT(std::stoull(read_text(out / "memory.txt")), fs::file_size(movie) / 2);
    }
}

const std::vector<std::string> small = {"--width=96", "--height=64", "--frames=12"};

std::vector<std::string> with(std::vector<std::string> options)
{
    options.insert(options.begin(), small.begin(), small.end());
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    movies, web_player_in_node,
    testing::Values(
        web_case{"demo", {}, {}},
        web_case{"dib8_palette_change",
                 with({"--codec=dib", "--depth=8", "--palette-change=4", "--sound=tones",
                       "--sound-rate=11025"}),
                 {}},
        web_case{"dib16", with({"--codec=dib", "--depth=16"}), {}},
        web_case{"dib24_dither", with({"--codec=dib", "--depth=24"}), {"-dither"}},
        web_case{"msvc16_gray_stereo",
                 with({"--codec=msvc", "--depth=16", "--sound=tones", "--sound-channels=2"}),
                 {"-gray"}},
        web_case{"msvc16_dither", with({"--codec=msvc", "--depth=16"}), {"-dither"}},
        web_case{"rle8", with({"--codec=rle", "--sound=tones"}), {}},
        web_case{"yvu9", with({"--codec=yvu9"}), {}},
        web_case{"notice", with({"--codec=other", "--handler=cvid"}), {}},
        web_case{"fast_shell",
                 with({"--codec=msvc", "--depth=8", "--sound=tones"}),
                 {"-fast", "-shell"},
                 "x"},
        web_case{"escape", with({"--codec=msvc", "--depth=8", "--sound=tones"}), {}, "esc@20"},
        web_case{"info", {}, {"-info"}},
        web_case{"not_a_movie", {"text:this is not a movie at all"}, {}},
        web_case{"no_file", {"none"}, {}},
        web_case{"unknown_option", with({"--codec=dib"}), {"-bogus"}, "y"},
        web_case{"rewrap_ffmpeg_msvc8", {"interop:msvc8.avi"}, {}, "enter", {"--rewrap"}},
        web_case{"rewrap_ffmpeg_dib24", {"interop:dib24.avi"}, {"-dither"}, "enter", {"--rewrap"}},
        // Frames of 64,000 bytes bare in 'movi': the copy reads the movie where its chunks
        // lie, across many of the page's read windows.
        web_case{"rewrap_bare_layout",
                 {"--width=320", "--height=200", "--frames=12", "--codec=dib", "--layout=bare",
                  "--sound=tones"},
                 {},
                 "enter",
                 {"--rewrap"}},
        web_case{"rewrap_refused", {"text:this is not a movie at all"}, {}, "enter", {"--rewrap"}}),
    [](const testing::TestParamInfo<web_case>& info) { return std::string(info.param.name); });

}  // namespace
