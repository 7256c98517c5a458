#include "platform/pc/bios_text.h"

#include <cstring>

#include "platform/pc/font8x8.h"
#include "platform/platform.h"

namespace {

constexpr int cell = 8;
constexpr int text_row_bytes = screen_width * cell;
constexpr int picture_bytes = screen_width * screen_height;

}  // namespace

void bios_text::set_cursor(int column, int row)
{
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return;
    column_ = column;
    row_ = row;
}

void bios_text::draw_cell(uint8_t character, uint8_t* screen) const
{
    const uint8_t* glyph = font8x8_glyph(character);
    uint8_t* top_left = screen + row_ * text_row_bytes + column_ * cell;
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
            top_left[y * screen_width + x] = (glyph[y] & (0x80 >> x)) ? glyph_colour : 0;
}

void bios_text::next_row(uint8_t* screen)
{
    column_ = 0;
    if (row_ < rows - 1) {
        ++row_;
        return;
    }
    std::memmove(screen, screen + text_row_bytes, picture_bytes - text_row_bytes);
    std::memset(screen + picture_bytes - text_row_bytes, 0, text_row_bytes);
}

void bios_text::put(uint8_t character, uint8_t* screen)
{
    switch (character) {
    case '\r':
        column_ = 0;
        return;
    case '\n':
        next_row(screen);
        return;
    default:
        draw_cell(character, screen);
        if (++column_ == columns)
            next_row(screen);
    }
}
