// Frame formats by the names the command line gives them:
//
//   dib    uncompressed 'db' frames, 1, 2, 4, 8, 16, 24 or 32 bits (default 8); "none" too
//   msvc   MS Video 1, 8 or 16 bits (default 16)
//   rle    RLE8, 8 bits
//   yvu9   raw YVU9 in 'rt' chunks, 9 bits
//   other  'dc' chunks under any handler code (default "cvid"), 8, 16 or 24 bits (default 24)
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "avi_writer/encoders/frame_encoder.h"
#include "avi_writer/encoders/msvc.h"

namespace avi_writer {

struct encoder_settings {
    // The codec's default depth when not given.
    std::optional<uint16_t> bit_count;
    // MS Video 1 only.
    block_coder_settings blocks;
    // "other" only: the stream's handler and biCompression.
    fourcc handler = "cvid";
};

// Null, with the reason in error, for an unknown codec or a depth the codec does not write.
std::unique_ptr<frame_encoder> make_encoder(std::string_view codec,
                                            const encoder_settings& settings, std::string& error);
std::unique_ptr<frame_encoder> make_encoder(std::string_view codec, uint16_t bit_count,
                                            std::string& error);
// The codec names make_encoder knows, for help texts.
std::vector<std::string> codec_names();
// The depth a codec writes when none is asked for; 0 for an unknown codec.
uint16_t default_bit_count(std::string_view codec);

}  // namespace avi_writer
