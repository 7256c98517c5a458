// make_movie rewrap: an AVI file of any layout turned into one the player plays.
#include <fstream>
#include <iterator>
#include <ostream>

#include "make_movie/command.h"
#include "make_movie/rewrap.h"
#include "make_movie/write_file.h"
#include "movie_options.h"
#include "subcommands.h"

namespace make_movie {

namespace {

// The whole file is held in memory, and so is the one written.
constexpr std::streamoff max_input = std::streamoff(1) << 30;

int run_rewrap(const parsed_arguments& a, std::ostream& out, std::ostream& err)
{
    rewrap_options options;
    std::string error;
    if (!read_initial_frames(a, options.initial_frames, error))
        return bad_arguments(err, error);
    if (a.operands.size() != 2)
        return bad_arguments(err, "rewrap wants an input and an output file, not " +
                                      std::to_string(a.operands.size()) + " operands");
    const std::string& input = a.operands[0];
    const std::string& output = a.operands[1];

    std::ifstream in(input, std::ios::binary | std::ios::ate);
    if (!in)
        return bad_arguments(err, "'" + input + "': cannot open");
    if (in.tellg() > max_input)
        return bad_arguments(err, "'" + input + "': larger than the 1 GiB this tool reads");
    in.seekg(0);
    const bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    rewrap_result result;
    try {
        result = rewrap(data, options);
    } catch (const std::invalid_argument& e) {
        return bad_arguments(err, "'" + input + "': " + e.what());
    }
    for (const std::string& note : result.notes)
        err << "make_movie: " << input << ": " << note << "\n";
    if (!write_file(output, result.file, error)) {
        err << "make_movie: cannot write '" << output << "': " << error << "\n";
        return exit_cannot_write;
    }
    out << "wrote " << output << ": " << result.frames << " frames";
    if (result.sound_bytes)
        out << ", " << result.sound_bytes << " bytes of sound " << result.initial_frames
            << " frames ahead";
    out << ", " << result.file.size() << " bytes\n";
    return exit_success;
}

}  // namespace

subcommand rewrap_subcommand()
{
    return {
        .name = "rewrap",
        .operands = "IN.avi OUT.avi",
        .summary =
            "an AVI file of any layout (ffmpeg's included) rewritten for the player: one 'rec '\n"
            "      list a frame, the sound re-cut and run ahead",
        .options =
            {
                initial_frames_option(),
            },
        .run = run_rewrap,
    };
}

}  // namespace make_movie
