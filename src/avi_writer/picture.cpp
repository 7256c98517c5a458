#include "avi_writer/picture.h"

namespace avi_writer {

indexed_picture::indexed_picture(uint32_t w, uint32_t h, uint8_t fill)
    : width(w), height(h), pixels(size_t(w) * h, fill)
{
}

rgb_picture::rgb_picture(uint32_t w, uint32_t h, rgb fill)
    : width(w), height(h), pixels(size_t(w) * h, fill)
{
}

rgb_picture to_rgb(const indexed_picture& picture, const palette& colours)
{
    rgb_picture out(picture.width, picture.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        uint8_t index = picture.pixels[i];
        if (index < colours.size())
            out.pixels[i] = colours[index];
    }
    return out;
}

indexed_picture to_indexed(const rgb_picture& picture, const palette& colours)
{
    indexed_picture out(picture.width, picture.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        out.pixels[i] = nearest_index(colours, picture.pixels[i]);
    return out;
}

}  // namespace avi_writer
