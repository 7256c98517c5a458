// make_movie rewrap: an AVI file of any layout turned into one the player plays.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "avi_writer/input_file.h"
#include "avi_writer/rewrap/rewrap_stream.h"
#include "avi_writer/write_file.h"
#include "make_movie/command/command.h"
#include "movie_options.h"
#include "output_file.h"
#include "readable_input.h"
#include "subcommands.h"

namespace make_movie {

using namespace avi_writer;

namespace {

// A pipe is spooled (readable_input.h) up to this limit.
constexpr uint64_t max_piped_input = uint64_t(1) << 30;
constexpr size_t write_piece = size_t(1) << 20;

struct opened_input {
    readable_input file;
    std::unique_ptr<rewrap_stream> copy;
};

// Throws std::invalid_argument for input that cannot be read or is refused.
void open_input(const std::string& path, const std::string& output, const rewrap_options& options,
                opened_input& in)
{
    open_readable(path, output, max_piped_input, in.file);
    const int readable = in.file.readable();
    in.copy = std::make_unique<rewrap_stream>(
        in.file.size,
        [readable](uint64_t offset, uint8_t* to, size_t count) {
            return read_exactly(readable, offset, to, count);
        },
        options);
}

// The copy written a piece at a time. Throws std::runtime_error when it cannot be.
void write_copy(rewrap_stream& copy, int fd)
{
    bytes piece(write_piece);
    try {
        for (uint64_t at = 0; at < copy.size();) {
            const size_t got = copy.read(at, piece.data(), piece.size());
            if (got == 0)
                break;
            write_all(fd, piece.data(), got);
            at += got;
        }
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("there is not enough memory for the copy's next piece");
    } catch (const std::runtime_error&) {
        throw;
    } catch (const std::exception& e) {
        // The input changed or could no longer be read after the copy was planned.
        throw std::runtime_error(e.what());
    }
}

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

    opened_input in;
    try {
        open_input(input, output, options, in);
    } catch (const std::invalid_argument& e) {
        const std::string why = e.what();
        return bad_arguments(
            err, why.rfind("'" + input + "'", 0) == 0 ? why : "'" + input + "': " + why);
    } catch (const std::runtime_error& e) {
        return bad_arguments(err, "'" + input + "': " + e.what());
    }
    rewrap_stream& copy = *in.copy;
    for (const std::string& note : copy.notes())
        err << "make_movie: " << input << ": " << note << "\n";
    // The copy is read from the input as it is written; renamed into place whole, the input
    // may be the output too. The input changed or no longer read after the copy was planned
    // is a write that failed.
    if (!write_output(
            output, false, [&copy](int fd) { write_copy(copy, fd); }, error)) {
        err << "make_movie: cannot write '" << output << "': " << error << "\n";
        return exit_cannot_write;
    }
    const rewrap_summary summary = copy.summary();
    out << "wrote " << output << ": " << summary.frames << " frames";
    if (summary.sound_bytes)
        out << ", " << summary.sound_bytes << " bytes of sound " << summary.initial_frames
            << " frames ahead";
    out << ", " << copy.size() << " bytes\n";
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
