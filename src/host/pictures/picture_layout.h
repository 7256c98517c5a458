// Where the 320 x 200 picture goes in a window. A VGA monitor showed mode 13h at 4:3, so
// its square pixels are stretched to 1.2 times their height: 320 x 240 a step of scale.
#pragma once

#include "platform/platform.h"

struct pixel_size {
    int width = 0;
    int height = 0;
};

struct pixel_rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline constexpr int shown_width = screen_width;
inline constexpr int shown_height = screen_width * 3 / 4;
// Below this a pixel of the picture is too small to see on a desktop.
inline constexpr int smallest_default_scale = 3;

// The largest whole scale whose 4:3 window fits `desktop`, from smallest_default_scale to
// `largest` (a desktop of unknown size gets the smallest).
int default_window_scale(pixel_size desktop, int largest);
pixel_size window_size_for_scale(int scale);

// The largest 4:3 rectangle inside `output`, centred: the rest is black bars.
pixel_rect letterbox(pixel_size output);
