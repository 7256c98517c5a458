#include "make_movie/encoders/registry.h"

#include "make_movie/encoders/uncompressed.h"

namespace make_movie {

std::unique_ptr<frame_encoder> make_encoder(std::string_view codec, uint16_t bit_count,
                                            std::string& error) {
    if (codec == "none") {
        if (bit_count != 8 && bit_count != 16 && bit_count != 24) {
            error = "uncompressed frames have 8, 16 or 24 bits a pixel, not " +
                    std::to_string(bit_count);
            return nullptr;
        }
        return std::make_unique<uncompressed_encoder>(bit_count);
    }
    error = "unknown codec '" + std::string(codec) + "' (known:";
    for (const std::string& name : codec_names()) error += " " + name;
    error += ")";
    return nullptr;
}

std::vector<std::string> codec_names() { return {"none"}; }

}  // namespace make_movie
