// The screen taken down to a smaller size by area averaging: each output pixel is the mean
// of the screen pixels under it, a pixel that it covers in part counted by the part.
#pragma once

#include <cstdint>
#include <vector>

#include "host/pictures/picture_layout.h"

class area_average {
public:
    // The output's size, each side from 1 up to the screen's; a larger side is taken as the
    // screen's.
    void set_size(pixel_size size);
    pixel_size size() const { return size_; }

    // `source`: the 320 x 200 screen, top row first, as 0x00RRGGBB. `out`: size().height
    // rows of size().width such pixels.
    void scale(const uint32_t* source, uint32_t* out);

private:
    // The source lines under an output line and how much of each: weights in units of
    // 1 / output lines of a source line, adding up to the source lines.
    struct span {
        int first = 0;
        int count = 0;
        int weights = 0;  // where this span's weights start in `weights_`
    };
    static void spans(int source_lines, int output_lines, std::vector<span>* out,
                      std::vector<uint32_t>* weights);

    pixel_size size_;
    std::vector<span> columns_, rows_;
    std::vector<uint32_t> column_weights_, row_weights_;
    // The 200 source rows already averaged across: red, green and blue sums.
    std::vector<uint32_t> across_;
};
