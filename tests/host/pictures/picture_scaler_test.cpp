#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/pictures/picture_layout.h"
#include "host/pictures/picture_scaler.h"
#include "host/pictures/screen_picture.h"

namespace {

// A screen whose neighbouring pixels all differ, in every channel.
std::vector<uint32_t> busy_screen()
{
    std::vector<uint32_t> screen(screen_pixels);
    uint32_t state = 12345;
    for (uint32_t& pixel : screen) {
        state = state * 1103515245u + 12345u;
        pixel = state >> 4 & 0x00FFFFFF;
    }
    return screen;
}

constexpr uint32_t sentinel = 0xA5A5A5A5;
// Pixels past each row's end that the scaler must leave alone.
constexpr int guard_pixels = 3;

struct scaled {
    pixel_size size;
    std::vector<uint32_t> pixels;  // rows of width + guard_pixels
    uint32_t at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * (size.width + guard_pixels) + x];
    }
};

scaled scale_to(pixel_size size, const std::vector<uint32_t>& screen)
{
    picture_scaler scaler;
    scaler.set_size(size);
    scaled out{size, std::vector<uint32_t>(
                         static_cast<size_t>(size.width + guard_pixels) * size.height, sentinel)};
    scaler.scale(screen.data(), reinterpret_cast<uint8_t*>(out.pixels.data()),
                 (size.width + guard_pixels) * 4);
    return out;
}

class scaler_sizes : public testing::TestWithParam<pixel_size> {};

TEST_P(scaler_sizes, fill_their_place_and_nothing_else)
{
    const scaled out = scale_to(GetParam(), busy_screen());
    for (int y = 0; y < out.size.height; ++y) {
        for (int x = 0; x < out.size.width; ++x)
            ASSERT_NE(out.at(x, y), sentinel) << x << "," << y;
        for (int x = out.size.width; x < out.size.width + guard_pixels; ++x)
            ASSERT_EQ(out.at(x, y), sentinel) << x << "," << y;
    }
}

// From twice the screen's size on (and at the size itself) every line of the screen has a
// line of its own in the picture; below that one can fall across two.
class large_scaler_sizes : public testing::TestWithParam<pixel_size> {};

TEST_P(large_scaler_sizes, keep_every_pixels_own_colour_at_its_middle)
{
    const pixel_size size = GetParam();
    const std::vector<uint32_t> screen = busy_screen();
    const scaled out = scale_to(size, screen);
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            const int u = static_cast<int>((2LL * x + 1) * size.width / (2 * screen_width));
            const int v = static_cast<int>((2LL * y + 1) * size.height / (2 * screen_height));
            ASSERT_EQ(out.at(u, v), screen[y * screen_width + x]) << x << "," << y;
        }
}

std::string size_name(const testing::TestParamInfo<pixel_size>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(places, scaler_sizes,
                         testing::Values(pixel_size{960, 720}, pixel_size{1001, 751},
                                         pixel_size{320, 240}, pixel_size{300, 180},
                                         pixel_size{1, 1}, pixel_size{7, 2000}),
                         size_name);

INSTANTIATE_TEST_SUITE_P(places, large_scaler_sizes,
                         testing::Values(pixel_size{960, 720}, pixel_size{1280, 960},
                                         pixel_size{640, 480}, pixel_size{1001, 751},
                                         pixel_size{2880, 2160}, pixel_size{320, 200}),
                         size_name);

// At a whole multiple of the width each column is a copy of one source column; down the
// picture a row is a copy of one source row or a blend of two neighbours, and no source
// row gets more than one copied row more than another.
TEST(picture_scaler, is_sharp_across_and_even_down)
{
    const std::vector<uint32_t> screen = busy_screen();
    const scaled out = scale_to({960, 720}, screen);
    std::vector<int> copies(screen_height, 0);
    for (int v = 0; v < 720; ++v) {
        int copied_from = -1;
        for (int y = 0; y < screen_height && copied_from < 0; ++y) {
            bool same = true;
            for (int u = 0; u < 960 && same; ++u)
                same = out.at(u, v) == screen[y * screen_width + u / 3];
            if (same)
                copied_from = y;
        }
        if (copied_from >= 0) {
            ++copies[copied_from];
            continue;
        }
        // A blended row lies between two neighbouring source rows in every channel.
        bool between_some_neighbours = false;
        for (int y = 0; y + 1 < screen_height && !between_some_neighbours; ++y) {
            bool between = true;
            for (int u = 0; u < 960 && between; ++u)
                for (int shift : {0, 8, 16}) {
                    const int a = screen[y * screen_width + u / 3] >> shift & 0xFF;
                    const int b = screen[(y + 1) * screen_width + u / 3] >> shift & 0xFF;
                    const int c = out.at(u, v) >> shift & 0xFF;
                    between = between && c >= std::min(a, b) && c <= std::max(a, b);
                }
            between_some_neighbours = between;
        }
        EXPECT_TRUE(between_some_neighbours) << "row " << v;
    }
    const auto [fewest, most] = std::minmax_element(copies.begin(), copies.end());
    EXPECT_GE(*fewest, 2);
    EXPECT_LE(*most - *fewest, 1);
}

struct blend_case {
    uint32_t a, b, weight, expected;
};

class blends : public testing::TestWithParam<blend_case> {};

TEST_P(blends, mix_each_channel_alone)
{
    const blend_case& c = GetParam();
    EXPECT_EQ(picture_scaler::blend(c.a, c.b, c.weight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(channels, blends,
                         testing::Values(blend_case{0x12345678, 0x9ABCDEF0, 0, 0x12345678},
                                         blend_case{0xFFFFFFFF, 0xFFFFFFFF, 200, 0xFFFFFFFF},
                                         blend_case{0x00000000, 0xFFFFFFFF, 128, 0x7F7F7F7F},
                                         blend_case{0xFF00FF00, 0x00FF00FF, 64, 0xBF3FBF3F},
                                         blend_case{0x00FF0000, 0x00000000, 255, 0x00000000}));

}  // namespace
