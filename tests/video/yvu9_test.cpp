#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "video/dither_tables.h"
#include "video/renderers.h"

namespace {

using bytes = std::vector<uint8_t>;

// A frame of even planes: every luminance, V and U sample the same.
bytes even_frame(int width, int height, uint8_t y, uint8_t v, uint8_t u)
{
    const int area = width * height;
    bytes data(area, y);
    data.resize(area + area / 16, v);
    data.resize(area + area / 8, u);
    return data;
}

struct colour_case {
    uint8_t y, v, u;
    uint8_t expected;
};

TEST(yvu9, colour_of_even_blocks)
{
    // 128/128/128 is mid gray; Y 255 with V 255 clamps red; Y 0, U 0, V 128 gives
    // red 0, green 43, blue 0 (clamped).  (255, 165, 255) reduces to F7h.
    const colour_case cases[] = {
        {128, 128, 128, 0x92},
        {255, 255, 128, 0xF7},
        {0, 128, 0, 0x04},
    };
    build_dither_tables();
    for (const auto& c : cases) {
        frame_fixture frame(8, 4);
        frame.load(even_frame(8, 4, c.y, c.v, c.u));
        draw_yvu9_color();
        EXPECT_EQ(frame.pixel(0, 0), c.expected) << int(c.y) << " " << int(c.v) << " " << int(c.u);
        EXPECT_EQ(frame.pixel(7, 3), c.expected);
    }
}

TEST(yvu9, planes_are_found_at_their_offsets)
{
    // 160 x 120: Y at 0 (19,200 bytes), V at 19,200, U at 20,400. Make only the last
    // block red through V and the first block blue through U.
    frame_fixture frame(160, 120);
    bytes data = even_frame(160, 120, 128, 128, 128);
    data[19200 + 1199] = 255;
    data[20400] = 255;
    frame.load(data);
    build_dither_tables();
    draw_yvu9_color();
    EXPECT_EQ(frame.pixel(159, 119), map_rgb_plain(255, 128 - 90, 128));
    EXPECT_EQ(frame.pixel(0, 0), map_rgb_plain(128, 128 - 43, 255));
    EXPECT_EQ(frame.pixel(80, 60), 0x92);
}

TEST(yvu9, dither_starts_with_phase_zero_at_the_top_left)
{
    movie_state.dither_mode = 1;
    build_dither_tables();
    frame_fixture frame(4, 4);
    frame.load(even_frame(4, 4, 20, 128, 128));
    draw_yvu9_color();
    EXPECT_EQ(frame.pixel(0, 0), map_rgb_dither(0, 20, 20, 20));
    EXPECT_EQ(frame.pixel(1, 0), map_rgb_dither(1, 20, 20, 20));
    EXPECT_EQ(frame.pixel(0, 1), map_rgb_dither(1, 20, 20, 20));
    EXPECT_NE(frame.pixel(0, 0), frame.pixel(1, 0));
}

TEST(yvu9, gray_copies_the_luminance)
{
    frame_fixture frame(4, 4);
    bytes data = even_frame(4, 4, 200, 0, 255);
    data[5] = 7;
    frame.load(data);
    draw_yvu9_gray();
    EXPECT_EQ(frame.pixel(0, 0), 200);
    EXPECT_EQ(frame.pixel(1, 1), 7);
}

TEST(yvu9, ragged_sizes_draw_only_whole_blocks_in_place)
{
    // 6 x 5: one whole block; the two columns and the row beyond it stay as they were,
    // and nothing outside the picture is touched.
    frame_fixture frame(6, 5);
    frame.fill_screen(0x11);
    frame.load(bytes(64, 128));
    build_dither_tables();
    draw_yvu9_color();
    EXPECT_EQ(frame.pixel(3, 3), 0x92);
    EXPECT_EQ(frame.pixel(4, 0), 0x11);
    EXPECT_EQ(frame.pixel(0, 4), 0x11);
    int changed = 0;
    for (int i = 0; i < 0x10000; ++i)
        changed += screen_memory[i] != 0x11;
    EXPECT_EQ(changed, 16);
}

TEST(yvu9, zero_height_draws_nothing)
{
    frame_fixture frame(8, 0);
    frame.fill_screen(0x11);
    frame.load(bytes(64, 128));
    draw_yvu9_color();
    draw_yvu9_gray();
    for (int i = 0; i < 0x10000; ++i)
        ASSERT_EQ(screen_memory[i], 0x11);
}

}  // namespace
