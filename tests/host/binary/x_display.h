// An X server of the test's own (Xvfb, on a display number it picks) and screenshots of
// its windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

class x_display {
public:
    // Starts Xvfb with one 1280 x 1024 screen; ready() tells whether it came up.
    x_display();
    bool ready() const { return !name_.empty(); }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<background_process> server_;
    std::string name_;
};

struct rgb_image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first
    uint32_t at(int x, int y) const
    {
        const size_t i = 3 * (static_cast<size_t>(y) * width + x);
        return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
    }
};

// What a window manager sends when the window's close button is pressed: WM_PROTOCOLS
// with WM_DELETE_WINDOW. False when the display cannot be reached.
bool press_close_button(const x_display& display, const std::string& window_id);

// The window's contents as the X server holds them (ImageMagick's import); empty when the
// window cannot be read.
rgb_image screenshot(const x_display& display, const std::string& window_id,
                     const std::filesystem::path& scratch);
