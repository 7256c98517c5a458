// The mode 13h picture as a host sees it: video memory looked up through the DAC.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"

inline constexpr int screen_pixels = screen_width * screen_height;

// A DAC register holds 6 bits; a VGA drives full scale at 63, so 63 becomes 255 and the
// top bits fill the low ones.
constexpr uint8_t widen_dac_value(uint8_t v)
{
    v &= 0x3F;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The DAC's 256 registers of red, green, blue, 6 bits each.
using dac_bytes = std::span<const uint8_t, 768>;

// 0x00RRGGBB for each of the 256 registers.
using xrgb_palette = std::array<uint32_t, 256>;
xrgb_palette widen_dac(dac_bytes dac);

// The 320 x 200 pixels of `video` (the first 64,000 bytes of video memory), top row first.
void screen_to_xrgb(const uint8_t* video, const xrgb_palette& palette, uint32_t* out);
// The same as red, green, blue, alpha bytes.
void screen_to_rgba(const uint8_t* video, const xrgb_palette& palette, uint8_t* out);

// What was last shown: a copy of the screen bytes and the DAC, so that a front end shows
// a picture only when one of them has changed since. Video memory is written straight by
// the renderers, so there is no write counter to ask; a compare of 64,768 bytes at most
// 70 times a second is cheap.
class shown_picture {
public:
    // True when the screen or the DAC differs from the copy, which then takes them.
    bool take_if_changed(const uint8_t* video, dac_bytes dac);
    // The next take counts as a change (a new window, a resized terminal).
    void forget() { valid_ = false; }

private:
    std::vector<uint8_t> screen_ = std::vector<uint8_t>(screen_pixels);
    std::array<uint8_t, 768> dac_{};
    bool valid_ = false;
};
