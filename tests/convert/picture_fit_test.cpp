// The converted picture fills 320 x 200 at the source's display aspect as mode 13h shows it
// on a 4:3 screen; the rate is the source's up to the limit, else a whole fraction of it.
#include <gtest/gtest.h>

#include "convert/picture_fit.h"

namespace {

TEST(picture_fit, the_display_aspect_is_kept_on_the_4_3_screen)
{
    struct fit_case {
        uint32_t width, height;
        int sar_num, sar_den;
        uint32_t fitted_width, fitted_height;
    };
    const fit_case cases[] = {
        {640, 480, 0, 0, 320, 200},    // 4:3 fills the screen
        {320, 240, 1, 1, 320, 200},    //
        {160, 120, 0, 0, 320, 200},    // scaled up too
        {1920, 1080, 1, 1, 320, 150},  // 16:9 letterboxed
        {720, 480, 8, 9, 320, 200},    // DVD 4:3, pixels narrower than square
        {720, 576, 64, 45, 320, 150},  // PAL 16:9, anamorphic
        {480, 480, 0, 0, 240, 200},    // square: pillarboxed, width a multiple of 4
        {320, 200, 0, 0, 320, 200},    // made for mode 13h: 4:3
        {640, 400, 0, 0, 320, 200},    //
        {320, 200, 1, 1, 320, 167},    // square pixels at 8:5 are wider than mode 13h's
        {100, 1000, 0, 0, 24, 200},    // tall
        {4000, 10, 0, 0, 320, 2},      // a sliver stays two rows high
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const convert::picture_size size =
            convert::fitted_size(c.width, c.height, c.sar_num, c.sar_den);
        EXPECT_EQ(size.width, c.fitted_width);
        EXPECT_EQ(size.height, c.fitted_height);
    }
}

TEST(picture_fit, rates_above_the_limit_keep_every_nth_frame)
{
    struct rate_case {
        int num, den;
        uint32_t period, step;
    };
    const rate_case cases[] = {
        {15, 1, 66667, 1}, {30000, 1001, 33367, 1}, {30, 1, 33333, 1}, {50, 1, 40000, 2},
        {60, 1, 33333, 2}, {120, 1, 33333, 4},      {0, 0, 40000, 1},  // unknown: 25
    };
    for (const rate_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den));
        const convert::frame_rate_choice choice = convert::chosen_rate(c.num, c.den, 30);
        EXPECT_EQ(choice.micro_sec_per_frame, c.period);
        EXPECT_EQ(choice.step, c.step);
    }
    // Lowered further for a long movie: every third frame of 30 is 10 a second.
    EXPECT_EQ(convert::rate_with_step(30, 1, 3).micro_sec_per_frame, 100000u);
    EXPECT_EQ(convert::rate_with_step(24000, 1001, 2).micro_sec_per_frame, 83417u);
}

}  // namespace
