#include <algorithm>

#include "block_fit.h"
#include "make_movie/dib.h"
#include "make_movie/encoders/msvc.h"
#include "msvc_codes.h"

namespace make_movie {

namespace {

using block_fit::colour3;
using namespace msvc_codes;

colour3 levels_of(uint16_t word) { return {{(word >> 10) & 31, (word >> 5) & 31, word & 31}}; }

uint16_t word_of(const colour3& c)
{
    auto level = [](int v) { return uint16_t(std::clamp(v, 0, 31)); };
    return uint16_t(level(c.v[0]) << 10 | level(c.v[1]) << 5 | level(c.v[2]));
}

// 5-bit levels widened to 8 bits as a display does, for comparing with the tolerance.
colour3 widened(const colour3& c)
{
    colour3 out;
    for (int i = 0; i < 3; ++i)
        out.v[i] = c.v[i] << 3 | c.v[i] >> 2;
    return out;
}

// Errors are summed in 5-bit levels; one level is 8 of 255.
constexpr long level_error_scale = 64;

struct block_code {
    enum kind { one, two, eight } what = one;
    uint16_t flags = 0;
    uint16_t colours[8] = {};
    long error = 0;
};

block_code fit_one(const colour3* pixels)
{
    block_code code;
    code.what = block_code::one;
    colour3 mean = block_fit::rounded_mean(pixels, 16);
    code.colours[0] = word_of(mean);
    mean = levels_of(code.colours[0]);
    for (int k = 0; k < 16; ++k)
        code.error += block_fit::distance(pixels[k], mean);
    return code;
}

block_code fit_two(const colour3* pixels)
{
    block_code code;
    code.what = block_code::two;
    auto [a, b] = block_fit::two_means(pixels, 16);
    code.colours[0] = word_of(a);
    code.colours[1] = word_of(b);
    block_fit::split s =
        block_fit::assign(pixels, 16, levels_of(code.colours[0]), levels_of(code.colours[1]));
    code.flags = s.first_mask;
    code.error = s.error;
    return code;
}

block_code fit_eight(const colour3* pixels)
{
    block_code code;
    code.what = block_code::eight;
    for (int q = 0; q < 4; ++q) {
        colour3 quadrant[4];
        for (int i = 0; i < 4; ++i)
            quadrant[i] = pixels[block_fit::quadrant_pixels[q][i]];
        auto [a, b] = block_fit::two_means(quadrant, 4);
        code.colours[2 * q] = word_of(a);
        code.colours[2 * q + 1] = word_of(b);
        block_fit::split s = block_fit::assign(quadrant, 4, levels_of(code.colours[2 * q]),
                                               levels_of(code.colours[2 * q + 1]));
        for (int i = 0; i < 4; ++i)
            if (s.first_mask & (1u << i))
                code.flags = uint16_t(code.flags | 1u << block_fit::quadrant_pixels[q][i]);
        code.error += s.error;
    }
    return code;
}

block_code choose(const colour3* pixels, long allowed)
{
    block_code best = fit_one(pixels);
    if (best.error * level_error_scale <= allowed)
        return best;
    block_code two = fit_two(pixels);
    if (two.error < best.error)
        best = two;
    if (best.error * level_error_scale <= allowed)
        return best;
    block_code eight = fit_eight(pixels);
    if (eight.error < best.error)
        best = eight;
    return best;
}

// The colour the player gives pixel k of the block.
uint16_t decoded(const block_code& code, int k)
{
    bool set = code.flags & (1u << k);
    switch (code.what) {
    case block_code::one:
        return code.colours[0];
    case block_code::two:
        return code.colours[set ? 0 : 1];
    default: {
        int quadrant = 2 * ((k / 4) >= 2) + ((k % 4) >= 2);
        return code.colours[2 * quadrant + (set ? 0 : 1)];
    }
    }
}

void write(code_writer& out, block_code code)
{
    switch (code.what) {
    case block_code::one: {
        uint16_t w = uint16_t(colour_mark | code.colours[0]);
        // A high byte of 84h..87h (red level 1) would read as a skip: the colour goes out
        // as a two-colour block of that colour twice.
        if ((w >> 8) >= 0x84 && (w >> 8) <= 0x87) {
            out.word(0x7FFF);
            out.colour_word(code.colours[0]);
            out.colour_word(code.colours[0]);
        } else {
            out.word(w);
        }
        return;
    }
    case block_code::two:
        // Flag bit 15 set would make the word a one-colour code: the colours swap places.
        if (code.flags & 0x8000) {
            code.flags = uint16_t(~code.flags);
            std::swap(code.colours[0], code.colours[1]);
        }
        out.word(code.flags);
        out.colour_word(code.colours[0]);
        out.colour_word(code.colours[1]);
        return;
    case block_code::eight:
        if (code.flags & 0x8000) {
            code.flags ^= quadrant_bits[3];
            std::swap(code.colours[6], code.colours[7]);
        }
        out.word(code.flags);
        out.colour_word(uint16_t(code.colours[0] | colour_mark));
        for (int i = 1; i < 8; ++i)
            out.colour_word(code.colours[i]);
        return;
    }
}

}  // namespace

msvc16_encoder::msvc16_encoder(block_coder_settings settings) : settings_(settings) {}

uint32_t msvc16_encoder::compression() const { return fourcc("CRAM").value(); }

void msvc16_encoder::check(const frame_source& source) const
{
    check_block_size(source, "MS Video 1");
}

encoded_frame msvc16_encoder::encode(const frame_source& source, size_t n)
{
    check(source);
    const rgb_picture picture = source.rgb_frame(n);
    const uint32_t width = source.width(), height = source.height();
    if (picture.width != width || picture.height != height)
        throw std::invalid_argument("frame " + std::to_string(n) + " is not " +
                                    std::to_string(width) + " x " + std::to_string(height));
    const bool have_shown = n > 0 && shown_.size() == size_t(width) * height;
    if (!have_shown)
        shown_.assign(size_t(width) * height, 0);
    const long allowed = block_fit::allowed_block_error(settings_.quality);

    code_writer out;
    for (uint32_t block_row = 0; block_row < height / 4; ++block_row)
        for (uint32_t left = 0; left < width; left += 4) {
            colour3 pixels[16];
            size_t places[16];
            for (int k = 0; k < 16; ++k) {
                places[k] = size_t(picture_row(height, block_row, k)) * width + left + k % 4;
                pixels[k] = levels_of(pixel_555(picture.pixels[places[k]]));
            }
            if (have_shown) {
                colour3 now[16], before[16];
                for (int k = 0; k < 16; ++k) {
                    now[k] = widened(pixels[k]);
                    before[k] = widened(levels_of(shown_[places[k]]));
                }
                if (block_fit::within(now, before, 16, int(settings_.tolerance))) {
                    out.skip();
                    continue;
                }
            }
            block_code code = choose(pixels, allowed);
            // A block whose code would draw what the screen holds (a lossy block that
            // did not change) is skipped as well.
            bool same = have_shown;
            for (int k = 0; k < 16 && same; ++k)
                same = shown_[places[k]] == decoded(code, k);
            if (same) {
                out.skip();
                continue;
            }
            write(out, code);
            for (int k = 0; k < 16; ++k)
                shown_[places[k]] = decoded(code, k);
        }
    encoded_frame frame;
    frame.key_frame = !out.skipped_any();
    frame.data = out.finish(true);
    return frame;
}

}  // namespace make_movie
