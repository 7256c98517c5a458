// A frame source over picture files, one a frame, read when a frame is asked for.
//
// When every file is a palette picture, the movie's palette is the first file's and frames
// keep their indices (files whose palette differs are mapped to the first palette's nearest
// entries). Otherwise the palette is the 3-3-2 colour cube and colour pictures are reduced
// to its nearest entries for palettised movies.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "avi_writer/frame_source.h"
#include "avi_writer/picture_file.h"

namespace avi_writer {

class picture_files final : public frame_source {
public:
    // Reads every file's header. Throws std::invalid_argument for no files, a file that
    // cannot be read, or one whose size differs from the first file's.
    explicit picture_files(std::vector<std::string> paths);

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    size_t frame_count() const override { return paths_.size(); }
    const palette& colours() const override { return colours_; }
    rgb_picture rgb_frame(size_t n) const override;
    indexed_picture indexed_frame(size_t n) const override;
    const std::vector<std::string>& paths() const { return paths_; }

private:
    const loaded_picture& load(size_t n) const;

    std::vector<std::string> paths_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool all_indexed_ = false;
    palette colours_;
    // The last picture read, as encoders ask for the same frame more than once.
    mutable size_t loaded_number_ = SIZE_MAX;
    mutable loaded_picture loaded_;
    mutable std::unordered_map<uint32_t, uint8_t> nearest_;
};

// A pattern stops after this many pictures, however many more files there are.
constexpr size_t max_pattern_pictures = 100000;

// The files a printf-style pattern names: one %d conversion, optionally with a width and
// a leading 0 ("frame-%04d.png"); "%%" stands for a '%'. Numbering starts at the first of 0
// to 4 that exists and runs on while the files exist. Throws std::invalid_argument for a
// malformed pattern or when no file exists.
std::vector<std::string> expand_picture_pattern(const std::string& pattern);

}  // namespace avi_writer
