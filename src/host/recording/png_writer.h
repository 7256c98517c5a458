// 8-bit indexed PNG files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/recording/record_files.h"

// Writes a width x height picture of palette indices, one byte a pixel, row by row, with a
// 256-entry palette of 8-bit red, green, blue, into a new file (create_new_file). On
// failure no file is left and `error` says why.
bool write_indexed_png(const folder_entry& file, int width, int height, const uint8_t* pixels,
                       const std::array<uint8_t, 768>& palette, std::string* error);
