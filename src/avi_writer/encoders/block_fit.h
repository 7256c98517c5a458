// The colour fitting shared by the block coders: a 4 x 4 block (or a 2 x 2 quadrant of it)
// represented by one colour or split between two.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace avi_writer::block_fit {

// Three channel values (red, green, blue) in the coder's own scale: 0..31 for 5-5-5
// colours, 0..255 for palette colours.
struct colour3 {
    std::array<int, 3> v{};
    friend constexpr bool operator==(const colour3&, const colour3&) = default;
};

long distance(const colour3& a, const colour3& b);
colour3 rounded_mean(const colour3* pixels, size_t count);

// Two centres for the pixels: the pixel farthest from the mean and the pixel farthest from
// that, refined by a few rounds of nearest-centre assignment. Equal centres when the pixels
// are all alike.
std::pair<colour3, colour3> two_means(const colour3* pixels, size_t count);

struct split {
    // Bit i set: pixel i is nearer to the first colour (ties go to the first).
    uint16_t first_mask = 0;
    long error = 0;
};
split assign(const colour3* pixels, size_t count, const colour3& first, const colour3& second);

// The pixel numbers of quadrant q of a block whose pixel k is column k % 4 and row k / 4
// counted from the bottom: q 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right.
constexpr std::array<std::array<int, 4>, 4> quadrant_pixels = {{
    {0, 1, 4, 5},
    {2, 3, 6, 7},
    {8, 9, 12, 13},
    {10, 11, 14, 15},
}};

// The error a quality from 0 to 100 allows a block of 16 pixels, as a sum of squared
// differences of 8-bit channel values: none at 100, an average of 32 levels a channel at 0.
long allowed_block_error(unsigned quality);

// Whether every channel of every pixel lies within tolerance of the other picture.
bool within(const colour3* a, const colour3* b, size_t count, int tolerance);

}  // namespace avi_writer::block_fit
