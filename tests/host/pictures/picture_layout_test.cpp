/*
 * Pins the arithmetic that picks a window's first scale and places a 4:3 picture inside an output
 * of another shape. Scales count steps of 320 x 240; the letterbox cases cover spare width, spare
 * height, rounding and empty outputs.
 */
#include <gtest/gtest.h>

#include "host/pictures/picture_layout.h"

namespace {

struct scale_case {
    pixel_size desktop;
    int expected;
};

class default_scales : public testing::TestWithParam<scale_case> {};

TEST_P(default_scales, are_the_largest_window_that_fits_and_at_least_three)
{
    EXPECT_EQ(default_window_scale(GetParam().desktop, 16), GetParam().expected);
}

// The tighter side decides: 1920x1080 allows 6 steps across but 4.5 down, so 4. 2879 is one pixel
// short of 9 * 320 and drops to 8. 800x600 would give 2 but is raised to 3, and the huge desktop
// stops at the 16 passed in.
INSTANTIATE_TEST_SUITE_P(desktops, default_scales,
                         testing::Values(scale_case{{1280, 1024}, 4}, scale_case{{1920, 1080}, 4},
                                         scale_case{{1919, 1080}, 4}, scale_case{{2880, 2160}, 9},
                                         scale_case{{2879, 2160}, 8}, scale_case{{800, 600}, 3},
                                         scale_case{{0, 0}, 3}, scale_case{{100000, 100000}, 16}));

TEST(window_size, is_four_by_three_a_step)
{
    EXPECT_EQ(window_size_for_scale(3).width, 960);
    EXPECT_EQ(window_size_for_scale(3).height, 720);
}

struct box_case {
    pixel_size output;
    pixel_rect expected;
};

class letterboxes : public testing::TestWithParam<box_case> {};

TEST_P(letterboxes, centre_the_largest_four_by_three)
{
    const pixel_rect r = letterbox(GetParam().output);
    const pixel_rect& e = GetParam().expected;
    EXPECT_EQ(r.x, e.x);
    EXPECT_EQ(r.y, e.y);
    EXPECT_EQ(r.width, e.width);
    EXPECT_EQ(r.height, e.height);
}

// Odd spare pixels round down: 1001 - 1000 leaves 1, so x is 0. No width or a negative one gives
// an all-zero box.
INSTANTIATE_TEST_SUITE_P(outputs, letterboxes,
                         testing::Values(box_case{{960, 720}, {0, 0, 960, 720}},
                                         box_case{{1920, 1080}, {240, 0, 1440, 1080}},
                                         box_case{{1000, 1000}, {0, 125, 1000, 750}},
                                         box_case{{1001, 750}, {0, 0, 1000, 750}},
                                         box_case{{3, 1}, {1, 0, 1, 1}},
                                         box_case{{0, 100}, {0, 0, 0, 0}},
                                         box_case{{-5, 100}, {0, 0, 0, 0}}));

}  // namespace
