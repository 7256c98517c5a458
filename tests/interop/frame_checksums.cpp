#include "frame_checksums.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "riff_test_reader.h"
#include "test_files.h"

namespace frame_checksums {

const std::vector<movie>& movies()
{
    static const std::vector<movie> all = {
        {"dib8", colours::palette, true},  {"dib16", colours::rgb555, true},
        {"dib24", colours::rgb24, true},   {"msvc8", colours::palette, false},
        {"msvc16", colours::rgb555, true}, {"rle8", colours::palette, false},
        {"yvu9", colours::yuv410p, true},
    };
    return all;
}

geometry movie_geometry(const std::filesystem::path& file)
{
    const riff_test::parsed_file parsed = riff_test::parse(read_bytes(file));
    const riff_test::parsed_chunk* header_list = parsed.root.child("hdrl");
    const riff_test::parsed_chunk* header =
        header_list != nullptr ? header_list->child("avih") : nullptr;
    if (header == nullptr || header->body.size() < 40)
        throw std::runtime_error("no main header in " + file.string());
    // The main header: width and height are its ninth and tenth 32-bit fields.
    return {int(riff_test::le32(header->body, 32)), int(riff_test::le32(header->body, 36))};
}

namespace {

void put_colour(std::vector<uint8_t>& out, const std::array<uint8_t, 3>& levels)
{
    out.insert(out.end(), levels.begin(), levels.end());
}

}  // namespace

std::vector<std::vector<uint8_t>> ffmpeg_frames(const movie& m, const std::filesystem::path& file)
{
    const geometry g = movie_geometry(file);
    const size_t area = size_t(g.width) * size_t(g.height);
    const char* format = m.source == colours::rgb555    ? "rgb555le"
                         : m.source == colours::yuv410p ? "yuv410p"
                                                        : "rgb24";
    const size_t frame_bytes = m.source == colours::rgb555    ? 2 * area
                               : m.source == colours::yuv410p ? area * 9 / 8
                                                              : 3 * area;
    const reduction reduce = m.source == colours::rgb555    ? reduction(from_rgb555)
                             : m.source == colours::yuv410p ? reduction(from_yuv410p)
                                                            : reduction(from_rgb24);
    std::vector<std::vector<uint8_t>> frames;
    for (const decoded_frame& decoded : ffmpeg_decode(file, format, frame_bytes)) {
        std::vector<uint8_t> frame;
        frame.reserve(3 * area);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                if (m.source == colours::palette) {
                    const uint8_t* p =
                        &decoded.bytes[3 * (size_t(y) * size_t(g.width) + size_t(x))];
                    put_colour(frame, {uint8_t(p[0] >> 2), uint8_t(p[1] >> 2), uint8_t(p[2] >> 2)});
                } else {
                    put_colour(frame, cube_colour(reduce(decoded, x, y, g)));
                }
            }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<std::vector<uint8_t>> player_frames(const std::vector<indexed_png>& screens,
                                                const geometry& g, size_t frames)
{
    std::vector<std::vector<uint8_t>> result;
    for (size_t k = 0; k < frames && k + 1 < screens.size(); ++k) {
        const indexed_png& drawn = screens[k + 1];
        const indexed_png& as_drawn = screens[k];
        if (drawn.pixels.size() < 320 * 200 || as_drawn.palette.size() < 256)
            throw std::runtime_error("a recorded screen is not 320 x 200 with 256 colours");
        std::vector<uint8_t> frame;
        frame.reserve(3 * size_t(g.width) * size_t(g.height));
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                // The recorder widens each 6-bit level v to 8 bits as v << 2 | v >> 4.
                const auto& shown =
                    as_drawn
                        .palette[drawn.pixels[size_t(g.top() + y) * 320 + size_t(g.left() + x)]];
                put_colour(frame, {uint8_t(shown[0] >> 2), uint8_t(shown[1] >> 2),
                                   uint8_t(shown[2] >> 2)});
            }
        result.push_back(std::move(frame));
    }
    return result;
}

std::vector<checksum> checksums_of(const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<checksum> sums;
    for (const std::vector<uint8_t>& frame : frames)
        sums.push_back({frame.size(),
                        uint32_t(crc32(crc32(0, nullptr, 0), frame.data(), uInt(frame.size())))});
    return sums;
}

std::vector<checksum> read_file(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::vector<checksum> sums;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t frame = 0;
        checksum sum;
        unsigned long bytes = 0;
        unsigned crc = 0;
        if (std::sscanf(line.c_str(), "%zu, %lu, 0x%8x", &frame, &bytes, &crc) != 3 ||
            frame != sums.size())
            throw std::runtime_error(file.string() + ": not a checksum line for frame " +
                                     std::to_string(sums.size()) + ": " + line);
        sum.bytes = bytes;
        sum.crc = crc;
        sums.push_back(sum);
    }
    return sums;
}

std::string line_text(size_t frame, const checksum& sum)
{
    char text[64];
    std::snprintf(text, sizeof text, "%zu, %zu, 0x%08x", frame, sum.bytes, unsigned(sum.crc));
    return text;
}

std::string file_text(const movie& m, const geometry& g, const std::vector<checksum>& sums)
{
    std::ostringstream out;
    out << "# " << m.name << ".avi, " << g.width << "x" << g.height << ", " << sums.size()
        << " frames: ffmpeg's decode, written by scripts/frame-checksums.\n"
        << "# Each frame: its pixels, top row first, as the DAC levels (0-63) red, green, blue of "
           "the\n"
        << "# colour shown"
        << (m.source == colours::palette ? "" : " (ffmpeg's colours reduced to the 3-3-2 cube)")
        << "; the CRC-32 of those bytes.\n"
        << "# frame, bytes, crc32\n";
    for (size_t k = 0; k < sums.size(); ++k)
        out << line_text(k, sums[k]) << "\n";
    return out.str();
}

}  // namespace frame_checksums
