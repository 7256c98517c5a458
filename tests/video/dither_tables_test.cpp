/*
 * Checks the lookup tables and the mappings that turn colours into one screen byte: red in the top
 * three bits, green in the next three, blue in the low two. build_dither_tables() fills the global
 * dither_tables and has to run before they are read. The first index of a colour table is the
 * phase, and neighbouring pixels of opposite phase mix two levels.
 */
#include <gtest/gtest.h>

#include "video/dither_tables.h"

namespace {

// One component value and the red expected for phase 0 and phase 1. In these cases phase 1 reaches
// a level 16 later than phase 0: 20h starts at 20 and at 36, so 20 to 35 is a mixed range.
struct field_case {
    int v;
    int red0, red1;  // red as stored; green is the same shifted right by 3
};

TEST(dither_tables, red_and_green_levels_by_range)
{
    build_dither_tables();
    const field_case cases[] = {
        {0, 0x00, 0x00},   {19, 0x00, 0x00},  {20, 0x20, 0x00},  {35, 0x20, 0x00},
        {36, 0x20, 0x20},  {51, 0x20, 0x20},  {52, 0x40, 0x20},  {100, 0x60, 0x60},
        {116, 0x80, 0x60}, {212, 0xE0, 0xC0}, {227, 0xE0, 0xC0}, {228, 0xE0, 0xE0},
        {255, 0xE0, 0xE0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(dither_tables.red_field[0][c.v], c.red0);
        EXPECT_EQ(dither_tables.red_field[1][c.v], c.red1);
        EXPECT_EQ(dither_tables.green_field[0][c.v], c.red0 >> 3);
        EXPECT_EQ(dither_tables.green_field[1][c.v], c.red1 >> 3);
    }
}

TEST(dither_tables, blue_levels_by_range)
{
    build_dither_tables();
    // Value, then the level in phase 0 and phase 1. Blue has only levels 0 to 3, so its steps are
    // 64 wide and the phases 32 apart: level 1 starts at 40 and 72.
    const int cases[][3] = {{0, 0, 0},   {39, 0, 0},  {40, 1, 0},  {71, 1, 0},
                            {72, 1, 1},  {104, 2, 1}, {136, 2, 2}, {168, 3, 2},
                            {199, 3, 2}, {200, 3, 3}, {255, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(dither_tables.blue_field[0][c[0]], c[1]);
        EXPECT_EQ(dither_tables.blue_field[1][c[0]], c[2]);
    }
}

TEST(dither_tables, chroma_terms_at_the_ends_and_the_middle)
{
    build_dither_tables();
    const auto& t = dither_tables;
    // The terms are signed around index 128, where they are 0. Index 0 lies 128 below and 255 only
    // 127 above, hence -226 against 224.
    const int cases[][5] = {
        {0, -43, -226, -179, -90}, {255, 43, 224, 177, 90}, {127, 0, -1, -1, 0}, {128, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(t.u_to_green[c[0]], c[1]);
        EXPECT_EQ(t.u_to_blue[c[0]], c[2]);
        EXPECT_EQ(t.v_to_red[c[0]], c[3]);
        EXPECT_EQ(t.v_to_green[c[0]], c[4]);
    }
}

TEST(dither_tables, mappings_of_the_cube_corners)
{
    build_dither_tables();
    for (unsigned phase = 0; phase < 2; ++phase) {
        EXPECT_EQ(map_rgb_dither(phase, 255, 255, 255), 0xFF);
        EXPECT_EQ(map_rgb_dither(phase, 0, 0, 0), 0x00);
    }
    // The last word has only bit 15 set, which carries no colour.
    const uint16_t words[][2] = {
        {0x7FFF, 0xFF}, {0x7C00, 0xE0}, {0x03E0, 0x1C}, {0x001F, 0x03}, {0x8000, 0x00}};
    for (const auto& w : words)
        EXPECT_EQ(map_555_plain(w[0]), w[1]) << std::hex << w[0];
    EXPECT_EQ(map_rgb_plain(255, 0, 255), 0xE3);
}

TEST(dither_tables, plain555_equals_plain_rgb_of_the_widened_components)
{
    // A 32-bit counter, as a 16-bit one would wrap to 0 and never end the loop.
    for (uint32_t w = 0; w < 0x10000; ++w) {
        const uint8_t r = static_cast<uint8_t>(((w >> 10) & 31) << 3);
        const uint8_t g = static_cast<uint8_t>(((w >> 5) & 31) << 3);
        const uint8_t b = static_cast<uint8_t>((w & 31) << 3);
        ASSERT_EQ(map_555_plain(static_cast<uint16_t>(w)), map_rgb_plain(r, g, b)) << w;
    }
}

}  // namespace
