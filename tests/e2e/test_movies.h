// Movies for the end-to-end tests, written with the same library the make_movie command uses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "avi_writer/dib.h"
#include "avi_writer/movie.h"
#include "avi_writer/palette.h"
#include "avi_writer/picture.h"
#include "run_player.h"

namespace test_movies {

// A picture whose every pixel tells where it is: index (x + 2y) mod 256.
inline avi_writer::indexed_picture gradient(uint32_t width, uint32_t height, uint8_t shift = 0)
{
    avi_writer::indexed_picture picture(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            picture.at(x, y) = static_cast<uint8_t>(x + 2 * y + shift);
    return picture;
}

// An uncompressed 8-bit movie in the given palette, one 'rec ' list a frame.
inline avi_writer::movie palette_movie(uint32_t width = 160, uint32_t height = 120, int frames = 3,
                                       avi_writer::palette colours = avi_writer::cube_palette())
{
    avi_writer::movie m;
    avi_writer::video_format format;
    format.width = width;
    format.height = height;
    format.bit_count = 8;
    format.colours = std::move(colours);
    m.streams.push_back(avi_writer::video_stream(format));
    for (int i = 0; i < frames; ++i) {
        avi_writer::record r;
        r.chunks.push_back(avi_writer::data_chunk(
            0, "db", avi_writer::encode_dib8(gradient(width, height, static_cast<uint8_t>(i)))));
        m.records.push_back(std::move(r));
    }
    return m;
}

inline std::filesystem::path write_movie(const std::string& name, const avi_writer::bytes& data)
{
    const std::filesystem::path path = scratch_folder(name) / "movie.avi";
    write_bytes(path, data);
    return path;
}

inline std::filesystem::path write_movie(const std::string& name, const avi_writer::movie& m)
{
    return write_movie(name, avi_writer::to_bytes(m));
}

// Headless, deterministic: simulated time, no window, no sound device.
inline player_run run_headless(std::vector<std::string> arguments)
{
    player_options options;
    options.arguments = {"--video=none", "--audio=none", "--time=simulated"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.timeout_seconds = 30;
    return run_player(options);
}

}  // namespace test_movies
