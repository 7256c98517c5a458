// The canvas front end: mode 13h on the page's canvas at 4:3, each pixel made a whole
// number of pixels first and then smoothed to the canvas's size, as the window shows it,
// at up to 70 frames a second and only when the picture has changed.
#pragma once

#include <cstdint>
#include <vector>

#include "host/pictures/picture_scaler.h"
#include "host/pictures/screen_picture.h"
#include "platform/pc/machine.h"

class canvas_screen final : public machine_observer {
public:
    void mode_changed(uint8_t from, uint8_t to) override;
    void poll() override;

private:
    void present();

    shown_picture shown_;
    picture_scaler scaler_;
    pixel_size canvas_;
    std::vector<uint32_t> screen_ = std::vector<uint32_t>(screen_pixels);
    std::vector<uint8_t> picture_;
    uint64_t last_present_us_ = 0;
    uint64_t turns_presented_ = UINT64_MAX;
    bool presented_ = false;
};
