// RLE8, the run-length encoding of 8-bit DIBs: byte pairs, bottom row first. Pixels the
// frame leaves out keep what earlier frames drew.
#include "avi/movie_state.h"
#include "platform/platform.h"
#include "video/frame_data.h"
#include "video/renderers.h"

namespace {

enum : uint8_t {
    end_of_line = 0,
    end_of_bitmap = 1,
    delta = 2,
};

}  // namespace

void draw_rle8()
{
    if (movie_state.frame_buffer == nullptr)
        return;
    const uint8_t* data = movie_state.frame_buffer;
    // Every read stays inside the chunk's data: a code cut off by its end ends the frame.
    const uint32_t end = frame_data_end();
    const uint16_t width = movie_state.frame_width;
    uint32_t read_pos = 0;
    uint16_t row_offset = movie_state.bottom_row_offset;

    while (read_pos < end) {
        uint16_t run_x = 0;
        // A row that is filled exactly stays open for its end-of-line code; only a code
        // that carries the column past the width ends the row by itself.
        while (run_x <= width) {
            if (end - read_pos < 2)
                return;
            const uint8_t n = data[read_pos];
            const uint8_t m = data[read_pos + 1];
            read_pos += 2;
            if (n > 0) {
                for (uint16_t i = 0; i < n; ++i)
                    screen_memory[static_cast<uint16_t>(row_offset + run_x + i)] = m;
                run_x = static_cast<uint16_t>(run_x + n);
            } else if (m == end_of_line) {
                break;
            } else if (m == end_of_bitmap) {
                return;
            } else if (m == delta) {
                if (end - read_pos < 2)
                    return;
                run_x = static_cast<uint16_t>(run_x + data[read_pos]);
                row_offset = static_cast<uint16_t>(row_offset - screen_stride * data[read_pos + 1]);
                read_pos += 2;
            } else {
                if (end - read_pos < m)
                    return;
                for (uint16_t i = 0; i < m; ++i)
                    screen_memory[static_cast<uint16_t>(row_offset + run_x + i)] = data[read_pos + i];
                read_pos += m + (m & 1);
                run_x = static_cast<uint16_t>(run_x + m);
            }
        }
        row_offset = static_cast<uint16_t>(row_offset - screen_stride);
    }
}
