// Every -fast screen and its DAC on DOS equal the virtual PC's recording, for movies of
// every codec and option.
#include <gtest/gtest.h>

#include "dos_machine.h"

namespace {

struct screen_case {
    const char* name;
    std::vector<std::string> movie;    // make_movie pattern options
    std::vector<std::string> options;  // the player's, after the movie
    bool notice = false;               // the unsupported-codec notice's text is on screen
};

// The notice's text: "unsupported codec" from cell 13 of row 10, the code in quotes from
// cell 18 of row 12, "FRAME nnnn" from cell 16 of row 15 (1-based). The two machines'
// fonts and text colours differ there (see the README), so in those cells only the form is
// compared: glyph pixels in one colour on 0, as the whole cell is drawn.
bool in_notice_text(size_t pixel)
{
    const size_t column = pixel % 320 / 8 + 1;
    const size_t row = pixel / 320 / 8 + 1;
    return (row == 10 && column >= 13 && column < 13 + 17) ||
           (row == 12 && column >= 18 && column < 18 + 6) ||
           (row == 15 && column >= 16 && column < 16 + 10);
}

class dos_screens : public testing::TestWithParam<screen_case> {};

TEST_P(dos_screens, every_fast_screen_and_dac_equal_the_virtual_pcs)
{
    const std::string why = dos_unavailable_reason();
    if (!why.empty())
        GTEST_SKIP() << why;
    const screen_case& c = GetParam();
    dos_folder folder;
    make_pattern_movie(folder, "MOVIE.AVI", c.movie);
    std::vector<std::string> arguments = {"MOVIE.AVI", "-fast"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());

    dos_options options;
    options.arguments = arguments;
    options.shots = true;
    const dos_result dos = run_dos(folder, options);
    const host_result host = run_host(folder, arguments, "");
    ASSERT_FALSE(dos.run.timed_out);
    EXPECT_EQ(dos.run.exit_code, host.run.exit_code);
    ASSERT_EQ(dos.screens.size(), host.screens.size());
    ASSERT_FALSE(host.screens.empty());
    for (size_t n = 0; n < host.screens.size(); ++n) {
        SCOPED_TRACE("screen " + std::to_string(n + 1));
        ASSERT_EQ(dos.screens[n].pixels.size(), 64000u);
        EXPECT_EQ(dos.screens[n].dac, host.screens[n].dac);
        size_t differing = 0, first = 0;
        uint8_t dos_text_colour = 0;
        for (size_t i = 0; i < 64000; ++i) {
            const uint8_t d = dos.screens[n].pixels[i];
            const uint8_t h = host.screens[n].pixels[i];
            if (c.notice && in_notice_text(i) && d != 0 && dos_text_colour == 0)
                dos_text_colour = d;
            const bool same = c.notice && in_notice_text(i)
                                  ? (d == 0 || d == dos_text_colour) && (h == 0 || h == 7)
                                  : d == h;
            if (!same && differing++ == 0)
                first = i;
        }
        EXPECT_EQ(differing, 0u) << "first at x " << first % 320 << ", y " << first / 320;
    }
}

const screen_case cases[] = {
    {"dib8", {"--frames=3"}, {}},
    {"dib8_gray", {"--frames=3"}, {"-gray"}},
    {"dib8_palette_change", {"--frames=4", "--palette-change=2"}, {}},
    {"dib4_odd_size", {"--frames=3", "--depth=4", "--width=37", "--height=23"}, {}},
    {"dib16", {"--frames=3", "--depth=16"}, {}},
    {"dib16_dither", {"--frames=3", "--depth=16"}, {"-dither"}},
    {"dib24_over_64k", {"--frames=2", "--depth=24", "--width=320", "--height=200"}, {}},
    {"dib24_gray", {"--frames=2", "--depth=24"}, {"-gray"}},
    {"msvc8_320x200",
     {"--frames=4", "--codec=msvc", "--depth=8", "--width=320", "--height=200"},
     {}},
    {"msvc16", {"--frames=4", "--codec=msvc"}, {}},
    {"msvc16_dither", {"--frames=4", "--codec=msvc", "--width=52", "--height=32"}, {"-dither"}},
    {"rle8", {"--frames=4", "--codec=rle"}, {}},
    {"rle8_palette_change", {"--frames=4", "--codec=rle", "--palette-change=1"}, {}},
    {"yvu9_320x200", {"--frames=3", "--codec=yvu9", "--width=320", "--height=200"}, {}},
    {"yvu9_gray", {"--frames=3", "--codec=yvu9"}, {"-gray"}},
    {"other_codec_notice", {"--frames=3", "--codec=other"}, {}, true},
};

INSTANTIATE_TEST_SUITE_P(movies, dos_screens, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<screen_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
