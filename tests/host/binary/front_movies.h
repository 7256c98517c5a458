// Movies for the front-end tests, written with the make_movie library, and what the
// screen and the DAC hold once their last picture is shown.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "avi_writer/dib.h"
#include "avi_writer/movie.h"
#include "avi_writer/palette.h"
#include "avi_writer/picture.h"

namespace front_movies {

namespace mm = avi_writer;

struct expected_screen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200, 0);  // video memory
    std::array<uint8_t, 768> dac{};                                    // 6-bit values
};

// 256 colours of no pattern, each channel using all eight bits, so that a colour shown
// without the 6-to-8-bit widening of the DAC is told apart.
inline mm::palette scrambled_palette()
{
    mm::palette colours(256);
    uint32_t state = 2024;
    for (mm::rgb& colour : colours) {
        state = state * 1103515245u + 12345u;
        colour = {static_cast<uint8_t>(state >> 8), static_cast<uint8_t>(state >> 16),
                  static_cast<uint8_t>(state >> 24)};
    }
    return colours;
}

// Frame k: every pixel tells where it is and which frame it belongs to.
inline mm::indexed_picture frame_picture(uint32_t width, uint32_t height, int k)
{
    mm::indexed_picture picture(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            picture.at(x, y) = static_cast<uint8_t>(x * 3 + y * 5 + k * 17);
    return picture;
}

// The 8-bit sound bytes of the movie, never 80h (the silence around them).
inline uint8_t sample(size_t i)
{
    const unsigned v = (i * 7 + 3) % 255;
    return static_cast<uint8_t>(v >= 0x80 ? v + 1 : v);
}

struct built_movie {
    mm::movie movie;
    expected_screen last_screen;
    std::vector<uint8_t> sound;  // every 'wb' byte in file order
};

// An uncompressed 8-bit movie in the scrambled palette at `fps`, centred on the screen,
// with an 11,025 Hz mono sound track of one chunk a frame when `with_sound`.
inline built_movie picture_movie(uint32_t width, uint32_t height, int frames, uint32_t fps,
                                 bool with_sound)
{
    built_movie built;
    mm::movie& m = built.movie;
    m.micro_sec_per_frame = 1'000'000 / fps;
    mm::video_format format;
    format.width = width;
    format.height = height;
    format.bit_count = 8;
    format.colours = scrambled_palette();
    m.streams.push_back(mm::video_stream(format));
    const uint32_t sound_per_frame = 11025 / fps;
    if (with_sound) {
        mm::audio_format sound;
        sound.samples_per_sec = 11025;
        m.streams.push_back(mm::audio_stream(sound));
    }
    for (int k = 0; k < frames; ++k) {
        mm::record r;
        if (with_sound) {
            mm::bytes bytes(sound_per_frame);
            for (uint8_t& b : bytes)
                b = sample(built.sound.size() + static_cast<size_t>(&b - bytes.data()));
            built.sound.insert(built.sound.end(), bytes.begin(), bytes.end());
            r.chunks.push_back(mm::data_chunk(1, "wb", bytes));
        }
        r.chunks.push_back(
            mm::data_chunk(0, "db", mm::encode_dib8(frame_picture(width, height, k))));
        m.records.push_back(std::move(r));
    }

    const mm::indexed_picture last = frame_picture(width, height, frames - 1);
    const uint32_t left = (320 - width) / 2, top = (200 - height) / 2;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            built.last_screen.pixels[(top + y) * 320 + left + x] = last.at(x, y);
    for (int i = 0; i < 256; ++i) {
        built.last_screen.dac[3 * i] = format.colours[i].red >> 2;
        built.last_screen.dac[3 * i + 1] = format.colours[i].green >> 2;
        built.last_screen.dac[3 * i + 2] = format.colours[i].blue >> 2;
    }
    return built;
}

}  // namespace front_movies
