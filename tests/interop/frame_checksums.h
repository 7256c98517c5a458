// Per-frame checksums of the small movies kept in tests/interop/movies, after the manner of a
// decoder test suite's frame CRC files: one line a frame, "frame, bytes, crc32", the CRC-32
// (the polynomial of zlib and PNG) of the frame in one canonical form that ffmpeg's decode
// and the player's screen can both be put in:
//
//   the picture's pixels, top row first, left to right, each as the three 6-bit DAC levels
//   (red, green, blue, 0 to 63) of the colour it shows as its frame is drawn.
//
// From ffmpeg, a palettised movie's rgb24 decode cut to 6 bits; a true-colour movie's decode
// reduced to the 3-3-2 cube as the player reduces it, and the cube entry's levels. From the
// player, the recorded screen after the frame, each index looked up in the DAC as it stood
// when the frame was drawn (a palette change ahead of the next frame reaches the DAC before
// the next capture).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "independent_decode.h"
#include "png_file.h"

namespace frame_checksums {

// How ffmpeg's decode of a movie becomes the canonical form.
enum class colours { palette, rgb24, rgb555, yuv410p };

struct movie {
    const char* name;  // NAME.avi and NAME.framecrc in the movies folder
    colours source;
    bool rewrap;  // played with --rewrap (ffmpeg's files hold an INFO list)
};

// The movies the stored checksums cover.
const std::vector<movie>& movies();

// The picture's size, from the movie's main header.
geometry movie_geometry(const std::filesystem::path& file);

// The canonical frames of ffmpeg's decode. Throws std::runtime_error when ffmpeg fails.
std::vector<std::vector<uint8_t>> ffmpeg_frames(const movie& m, const std::filesystem::path& file);
// The canonical frames of the player's recorded screens: as many as the movie has frames.
std::vector<std::vector<uint8_t>> player_frames(const std::vector<indexed_png>& screens,
                                                const geometry& g, size_t frames);

struct checksum {
    size_t bytes = 0;
    uint32_t crc = 0;
};

std::vector<checksum> checksums_of(const std::vector<std::vector<uint8_t>>& frames);
// The data lines of a stored file; comment lines (#) are passed over. Throws
// std::runtime_error for a file that cannot be read or a line that is not a checksum.
std::vector<checksum> read_file(const std::filesystem::path& file);
// A whole stored file: its comment lines, then one line a frame.
std::string file_text(const movie& m, const geometry& g, const std::vector<checksum>& sums);
// One line, as the stored files hold it, for messages.
std::string line_text(size_t frame, const checksum& sum);

}  // namespace frame_checksums
