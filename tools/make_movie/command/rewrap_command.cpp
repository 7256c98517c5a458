// make_movie rewrap: an AVI file of any layout turned into one the player plays.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "avi_writer/input_file.h"
#include "avi_writer/rewrap/rewrap_stream.h"
#include "make_movie/command/command.h"
#include "movie_options.h"
#include "subcommands.h"

namespace make_movie {

using namespace avi_writer;

namespace {

// A pipe is held whole to be read where its chunks lie; a file is read in place.
constexpr uint64_t max_piped_input = uint64_t(1) << 30;
constexpr size_t write_piece = size_t(1) << 20;

struct opened_input {
    std::unique_ptr<rewrap_stream> copy;
    bytes held;  // a pipe's bytes
    int fd = -1;
    ~opened_input()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Throws std::invalid_argument for input that cannot be read or is refused.
void open_input(const std::string& path, const rewrap_options& options, opened_input& in)
{
    in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (in.fd < 0 || fstat(in.fd, &status) != 0)
        throw std::invalid_argument("'" + path + "': cannot open: " + std::strerror(errno));
    if (S_ISREG(status.st_mode)) {
        in.copy = std::make_unique<rewrap_stream>(
            uint64_t(status.st_size),
            [fd = in.fd](uint64_t offset, uint8_t* to, size_t count) {
                return read_exactly(fd, offset, to, count);
            },
            options);
        return;
    }
    in.held = read_open_input(in.fd, path, max_piped_input);
    in.copy = std::make_unique<rewrap_stream>(
        in.held.size(),
        [&held = in.held](uint64_t offset, uint8_t* to, size_t count) {
            std::copy_n(held.begin() + long(offset), count, to);
            return true;
        },
        options);
}

// The copy written a piece at a time; false, with the reason, when it cannot be.
bool write_copy(rewrap_stream& copy, const std::string& output, std::string& error)
{
    errno = 0;
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = errno ? std::strerror(errno) : "cannot open the file";
        return false;
    }
    bytes piece(write_piece);
    try {
        for (uint64_t at = 0; at < copy.size();) {
            const size_t got = copy.read(at, piece.data(), piece.size());
            file.write(reinterpret_cast<const char*>(piece.data()), std::streamsize(got));
            if (!file || got == 0)
                break;
            at += got;
        }
    } catch (const std::bad_alloc&) {
        error = "there is not enough memory for the copy's next piece";
        return false;
    } catch (const std::exception& e) {
        // The input changed or could no longer be read after the copy was planned.
        error = e.what();
        return false;
    }
    file.close();
    if (!file) {
        error = errno ? std::strerror(errno) : "write failed";
        return false;
    }
    return true;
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
        open_input(input, options, in);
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
    // The copy is read from the input as it is written: a file is written beside its place
    // and renamed into it whole, so that the input may be the output too and no half copy
    // is left. A device or a pipe is written straight.
    struct stat status {};
    const bool in_place = ::stat(output.c_str(), &status) != 0 || S_ISREG(status.st_mode);
    const std::string written = in_place ? output + ".partial" : output;
    bool done = write_copy(copy, written, error);
    if (done && in_place && std::rename(written.c_str(), output.c_str()) != 0) {
        error = std::strerror(errno);
        done = false;
    }
    if (!done) {
        if (in_place)
            std::remove(written.c_str());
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
