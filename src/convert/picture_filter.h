// libavfilter graphs for the picture: the movie's palette (palettegen) from sample frames,
// and each frame scaled and mapped onto that palette (paletteuse), both scaled by the same
// swscale filter so that the palette is made from the pictures it is used on.
#pragma once

#include <cstdint>
#include <string>

#include "avi_writer/bytes.h"
#include "avi_writer/palette.h"
#include "convert/ffmpeg_handles.h"

namespace convert {

// The scaling of every converted picture, as a filter: a test or a benchmark that scales
// FFmpeg's own decode the same way uses this text.
std::string scale_filter(uint32_t width, uint32_t height);

// How paletteuse spreads the error of each pixel's nearest colour: none, as it gave the
// highest PSNR of the shown picture on both clips bench/convert_quality.sh measures.
extern const char default_dither[];

class palette_maker {
public:
    palette_maker(uint32_t width, uint32_t height) : width_(width), height_(height) {}
    void add(const AVFrame& frame);
    bool empty() const { return added_ == 0; }
    // The 256 colours, as a 16 x 16 BGRA picture (paletteuse's input) and as a palette.
    // Throws convert_error when no frame was added or the filter fails.
    frame_handle finish();

private:
    uint32_t width_, height_;
    graph_handle graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    size_t added_ = 0;
};

avi_writer::palette palette_of(const AVFrame& palette_picture);

class palette_mapper {
public:
    palette_mapper(uint32_t width, uint32_t height, frame_handle palette_picture,
                   std::string dither = default_dither);
    // The frame scaled to width x height, as palette indices with the bottom row first
    // (an 8-bit DIB's order).
    avi_writer::bytes map(const AVFrame& frame);

private:
    void build(const AVFrame& like);

    uint32_t width_, height_;
    frame_handle palette_;
    std::string dither_;
    graph_handle graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    int in_width_ = 0, in_height_ = 0, in_format_ = -1;
    int64_t next_pts_ = 0;
};

}  // namespace convert
