// Movies made by an independent encoder (ffmpeg), rewrapped for the player, played headless,
// and every recorded screen compared with ffmpeg's own decode of the same file put through
// the player's colour reduction and centring. And the other way round: the project's own
// RLE8 and MS Video 1 movies decoded by ffmpeg.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "png_file.h"
#include "run_player.h"

namespace {

constexpr int frames = 20;

using picture = std::vector<uint8_t>;  // 320 x 200 screen bytes, or RGB triples of one

struct decoded_frame {
    std::vector<uint8_t> bytes;  // as ffmpeg wrote them: top row first
};

player_run must_run(const std::string& program, std::vector<std::string> arguments)
{
    player_options options;
    options.arguments = std::move(arguments);
    options.timeout_seconds = 120;
    const player_run run = program == "trelumo" ? run_player(options) : run_program(program, options);
    EXPECT_EQ(run.exit_code, 0) << program << ": " << run.standard_error;
    return run;
}

std::vector<decoded_frame> ffmpeg_decode(const std::filesystem::path& movie, const std::string& pixel_format,
                                         size_t frame_bytes)
{
    const auto raw = movie.parent_path() / ("decoded-" + pixel_format + ".raw");
    must_run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", movie.string(), "-an", "-f", "rawvideo",
                        "-pix_fmt", pixel_format, raw.string()});
    const std::string data = read_text(raw);
    std::vector<decoded_frame> result;
    for (size_t at = 0; at + frame_bytes <= data.size(); at += frame_bytes)
        result.push_back({std::vector<uint8_t>(data.begin() + at, data.begin() + at + frame_bytes)});
    return result;
}

// The screens recorded at each frame's key test (showing the frame before) and at the final
// wait (showing the last one): screen k + 1 shows frame k.
std::vector<indexed_png> play_recorded(const std::filesystem::path& movie, const std::vector<std::string>& options)
{
    const auto folder = movie.parent_path() / "record";
    std::vector<std::string> arguments = {"--record=" + folder.string(), "--keys=enter@1000000", movie.string(), "-fast"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    must_run("trelumo", arguments);
    std::vector<indexed_png> screens;
    std::ifstream rows(folder / "screens.tsv");
    std::string line;
    std::getline(rows, line);
    while (std::getline(rows, line))
        screens.push_back(read_indexed_png(folder / line.substr(line.rfind('\t') + 1)));
    return screens;
}

// The player's reductions, written out again from their definitions.
uint8_t reduce_rgb(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6)); }
uint8_t reduce_555(uint16_t w)
{
    return static_cast<uint8_t>(((w & 0x7000) >> 7) | ((w & 0x0380) >> 5) | ((w & 0x0018) >> 3));
}
uint8_t clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

struct geometry {
    int width, height;
    int left() const { return (320 - width) / 2; }
    int top() const { return (200 - height) / 2; }
};

// Expected screen indices from one decoded frame.
using reduction = std::function<uint8_t(const decoded_frame&, int x, int y, const geometry&)>;

void compare_indices(const std::vector<indexed_png>& screens, const std::vector<decoded_frame>& decoded,
                     const geometry& g, const reduction& reduce)
{
    ASSERT_EQ(decoded.size(), static_cast<size_t>(frames));
    ASSERT_EQ(screens.size(), static_cast<size_t>(frames) + 2);
    for (int k = 0; k < frames; ++k) {
        const indexed_png& screen = screens[k + 1];
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= g.left() && x < g.left() + g.width && y >= g.top() && y < g.top() + g.height;
                const uint8_t expected = inside ? reduce(decoded[k], x - g.left(), y - g.top(), g) : 0;
                wrong += screen.pixels[y * 320 + x] != expected;
            }
        EXPECT_EQ(wrong, 0) << "frame " << k;
    }
}

// Palettised movies: the colour each screen pixel shows (through the recorded DAC) against
// ffmpeg's RGB decode cut to the DAC's 6 bits.
void compare_colours(const std::vector<indexed_png>& screens, const std::vector<decoded_frame>& decoded, const geometry& g)
{
    ASSERT_EQ(decoded.size(), static_cast<size_t>(frames));
    ASSERT_EQ(screens.size(), static_cast<size_t>(frames) + 2);
    for (int k = 0; k < frames; ++k) {
        const indexed_png& screen = screens[k + 1];
        int wrong = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const auto& shown = screen.palette[screen.pixels[(g.top() + y) * 320 + g.left() + x]];
                for (int c = 0; c < 3; ++c) {
                    const uint8_t v = decoded[k].bytes[3 * (y * g.width + x) + c] >> 2;
                    wrong += shown[c] != static_cast<uint8_t>(v << 2 | v >> 4);
                }
            }
        EXPECT_EQ(wrong, 0) << "frame " << k;
    }
}

struct interop_case {
    const char* name;
    std::vector<std::string> encoder;  // ffmpeg's output options
    const char* decode_format;         // ffmpeg's pixel format for the comparison
    int bytes_per_pixel_times_8;       // decoded frame size = w * h * this / 8
    reduction reduce;                  // null: compare colours
};

void PrintTo(const interop_case& c, std::ostream* os) { *os << c.name; }

class Interop : public testing::TestWithParam<interop_case> {
protected:
    void SetUp() override
    {
        if (!program_available("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
    }
};

TEST_P(Interop, EveryScreenMatchesTheIndependentDecode)
{
    const interop_case& c = GetParam();
    for (const geometry g : {geometry{160, 120}, geometry{320, 200}}) {
        SCOPED_TRACE(testing::Message() << g.width << "x" << g.height);
        const auto folder = scratch_folder(std::string("interop-") + c.name + std::to_string(g.width));
        const auto source = folder / "ffmpeg.avi";
        const auto played = folder / "played.avi";
        std::vector<std::string> arguments = {
            "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "testsrc2=size=" + std::to_string(g.width) + "x" + std::to_string(g.height) + ":rate=15",
            "-frames:v", std::to_string(frames)};
        arguments.insert(arguments.end(), c.encoder.begin(), c.encoder.end());
        arguments.push_back(source.string());
        must_run("ffmpeg", arguments);
        must_run(MAKE_MOVIE_BINARY, {"rewrap", source.string(), played.string()});

        const auto screens = play_recorded(played, {});
        const auto decoded = ffmpeg_decode(source, c.decode_format, g.width * g.height * c.bytes_per_pixel_times_8 / 8);
        if (c.reduce)
            compare_indices(screens, decoded, g, c.reduce);
        else
            compare_colours(screens, decoded, g);
    }
}

uint8_t from_rgb24(const decoded_frame& f, int x, int y, const geometry& g)
{
    const uint8_t* p = &f.bytes[3 * (y * g.width + x)];
    return reduce_rgb(p[0], p[1], p[2]);
}

uint8_t from_rgb555(const decoded_frame& f, int x, int y, const geometry& g)
{
    const uint8_t* p = &f.bytes[2 * (y * g.width + x)];
    return reduce_555(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// yuv410p: Y, then U (Cb), then V (Cr), a sample a 4 x 4 block; the player's terms with their
// exact fractions.
uint8_t from_yuv410p(const decoded_frame& f, int x, int y, const geometry& g)
{
    const int area = g.width * g.height;
    const int block = (y / 4) * (g.width / 4) + x / 4;
    const int luma = f.bytes[y * g.width + x];
    const int u = f.bytes[area + block] - 128;
    const int v = f.bytes[area + area / 16 + block] - 128;
    const int red = luma + 7 * v / 5;
    const int green = luma - 31 * u / 91 - 71 * v / 100;
    const int blue = luma + 53 * u / 30;
    return reduce_rgb(clamp(red), clamp(green), clamp(blue));
}

INSTANTIATE_TEST_SUITE_P(
    Ffmpeg, Interop,
    testing::Values(interop_case{"msvideo1", {"-c:v", "msvideo1"}, "rgb555le", 16, from_rgb555},
                    interop_case{"pal8", {"-c:v", "rawvideo", "-pix_fmt", "pal8"}, "rgb24", 24, nullptr},
                    interop_case{"rgb555le", {"-c:v", "rawvideo", "-pix_fmt", "rgb555le"}, "rgb555le", 16, from_rgb555},
                    interop_case{"bgr24", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, "rgb24", 24, from_rgb24},
                    interop_case{"yvu9", {"-c:v", "rawvideo", "-pix_fmt", "yuv410p", "-vtag", "YVU9"}, "yuv410p", 9,
                                 from_yuv410p}),
    [](const testing::TestParamInfo<interop_case>& info) { return std::string(info.param.name); });

// The project's own encoders, checked by ffmpeg's decoders.
struct own_case {
    const char* name;
    std::vector<std::string> options;
};

void PrintTo(const own_case& c, std::ostream* os) { *os << c.name; }

class OwnEncoders : public testing::TestWithParam<own_case> {
protected:
    void SetUp() override
    {
        if (!program_available("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
    }
};

TEST_P(OwnEncoders, IndependentDecoderSeesWhatThePlayerShows)
{
    const own_case& c = GetParam();
    const geometry g{160, 120};
    const auto folder = scratch_folder(std::string("own-") + c.name);
    const auto movie = folder / "movie.avi";
    std::vector<std::string> arguments = {"pattern", "--width=160", "--height=120", "--frames=" + std::to_string(frames),
                                          "--fps=15", "--depth=8"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(movie.string());
    must_run(MAKE_MOVIE_BINARY, arguments);
    const auto screens = play_recorded(movie, {});
    compare_colours(screens, ffmpeg_decode(movie, "rgb24", g.width * g.height * 3), g);
}

INSTANTIATE_TEST_SUITE_P(MakeMovie, OwnEncoders,
                         testing::Values(own_case{"rle8", {"--codec=rle"}}, own_case{"msvc8", {"--codec=msvc"}}),
                         [](const testing::TestParamInfo<own_case>& info) { return std::string(info.param.name); });

}  // namespace
