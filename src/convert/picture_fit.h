// The converted movie's picture size and frame rate, from the source's.
#pragma once

#include <cstdint>

namespace convert {

// Mode 13h's 320 x 200 pixels fill a 4:3 screen: a pixel is shown 1.2 times as tall as wide.
constexpr uint32_t screen_width = 320;
constexpr uint32_t screen_height = 200;

struct picture_size {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The largest picture within 320 x 200 that mode 13h shows at the source's display aspect
// (its width and height in pixels times its sample aspect, sar_num / sar_den; 0 for square
// pixels, but 320 x 200 and 640 x 400 are taken as 4:3). The width is a multiple of 4, as an
// 8-bit DIB row is then its own stride.
picture_size fitted_size(uint32_t width, uint32_t height, int sar_num, int sar_den);

struct frame_rate_choice {
    uint32_t micro_sec_per_frame = 0;
    // Every step-th source frame is kept.
    uint32_t step = 1;
};

// The source's rate (fps_num / fps_den frames a second), or the largest whole fraction of it
// that is at most max_fps. A rate of 0 or an unknown one (a denominator of 0) is taken as 25.
frame_rate_choice chosen_rate(int fps_num, int fps_den, uint32_t max_fps);
// Every step-th frame of the source's rate kept.
frame_rate_choice rate_with_step(int fps_num, int fps_den, uint32_t step);

}  // namespace convert
