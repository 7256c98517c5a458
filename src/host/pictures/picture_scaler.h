// The screen scaled to its place in the window, sharp but even: each pixel is first made a
// whole number of pixels wide and tall (nearest neighbour), to the smallest multiple of the
// screen that covers the place, and that picture is then taken down to the place's exact
// size with linear filtering. No row or column is thicker than its neighbours by more than
// one blended line, and from twice the screen's size up the colour at the middle of every
// pixel is the pixel's own.
#pragma once

#include <cstdint>
#include <vector>

#include "host/pictures/picture_layout.h"

class picture_scaler {
public:
    // The place's size; a side of 0 or less scales to nothing.
    void set_size(pixel_size size);
    pixel_size size() const { return size_; }

    // `source`: the 320 x 200 screen, top row first, as 32-bit pixels of four 8-bit
    // channels in any order. `destination`: size().height rows of size().width such
    // pixels, `pitch` bytes apart.
    void scale(const uint32_t* source, uint8_t* destination, int pitch);

    // One 8-bit channel at a time: (256 - weight) parts of `a` and weight parts of `b`.
    static uint32_t blend(uint32_t a, uint32_t b, uint32_t weight);

private:
    // An output line reads source line `first`, or a blend with line `first` + 1.
    struct tap {
        int first = 0;
        uint32_t weight = 0;  // of the next source line, 0..255
    };
    static std::vector<tap> taps(int source_lines, int output_lines);

    pixel_size size_;
    std::vector<tap> columns_;
    std::vector<tap> rows_;
    // The 200 source rows already scaled across.
    std::vector<uint32_t> wide_rows_;
};
