// The notice drawn in place of a frame the player has no decoder for.
#include <cstdio>
#include <cstring>

#include "avi/movie_state.h"
#include "platform/platform.h"
#include "video/renderers.h"
#include "video/screen.h"
#include "video/screen_writer.h"

uint16_t notice_drawn;

namespace {

constexpr uint8_t notice_colour = 255;

void write_error_text(int column, int row, const char* text)
{
    text_cursor(column, row);
    console_write(2, text, static_cast<uint32_t>(std::strlen(text)));
}

// Diagonal stripes 8 pixels wide, repeating every 16, inside a one-pixel frame.
void draw_stripes()
{
    const uint16_t width = movie_state.frame_width;
    const uint16_t height = movie_state.frame_height;
    uint16_t row_start = movie_state.top_left_offset;
    for (uint16_t y = 0; y < height;
         ++y, row_start = static_cast<uint16_t>(row_start + screen_stride)) {
        const bool edge_row = y == 0 || y == height - 1;
        // Pixels between the stripes keep what the screen showed.
        write_screen(row_start, width, [=](uint8_t* out, uint32_t first, uint32_t n) {
            for (uint32_t x = first; x < first + n; ++x) {
                if (edge_row || x == 0 || x == width - 1u || ((x + y) & 8))
                    out[x - first] = notice_colour;
            }
        });
    }
}

}  // namespace

void show_unsupported_codec()
{
    if (!notice_drawn) {
        draw_stripes();
        write_error_text(13, 10, "unsupported codec");
        char code[16];
        std::snprintf(code, sizeof code, "'%s'", movie_state.codec_fourcc);
        write_error_text(18, 12, code);
        notice_drawn = 1;
    }
    // The counter is a 16-bit count: past 32,767 it shows as the unsigned number it is.
    char counter[16];
    std::snprintf(counter, sizeof counter, "FRAME %4u",
                  static_cast<unsigned>(movie_state.frame_number));
    write_error_text(16, 15, counter);
}
