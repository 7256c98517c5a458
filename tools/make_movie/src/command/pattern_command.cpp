// make_movie pattern: a movie of the built-in test pattern.
#include <ostream>
#include <set>

#include "make_movie/command.h"
#include "make_movie/dib.h"
#include "make_movie/encoders/registry.h"
#include "make_movie/movie_from_source.h"
#include "make_movie/test_pattern.h"
#include "make_movie/write_file.h"
#include "subcommands.h"

namespace make_movie {

namespace {

constexpr uint64_t max_side = 4096;
constexpr uint64_t max_frames = 100000;
constexpr double max_fps = 1000;
// The whole movie is built in memory before it is written.
constexpr uint64_t max_frame_data = uint64_t(1) << 30;
// A player addresses a chunk with 16-bit offsets and reads it with its pad byte, so a larger
// frame is written but cannot be played.
constexpr uint64_t max_playable_chunk = 65534;

struct pattern_request {
    uint32_t width = 160;
    uint32_t height = 120;
    size_t frames = 30;
    double fps = 15;
    uint16_t depth = 8;
    data_layout layout = data_layout::rec_lists;
    std::set<size_t> palette_changes;
    std::string codec = "none";
    std::string output;
};

// False after a message has been printed (the exit code is then exit_bad_arguments).
bool read_request(const parsed_arguments& a, pattern_request& r, std::ostream& err) {
    std::string error;
    auto fail = [&](const std::string& message) {
        bad_arguments(err, message);
        return false;
    };
    auto number = [&](const char* name, uint64_t fallback, uint64_t min, uint64_t max) {
        return a.has(name) ? parse_number(a.value_or(name, ""), min, max, name, error)
                           : std::optional<uint64_t>(fallback);
    };

    auto width = number("width", r.width, 1, max_side);
    if (!width) return fail(error);
    auto height = number("height", r.height, 1, max_side);
    if (!height) return fail(error);
    auto frames = number("frames", r.frames, 1, max_frames);
    if (!frames) return fail(error);
    auto depth = number("depth", r.depth, 0, 64);
    if (!depth) return fail(error);
    r.width = uint32_t(*width);
    r.height = uint32_t(*height);
    r.frames = size_t(*frames);
    r.depth = uint16_t(*depth);
    if (r.depth != 8 && r.depth != 16 && r.depth != 24)
        return fail("--depth wants 8, 16 or 24, not '" + a.value_or("depth", "") + "'");

    if (a.has("fps")) {
        auto fps = parse_rate(a.value_or("fps", ""), max_fps, "fps", error);
        if (!fps) return fail(error);
        r.fps = *fps;
    }

    std::string layout = a.value_or("layout", "rec");
    if (layout == "bare")
        r.layout = data_layout::bare;
    else if (layout != "rec")
        return fail("--layout wants rec or bare, not '" + layout + "'");

    r.codec = a.value_or("codec", r.codec);

    if (a.has("palette-change")) {
        if (r.depth != 8) return fail("--palette-change needs --depth=8 (a palettised movie)");
        for (const std::string& text : a.options.at("palette-change")) {
            auto frame = parse_number(text, 0, r.frames - 1, "palette-change", error);
            if (!frame) return fail(error);
            if (!r.palette_changes.insert(size_t(*frame)).second)
                return fail("--palette-change=" + text + " is given more than once");
        }
    }

    if (a.operands.size() != 1)
        return fail(a.operands.empty() ? "no output file given"
                                       : "one output file, not " +
                                             std::to_string(a.operands.size()) + " operands");
    r.output = a.operands[0];

    uint64_t frame_bytes = uint64_t(dib_stride(r.width, r.depth)) * r.height;
    if (frame_bytes * r.frames > max_frame_data)
        return fail("a movie of " + std::to_string(frame_bytes * r.frames) +
                    " bytes of frames is more than this tool builds (1 GiB)");
    return true;
}

int run_pattern(const parsed_arguments& arguments, std::ostream& out, std::ostream& err) {
    pattern_request r;
    if (!read_request(arguments, r, err)) return exit_bad_arguments;

    std::string error;
    std::unique_ptr<frame_encoder> encoder = make_encoder(r.codec, r.depth, error);
    if (!encoder) return bad_arguments(err, error);

    test_pattern pattern(r.width, r.height, r.frames);
    source_options options;
    options.micro_sec_per_frame = frame_period_us(r.fps);
    options.layout = r.layout;
    // Each change swaps between the complementary colours and the pattern's own, so every
    // one of them shows.
    bool invert = true;
    for (size_t frame : r.palette_changes) {
        options.palette_changes[frame].entries =
            invert ? inverted(pattern.colours()) : pattern.colours();
        invert = !invert;
    }

    const uint64_t frame_bytes = uint64_t(dib_stride(r.width, r.depth)) * r.height;
    if (frame_bytes > max_playable_chunk)
        err << "make_movie: warning: frames of " << frame_bytes << " bytes are larger than the "
            << max_playable_chunk << " bytes a chunk may have to be played\n";

    bytes file = to_bytes(movie_from_source(pattern, *encoder, options));
    if (!write_file(r.output, file, error)) {
        err << "make_movie: cannot write '" << r.output << "': " << error << "\n";
        return exit_cannot_write;
    }
    out << "wrote " << r.output << ": " << r.width << "x" << r.height << ", " << r.depth
        << " bits, " << r.frames << " frames, " << file.size() << " bytes\n";
    return exit_success;
}

}  // namespace

subcommand pattern_subcommand() {
    return {
        .name = "pattern",
        .operands = "OUT.avi",
        .summary = "an uncompressed movie of the built-in animated test pattern",
        .options =
            {
                {"width", "W", "picture width in pixels, 1 to 4096 (default 160)"},
                {"height", "H", "picture height in pixels, 1 to 4096 (default 120)"},
                {"frames", "N", "number of frames, 1 to 100000 (default 30)"},
                {"fps", "F", "frames a second, above 0 and at most 1000 (default 15)"},
                {"depth", "8|16|24", "bits a pixel (default 8, with the palette in the header)"},
                {"codec", "none", "frame format (default none: uncompressed 'db' chunks)"},
                {"layout", "rec|bare", "data in 'rec ' lists, or bare in 'movi' (default rec)"},
                {"palette-change", "FRAME",
                 "a 'pc' chunk ahead of frame FRAME (from 0), 8-bit only", true},
            },
        .run = run_pattern,
    };
}

}  // namespace make_movie
