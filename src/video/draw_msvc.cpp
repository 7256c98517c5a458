// MS Video 1: one code per 4 x 4 block or per run of skipped blocks, bottom block row
// first. The screen is the reference picture: a skipped block keeps what it shows.
#include "avi/movie_state.h"
#include "video/dither_tables.h"
#include "video/frame_reader.h"
#include "video/renderers.h"
#include "video/screen.h"
#include "video/screen_writer.h"

namespace {

// A colour as the two bytes of its dither phases; pixel (c, r) of a block takes `even`
// when c and r have equal parity. Without dithering both are the same byte.
struct block_colour {
    uint8_t even;
    uint8_t odd;
};

// One row of a block as a word, column 0 in its low byte: the colour in the checkerboard
// of row r.
uint32_t row_of(block_colour colour, unsigned r)
{
    const uint32_t first = (r & 1) ? colour.odd : colour.even;
    const uint32_t second = (r & 1) ? colour.even : colour.odd;
    return first | second << 8 | first << 16 | second << 24;
}

// The byte lanes of a row whose flag bits (bit c for column c) are set.
constexpr uint32_t lanes_of(unsigned nibble)
{
    return ((nibble & 1) ? 0x000000FFu : 0) | ((nibble & 2) ? 0x0000FF00u : 0) |
           ((nibble & 4) ? 0x00FF0000u : 0) | ((nibble & 8) ? 0xFF000000u : 0);
}

constexpr uint32_t flag_lanes[16] = {lanes_of(0),  lanes_of(1),  lanes_of(2),  lanes_of(3),
                                     lanes_of(4),  lanes_of(5),  lanes_of(6),  lanes_of(7),
                                     lanes_of(8),  lanes_of(9),  lanes_of(10), lanes_of(11),
                                     lanes_of(12), lanes_of(13), lanes_of(14), lanes_of(15)};

// Row r of the block at `origin` (r counted up from the block's bottom row), column 0 in the
// row's low byte.
void put_row(uint16_t origin, unsigned r, uint32_t row)
{
    put_four(static_cast<uint16_t>(origin - screen_stride * r), row);
}

void fill_block(uint16_t origin, block_colour colour)
{
    for (unsigned r = 0; r < 4; ++r)
        put_row(origin, r, row_of(colour, r));
}

// Bit k of the flags governs pixel (k & 3, k >> 2); a set bit takes the first colour.
void paint_two_colours(uint16_t origin, uint16_t flags, block_colour c0, block_colour c1)
{
    for (unsigned r = 0; r < 4; ++r) {
        const uint32_t lanes = flag_lanes[(flags >> (4 * r)) & 0xF];
        put_row(origin, r, (row_of(c0, r) & lanes) | (row_of(c1, r) & ~lanes));
    }
}

// Each 2 x 2 quadrant has its own pair: bottom-left 0/1, bottom-right 2/3, top-left 4/5,
// top-right 6/7; a set bit takes the even-numbered colour.
void paint_eight_colours(uint16_t origin, uint16_t flags, const block_colour* colours)
{
    for (unsigned r = 0; r < 4; ++r) {
        const block_colour* pair = colours + (r >= 2 ? 4 : 0);
        const uint32_t set = (row_of(pair[0], r) & 0x0000FFFF) | (row_of(pair[2], r) & 0xFFFF0000);
        const uint32_t clear =
            (row_of(pair[1], r) & 0x0000FFFF) | (row_of(pair[3], r) & 0xFFFF0000);
        const uint32_t lanes = flag_lanes[(flags >> (4 * r)) & 0xF];
        put_row(origin, r, (set & lanes) | (clear & ~lanes));
    }
}

// Colour k of a code's 16-bit colour data.
uint16_t word_at(const uint8_t* bytes, unsigned k)
{
    return static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
}

bool is_skip(uint8_t high) { return high >= 0x84 && high <= 0x87; }

uint16_t skip_blocks(uint16_t w)
{
    return static_cast<uint16_t>(((w >> 8) - 0x84) * 256 + (w & 0xFF));
}

// The walk over the codes, shared by all variants. `decode` reads one code's colour data
// from the reader and paints its block; `ends` tells an end code. Codes are read while
// they start inside the data; colour data cut off by its end reads as 0.
template <typename Ends, typename Decode>
void walk_blocks(bool count_rows, Ends ends, Decode decode)
{
    const uint16_t width = movie_state.frame_width;
    // A zero width would keep the row wrap turning for ever.
    if (width == 0)
        return;
    frame_reader in = reader_over_chunk();
    uint16_t block_x = 0;
    uint16_t block_row_offset = movie_state.bottom_row_offset;
    uint16_t rows_done = 0;

    while (bytes_left(in) > 0) {
        const uint16_t w = read_word(in);
        if (ends(w, rows_done))
            return;
        if (is_skip(static_cast<uint8_t>(w >> 8))) {
            block_x = static_cast<uint16_t>(block_x + 4 * skip_blocks(w));
        } else {
            decode(w, in, static_cast<uint16_t>(block_row_offset + block_x));
            block_x = static_cast<uint16_t>(block_x + 4);
        }
        // The overshoot carries into the next block row.
        while (block_x >= width) {
            block_x = static_cast<uint16_t>(block_x - width);
            block_row_offset = static_cast<uint16_t>(block_row_offset - 4 * screen_stride);
            if (count_rows)
                rows_done = static_cast<uint16_t>(rows_done + 4);
        }
    }
}

// The 16-bit variants: colours are 5-5-5 words, mapped once per block.
template <typename Map>
void draw_msvc16_with(Map map)
{
    const uint16_t height = movie_state.frame_height;
    auto ends = [height](uint16_t w, uint16_t rows_done) { return w == 0 && rows_done >= height; };
    auto decode = [map](uint16_t w, frame_reader& in, uint16_t origin) {
        if (w >= 0x8000) {
            // 8000h-83FFh and 8800h-FFFFh (the skips are taken out before): one colour.
            fill_block(origin, map(w));
            return;
        }
        uint8_t spare[12];
        const uint8_t* pair = read_bytes(in, 4, spare);
        const uint16_t c0 = word_at(pair, 0);
        if ((c0 & 0x8000) == 0) {
            paint_two_colours(origin, w, map(c0), map(word_at(pair, 1)));
            return;
        }
        block_colour colours[8] = {map(c0), map(word_at(pair, 1))};
        const uint8_t* rest = read_bytes(in, 12, spare);
        for (unsigned i = 2; i < 8; ++i)
            colours[i] = map(word_at(rest, i - 2));
        paint_eight_colours(origin, w, colours);
    };
    walk_blocks(true, ends, decode);
}

}  // namespace

void draw_msvc8()
{
    auto ends = [](uint16_t w, uint16_t) { return w == 0; };
    auto decode = [](uint16_t w, frame_reader& in, uint16_t origin) {
        const uint8_t high = static_cast<uint8_t>(w >> 8);
        auto same = [](uint8_t index) { return block_colour{index, index}; };
        uint8_t spare[8];
        if (high >= 0x90) {
            const uint8_t* bytes = read_bytes(in, 8, spare);
            block_colour colours[8];
            for (unsigned i = 0; i < 8; ++i)
                colours[i] = same(bytes[i]);
            paint_eight_colours(origin, w, colours);
        } else if (high >= 0x80) {
            fill_block(origin, same(static_cast<uint8_t>(w & 0xFF)));
        } else {
            const uint8_t* bytes = read_bytes(in, 2, spare);
            paint_two_colours(origin, w, same(bytes[0]), same(bytes[1]));
        }
    };
    walk_blocks(false, ends, decode);
}

void draw_msvc16()
{
    draw_msvc16_with([](uint16_t w) {
        const uint8_t index = map_555_plain(w);
        return block_colour{index, index};
    });
}

void draw_msvc16_gray()
{
    // Green's top three bits as the gray level: eight levels only.
    draw_msvc16_with([](uint16_t w) {
        const uint8_t level = static_cast<uint8_t>((w & 0x0380) >> 2);
        return block_colour{level, level};
    });
}

void draw_msvc16_dither()
{
    draw_msvc16_with([](uint16_t w) {
        return block_colour{map_555_dither(0, w), map_555_dither(1, w)};
    });
}
