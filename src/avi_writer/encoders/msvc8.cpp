/*
 * Turns frames of palette indices into 8-bit MS Video 1 codes, one 4 x 4 block at a time from the
 * bottom block row up. encode loads a block, skips it when the screen is already close enough, and
 * otherwise has choose fit one, two or eight colours and write put that fit into code words.
 * shown_ carries the picture the player holds from one call to the next, so frames have to be
 * encoded in the order they are played.
 */
#include <algorithm>
#include <unordered_map>

#include "avi_writer/encoders/msvc.h"
#include "block_fit.h"
#include "msvc_block.h"
#include "msvc_codes.h"

namespace avi_writer {

namespace {

using block_fit::colour3;
using namespace msvc_codes;

colour3 colour_of(const rgb& c) { return {{c.red, c.green, c.blue}}; }

// Palette entries by colour: the nearest entry of each colour asked for, found once.
class palette_lookup {
public:
    explicit palette_lookup(const palette& colours) : colours_(colours) {}

    uint8_t nearest(const colour3& c)
    {
        // Packs the three levels into one key, {1, 2, 3} giving 010203h. Keys stay distinct only
        // while each level is within 0..255.
        const uint32_t key = uint32_t(c.v[0]) << 16 | uint32_t(c.v[1]) << 8 | uint32_t(c.v[2]);
        auto [at, added] = memo_.try_emplace(key, 0);
        if (added)
            at->second =
                nearest_index(colours_, {uint8_t(c.v[0]), uint8_t(c.v[1]), uint8_t(c.v[2])});
        return at->second;
    }
    // An index past the end of a short palette gets a default colour3 instead of a read outside
    // the palette.
    colour3 colour(uint8_t index) const
    {
        return index < colours_.size() ? colour_of(colours_[index]) : colour3{};
    }

private:
    // Held by reference, so the palette has to outlive the lookup.
    const palette& colours_;
    std::unordered_map<uint32_t, uint8_t> memo_;
};

using code8 = msvc_block::block_code<uint8_t>;

long error_of(const colour3* pixels, size_t count, const colour3& c)
{
    long error = 0;
    for (size_t i = 0; i < count; ++i)
        error += block_fit::distance(pixels[i], c);
    return error;
}

// Two palette entries for a group of pixels: its own two indices when it has no more,
// otherwise the entries nearest the two centres of its colours.
msvc_block::pair_fit<uint8_t> fit_pair(const uint8_t* indices, const colour3* pixels, size_t count,
                                       palette_lookup& lookup)
{
    // Needs at least one pixel. Both colours start as the first index, so a group of a single
    // index ends with two equal colours.
    msvc_block::pair_fit<uint8_t> fit;
    fit.first = indices[0];
    fit.second = indices[0];
    bool more_than_two = false;
    for (size_t i = 1; i < count; ++i) {
        if (indices[i] == fit.first || indices[i] == fit.second)
            continue;
        if (fit.second == fit.first)
            fit.second = indices[i];
        else
            more_than_two = true;
    }
    if (more_than_two) {
        // The centres are free colours, but a code can carry only palette indices, so each is
        // replaced by its nearest entry.
        auto [a, b] = block_fit::two_means(pixels, count);
        fit.first = lookup.nearest(a);
        fit.second = lookup.nearest(b);
    }
    // Measured against the palette entries rather than the centres, so the error is that of the
    // colours the player will draw.
    fit.split =
        block_fit::assign(pixels, count, lookup.colour(fit.first), lookup.colour(fit.second));
    return fit;
}

code8 fit_one(const uint8_t* indices, const colour3* pixels, palette_lookup& lookup)
{
    code8 code;
    code.what = code8::one;
    // The block's own colours and the entry nearest their mean are the candidates.
    code.colours[0] = lookup.nearest(block_fit::rounded_mean(pixels, 16));
    code.error = error_of(pixels, 16, lookup.colour(code.colours[0]));
    // Stops at an exact match; a tie keeps the earlier candidate.
    for (int k = 0; k < 16 && code.error > 0; ++k) {
        long error = error_of(pixels, 16, lookup.colour(indices[k]));
        if (error < code.error) {
            code.error = error;
            code.colours[0] = indices[k];
        }
    }
    return code;
}

code8 choose(const uint8_t* indices, const colour3* pixels, long allowed, palette_lookup& lookup)
{
    // Copies the numbered pixels together for fit_pair. Bit i of the resulting split belongs to
    // numbers[i], not to pixel i, which is the order fit_eight relies on when it maps the bits
    // back.
    auto fit_group = [indices, pixels, &lookup](const int* numbers, size_t count) {
        uint8_t group_indices[16];
        colour3 group[16];
        for (size_t i = 0; i < count; ++i) {
            group_indices[i] = indices[numbers[i]];
            group[i] = pixels[numbers[i]];
        }
        return fit_pair(group_indices, group, count, lookup);
    };
    // The scale is 1 because the palette colours compared here are already in 8-bit levels, the
    // unit of allowed.
    return msvc_block::choose(fit_one(indices, pixels, lookup), fit_group, allowed, 1);
}

// The 8-bit codes by their high byte: 80h..83h and 88h..8Fh one colour (the index in the
// low byte), 84h..87h a skip, 90h and above eight colours, below 80h two colours; the word
// 0000h ends the frame.
void write(code_writer& out, code8 code)
{
    if (code.what == code8::two) {
        // The top bit has to be clear, or the word would read as another kind of code. Inverting
        // the flags and swapping the colours draws the same pixels.
        if (code.flags & 0x8000) {
            code.flags = uint16_t(~code.flags);
            std::swap(code.colours[0], code.colours[1]);
        }
        // Flags of zero would be written as 0000h and end the frame early. For example, FFFFh
        // inverts to 0000h, and the swap has put the colour all pixels share in second place.
        if (code.flags == 0) {
            // Every pixel takes the second colour.
            code.what = code8::one;
            code.colours[0] = code.colours[1];
        }
    }
    switch (code.what) {
    case code8::one:
        out.word(uint16_t(colour_mark | code.colours[0]));
        return;
    case code8::two:
        out.word(code.flags);
        out.colour_byte(code.colours[0]);
        out.colour_byte(code.colours[1]);
        return;
    case code8::eight:
        // The high byte has to be 90h or above, so bit 15 must be set. It belongs to the top-right
        // quadrant, whose flags are inverted and colour pair swapped to leave its pixels as they
        // were.
        if (!(code.flags & 0x8000)) {
            code.flags ^= quadrant_bits[3];
            std::swap(code.colours[6], code.colours[7]);
        }
        // With bit 15 alone the high byte would be 80h..8Fh, a one-colour or skip code. Inverting
        // the top-left quadrant sets bits 12 and 13 and leaves bit 15 alone: 8000h becomes B300h.
        if (!(code.flags & 0x7000)) {
            code.flags ^= quadrant_bits[2];
            std::swap(code.colours[4], code.colours[5]);
        }
        out.word(code.flags);
        for (uint8_t c : code.colours)
            out.colour_byte(c);
        return;
    }
}

}  // namespace

msvc8_encoder::msvc8_encoder(block_coder_settings settings) : settings_(settings) {}

uint32_t msvc8_encoder::compression() const { return fourcc("CRAM").value(); }

void msvc8_encoder::check(const frame_source& source) const
{
    check_block_size(source, "MS Video 1");
    if (source.colours().empty())
        throw std::invalid_argument("8-bit MS Video 1 needs a source with a palette");
}

encoded_frame msvc8_encoder::encode(const frame_source& source, size_t n)
{
    check(source);
    const indexed_picture picture = source.indexed_frame(n);
    const uint32_t width = source.width(), height = source.height();
    if (picture.width != width || picture.height != height)
        throw std::invalid_argument("frame " + std::to_string(n) + " is not " +
                                    std::to_string(width) + " x " + std::to_string(height));
    // Without a usable earlier picture no block may be skipped, as a skip leaves the screen as it
    // is.
    const bool have_shown = n > 0 && shown_.size() == size_t(width) * height;
    // The zeros are never compared: in such a frame every block is written, and show fills in its
    // pixels.
    if (!have_shown)
        shown_.assign(size_t(width) * height, 0);
    const long allowed = block_fit::allowed_block_error(settings_.quality);
    palette_lookup lookup(source.colours());

    code_writer out;
    for (uint32_t block_row = 0; block_row < height / 4; ++block_row)
        for (uint32_t left = 0; left < width; left += 4) {
            uint8_t indices[16];
            colour3 pixels[16];
            size_t places[16];
            for (int k = 0; k < 16; ++k) {
                // In an 8 x 8 picture, pixel 5 of the block at block_row 0, left 4 is in row 6,
                // column 5, so its place is 6 * 8 + 4 + 1 = 53.
                places[k] = size_t(picture_row(height, block_row, k)) * width + left + k % 4;
                indices[k] = picture.pixels[places[k]];
                pixels[k] = lookup.colour(indices[k]);
            }
            if (have_shown) {
                colour3 before[16];
                for (int k = 0; k < 16; ++k)
                    before[k] = lookup.colour(shown_[places[k]]);
                // Compares with what is on the screen, not with the previous source frame. A skip
                // leaves shown_ unchanged, so slow drift over many frames cannot build up
                // unnoticed.
                if (block_fit::within(pixels, before, 16, int(settings_.tolerance))) {
                    out.skip();
                    continue;
                }
            }
            code8 code = choose(indices, pixels, allowed, lookup);
            // A block whose code would draw what the screen holds (a lossy block that
            // did not change) is skipped as well.
            if (have_shown && msvc_block::draws_what_is_shown(code, shown_, places)) {
                out.skip();
                continue;
            }
            write(out, code);
            // write rearranged only its own copy, without changing the colours drawn, so the code
            // as chosen still gives the screen's new contents.
            msvc_block::show(code, shown_, places);
        }
    encoded_frame frame;
    // Without skips, nothing in the frame depends on an earlier picture, so a later frame can be a
    // key frame too.
    frame.key_frame = !out.skipped_any();
    // Trailing skips are dropped; a frame with every block skipped is just the word 0000h.
    frame.data = out.finish(false);
    return frame;
}

}  // namespace avi_writer
