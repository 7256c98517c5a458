// Frame formats by the names the command line gives them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "make_movie/encoders/frame_encoder.h"

namespace make_movie {

// "none" (uncompressed DIB frames) at the given depth. Null, with the reason in error, for an
// unknown codec or a depth the codec does not write.
std::unique_ptr<frame_encoder> make_encoder(std::string_view codec, uint16_t bit_count,
                                            std::string& error);
// The codec names make_encoder knows, for help texts.
std::vector<std::string> codec_names();

}  // namespace make_movie
