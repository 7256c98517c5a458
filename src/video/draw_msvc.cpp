// MS Video 1: one code per 4 x 4 block or per run of skipped blocks, bottom block row
// first. The screen is the reference picture: a skipped block keeps what it shows.
#include "avi/movie_state.h"
#include "video/dither_tables.h"
#include "video/frame_reader.h"
#include "video/renderers.h"
#include "video/screen.h"
#include "video/screen_writer.h"

namespace {

// A colour as the words of a block's rows, column 0 in the low byte: pixel (c, r) takes the
// colour's even phase when c and r have equal parity, so rows 0 and 2 run even, odd, even,
// odd and rows 1 and 3 the other way round. Without dithering both phases are one byte.
struct block_colour {
    uint32_t even_row;
    uint32_t odd_row;
};

block_colour dithered(uint8_t even, uint8_t odd)
{
    const uint32_t pair = static_cast<uint32_t>(even | odd << 8);
    const uint32_t swapped = static_cast<uint32_t>(odd | even << 8);
    return {pair | pair << 16, swapped | swapped << 16};
}

block_colour solid(uint8_t index)
{
    const uint32_t pair = static_cast<uint32_t>(index | index << 8);
    const uint32_t row = pair | pair << 16;
    return {row, row};
}

// Row r of a block in the colour.
uint32_t row_of(block_colour colour, unsigned r)
{
    return (r & 1) ? colour.odd_row : colour.even_row;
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

void fill_block(uint16_t origin, block_colour colour)
{
    put_block(origin, colour.even_row, colour.odd_row, colour.even_row, colour.odd_row);
}

// Row r of a block in two colours: `clear` where the row's flag bit is clear, `set` where it
// is set, four flag bits a row from the lowest.
uint32_t flagged_row(uint16_t flags, unsigned r, uint32_t set, uint32_t clear)
{
    return clear ^ ((set ^ clear) & flag_lanes[(flags >> (4 * r)) & 0xF]);
}

// Bit k of the flags governs pixel (k & 3, k >> 2); a set bit takes the first colour.
void paint_two_colours(uint16_t origin, uint16_t flags, block_colour c0, block_colour c1)
{
    put_block(origin, flagged_row(flags, 0, c0.even_row, c1.even_row),
              flagged_row(flags, 1, c0.odd_row, c1.odd_row),
              flagged_row(flags, 2, c0.even_row, c1.even_row),
              flagged_row(flags, 3, c0.odd_row, c1.odd_row));
}

// Each 2 x 2 quadrant has its own pair: bottom-left 0/1, bottom-right 2/3, top-left 4/5,
// top-right 6/7; a set bit takes the even-numbered colour.
void paint_eight_colours(uint16_t origin, uint16_t flags, const block_colour* colours)
{
    // Row r's colours for set and clear bits, its left half from one quadrant's pair and
    // its right half from the other's.
    auto halves = [colours](unsigned r, unsigned which) {
        const block_colour* pair = colours + (r >= 2 ? 4 : 0);
        return (row_of(pair[which], r) & 0x0000FFFF) | (row_of(pair[2 + which], r) & 0xFFFF0000);
    };
    put_block(origin, flagged_row(flags, 0, halves(0, 0), halves(0, 1)),
              flagged_row(flags, 1, halves(1, 0), halves(1, 1)),
              flagged_row(flags, 2, halves(2, 0), halves(2, 1)),
              flagged_row(flags, 3, halves(3, 0), halves(3, 1)));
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
        uint8_t spare[8];
        if (high >= 0x90) {
            const uint8_t* bytes = read_bytes(in, 8, spare);
            block_colour colours[8];
            for (unsigned i = 0; i < 8; ++i)
                colours[i] = solid(bytes[i]);
            paint_eight_colours(origin, w, colours);
        } else if (high >= 0x80) {
            fill_block(origin, solid(static_cast<uint8_t>(w & 0xFF)));
        } else {
            const uint8_t* bytes = read_bytes(in, 2, spare);
            paint_two_colours(origin, w, solid(bytes[0]), solid(bytes[1]));
        }
    };
    walk_blocks(false, ends, decode);
}

void draw_msvc16()
{
    draw_msvc16_with([](uint16_t w) { return solid(map_555_plain(w)); });
}

void draw_msvc16_gray()
{
    // Green's top three bits as the gray level: eight levels only.
    draw_msvc16_with([](uint16_t w) { return solid(static_cast<uint8_t>((w & 0x0380) >> 2)); });
}

void draw_msvc16_dither()
{
    draw_msvc16_with(
        [](uint16_t w) { return dithered(map_555_dither(0, w), map_555_dither(1, w)); });
}
