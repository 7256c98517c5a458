// make_movie pattern: a movie of the built-in test pattern.
#include <ostream>

#include "avi_writer/test_pattern.h"
#include "make_movie/command/command.h"
#include "movie_options.h"
#include "subcommands.h"

namespace make_movie {

using namespace avi_writer;

namespace {

constexpr uint64_t max_side = 4096;
// The size of the whole movie is limited separately in write_movie: at 160 x 120 and 8 bits a
// frame takes 19200 bytes, so 55924 frames are the most that fit in 1 GiB.
constexpr uint64_t max_frames = 100000;

int run_pattern(const parsed_arguments& a, std::ostream& out, std::ostream& err)
{
    std::string error;
    // An absent option gives the fallback without any parsing. A given one must lie from 1 to max,
    // so zero is refused and the narrowing casts below lose nothing.
    auto number = [&](const char* name, uint64_t fallback, uint64_t max) {
        return a.has(name) ? parse_number(a.value_or(name, ""), 1, max, name, error)
                           : std::optional<uint64_t>(fallback);
    };
    auto width = number("width", 160, max_side);
    if (!width)
        return bad_arguments(err, error);
    auto height = number("height", 120, max_side);
    if (!height)
        return bad_arguments(err, error);
    auto frames = number("frames", 30, max_frames);
    if (!frames)
        return bad_arguments(err, error);

    movie_request request;
    // The message has already been printed, so only the exit code is returned.
    if (!read_movie_options(a, request, err))
        return exit_bad_arguments;
    if (a.operands.size() != 1)
        return bad_arguments(
            err, a.operands.empty()
                     ? "no output file given"
                     : "one output file, not " + std::to_string(a.operands.size()) + " operands");
    test_pattern pattern{uint32_t(*width), uint32_t(*height), size_t(*frames)};
    return write_movie(pattern, request, a.operands[0], out, err);
}

}  // namespace

subcommand pattern_subcommand()
{
    std::vector<option_entry> options = {
        {"width", "W", "picture width in pixels, 1 to 4096 (default 160)"},
        {"height", "H", "picture height in pixels, 1 to 4096 (default 120)"},
        {"frames", "N", "number of frames, 1 to 100000 (default 30)"},
    };
    // The loop keeps the temporary table alive until it ends, so its entries can be moved out. The
    // shared options follow the pattern's own in the help.
    for (option_entry& entry : movie_option_table())
        options.push_back(std::move(entry));
    return {
        .name = "pattern",
        .operands = "OUT.avi",
        .summary = "a movie of the built-in animated test pattern",
        .options = std::move(options),
        .run = run_pattern,
    };
}

}  // namespace make_movie
