/*
 * Encodes frames as 16-bit MS Video 1, one 4 x 4 block at a time. encode reduces a block to 5-bit
 * levels, skips it if it is close enough to shown_, and otherwise has choose pick a code that
 * write turns into words. shown_ is updated from the code, not from the source, so later frames
 * are compared with what the player displays. The encoder therefore depends on frames arriving in
 * order, and frame 0 starts afresh.
 */
#include <algorithm>

#include "avi_writer/dib.h"
#include "avi_writer/encoders/msvc.h"
#include "block_fit.h"
#include "msvc_block.h"
#include "msvc_codes.h"

namespace avi_writer {

namespace {

using block_fit::colour3;
using namespace msvc_codes;

colour3 levels_of(uint16_t word) { return {{(word >> 10) & 31, (word >> 5) & 31, word & 31}}; }

uint16_t word_of(const colour3& c)
{
    // Clamping keeps a level outside 0..31 from spilling into the neighbouring channel.
    auto level = [](int v) { return uint16_t(std::clamp(v, 0, 31)); };
    return uint16_t(level(c.v[0]) << 10 | level(c.v[1]) << 5 | level(c.v[2]));
}

// 5-bit levels widened to 8 bits as a display does, for comparing with the tolerance.
colour3 widened(const colour3& c)
{
    colour3 out;
    // Repeating the top bits covers the full range: 31 becomes 248 + 7 = 255, 16 becomes 132 and 0
    // stays 0.
    for (int i = 0; i < 3; ++i)
        out.v[i] = c.v[i] << 3 | c.v[i] >> 2;
    return out;
}

// Errors are summed in 5-bit levels; one level is 8 of 255.
constexpr long level_error_scale = 64;

using code16 = msvc_block::block_code<uint16_t>;

code16 fit_one(const colour3* pixels)
{
    code16 code;
    code.what = code16::one;
    colour3 mean = block_fit::rounded_mean(pixels, 16);
    code.colours[0] = word_of(mean);
    mean = levels_of(code.colours[0]);
    for (int k = 0; k < 16; ++k)
        code.error += block_fit::distance(pixels[k], mean);
    return code;
}

code16 choose(const colour3* pixels, long allowed)
{
    // The two means of the group, as the nearest 5-5-5 words.
    auto fit_pair = [pixels](const int* numbers, size_t count) {
        colour3 group[16];
        // The group is packed in the order of numbers, so bit i of the split stands for pixel
        // numbers[i], not for pixel i of the block.
        for (size_t i = 0; i < count; ++i)
            group[i] = pixels[numbers[i]];
        auto [a, b] = block_fit::two_means(group, count);
        msvc_block::pair_fit<uint16_t> fit{word_of(a), word_of(b), {}};
        // The split is made against the rounded words, so its error is that of the colours
        // actually stored.
        fit.split = block_fit::assign(group, count, levels_of(fit.first), levels_of(fit.second));
        return fit;
    };
    return msvc_block::choose(fit_one(pixels), fit_pair, allowed, level_error_scale);
}

// The code is taken by value: the swaps below stay local and do not alter the picture it draws, so
// the caller can still pass its own copy to show.
void write(code_writer& out, code16 code)
{
    switch (code.what) {
    case code16::one: {
        uint16_t w = uint16_t(colour_mark | code.colours[0]);
        // A high byte of 84h..87h (red level 1) would read as a skip: the colour goes out
        // as a two-colour block of that colour twice.
        if ((w >> 8) >= 0x84 && (w >> 8) <= 0x87) {
            // With both colours equal the flag bits do not affect the picture; bit 15 only has to
            // be clear.
            out.word(0x7FFF);
            out.colour_word(code.colours[0]);
            out.colour_word(code.colours[0]);
        } else {
            out.word(w);
        }
        return;
    }
    case code16::two:
        // Flag bit 15 set would make the word a one-colour code: the colours swap places.
        if (code.flags & 0x8000) {
            // For example, flags 8001h with colours A, B become 7FFEh with B, A, which draws the
            // same block.
            code.flags = uint16_t(~code.flags);
            std::swap(code.colours[0], code.colours[1]);
        }
        out.word(code.flags);
        out.colour_word(code.colours[0]);
        out.colour_word(code.colours[1]);
        return;
    case code16::eight:
        if (code.flags & 0x8000) {
            // Pixel 15 belongs to quadrant 3, so only that quadrant's flags and its pair, colours
            // 6 and 7, need to change.
            code.flags ^= quadrant_bits[3];
            std::swap(code.colours[6], code.colours[7]);
        }
        out.word(code.flags);
        // Both the two- and the eight-colour form open with a flag word whose bit 15 is clear; the
        // mark on the first colour tells them apart.
        out.colour_word(uint16_t(code.colours[0] | colour_mark));
        for (int i = 1; i < 8; ++i)
            out.colour_word(code.colours[i]);
        return;
    }
}

}  // namespace

msvc16_encoder::msvc16_encoder(block_coder_settings settings) : settings_(settings) {}

// The letters are read as a little-endian DWORD, 4D415243h.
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
    // Without a previous picture of this size no block may be skipped, so each one is drawn.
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
                // The same index serves the source picture and shown_, which must therefore keep
                // the same row order.
                places[k] = size_t(picture_row(height, block_row, k)) * width + left + k % 4;
                pixels[k] = levels_of(pixel_555(picture.pixels[places[k]]));
            }
            if (have_shown) {
                colour3 now[16], before[16];
                for (int k = 0; k < 16; ++k) {
                    now[k] = widened(pixels[k]);
                    before[k] = widened(levels_of(shown_[places[k]]));
                }
                // Adjacent 5-bit levels lie 8 or 9 apart once widened, so a tolerance below 8
                // skips only blocks with identical levels. A skip leaves shown_ alone, so a slow
                // drift adds up until it exceeds the tolerance and the block is considered for
                // drawing again.
                if (block_fit::within(now, before, 16, int(settings_.tolerance))) {
                    out.skip();
                    continue;
                }
            }
            code16 code = choose(pixels, allowed);
            // A block whose code would draw what the screen holds (a lossy block that
            // did not change) is skipped as well.
            if (have_shown && msvc_block::draws_what_is_shown(code, shown_, places)) {
                out.skip();
                continue;
            }
            write(out, code);
            // Must follow each drawn block, or the next frame would be compared with an outdated
            // picture.
            msvc_block::show(code, shown_, places);
        }
    encoded_frame frame;
    // A single skipped block leaves part of the previous picture standing, so the frame cannot be
    // drawn on its own.
    frame.key_frame = !out.skipped_any();
    frame.data = out.finish(true);
    return frame;
}

}  // namespace avi_writer
