/*
 * Runs ffmpeg as a child process and turns its raw output into frames, then reduces single pixels
 * to 3-3-2 cube indices. ffmpeg_decode cuts the output by frame size alone, so the from_ functions
 * must be given the pixel format and picture size that the frames were decoded with. Each of them
 * finds its pixel in that layout and ends in reduce_rgb or reduce_555.
 */
#include "independent_decode.h"

#include <stdexcept>

#include "riff_test_reader.h"
#include "run_player.h"

std::vector<decoded_frame> ffmpeg_decode(const std::filesystem::path& movie,
                                         const std::string& pixel_format, size_t frame_bytes)
{
    player_options options;
    options.arguments = {"-hide_banner", "-loglevel",  "error", "-i",
                         movie.string(), "-an",        "-f",    "rawvideo",
                         "-pix_fmt",     pixel_format, "-"};
    options.timeout_seconds = 120;
    const player_run run = run_program("ffmpeg", options);
    if (run.exit_code != 0)
        throw std::runtime_error("ffmpeg could not decode " + movie.string() + ": " +
                                 run.standard_error);
    const std::string& data = run.standard_output;
    std::vector<decoded_frame> result;
    // Bytes left over after the last whole frame are dropped. frame_bytes must be above zero,
    // because the loop advances by it.
    for (size_t at = 0; at + frame_bytes <= data.size(); at += frame_bytes)
        result.push_back(
            {std::vector<uint8_t>(data.begin() + long(at), data.begin() + long(at + frame_bytes))});
    return result;
}

uint8_t reduce_rgb(uint8_t r, uint8_t g, uint8_t b)
{
    // Red keeps bits 7 to 5, green moves to bits 4 to 2 and blue to bits 1 and 0: (255, 128, 64)
    // gives 0xE0 | 0x10 | 0x01 = 0xF1.
    return static_cast<uint8_t>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
}

uint8_t reduce_555(uint16_t w)
{
    return static_cast<uint8_t>(((w & 0x7000) >> 7) | ((w & 0x0380) >> 5) | ((w & 0x0018) >> 3));
}

std::array<uint8_t, 3> cube_colour(uint8_t index)
{
    // Multiplying before dividing keeps the integer steps even: index 0xB6 holds 5, 5 and 2, which
    // become 45, 45 and 42.
    return {static_cast<uint8_t>((index >> 5) * 63 / 7),
            static_cast<uint8_t>(((index >> 2) & 7) * 63 / 7),
            static_cast<uint8_t>((index & 3) * 63 / 3)};
}

namespace {

uint8_t clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

uint8_t from_rgb24(const decoded_frame& f, int x, int y, const geometry& g)
{
    const uint8_t* p = &f.bytes[3 * (y * g.width + x)];
    return reduce_rgb(p[0], p[1], p[2]);
}

uint8_t from_rgb555(const decoded_frame& f, int x, int y, const geometry& g)
{
    return reduce_555(riff_test::le16(f.bytes, size_t(2 * (y * g.width + x))));
}

uint8_t from_yuv410p(const decoded_frame& f, int x, int y, const geometry& g)
{
    const int area = g.width * g.height;
    // Whole-number division picks the 4 x 4 block: at width 160, pixel (5, 9) is in block 2 * 40 +
    // 1 = 81.
    const int block = (y / 4) * (g.width / 4) + x / 4;
    const int luma = f.bytes[y * g.width + x];
    const int u = f.bytes[area + block] - 128;
    const int v = f.bytes[area + area / 16 + block] - 128;
    const int red = luma + 7 * v / 5;
    const int green = luma - 31 * u / 91 - 71 * v / 100;
    const int blue = luma + 53 * u / 30;
    return reduce_rgb(clamp(red), clamp(green), clamp(blue));
}
