// RLE8, the run-length encoding of 8-bit DIBs: byte pairs, bottom row first. Pixels the
// frame leaves out keep what earlier frames drew.
#include <cstring>

#include "avi/movie_state.h"
#include "video/frame_reader.h"
#include "video/renderers.h"
#include "video/screen.h"
#include "video/screen_writer.h"

namespace {

enum : uint8_t {
    end_of_line = 0,
    end_of_bitmap = 1,
    delta = 2,
};

// Most runs of a frame are short: those are written in 8-byte stores, the last one
// overlapping the one before, which costs less than starting the string instructions a
// compiler puts in for a memset or memcpy of a small size. Longer runs are left to them.
constexpr uint32_t short_span = 64;

void copy_run(uint8_t* out, const uint8_t* source, uint32_t n)
{
    if (n > short_span) {
        std::memcpy(out, source, n);
    } else if (n >= 8) {
        for (uint32_t i = 0; i + 8 < n; i += 8)
            std::memcpy(out + i, source + i, 8);
        std::memcpy(out + n - 8, source + n - 8, 8);
    } else {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = source[i];
    }
}

void fill_run(uint8_t* out, uint8_t value, uint32_t n)
{
    if (n > short_span) {
        std::memset(out, value, n);
    } else if (n >= 8) {
        const uint64_t eight = value * 0x0101010101010101ull;
        for (uint32_t i = 0; i + 8 < n; i += 8)
            std::memcpy(out + i, &eight, 8);
        std::memcpy(out + n - 8, &eight, 8);
    } else {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = value;
    }
}

}  // namespace

void draw_rle8()
{
    frame_reader in = reader_over_chunk();
    const uint16_t width = movie_state.frame_width;
    uint16_t row_offset = movie_state.bottom_row_offset;

    while (bytes_left(in) > 0) {
        uint16_t run_x = 0;
        // A row that is filled exactly stays open for its end-of-line code; only a code
        // that carries the column past the width ends the row by itself.
        while (run_x <= width) {
            // A pair or an absolute run cut off by the end of the data ends the frame; a
            // cut-off delta reads as 0 and draws nothing either.
            if (bytes_left(in) < 2)
                return;
            const uint8_t n = read_byte(in);
            const uint8_t m = read_byte(in);
            const uint16_t at = static_cast<uint16_t>(row_offset + run_x);
            if (n > 0) {
                write_screen(at, n, [m](uint8_t* out, uint32_t, uint32_t count) {
                    fill_run(out, m, count);
                });
                run_x = static_cast<uint16_t>(run_x + n);
            } else if (m == end_of_line) {
                break;
            } else if (m == end_of_bitmap) {
                return;
            } else if (m == delta) {
                run_x = static_cast<uint16_t>(run_x + read_byte(in));
                row_offset = static_cast<uint16_t>(row_offset - screen_stride * read_byte(in));
            } else {
                const uint8_t* pixels = take_bytes(in, m);
                if (pixels == nullptr)
                    return;
                write_screen(at, m, [pixels](uint8_t* out, uint32_t first, uint32_t count) {
                    copy_run(out, pixels + first, count);
                });
                skip_bytes(in, m & 1);
                run_x = static_cast<uint16_t>(run_x + m);
            }
        }
        row_offset = static_cast<uint16_t>(row_offset - screen_stride);
    }
}
