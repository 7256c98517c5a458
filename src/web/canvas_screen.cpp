#include "web/canvas_screen.h"

#include "platform/platform.h"
#include "web/page_calls.h"
#include "web/page_turns.h"

namespace {

// A VGA's mode 13h refreshes at 70 Hz; no picture can change faster than that.
constexpr uint64_t refresh_us = 1'000'000 / 70;

}  // namespace

void canvas_screen::mode_changed(uint8_t, uint8_t to)
{
    page_mode_changed(to);
    shown_.forget();
    if (to == 0x13)
        present();
}

void canvas_screen::poll()
{
    // The canvas shows what it was given at the page's next turn: one picture a turn is
    // all that can be seen, and the clock is read only then.
    if (machine_video_mode() != 0x13 || page_turns_taken() == turns_presented_)
        return;
    const uint64_t now = machine_time_us();
    if (presented_ && now - last_present_us_ < refresh_us)
        return;
    turns_presented_ = page_turns_taken();
    last_present_us_ = now;
    present();
}

void canvas_screen::present()
{
    pixel_size canvas;
    page_canvas_size(&canvas.width, &canvas.height);
    if (canvas.width != canvas_.width || canvas.height != canvas_.height) {
        canvas_ = canvas;
        shown_.forget();
    }
    if (!shown_.take_if_changed(screen_memory, dac_bytes(machine_dac())))
        return;
    presented_ = true;
    // Pixels as the canvas takes them: red, green, blue, alpha bytes in memory, which is a
    // little-endian 0xAABBGGRR. The scaler keeps each byte's channel where it is.
    xrgb_palette palette = widen_dac(dac_bytes(machine_dac()));
    for (uint32_t& colour : palette)
        colour = 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
    screen_to_xrgb(screen_memory, palette, screen_.data());
    const pixel_rect place = letterbox(canvas_);
    if (place.width != scaler_.size().width || place.height != scaler_.size().height)
        scaler_.set_size({place.width, place.height});
    picture_.resize(static_cast<size_t>(place.width > 0 ? place.width : 0) *
                    static_cast<size_t>(place.height > 0 ? place.height : 0) * 4);
    if (!picture_.empty())
        scaler_.scale(screen_.data(), picture_.data(), place.width * 4);
    page_present(reinterpret_cast<const uint8_t*>(screen_.data()), picture_.data(), place.x,
                 place.y, place.width, place.height);
}
