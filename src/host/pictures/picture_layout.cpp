#include "host/pictures/picture_layout.h"

#include <algorithm>

int default_window_scale(pixel_size desktop, int largest)
{
    int scale = smallest_default_scale;
    while (scale < largest && shown_width * (scale + 1) <= desktop.width &&
           shown_height * (scale + 1) <= desktop.height)
        ++scale;
    return scale;
}

pixel_size window_size_for_scale(int scale) { return {shown_width * scale, shown_height * scale}; }

pixel_rect letterbox(pixel_size output)
{
    if (output.width <= 0 || output.height <= 0)
        return {};
    // Compared in 64 bits: 4 x height and 3 x width of a large output stay exact.
    const long long wide = 3LL * output.width, tall = 4LL * output.height;
    pixel_rect rect;
    if (wide >= tall) {
        rect.height = output.height;
        rect.width = static_cast<int>((4LL * output.height + 1) / 3);
        rect.width = std::min(rect.width, output.width);
    } else {
        rect.width = output.width;
        rect.height = static_cast<int>((3LL * output.width + 2) / 4);
        rect.height = std::min(rect.height, output.height);
    }
    rect.x = (output.width - rect.width) / 2;
    rect.y = (output.height - rect.height) / 2;
    return rect;
}
