// Movies made by an independent encoder (ffmpeg), rewrapped for the player, played headless,
// and every recorded screen compared with ffmpeg's own decode of the same file put through
// the player's colour reduction and centring. And the other way round: the project's own
// RLE8 and MS Video 1 movies decoded by ffmpeg.
#include <gtest/gtest.h>

#include "independent_decode.h"
#include "recorded_play.h"

namespace {

// Both the length asked of the encoders and the count the comparisons insist on, so the two cannot
// differ.
constexpr int frames = 20;

// Compares cube indices over the whole screen. Both counts are asserted first, because the loop
// indexes the two vectors without further checks.
void compare_indices(const std::vector<indexed_png>& screens,
                     const std::vector<decoded_frame>& decoded, const geometry& g,
                     const reduction& reduce)
{
    ASSERT_EQ(decoded.size(), static_cast<size_t>(frames));
    // Two screens more than frames: the first is taken before any frame is drawn, and the last is
    // not compared.
    ASSERT_EQ(screens.size(), static_cast<size_t>(frames) + 2);
    for (int k = 0; k < frames; ++k) {
        const indexed_png& screen = screens[k + 1];
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                // The border counts too: outside the picture the index must be 0, so a misplaced
                // picture or a stray pixel fails. The test also keeps reduce from being called
                // with coordinates outside the frame.
                const bool inside = x >= g.left() && x < g.left() + g.width && y >= g.top() &&
                                    y < g.top() + g.height;
                const uint8_t expected =
                    inside ? reduce(decoded[k], x - g.left(), y - g.top(), g) : 0;
                // A mismatch adds one to the count, so a bad frame gives one failure with its
                // number of wrong pixels instead of up to 64000 messages.
                wrong += screen.pixels[y * 320 + x] != expected;
            }
        EXPECT_EQ(wrong, 0) << "frame " << k;
    }
}

// Palettised movies: the colour each screen pixel shows (through the recorded DAC) against
// ffmpeg's RGB decode cut to the DAC's 6 bits.
void compare_colours(const std::vector<indexed_png>& screens,
                     const std::vector<decoded_frame>& decoded, const geometry& g)
{
    ASSERT_EQ(decoded.size(), static_cast<size_t>(frames));
    ASSERT_EQ(screens.size(), static_cast<size_t>(frames) + 2);
    for (int k = 0; k < frames; ++k) {
        const indexed_png& screen = screens[k + 1];
        int wrong = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                // The index is looked up in the screen's own palette, since two decoders may
                // number the same colours differently and still show the same picture.
                const auto& shown =
                    screen.palette[screen.pixels[(g.top() + y) * 320 + g.left() + x]];
                for (int c = 0; c < 3; ++c) {
                    const uint8_t v = decoded[k].bytes[3 * (y * g.width + x) + c] >> 2;
                    // The 6-bit level is widened to 8 bits by repeating its top bits, to match the
                    // recorded palette: 200 is cut to 50, and 50 << 2 | 50 >> 4 gives 203. A full
                    // 63 becomes 255.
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
    // Counted in eighths because yuv410p has 9 bits a pixel: at 160 x 120 that is 19200 * 9 / 8 =
    // 21600 bytes, a luma plane of 19200 and two chroma planes of 1200.
    int bytes_per_pixel_times_8;       // decoded frame size = w * h * this / 8
    reduction reduce;                  // null: compare colours
};

// Gives googletest a readable name for the parameter in place of a dump of its bytes.
void PrintTo(const interop_case& c, std::ostream* os) { *os << c.name; }

class interop : public testing::TestWithParam<interop_case> {
protected:
    // Skipping here, before the body, means that no test body starts without ffmpeg; a skip inside
    // a helper called from the body would only leave the helper.
    void SetUp() override
    {
        if (!program_available("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
    }
};

// Makes a test picture movie with ffmpeg, rewraps it, plays the rewrapped file and decodes the one
// ffmpeg wrote. The expected frames therefore do not pass through the rewrapping, and damage done
// there shows as a difference.
TEST_P(interop, every_screen_matches_the_independent_decode)
{
    const interop_case& c = GetParam();
    // The small size is centred with borders of 80 columns and 40 rows; the full size has left and
    // top of 0 and no border.
    for (const geometry g : {geometry{160, 120}, geometry{320, 200}}) {
        SCOPED_TRACE(testing::Message() << g.width << "x" << g.height);
        // The case and the width are both in the name, so the two sizes do not share files.
        const auto folder =
            scratch_folder(std::string("interop-") + c.name + std::to_string(g.width));
        const auto source = folder / "ffmpeg.avi";
        const auto played = folder / "played.avi";
        std::vector<std::string> arguments = {"-hide_banner",
                                              "-loglevel",
                                              "error",
                                              "-y",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "testsrc2=size=" + std::to_string(g.width) + "x" +
                                                  std::to_string(g.height) + ":rate=15",
                                              "-frames:v",
                                              std::to_string(frames)};
        // ffmpeg applies options to the next file named, so the encoder's options must follow the
        // input and come before the output path.
        arguments.insert(arguments.end(), c.encoder.begin(), c.encoder.end());
        arguments.push_back(source.string());
        must_run("ffmpeg", arguments);
        must_run(MAKE_MOVIE_BINARY, {"rewrap", source.string(), played.string()});

        const auto screens = play_recorded(played, folder / "record");
        const auto decoded = ffmpeg_decode(source, c.decode_format,
                                           g.width * g.height * c.bytes_per_pixel_times_8 / 8);
        // An empty std::function tests false, which sends the palettised case to the colour
        // comparison.
        if (c.reduce)
            compare_indices(screens, decoded, g, c.reduce);
        else
            compare_colours(screens, decoded, g);
    }
}

// The decode format, the bits a pixel and the reduction of a case must agree: the size cuts
// ffmpeg's output into frames, and the reduction reads them in that layout.
INSTANTIATE_TEST_SUITE_P(
    ffmpeg, interop,
    testing::Values(
        interop_case{"msvideo1", {"-c:v", "msvideo1"}, "rgb555le", 16, from_rgb555},
        interop_case{"pal8", {"-c:v", "rawvideo", "-pix_fmt", "pal8"}, "rgb24", 24, nullptr},
        interop_case{
            "rgb555le", {"-c:v", "rawvideo", "-pix_fmt", "rgb555le"}, "rgb555le", 16, from_rgb555},
        interop_case{"bgr24", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, "rgb24", 24, from_rgb24},
        interop_case{"yvu9",
                     {"-c:v", "rawvideo", "-pix_fmt", "yuv410p", "-vtag", "YVU9"},
                     "yuv410p",
                     9,
                     from_yuv410p}),
    [](const testing::TestParamInfo<interop_case>& info) { return std::string(info.param.name); });

// The project's own encoders, checked by ffmpeg's decoders.
struct own_case {
    const char* name;
    std::vector<std::string> options;
};

void PrintTo(const own_case& c, std::ostream* os) { *os << c.name; }

class own_encoders : public testing::TestWithParam<own_case> {
protected:
    void SetUp() override
    {
        if (!program_available("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
    }
};

// One file goes to both sides here, with no rewrapping. These movies are 8-bit, so colours are
// compared, with ffmpeg asked for rgb24 at three bytes a pixel.
TEST_P(own_encoders, independent_decoder_sees_what_the_player_shows)
{
    const own_case& c = GetParam();
    const geometry g{160, 120};
    const auto folder = scratch_folder(std::string("own-") + c.name);
    const auto movie = folder / "movie.avi";
    std::vector<std::string> arguments = {"pattern",      "--width=160",
                                          "--height=120", "--frames=" + std::to_string(frames),
                                          "--fps=15",     "--depth=8"};
    // The case's codec option joins the common ones, and the output path goes last.
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(movie.string());
    must_run(MAKE_MOVIE_BINARY, arguments);
    const auto screens = play_recorded(movie, folder / "record");
    compare_colours(screens, ffmpeg_decode(movie, "rgb24", g.width * g.height * 3), g);
}

INSTANTIATE_TEST_SUITE_P(make_movie, own_encoders,
                         testing::Values(own_case{"rle8", {"--codec=rle"}},
                                         own_case{"msvc8", {"--codec=msvc"}}),
                         [](const testing::TestParamInfo<own_case>& info) {
                             // The name becomes part of the test's name, where googletest takes
                             // only letters, digits and underscores, and must be unique in the
                             // set.
                             return std::string(info.param.name);
                         });

}  // namespace
