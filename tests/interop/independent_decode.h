// ffmpeg's decode of a movie, and the player's colour reductions written out again from their
// definitions, so that ffmpeg's pictures can be put in the terms of the player's screen.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct decoded_frame {
    std::vector<uint8_t> bytes;  // as ffmpeg wrote them: top row first
};

// Every video frame of `movie` as ffmpeg decodes it to `pixel_format` (an ffmpeg pixel format
// name), each `frame_bytes` long. Throws std::runtime_error, with ffmpeg's message, when
// ffmpeg fails.
std::vector<decoded_frame> ffmpeg_decode(const std::filesystem::path& movie,
                                         const std::string& pixel_format, size_t frame_bytes);

// A picture of width x height centred on the 320 x 200 screen, as the player places it.
struct geometry {
    int width, height;
    int left() const { return (320 - width) / 2; }
    int top() const { return (200 - height) / 2; }
};

// The fixed 3-3-2 cube: a colour's cube index, plainly reduced, and an index's DAC entry.
uint8_t reduce_rgb(uint8_t r, uint8_t g, uint8_t b);
uint8_t reduce_555(uint16_t w);
std::array<uint8_t, 3> cube_colour(uint8_t index);

// The cube index the player draws for pixel (x, y) of a decoded frame.
using reduction = std::function<uint8_t(const decoded_frame&, int x, int y, const geometry&)>;
// From rgb24 (red, green, blue bytes).
uint8_t from_rgb24(const decoded_frame& f, int x, int y, const geometry& g);
// From rgb555le (5-5-5 words).
uint8_t from_rgb555(const decoded_frame& f, int x, int y, const geometry& g);
// From yuv410p: Y, then U (Cb), then V (Cr), a sample a 4 x 4 block, converted with the
// player's exact fractions.
uint8_t from_yuv410p(const decoded_frame& f, int x, int y, const geometry& g);
