#include "host/pictures/picture_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "host/pictures/screen_picture.h"

namespace {

// Past this a whole-number step adds nothing the eye can see, and it keeps the tap
// arithmetic small.
constexpr int64_t largest_step = 64;

}  // namespace

uint32_t picture_scaler::blend(uint32_t a, uint32_t b, uint32_t weight)
{
    const uint32_t keep = 256 - weight;
    const uint32_t even = (((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> 8) & 0x00FF00FF;
    const uint32_t odd =
        ((((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) >> 8) & 0x00FF00FF;
    return even | odd << 8;
}

// Output line u samples the sharp picture (source lines made `step` lines each) at its
// middle, (u + 1/2) x sharp / output - 1/2 in sharp lines, between the two sharp lines
// around that point. Worked in halves to stay in whole numbers.
std::vector<picture_scaler::tap> picture_scaler::taps(int source_lines, int output_lines)
{
    const int64_t step =
        std::clamp<int64_t>((output_lines + source_lines - 1) / source_lines, 1, largest_step);
    const int64_t sharp = source_lines * step;
    std::vector<tap> result(static_cast<size_t>(output_lines));
    for (int64_t u = 0; u < output_lines; ++u) {
        const int64_t twice = (2 * u + 1) * sharp - output_lines;  // x 2 x output
        int64_t below = twice < 0 ? 0 : twice / (2 * output_lines);
        const int64_t fraction = twice < 0 ? 0 : twice % (2 * output_lines);
        below = std::min(below, sharp - 1);
        const int64_t above = std::min(below + 1, sharp - 1);
        tap& t = result[static_cast<size_t>(u)];
        t.first = static_cast<int>(below / step);
        if (above / step != below / step)
            t.weight = static_cast<uint32_t>(fraction * 256 / (2 * output_lines));
    }
    return result;
}

void picture_scaler::set_size(pixel_size size)
{
    if (size.width <= 0 || size.height <= 0)
        size = {};
    size_ = size;
    columns_ = taps(screen_width, size.width);
    rows_ = taps(screen_height, size.height);
    wide_rows_.assign(static_cast<size_t>(size.width) * screen_height, 0);
}

void picture_scaler::scale(const uint32_t* source, uint8_t* destination, int pitch)
{
    const size_t width = static_cast<size_t>(size_.width);
    for (int y = 0; y < screen_height; ++y) {
        const uint32_t* in = source + y * screen_width;
        uint32_t* out = wide_rows_.data() + y * width;
        for (size_t x = 0; x < width; ++x) {
            const tap& t = columns_[x];
            out[x] = t.weight == 0 ? in[t.first] : blend(in[t.first], in[t.first + 1], t.weight);
        }
    }
    for (int v = 0; v < size_.height; ++v) {
        const tap& t = rows_[static_cast<size_t>(v)];
        uint32_t* out =
            reinterpret_cast<uint32_t*>(destination + static_cast<ptrdiff_t>(v) * pitch);
        const uint32_t* upper = wide_rows_.data() + static_cast<size_t>(t.first) * width;
        if (t.weight == 0) {
            std::memcpy(out, upper, width * sizeof(uint32_t));
            continue;
        }
        const uint32_t* lower = upper + width;
        for (size_t x = 0; x < width; ++x)
            out[x] = blend(upper[x], lower[x], t.weight);
    }
}
