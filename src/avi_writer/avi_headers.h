// The fixed records of an AVI file's header list, every field public so that a caller can
// write any value, sensible or not. Each encode gives the record's exact byte layout.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "avi_writer/bytes.h"
#include "avi_writer/palette.h"

namespace avi_writer {

// dwFlags of the movie header.
constexpr uint32_t avif_has_index = 0x10;
constexpr uint32_t avif_must_use_index = 0x20;
constexpr uint32_t avif_is_interleaved = 0x100;

// biCompression values of an uncompressed and a run-length encoded 8-bit bitmap.
constexpr uint32_t bi_rgb = 0;
constexpr uint32_t bi_rle8 = 1;

constexpr uint16_t wave_format_pcm = 1;
constexpr uint16_t wave_format_ieee_float = 3;
// WAVEFORMATEXTENSIBLE: the real format is the tag that opens the 16-byte subformat GUID.
constexpr uint16_t wave_format_extensible = 0xFFFE;
constexpr size_t extensible_subformat_offset = 24;

// MainAVIHeader, the body of 'avih': 56 bytes, ten DWORDs and four reserved ones.
struct main_header {
    uint32_t micro_sec_per_frame = 0;
    uint32_t max_bytes_per_sec = 0;
    uint32_t padding_granularity = 0;
    uint32_t flags = 0;
    uint32_t total_frames = 0;
    uint32_t initial_frames = 0;
    uint32_t streams = 0;
    uint32_t suggested_buffer_size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::array<uint32_t, 4> reserved{};
};
constexpr size_t main_header_size = 56;

// AVIStreamHeader, the body of 'strh': 56 bytes, rcFrame being four signed words
// (left, top, right, bottom).
struct stream_header {
    fourcc type;
    fourcc handler;
    uint32_t flags = 0;
    uint16_t priority = 0;
    uint16_t language = 0;
    uint32_t initial_frames = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t suggested_buffer_size = 0;
    uint32_t quality = 0;
    uint32_t sample_size = 0;
    std::array<int16_t, 4> frame{};
};
constexpr size_t stream_header_size = 56;

// BITMAPINFOHEADER, the first 40 bytes of a video stream's 'strf'.
struct bitmap_info_header {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bit_count = 0;
    uint32_t compression = bi_rgb;
    uint32_t size_image = 0;
    int32_t x_pels_per_meter = 0;
    int32_t y_pels_per_meter = 0;
    uint32_t clr_used = 0;
    uint32_t clr_important = 0;
};
constexpr size_t bitmap_info_header_size = 40;

// PCMWAVEFORMAT, the body of an audio stream's 'strf': 16 bytes.
struct pcm_wave_format {
    uint16_t format_tag = wave_format_pcm;
    uint16_t channels = 1;
    uint32_t samples_per_sec = 0;
    uint32_t avg_bytes_per_sec = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
};
constexpr size_t pcm_wave_format_size = 16;

bytes encode(const main_header& h);
bytes encode(const stream_header& h);
bytes encode(const bitmap_info_header& h);
bytes encode(const pcm_wave_format& f);

// A video 'strf' body: the bitmap header, then one RGBQUAD (blue, green, red, 0) for every
// entry of colours. As many entries are written as colours holds, whatever clr_used says.
bytes encode_video_format(const bitmap_info_header& h, const palette& colours);

}  // namespace avi_writer
