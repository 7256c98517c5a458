// An MS Video 1 block as both coders fit it: one colour, two colours chosen by a flag bit a
// pixel, or two for each 2 x 2 quadrant; the colours the player gives its pixels; and the
// choice of the fewest colours whose error the quality allows. `Colour` is what a code
// carries: a 5-5-5 word for the 16-bit form, a palette index for the 8-bit form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_fit.h"

namespace avi_writer::msvc_block {

template <typename Colour>
struct block_code {
    enum kind { one, two, eight } what = one;
    // Bit k set: pixel k takes the first colour of its pair.
    uint16_t flags = 0;
    Colour colours[8] = {};
    long error = 0;
};

// The colour the player gives pixel k of the block (column k % 4, row k / 4 from the
// block's bottom).
template <typename Colour>
Colour decoded(const block_code<Colour>& code, int k)
{
    const bool set = code.flags & (1u << k);
    switch (code.what) {
    case block_code<Colour>::one:
        return code.colours[0];
    case block_code<Colour>::two:
        return code.colours[set ? 0 : 1];
    default: {
        const int quadrant = 2 * ((k / 4) >= 2) + ((k % 4) >= 2);
        return code.colours[2 * quadrant + (set ? 0 : 1)];
    }
    }
}

// Whether the code draws what the screen holds already at the block's pixels, `places`
// their indices in `shown`.
template <typename Colour>
bool draws_what_is_shown(const block_code<Colour>& code, const std::vector<Colour>& shown,
                         const size_t* places)
{
    for (int k = 0; k < 16; ++k)
        if (shown[places[k]] != decoded(code, k))
            return false;
    return true;
}

template <typename Colour>
void show(const block_code<Colour>& code, std::vector<Colour>& shown, const size_t* places)
{
    for (int k = 0; k < 16; ++k)
        shown[places[k]] = decoded(code, k);
}

// Two colours for a group of the block's pixels, and which pixel of the group takes which.
template <typename Colour>
struct pair_fit {
    Colour first{};
    Colour second{};
    block_fit::split split;
};

// The block's pixel numbers in order, as the group of the whole block.
inline constexpr int whole_block[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// `fit_pair(pixel_numbers, count)` gives the pair_fit of those pixels of the block, their
// split bits in the order of the numbers.
template <typename Colour, typename FitPair>
block_code<Colour> fit_two(FitPair& fit_pair)
{
    const pair_fit<Colour> fit = fit_pair(whole_block, 16);
    block_code<Colour> code;
    code.what = block_code<Colour>::two;
    code.colours[0] = fit.first;
    code.colours[1] = fit.second;
    code.flags = fit.split.first_mask;
    code.error = fit.split.error;
    return code;
}

template <typename Colour, typename FitPair>
block_code<Colour> fit_eight(FitPair& fit_pair)
{
    block_code<Colour> code;
    code.what = block_code<Colour>::eight;
    for (int q = 0; q < 4; ++q) {
        const pair_fit<Colour> fit = fit_pair(block_fit::quadrant_pixels[q].data(), 4);
        code.colours[2 * q] = fit.first;
        code.colours[2 * q + 1] = fit.second;
        for (int i = 0; i < 4; ++i)
            if (fit.split.first_mask & (1u << i))
                code.flags = uint16_t(code.flags | 1u << block_fit::quadrant_pixels[q][i]);
        code.error += fit.split.error;
    }
    return code;
}

// The one-colour code when its error is allowed, else the better of it and the two-colour
// code when that one's is, else the best of the three. A code's error times `error_scale`
// is compared with `allowed`, which is in squared 8-bit levels.
template <typename Colour, typename FitPair>
block_code<Colour> choose(const block_code<Colour>& one_colour, FitPair& fit_pair, long allowed,
                          long error_scale)
{
    block_code<Colour> best = one_colour;
    if (best.error * error_scale <= allowed)
        return best;
    const block_code<Colour> two = fit_two<Colour>(fit_pair);
    if (two.error < best.error)
        best = two;
    if (best.error * error_scale <= allowed)
        return best;
    const block_code<Colour> eight = fit_eight<Colour>(fit_pair);
    if (eight.error < best.error)
        best = eight;
    return best;
}

}  // namespace avi_writer::msvc_block
