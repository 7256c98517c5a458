// The BIOS console of mode 13h: characters drawn into video memory on a grid of 40 x 25
// cells of 8 x 8 pixels.
#pragma once

#include <cstdint>

class bios_text {
public:
    static constexpr int columns = 40;
    static constexpr int rows = 25;
    // DOS's console driver writes through the BIOS teletype in the light gray of text mode.
    static constexpr uint8_t glyph_colour = 0x07;

    // 0-based; a position off the grid is ignored.
    void set_cursor(int column, int row);
    void home() { column_ = row_ = 0; }
    int column() const { return column_; }
    int row() const { return row_; }

    // Teletype output of one byte at the cursor into the 320 x 200 picture at `screen`.
    // CR returns to column 0, LF starts the next row at column 0; any other byte fills
    // its whole cell (glyph in the glyph colour, the rest 0) and advances the cursor.
    // Leaving the last row scrolls the picture up by one text row.
    void put(uint8_t character, uint8_t* screen);

private:
    void draw_cell(uint8_t character, uint8_t* screen) const;
    void next_row(uint8_t* screen);

    int column_ = 0;
    int row_ = 0;
};
