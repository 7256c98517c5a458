/*
 * Follows a screen from palette registers to finished pixels: six-bit DAC values are widened to
 * eight, packed into a palette, and looked up for each screen byte in two output layouts. A last
 * test covers the change detector, which compares both pixels and registers with what it took
 * before.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/pictures/screen_picture.h"

namespace {

struct widening_case {
    uint8_t six_bits;
    uint8_t eight_bits;
};

class dac_widening : public testing::TestWithParam<widening_case> {};

TEST_P(dac_widening, fills_the_low_bits_from_the_top)
{
    EXPECT_EQ(widen_dac_value(GetParam().six_bits), GetParam().eight_bits);
}

// The top two bits are repeated at the bottom: 42 is 101010 and becomes 10101010, 0xAA. Bits above
// the sixth are dropped, so 0x40 | 21 gives the same 0x55 as 21.
INSTANTIATE_TEST_SUITE_P(values, dac_widening,
                         testing::Values(widening_case{0, 0x00}, widening_case{1, 0x04},
                                         widening_case{16, 0x41}, widening_case{42, 0xAA},
                                         widening_case{63, 0xFF}, widening_case{0x40 | 21, 0x55}));

TEST(dac_palette, is_red_green_blue_from_the_top_byte_down)
{
    std::array<uint8_t, 768> dac{};
    // Each colour has three consecutive registers, so colour 7 starts at byte 21.
    dac[3 * 7] = 63;
    dac[3 * 7 + 1] = 16;
    dac[3 * 7 + 2] = 1;
    const xrgb_palette palette = widen_dac(dac);
    EXPECT_EQ(palette[7], 0x00FF4104u);
    EXPECT_EQ(palette[6], 0u);

    std::vector<uint8_t> video(screen_pixels, 0);
    video[screen_pixels - 1] = 7;
    std::vector<uint32_t> xrgb(screen_pixels);
    screen_to_xrgb(video.data(), palette, xrgb.data());
    EXPECT_EQ(xrgb.back(), 0x00FF4104u);
    std::vector<uint8_t> rgba(screen_pixels * 4);
    screen_to_rgba(video.data(), palette, rgba.data());
    // The byte layout ends in an opaque alpha of 0xFF, whereas the XRGB word leaves its top byte
    // 0.
    EXPECT_EQ(std::vector<uint8_t>(rgba.end() - 4, rgba.end()),
              (std::vector<uint8_t>{0xFF, 0x41, 0x04, 0xFF}));
}

TEST(shown_picture, changes_when_a_pixel_or_a_register_does)
{
    std::vector<uint8_t> video(screen_pixels, 3);
    std::array<uint8_t, 768> dac{};
    shown_picture shown;
    EXPECT_TRUE(shown.take_if_changed(video.data(), dac));
    EXPECT_FALSE(shown.take_if_changed(video.data(), dac));
    video[screen_pixels - 1] = 4;
    EXPECT_TRUE(shown.take_if_changed(video.data(), dac));
    EXPECT_FALSE(shown.take_if_changed(video.data(), dac));
    dac[767] = 1;
    EXPECT_TRUE(shown.take_if_changed(video.data(), dac));
    // Nothing has changed since the last take, so only forget() can make the next one true.
    shown.forget();
    EXPECT_TRUE(shown.take_if_changed(video.data(), dac));
}

}  // namespace
