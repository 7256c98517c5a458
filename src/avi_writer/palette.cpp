#include "avi_writer/palette.h"

namespace avi_writer {

palette cube_palette()
{
    palette colours(256);
    for (unsigned i = 0; i < 256; ++i) {
        colours[i].red = uint8_t((i >> 5) * 255 / 7);
        colours[i].green = uint8_t(((i >> 2) & 7) * 255 / 7);
        colours[i].blue = uint8_t((i & 3) * 255 / 3);
    }
    return colours;
}

uint8_t cube_index(rgb colour)
{
    return uint8_t((colour.red >> 5) << 5 | (colour.green >> 5) << 2 | colour.blue >> 6);
}

palette inverted(const palette& colours)
{
    palette out = colours;
    for (rgb& c : out)
        c = {uint8_t(255 - c.red), uint8_t(255 - c.green), uint8_t(255 - c.blue)};
    return out;
}

uint8_t nearest_index(const palette& colours, rgb colour)
{
    uint8_t best = 0;
    long best_distance = -1;
    for (size_t i = 0; i < colours.size() && i < 256; ++i) {
        long dr = long(colours[i].red) - colour.red;
        long dg = long(colours[i].green) - colour.green;
        long db = long(colours[i].blue) - colour.blue;
        long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = uint8_t(i);
            best_distance = distance;
        }
    }
    return best;
}

bytes encode(const palette_change& change)
{
    bytes out;
    put_u8(out, change.first);
    put_u8(out, change.count ? *change.count : uint8_t(change.entries.size()));
    put_u16(out, change.flags);
    for (const rgb& c : change.entries) {
        put_u8(out, c.red);
        put_u8(out, c.green);
        put_u8(out, c.blue);
        put_u8(out, change.entry_flags);
    }
    return out;
}

}  // namespace avi_writer
