#include "host/pictures/screen_picture.h"

#include <cstring>

xrgb_palette widen_dac(dac_bytes dac)
{
    xrgb_palette palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = uint32_t{widen_dac_value(dac[3 * i])} << 16 |
                     uint32_t{widen_dac_value(dac[3 * i + 1])} << 8 |
                     uint32_t{widen_dac_value(dac[3 * i + 2])};
    return palette;
}

void screen_to_xrgb(const uint8_t* video, const xrgb_palette& palette, uint32_t* out)
{
    for (int i = 0; i < screen_pixels; ++i)
        out[i] = palette[video[i]];
}

void screen_to_rgba(const uint8_t* video, const xrgb_palette& palette, uint8_t* out)
{
    for (int i = 0; i < screen_pixels; ++i) {
        const uint32_t colour = palette[video[i]];
        out[4 * i] = static_cast<uint8_t>(colour >> 16);
        out[4 * i + 1] = static_cast<uint8_t>(colour >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(colour);
        out[4 * i + 3] = 0xFF;
    }
}

bool shown_picture::take_if_changed(const uint8_t* video, dac_bytes dac)
{
    if (valid_ && std::memcmp(dac.data(), dac_.data(), dac_.size()) == 0 &&
        std::memcmp(video, screen_.data(), screen_pixels) == 0)
        return false;
    std::memcpy(screen_.data(), video, screen_pixels);
    std::memcpy(dac_.data(), dac.data(), dac_.size());
    valid_ = true;
    return true;
}
