// The 8 x 8 font the BIOS console draws with in mode 13h.
#pragma once

#include <cstdint>

// Eight row bytes of the glyph for `character`, top row first, bit 7 the leftmost pixel.
// Bytes outside 20h..7Eh have a blank glyph.
const uint8_t* font8x8_glyph(uint8_t character);
