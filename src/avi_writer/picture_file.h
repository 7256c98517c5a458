// Pictures read from files: PNG (any colour type and depth; palette pictures keep their
// indices and palette), JPEG (gray or colour, jpeg_file.h) and binary PPM (P6, any maxval),
// told apart by their first bytes. Every failure, from a missing file, a folder or a device
// to a damaged picture, throws std::invalid_argument with a message that names the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "avi_writer/picture.h"

namespace avi_writer {

// Pictures larger than this on either side are refused before anything is allocated.
constexpr uint32_t max_picture_side = 4096;

struct picture_header {
    uint32_t width = 0;
    uint32_t height = 0;
    // A palette picture (PNG colour type 3), with its palette.
    bool indexed = false;
    palette colours;
};

struct loaded_picture {
    // Colour pictures with an alpha channel are laid over black.
    rgb_picture colours;
    // Palette pictures only: the indices into header.colours.
    std::optional<indexed_picture> indices;
    picture_header header;
};

// What the file is, without reading its pixels.
picture_header read_picture_header(const std::string& path);
loaded_picture read_picture(const std::string& path);

}  // namespace avi_writer
