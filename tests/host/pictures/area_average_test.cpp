#include <gtest/gtest.h>

#include <vector>

#include "host/pictures/area_average.h"
#include "host/pictures/screen_picture.h"

namespace {

std::vector<uint32_t> scaled_to(pixel_size size, const std::vector<uint32_t>& screen)
{
    area_average average;
    average.set_size(size);
    std::vector<uint32_t> out(static_cast<size_t>(average.size().width * average.size().height));
    average.scale(screen.data(), out.data());
    return out;
}

uint32_t channel(uint32_t pixel, int c) { return pixel >> (16 - 8 * c) & 0xFF; }

TEST(area_average, an_even_screen_stays_even_at_every_size)
{
    // Every output pixel's weights add up to the screen pixels it stands for, whatever the
    // ratio; a size beyond the screen is the screen's.
    struct size_case {
        pixel_size asked, given;
    };
    const size_case sizes[] = {
        {{320, 200}, {320, 200}}, {{133, 98}, {133, 98}},   {{7, 3}, {7, 3}},
        {{1, 1}, {1, 1}},         {{400, 300}, {320, 200}},
    };
    const std::vector<uint32_t> screen(screen_pixels, 0x00FFC081);
    for (const auto& c : sizes) {
        area_average average;
        average.set_size(c.asked);
        EXPECT_EQ(average.size().width, c.given.width);
        EXPECT_EQ(average.size().height, c.given.height);
        for (uint32_t pixel : scaled_to(c.asked, screen))
            ASSERT_EQ(pixel, 0x00FFC081u) << c.asked.width << "x" << c.asked.height;
    }
}

TEST(area_average, each_pixel_is_the_rounded_mean_of_the_screen_under_it)
{
    std::vector<uint32_t> screen(screen_pixels);
    uint32_t state = 777;
    for (uint32_t& pixel : screen) {
        state = state * 1103515245u + 12345u;
        pixel = state >> 4 & 0x00FFFFFF;
    }
    // Half the size: the four pixels of each 2 x 2 square.
    const std::vector<uint32_t> half = scaled_to({160, 100}, screen);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += channel(screen[(2 * y + k / 2) * 320 + 2 * x + k % 2], c);
                ASSERT_EQ(channel(half[y * 160 + x], c), (sum + 2) / 4) << x << "," << y;
            }
    // Three columns over a screen black on the left half and white on the right: the
    // middle one covers 106 2/3 to 213 1/3, parts of two columns, half of it white.
    std::vector<uint32_t> halves(screen_pixels);
    for (int i = 0; i < screen_pixels; ++i)
        halves[i] = i % 320 >= 160 ? 0x00FFFFFF : 0;
    const std::vector<uint32_t> thirds = scaled_to({3, 1}, halves);
    EXPECT_EQ(thirds[0], 0u);
    EXPECT_EQ(thirds[2], 0x00FFFFFFu);
    EXPECT_EQ(channel(thirds[1], 0), 128u);
}

}  // namespace
