// The YVU9 writer: plane layout, the BT.601 samples of known colours, chroma averaged over
// each block, and pictures that come back through the player's inverse within rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "avi_writer/encoders/yvu9.h"
#include "avi_writer/picture_frames.h"
#include "reference_decoders.h"

namespace mm = avi_writer;

namespace {

struct colour_case {
    mm::rgb colour;
    uint8_t y, u, v;
};

void PrintTo(const colour_case& c, std::ostream* os)
{
    *os << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
}

class yvu9_colours : public testing::TestWithParam<colour_case> {};

TEST_P(yvu9_colours, flat_blocks_give_the_bt601_samples)
{
    const colour_case& c = GetParam();
    mm::bytes frame = mm::encode_yvu9(mm::rgb_picture(8, 4, c.colour));
    reference::yvu9_planes planes = reference::split_yvu9(frame, 8, 4);
    ASSERT_EQ(planes.y.size(), 32u);
    for (uint8_t y : planes.y)
        EXPECT_EQ(y, c.y);
    EXPECT_EQ(planes.v, (mm::bytes{c.v, c.v}));
    EXPECT_EQ(planes.u, (mm::bytes{c.u, c.u}));
}

// Y = 0.299 R + 0.587 G + 0.114 B, U = 128 + 0.564 (B - Y), V = 128 + 0.713 (R - Y), by hand.
INSTANTIATE_TEST_SUITE_P(cases, yvu9_colours,
                         testing::Values(colour_case{{255, 255, 255}, 255, 128, 128},
                                         colour_case{{0, 0, 0}, 0, 128, 128},
                                         colour_case{{128, 128, 128}, 128, 128, 128},
                                         colour_case{{255, 0, 0}, 76, 85, 255},
                                         colour_case{{0, 255, 0}, 150, 44, 21},
                                         colour_case{{0, 0, 255}, 29, 255, 107}));

TEST(yvu9_layout, planes_follow_each_other_top_row_first)
{
    // 8 x 8: four blocks, each its own gray; the V and U planes run left to right, then down.
    mm::rgb_picture picture(8, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t level = uint8_t(40 * (1 + x / 4 + 2 * (y / 4)) + x % 4);
            picture.at(x, y) = {level, level, level};
        }
    mm::bytes frame = mm::encode_yvu9(picture);
    ASSERT_EQ(frame.size(), 64u + 4 + 4);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(frame[y * 8 + x], picture.at(x, y).red) << x << "," << y;
    // Grays have no colour difference.
    for (size_t i = 64; i < frame.size(); ++i)
        EXPECT_EQ(frame[i], 128);
}

TEST(yvu9_layout, chroma_is_the_mean_of_its_block)
{
    // Left half of the block red, right half blue: U and V lie midway between theirs.
    mm::rgb_picture picture(4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            picture.at(x, y) = x < 2 ? mm::rgb{255, 0, 0} : mm::rgb{0, 0, 255};
    reference::yvu9_planes planes = reference::split_yvu9(mm::encode_yvu9(picture), 4, 4);
    ASSERT_EQ(planes.u.size(), 1u);
    EXPECT_NEAR(planes.u[0], (85 + 255) / 2.0, 1);
    EXPECT_NEAR(planes.v[0], (255 + 107) / 2.0, 1);
    EXPECT_EQ(planes.y[0], 76);
    EXPECT_EQ(planes.y[3], 29);
}

TEST(yvu9_layout, smooth_pictures_come_back_through_the_players_inverse)
{
    // The player's inverse: R = Y + 1.4 (V - 128), G = Y - 0.341 (U - 128) - 0.71 (V - 128),
    // B = Y + 1.767 (U - 128). Colour that is even over each block comes back within the
    // rounding of the samples and of the factors.
    mm::rgb_picture picture(16, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            picture.at(x, y) = {uint8_t(30 + 12 * (x / 4)), uint8_t(200 - 20 * (y / 4)),
                                uint8_t(90 + 25 * (x / 4))};
    reference::yvu9_planes planes = reference::split_yvu9(mm::encode_yvu9(picture), 16, 8);
    ASSERT_EQ(planes.y.size(), 128u);
    int worst = 0;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const size_t block = (y / 4) * 4 + x / 4;
            const double l = planes.y[y * 16 + x], u = planes.u[block] - 128.0,
                         v = planes.v[block] - 128.0;
            const double back[3] = {l + 1.4 * v, l - 0.341 * u - 0.71 * v, l + 1.767 * u};
            const mm::rgb c = picture.at(x, y);
            const int source[3] = {c.red, c.green, c.blue};
            for (int i = 0; i < 3; ++i)
                worst = std::max(worst, int(std::abs(std::lround(back[i]) - source[i])));
        }
    EXPECT_LE(worst, 3);
}

TEST(yvu9_layout, refuses_sizes_that_are_not_whole_blocks)
{
    for (auto [w, h] : {std::pair{6u, 4u}, std::pair{4u, 2u}}) {
        mm::picture_frames source(std::vector<mm::rgb_picture>{mm::rgb_picture(w, h)});
        mm::yvu9_encoder encoder;
        EXPECT_THROW(encoder.check(source), std::invalid_argument) << w << " x " << h;
        EXPECT_THROW(mm::encode_yvu9(mm::rgb_picture(w, h)), std::invalid_argument)
            << w << " x " << h;
    }
}

}  // namespace
