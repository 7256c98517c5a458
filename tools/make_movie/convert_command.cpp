// make_movie convert: any movie FFmpeg reads written as the AVI file the player's --convert
// serves for it, byte for byte (the same conversion, src/convert/).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>

#include <unistd.h>

#include "command/subcommands.h"
#include "make_movie/command/command.h"

#ifdef TRELUMO_HAS_CONVERT
extern "C" {
#include <libavutil/log.h>
}

#include "convert/converted_movie.h"
#endif

namespace make_movie {

namespace {

#ifdef TRELUMO_HAS_CONVERT

using namespace avi_writer;

// Written a block at a time, as the player would read it.
constexpr size_t block_bytes = size_t(1) << 20;

// "frames 120/300, 85 frames a second" on one line of the terminal, rewritten in place.
class progress_line {
public:
    explicit progress_line(size_t frames) : frames_(frames), shown_(isatty(STDERR_FILENO)) {}
    void update(size_t done, bool last)
    {
        if (!shown_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!last && now - shown_at_ < std::chrono::milliseconds(200))
            return;
        shown_at_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        std::fprintf(stderr, "\rframes %zu/%zu, %.0f frames a second%s", done, frames_,
                     seconds > 0 ? double(done) / seconds : 0.0, last ? "\n" : "");
        std::fflush(stderr);
    }

private:
    size_t frames_;
    bool shown_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), shown_at_{};
};

int run_convert(const parsed_arguments& a, std::ostream& out, std::ostream& err)
{
    if (a.operands.size() != 2)
        return bad_arguments(err, "convert wants an input and an output file, not " +
                                      std::to_string(a.operands.size()) + " operands");
    convert::convert_options options;
    std::string error;
    const std::string rate = a.value_or("sound-rate", "22050");
    if (rate != "22050" && rate != "11025")
        return bad_arguments(err, "'--sound-rate=" + rate + "': want 22050 or 11025");
    options.sound_rate = uint32_t(std::stoul(rate));
    if (a.has("audio-stream")) {
        const auto n = parse_number(a.value_or("audio-stream", ""), 0, 1000, "audio-stream", error);
        if (!n)
            return bad_arguments(err, error);
        options.audio_stream = int(*n);
    }
    if (a.has("channels")) {
        const auto n = parse_number(a.value_or("channels", ""), 1, 2, "channels", error);
        if (!n)
            return bad_arguments(err, error);
        options.channels = uint16_t(*n);
    }
    options.dither = a.value_or("dither", "");
    if (!options.dither.empty() && options.dither != "none" && options.dither != "bayer" &&
        options.dither != "heckbert" && options.dither != "floyd_steinberg" &&
        options.dither != "sierra2" && options.dither != "sierra2_4a")
        return bad_arguments(err, "'--dither=" + options.dither +
                                      "': want none, bayer, heckbert, floyd_steinberg, sierra2 or "
                                      "sierra2_4a");
    const std::string& input = a.operands[0];
    const std::string& output = a.operands[1];

    av_log_set_level(AV_LOG_QUIET);
    std::unique_ptr<convert::converted_movie> movie;
    try {
        movie = std::make_unique<convert::converted_movie>(input, options);
    } catch (const std::exception& refused) {
        return bad_arguments(err, "'" + input + "': " + refused.what());
    }
    if (!movie->note().empty())
        err << "make_movie: " << input << ": " << movie->note() << "\n";
    const convert::avi_layout& layout = movie->layout();
    progress_line progress(layout.shape().frames);

    errno = 0;
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (!file) {
        err << "make_movie: cannot write '" << output
            << "': " << (errno ? std::strerror(errno) : "cannot open the file") << "\n";
        return exit_cannot_write;
    }
    bytes block(block_bytes);
    uint64_t at = 0;
    while (at < movie->size()) {
        const size_t got = movie->read_at(at, block.data(), block.size());
        if (got == 0)
            break;
        file.write(reinterpret_cast<const char*>(block.data()), std::streamsize(got));
        at += got;
        const size_t record =
            at >= layout.record_start(layout.records()) ? layout.records() : layout.record_at(at);
        size_t frames = 0;
        for (size_t r = record; r > 0 && frames == 0; --r)
            if (const auto frame = layout.frame_of(r - 1))
                frames = *frame + 1;
        progress.update(frames, false);
    }
    progress.update(at >= movie->size() ? layout.shape().frames : 0, true);
    file.close();
    if (!file) {
        err << "make_movie: cannot write '" << output
            << "': " << (errno ? std::strerror(errno) : "write failed") << "\n";
        return exit_cannot_write;
    }
    if (const std::string failure = movie->failure(); !failure.empty())
        err << "make_movie: " << input << ": " << failure << "; the file ends there\n";
    const convert::movie_shape& shape = layout.shape();
    out << "wrote " << output << ": " << shape.frames << " frames of " << shape.width << "x"
        << shape.height << " at " << shape.micro_sec_per_frame << " us a frame";
    if (shape.sound)
        out << ", " << shape.sound->bytes << " bytes of sound at " << shape.sound->samples_per_sec
            << " Hz, " << layout.initial_frames() << " frames ahead";
    out << ", " << at << " bytes\n";
    return movie->failure().empty() ? exit_success : exit_cannot_write;
}

#else

int run_convert(const parsed_arguments&, std::ostream&, std::ostream& err)
{
    err << "make_movie: convert is not built in: make_movie was built without FFmpeg's "
           "development packages\n";
    return exit_bad_arguments;
}

#endif

}  // namespace

subcommand convert_subcommand()
{
    return {
        .name = "convert",
        .operands = "IN OUT.avi",
        .summary =
            "any movie FFmpeg reads (MP4, MKV, WebM, any AVI) converted for the player: 8-bit\n"
            "      frames within 320 x 200 on a palette made for the movie, 8-bit sound; the\n"
            "      file trelumo --convert plays",
        .options =
            {
                {"sound-rate", "HZ", "22050 (the default) or 11025"},
                {"channels", "N", "1 or 2 (default: the source's, stereo for two or more)"},
                {"audio-stream", "N", "the sound of audio stream N, counted from 0 (default 0)"},
                {"dither", "NAME",
                 "FFmpeg's paletteuse dithering: none (the default), sierra2_4a, "
                 "floyd_steinberg, bayer"},
            },
        .run = run_convert,
    };
}

}  // namespace make_movie
