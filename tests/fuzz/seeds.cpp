// Writes the fuzzers' seed corpora with the movie writer: for the whole player, one small
// movie per codec and depth and one per sound layout, each under a few option sets; for
// each renderer, frames of its format with their geometry; for the rewrap, movies laid out
// as other writers do.
//
//   fuzz_seeds DIR   writes DIR/player, DIR/dib, DIR/msvc, DIR/rle8, DIR/yvu9, DIR/notice,
//                    DIR/rewrap
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "avi_writer/encoders/registry.h"
#include "avi_writer/movie.h"
#include "avi_writer/movie_from_source.h"
#include "avi_writer/palette.h"
#include "avi_writer/sound.h"
#include "avi_writer/test_pattern.h"
#include "frame_input.h"
#include "nested_lists.h"
#include "player_input.h"

namespace fs = std::filesystem;
namespace mm = avi_writer;

namespace {

// Both sides divide by 4, the block side of CRAM video and the chroma step of YVU9. A 1-bit row is
// 32 / 8 = 4 bytes, so even the shallowest DIB row needs no padding.
constexpr uint32_t seed_width = 32;
constexpr uint32_t seed_height = 24;
constexpr size_t seed_frames = 4;
constexpr uint32_t sound_frame_us = 20000;

void write_seed(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One test covers the open as well: a stream that failed to open ignores the write and stays
    // failed. The folder has to exist already, as nothing here creates it.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

// The pair goes to make_encoder() and also forms the seed's file name; main() picks the target
// folder by `codec` alone.
struct codec_depth {
    const char* codec;
    uint16_t bits;
};

// Both the whole-player movies and the single-frame seeds are made from this table. A name that
// main() does not match, as "other" here, lands in the notice folder.
const codec_depth codecs[] = {
    {"dib", 1},  {"dib", 2},  {"dib", 4},   {"dib", 8}, {"dib", 16}, {"dib", 24},
    {"dib", 32}, {"msvc", 8}, {"msvc", 16}, {"rle", 8}, {"yvu9", 9}, {"other", 24},
};

// Never returns null: a refusal becomes an exception carrying the encoder's own message, so
// callers use the result unchecked and main() prints the text.
std::unique_ptr<mm::frame_encoder> encoder_for(const codec_depth& c)
{
    std::string error;
    auto encoder = mm::make_encoder(c.codec, c.bits, error);
    if (!encoder)
        throw std::runtime_error(error);
    return encoder;
}

// {"dib", 16} gives "dib16". The pairs in `codecs` are all different, so no codec's seeds
// overwrite another's.
std::string seed_name(const codec_depth& c)
{
    return std::string(c.codec) + std::to_string(c.bits);
}

mm::movie pattern_movie(const codec_depth& c, bool palette_change,
                        uint32_t micro_sec_per_frame = 66667)
{
    const mm::test_pattern pattern(seed_width, seed_height, seed_frames);
    auto encoder = encoder_for(c);
    mm::source_options options;
    options.micro_sec_per_frame = micro_sec_per_frame;
    // A codec without a palette ignores `palette_change`, which lets one call serve the whole
    // table. Inverted colours make the change hard to miss in the picture.
    if (palette_change && encoder->uses_palette())
        options.palette_changes[1].entries = mm::inverted(pattern.colours());
    return mm::movie_from_source(pattern, *encoder, options);
}

// The options and machine bytes first, then the movie.
void write_player_seed(const fs::path& folder, const std::string& name, uint8_t options,
                       const mm::movie& m, uint8_t machine = 0)
{
    // The braces make a vector of two elements, the head_size bytes that the player's input starts
    // with; the movie must follow them directly.
    std::vector<uint8_t> bytes{options, machine};
    const mm::bytes movie = mm::to_bytes(m);
    bytes.insert(bytes.end(), movie.begin(), movie.end());
    char suffix[16];
    // Both bytes go into the name, so one movie under several settings gives several files: dither
    // | cdrom is 2 | 4 = 6, and with machine 0 the suffix is "-06-00".
    std::snprintf(suffix, sizeof suffix, "-%02x-%02x", options, machine);
    write_seed(folder / (name + suffix), bytes);
}

struct sound_seed {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    size_t chunk_bytes;
    uint32_t initial_frames;
};

// The odd size of 301 brings in RIFF's padding to an even length. At 11,025 Hz the 0.08 s track
// has about 882 samples, so 3000 bytes is more than the whole of it.
const sound_seed sound_layouts[] = {
    {"mono11025", 1, 11025, 0, 2},
    {"stereo22050", 2, 22050, 0, 2},
    {"odd_chunks", 1, 8000, 301, 1},
    {"large_chunks", 1, 11025, 3000, 1},
};

void write_player_seeds(const fs::path& folder)
{
    using namespace player_input;
    // Each movie is built once and written four times, under different option bytes. The machine
    // byte stays 0: the usual card settings, with ESC due after a while.
    for (const codec_depth& c : codecs) {
        const mm::movie m = pattern_movie(c, true);
        for (const uint8_t options :
             {uint8_t{0}, uint8_t{gray}, uint8_t{dither | cdrom}, uint8_t{info}})
            write_player_seed(folder, seed_name(c), options, m);
    }
    for (const sound_seed& s : sound_layouts) {
        // The simulated card is polled every microsecond of its sound: short tracks keep
        // the runs quick.
        mm::movie m = pattern_movie({"dib", 8}, false, sound_frame_us);
        mm::sound_layout layout;
        layout.initial_frames = s.initial_frames;
        layout.chunk_bytes = s.chunk_bytes;
        // The track lasts as long as the picture: 4 frames * 20000 us / 1e6 = 0.08 s.
        mm::add_sound(m, mm::tones(seed_frames * sound_frame_us / 1e6, s.rate, s.channels), layout);
        const std::string name = std::string("sound-") + s.name;
        write_player_seed(folder, name, 0, m);
        // Card 1 and key 1 give the machine byte 1 | 1 << 2 = 5, so with the shell bit the name
        // ends in "-20-05".
        write_player_seed(folder, name, shell, m,
                          machine_byte(card_choice::line10_channel3, key_choice::ctrl_break));
        // Card 2 and key 2 give 2 | 2 << 2 = 10, suffix "-00-0a". The options are 0 as in the
        // first seed of this sound, so only the machine byte keeps the two files apart.
        write_player_seed(folder, name, 0, m,
                          machine_byte(card_choice::wrong_channel, key_choice::other_then_escape));
    }
    // 150,000 lists nested right after the 'movi' or the 'hdrl' type (1.8 MB): a walk
    // without a depth bound runs out of stack on them.
    const mm::bytes whole = mm::to_bytes(pattern_movie({"dib", 8}, false));
    for (const auto& [type, options] :
         {std::pair{"movi", uint8_t{0}}, std::pair{"hdrl", uint8_t{info}}}) {
        // Finds the first place where the four letters stand and steps past them, to where the
        // list's first child begins. The movie must contain the type, as there is no test for a
        // failed search.
        const auto type_at = std::search(whole.begin(), whole.end(), type, type + 4) + 4;
        std::vector<uint8_t> bytes{options, 0};
        bytes.insert(bytes.end(), whole.begin(), type_at);
        const std::vector<uint8_t> nesting = nested_list_headers(type, 150000);
        // The headers are spliced between the type and the list's old contents. The size fields
        // already in the movie are copied as they were and do not count the added bytes.
        bytes.insert(bytes.end(), nesting.begin(), nesting.end());
        bytes.insert(bytes.end(), type_at, whole.end());
        write_seed(folder / (std::string("deep-") + type), bytes);
    }
}

// The first two frames of the pattern in the codec's own format.
void write_frame_seeds(const fs::path& folder, const codec_depth& c)
{
    const mm::test_pattern pattern(seed_width, seed_height, 2);
    // One encoder takes both frames in order, so if it keeps anything from frame 0, frame 1 is
    // coded with it.
    auto encoder = encoder_for(c);
    for (size_t n = 0; n < 2; ++n) {
        const mm::bytes data = encoder->encode(pattern, n).data;
        for (const uint8_t options :
             {uint8_t{0}, uint8_t{frame_input::gray}, uint8_t{frame_input::dither}}) {
            frame_input::frame f;
            f.width = seed_width;
            f.height = seed_height;
            f.bit_count = encoder->bit_count();
            f.options = options;
            // Both lengths state the true size of the data, so each seed starts out consistent and
            // the fuzzer can pull them apart from there.
            f.chunk_length = static_cast<uint32_t>(data.size());
            f.buffer_size = static_cast<uint32_t>(data.size());
            write_seed(
                folder / (seed_name(c) + "-" + std::to_string(n) + "-" + std::to_string(options)),
                frame_input::encode(f, data));
        }
    }
}

// A movie as other writers lay it out, for the rewrap: bare chunks, `frames` frames of
// `frame_bytes(n)` bytes, sound chunks of uneven sizes after some of them.
mm::bytes rewrap_input(uint16_t bits, int32_t height_sign, std::optional<mm::audio_format> audio,
                       size_t frames, const std::function<size_t(size_t)>& frame_bytes,
                       uint32_t micro_sec_per_frame = 100000)
{
    mm::video_format f;
    f.width = 12;
    f.height = 6;
    f.bit_count = bits;
    if (bits == 9) {
        f.handler = "YUV9";
        f.compression = mm::fourcc("YUV9").value();
    }
    // Only 16 of the 256 possible colours are given, all of them alike.
    if (bits == 8)
        f.colours = mm::palette(16, {1, 2, 3});
    mm::movie m;
    m.micro_sec_per_frame = micro_sec_per_frame;
    m.layout = mm::data_layout::bare;
    m.streams.push_back(mm::video_stream(f));
    // A sign of -1 turns the height 6 into -6, which marks a top-down DIB. The sign is captured by
    // value, so the function stored in the stream does not depend on this call's parameter.
    m.streams[0].edit_bitmap_header = [height_sign](mm::bitmap_info_header& h) {
        h.height *= height_sign;
    };
    if (audio)
        m.streams.push_back(mm::audio_stream(*audio));
    for (size_t n = 0; n < frames; ++n) {
        mm::record r;
        // The palette change comes before the picture of frame 1 in the same record. Its bytes are
        // first entry 0, a count of 2, two bytes of flags, then the entries 9, 8, 7 and 1, 1, 1,
        // each with a zero flag byte.
        if (n == 1 && bits == 8)
            r.chunks.push_back(mm::data_chunk(0, "pc", {0, 2, 0, 0, 9, 8, 7, 0, 1, 1, 1, 0}));
        // Each frame is filled with its own value, 0, 37, 74 and so on, so a frame out of place
        // shows in the bytes.
        r.chunks.push_back(mm::data_chunk(0, "dc", mm::bytes(frame_bytes(n), uint8_t(n * 37))));
        // Frames 0 to 4 get 0, 1, 2, 0 and 1 sound chunks; a pair is 51 and 81 bytes. Those odd
        // sizes need RIFF padding and cut through the 4-byte sample frames of 16-bit stereo.
        if (audio)
            for (size_t i = 0; i < n % 3; ++i)
                r.chunks.push_back(mm::data_chunk(1, "wb", mm::bytes(51 + 30 * i, uint8_t(n))));
        m.records.push_back(std::move(r));
    }
    return mm::to_bytes(m);
}

mm::audio_format audio(uint16_t channels, uint16_t bits, uint32_t rate)
{
    mm::audio_format a;
    a.channels = channels;
    a.bits_per_sample = bits;
    a.samples_per_sec = rate;
    return a;
}

void write_rewrap_seeds(const fs::path& folder)
{
    // A full 8-bit frame: rows of 12 bytes are already a multiple of 4, so 12 * 6 = 72 bytes has
    // no padding.
    const auto whole = [](size_t) { return size_t(12 * 6); };
    write_seed(folder / "top-down-empty-frame",
               rewrap_input(8, -1, audio(1, 8, 11025), 5,
                            [](size_t n) { return n == 2 ? size_t(0) : size_t(12 * 6); }));
    // The frames are 30, 41, 52 and 63 bytes, while a full one at 24 bits takes 36 * 6 = 216.
    write_seed(
        folder / "top-down-short-frames-stereo16",
        rewrap_input(24, -1, audio(2, 16, 8000), 4, [](size_t n) { return size_t(30 + 11 * n); }));
    write_seed(folder / "yuv9",
               rewrap_input(9, 1, std::nullopt, 3, [](size_t) { return size_t(72 + 2 * 9); }));
    write_seed(folder / "bottom-up-sound", rewrap_input(8, 1, audio(1, 8, 22050), 4, whole));
    // Header fields that plan far beyond the data: a frame a microsecond, sound at 1 Hz.
    write_seed(folder / "microsecond-frames-1hz-sound",
               rewrap_input(8, 1, audio(1, 8, 1), 3, whole, 1));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds DIR\n";
        return 2;
    }
    try {
        const fs::path root = argv[1];
        // This has to come before the writers, which expect their folders to be there. Folders
        // left from an earlier run are no error.
        for (const char* target : {"player", "dib", "msvc", "rle8", "yvu9", "notice", "rewrap"})
            fs::create_directories(root / target);
        write_player_seeds(root / "player");
        write_rewrap_seeds(root / "rewrap");
        for (const codec_depth& c : codecs) {
            // A std::string, so that the comparisons below look at the text and not at pointers.
            const std::string codec = c.codec;
            const char* target = codec == "dib"    ? "dib"
                                 : codec == "msvc" ? "msvc"
                                 : codec == "rle"  ? "rle8"
                                 : codec == "yvu9" ? "yvu9"
                                                   : "notice";
            write_frame_seeds(root / target, c);
        }
    } catch (const std::exception& e) {
        std::cerr << "fuzz_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
