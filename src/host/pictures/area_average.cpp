#include "host/pictures/area_average.h"

#include <algorithm>

#include "host/pictures/screen_picture.h"

void area_average::spans(int source_lines, int output_lines, std::vector<span>* out,
                         std::vector<uint32_t>* weights)
{
    out->clear();
    weights->clear();
    // Output line o covers source [o * source_lines, (o + 1) * source_lines) in units of
    // 1 / output_lines of a source line.
    for (int o = 0; o < output_lines; ++o) {
        const int start = o * source_lines, end = (o + 1) * source_lines;
        span s;
        s.first = start / output_lines;
        s.weights = static_cast<int>(weights->size());
        for (int line = s.first; line * output_lines < end; ++line) {
            const int covered =
                std::min((line + 1) * output_lines, end) - std::max(line * output_lines, start);
            weights->push_back(static_cast<uint32_t>(covered));
            ++s.count;
        }
        out->push_back(s);
    }
}

void area_average::set_size(pixel_size size)
{
    size.width = std::clamp(size.width, 1, int{screen_width});
    size.height = std::clamp(size.height, 1, int{screen_height});
    size_ = size;
    spans(screen_width, size.width, &columns_, &column_weights_);
    spans(screen_height, size.height, &rows_, &row_weights_);
    across_.assign(static_cast<size_t>(3 * size.width * screen_height), 0);
}

void area_average::scale(const uint32_t* source, uint32_t* out)
{
    const int width = size_.width;
    // Across: each sum is of weight screen_width in all, at most 255 * 320.
    for (int y = 0; y < screen_height; ++y) {
        const uint32_t* row = source + y * screen_width;
        uint32_t* sums = across_.data() + 3 * width * y;
        for (int x = 0; x < width; ++x) {
            const span& s = columns_[x];
            const uint32_t* w = column_weights_.data() + s.weights;
            uint32_t red = 0, green = 0, blue = 0;
            for (int k = 0; k < s.count; ++k) {
                const uint32_t p = row[s.first + k];
                red += w[k] * ((p >> 16) & 0xFF);
                green += w[k] * ((p >> 8) & 0xFF);
                blue += w[k] * (p & 0xFF);
            }
            sums[3 * x] = red;
            sums[3 * x + 1] = green;
            sums[3 * x + 2] = blue;
        }
    }
    // Down: weights of screen_height in all, so each sum is at most 255 * 64,000.
    constexpr uint32_t whole = screen_width * screen_height;
    for (int y = 0; y < size_.height; ++y) {
        const span& s = rows_[y];
        const uint32_t* w = row_weights_.data() + s.weights;
        for (int x = 0; x < width; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (int k = 0; k < s.count; ++k) {
                const uint32_t* line = across_.data() + 3 * width * (s.first + k) + 3 * x;
                for (int c = 0; c < 3; ++c)
                    sum[c] += w[k] * line[c];
            }
            uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c)
                pixel = pixel << 8 | (sum[c] + whole / 2) / whole;
            out[y * width + x] = pixel;
        }
    }
}
