// Colours, palettes and the palette-change record of 'pc' chunks.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "avi_writer/bytes.h"

namespace avi_writer {

struct rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend constexpr bool operator==(const rgb&, const rgb&) = default;
};

using palette = std::vector<rgb>;

// The 3-3-2 colour cube: index bits 7-5 red, 4-2 green, 1-0 blue, each level spread evenly
// over 0..255 (red and green 0, 36, 72, 109, 145, 182, 218, 255; blue 0, 85, 170, 255). The top
// bits of every channel give back the level, so an 8-bit movie in this palette and a 16- or
// 24-bit movie of the same colours reduce to the same cube indices.
palette cube_palette();
uint8_t cube_index(rgb colour);

// Every colour turned to its complement (255 - v), for a palette change that is plain to see.
palette inverted(const palette& colours);

// The index of the nearest entry (squared distance, lowest index on a tie); 0 for an empty
// palette.
uint8_t nearest_index(const palette& colours, rgb colour);

// The body of a 'pc' chunk: first register, entry count (0 meaning 256), a flags word, then
// red, green, blue and a flags byte for each entry. The count byte is the number of entries
// modulo 256 unless count overrides it, so records that claim more or fewer entries than they
// carry can be written.
struct palette_change {
    uint8_t first = 0;
    palette entries;
    std::optional<uint8_t> count;
    uint16_t flags = 0;
    uint8_t entry_flags = 0;
};

bytes encode(const palette_change& change);

}  // namespace avi_writer
