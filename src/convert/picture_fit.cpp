#include "convert/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace convert {

picture_size fitted_size(uint32_t width, uint32_t height, int sar_num, int sar_den)
{
    if (width == 0 || height == 0)
        return {screen_width, screen_height};
    double aspect = double(width) / height;
    if (sar_num > 0 && sar_den > 0)
        aspect *= double(sar_num) / sar_den;
    else if (uint64_t(width) * screen_height == uint64_t(height) * screen_width &&
             (width == screen_width || width == 2 * screen_width))
        // 320 x 200 and 640 x 400 without an aspect of their own were made for a 4:3 screen
        // (mode 13h, and its doubled lines).
        aspect = 4.0 / 3;
    // Width over height in mode 13h's pixels for that aspect on the 4:3 screen.
    const double grid = aspect * (double(screen_width) / screen_height) * 3 / 4;
    const double full = double(screen_width) / screen_height;
    if (grid >= full) {
        const double h = std::round(screen_width / grid);
        return {screen_width, uint32_t(std::clamp(h, 2.0, double(screen_height)))};
    }
    const double w = std::floor(screen_height * grid / 4) * 4;
    return {uint32_t(std::clamp(w, 4.0, double(screen_width))), screen_height};
}

namespace {

double source_fps(int fps_num, int fps_den)
{
    return fps_num > 0 && fps_den > 0 ? double(fps_num) / fps_den : 25.0;
}

}  // namespace

frame_rate_choice rate_with_step(int fps_num, int fps_den, uint32_t step)
{
    frame_rate_choice choice;
    choice.step = std::max<uint32_t>(step, 1);
    choice.micro_sec_per_frame = uint32_t(std::clamp(
        std::round(1e6 * choice.step / source_fps(fps_num, fps_den)), 1.0, double(UINT32_MAX)));
    return choice;
}

frame_rate_choice chosen_rate(int fps_num, int fps_den, uint32_t max_fps)
{
    const double fps = source_fps(fps_num, fps_den);
    const double step = std::ceil(fps / std::max<uint32_t>(max_fps, 1) - 1e-9);
    return rate_with_step(fps_num, fps_den, uint32_t(std::clamp(step, 1.0, double(UINT32_MAX))));
}

}  // namespace convert
