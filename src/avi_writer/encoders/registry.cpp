/*
 * Turns a codec name and an optional depth into an encoder. One table holds the names, default
 * depths and accepted depths, and serves the lookup, the depth check, the error texts and the list
 * of names. make_encoder then picks the class by name in its own chain of tests, so a new codec
 * needs both a table row and a branch there.
 */
#include "avi_writer/encoders/registry.h"

#include <algorithm>

#include "avi_writer/encoders/opaque.h"
#include "avi_writer/encoders/rle8.h"
#include "avi_writer/encoders/uncompressed.h"
#include "avi_writer/encoders/yvu9.h"

namespace avi_writer {

namespace {

struct codec_entry {
    const char* name;
    uint16_t default_bits;
    std::vector<uint16_t> depths;
};

// Built on the first call and kept for the life of the program, so the pointers find_codec returns
// into it stay valid.
const std::vector<codec_entry>& codecs()
{
    static const std::vector<codec_entry> all = {
        {"dib", 8, {1, 2, 4, 8, 16, 24, 32}},
        {"none", 8, {1, 2, 4, 8, 16, 24, 32}},
        {"msvc", 16, {8, 16}},
        {"rle", 8, {8}},
        {"yvu9", 9, {9}},
        {"other", 24, {8, 16, 24}},
    };
    return all;
}

const codec_entry* find_codec(std::string_view name)
{
    const auto& all = codecs();
    auto it =
        std::find_if(all.begin(), all.end(), [&](const codec_entry& c) { return name == c.name; });
    return it == all.end() ? nullptr : &*it;
}

// Joins depths for an error text: {8, 16, 24} gives "8, 16 or 24", and a single depth stands
// alone.
std::string depth_list(const std::vector<uint16_t>& depths)
{
    std::string text;
    for (size_t i = 0; i < depths.size(); ++i) {
        if (i)
            text += i + 1 == depths.size() ? " or " : ", ";
        text += std::to_string(depths[i]);
    }
    return text;
}

}  // namespace

// error is written only when the result is null; on success it keeps whatever it held.
std::unique_ptr<frame_encoder> make_encoder(std::string_view codec,
                                            const encoder_settings& settings, std::string& error)
{
    const codec_entry* entry = find_codec(codec);
    if (!entry) {
        error = "unknown codec '" + std::string(codec) + "' (known:";
        for (const std::string& name : codec_names())
            error += " " + name;
        error += ")";
        return nullptr;
    }
    const uint16_t bits = settings.bit_count.value_or(entry->default_bits);
    if (std::find(entry->depths.begin(), entry->depths.end(), bits) == entry->depths.end()) {
        const std::string_view name = entry->name;
        // Both names of the uncompressed format are reported under one word; other codecs appear
        // under their table name.
        error = std::string(name == "none" || name == "dib" ? "uncompressed" : name) +
                " frames have " + depth_list(entry->depths) + " bits a pixel, not " +
                std::to_string(bits);
        return nullptr;
    }
    const std::string_view name = entry->name;
    if (name == "dib" || name == "none")
        return std::make_unique<uncompressed_encoder>(bits);
    if (name == "msvc") {
        if (bits == 8)
            return std::make_unique<msvc8_encoder>(settings.blocks);
        return std::make_unique<msvc16_encoder>(settings.blocks);
    }
    if (name == "rle")
        return std::make_unique<rle8_encoder>();
    if (name == "yvu9")
        return std::make_unique<yvu9_encoder>();
    // Only "other" is left by now. A table row without a branch above would also end up here.
    return std::make_unique<opaque_encoder>(settings.handler, bits);
}

// The depth counts as given even when it is 0, so 0 is refused rather than replaced by the codec's
// default. The block settings and handler keep their defaults.
std::unique_ptr<frame_encoder> make_encoder(std::string_view codec, uint16_t bit_count,
                                            std::string& error)
{
    encoder_settings settings;
    settings.bit_count = bit_count;
    return make_encoder(codec, settings, error);
}

std::vector<std::string> codec_names()
{
    std::vector<std::string> names;
    for (const codec_entry& c : codecs())
        names.push_back(c.name);
    return names;
}

uint16_t default_bit_count(std::string_view codec)
{
    const codec_entry* entry = find_codec(codec);
    return entry ? entry->default_bits : 0;
}

}  // namespace avi_writer
