// A picture placed on the screen and a frame buffer to decode from, for the renderers.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "avi/headers.h"
#include "avi/movie_state.h"
#include "platform/platform.h"

struct frame_fixture {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(frame_buffer_least_room);

    frame_fixture(uint16_t width, uint16_t height, uint16_t bit_count = 8)
    {
        movie_state.frame_width = width;
        movie_state.frame_height = height;
        movie_state.bit_count = bit_count;
        centre_picture();
        movie_state.frame_buffer = buffer.data();
        movie_state.frame_buffer_room = frame_buffer_least_room;
    }

    void load(const std::vector<uint8_t>& data)
    {
        std::memcpy(buffer.data(), data.data(), data.size());
        movie_state.chunk_length = static_cast<uint32_t>(data.size());
    }

    static void fill_screen(uint8_t value) { std::memset(screen_memory, value, 0x10000); }

    // Pixel (x, y) of the picture, y = 0 its top row.
    static uint8_t pixel(int x, int y)
    {
        return screen_memory[static_cast<uint16_t>(movie_state.top_left_offset + 320 * y + x)];
    }

    // Row y of the picture counted up from its bottom row, `count` pixels from column 0.
    static std::vector<uint8_t> bottom_row(int y, int count)
    {
        std::vector<uint8_t> row;
        for (int x = 0; x < count; ++x)
            row.push_back(
                screen_memory[static_cast<uint16_t>(movie_state.bottom_row_offset - 320 * y + x)]);
        return row;
    }
};
