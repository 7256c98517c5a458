/*
 * Holds what the movie-writing subcommands have in common, in two steps. read_movie_options checks
 * the parsed options in turn and fills a movie_request, where an unset optional field leaves the
 * choice to later code. write_movie joins that request to a frame source: it makes the encoder,
 * places the palette changes, opens the sound and works out its layout, then hands the encoding to
 * write_output. Limits that depend on the frames or on a WAV file are tested in the second step,
 * before the output is begun. Warnings go to err and do not change the exit code.
 */
#include "movie_options.h"

#include <algorithm>
#include <ostream>

#include "avi_writer/dib.h"
#include "avi_writer/movie_from_source.h"
#include "avi_writer/sound.h"
#include "avi_writer/write_file.h"
#include "make_movie/command/command.h"
#include "output_file.h"
#include "readable_input.h"
#include "subcommands.h"

namespace make_movie {

using namespace avi_writer;

namespace {

constexpr double max_fps = 1000;
// The frames as an uncompressed movie holds them: whatever a codec makes of them, the file
// stays well inside the 4 GiB a RIFF file holds.
constexpr uint64_t max_frame_data = uint64_t(1) << 30;
// A player addresses a chunk with 16-bit offsets and reads it with its pad byte, so a larger
// chunk is written but cannot be played.
constexpr uint64_t max_playable_chunk = 65534;
// These two bounds apply both to --sound-rate and to the rate found in a WAV file.
constexpr uint64_t min_sound_rate = 1000;
constexpr uint64_t max_sound_rate = 96000;
// Also the highest frame number --palette-change accepts while the options are read; the movie's
// real length is compared later, in write_movie.
constexpr uint64_t max_initial_frames = 100000;
constexpr uint64_t max_sound_chunks = 200000;
// A WAV file is read as its chunks are written; the limit keeps its sound, with the 1 GiB
// of frames, well inside the 4 GiB of a RIFF file.
constexpr uint64_t max_wav_file = uint64_t(1) << 30;

}  // namespace

// Each call builds a new vector, so a caller may move the entries out of it. Only palette-change
// is marked repeatable, which is why read_movie_options walks a list of values for that option and
// takes a single value for the others.
std::vector<option_entry> movie_option_table()
{
    return {
        {"fps", "F", "frames a second, above 0 and at most 1000 (default 15)"},
        {"codec", "CODEC",
         "dib (uncompressed, the default), msvc (MS Video 1), rle (RLE8), yvu9, or other"},
        {"depth", "BITS",
         "bits a pixel: dib 1, 2, 4, 8, 16, 24, 32 (default 8); msvc 8, 16 (default 16); rle 8; "
         "yvu9 9; "
         "other 8, 16, 24 (default 24)"},
        {"quality", "0-100",
         "msvc: how closely blocks follow the picture (default 75; 100 is as close as it gets)"},
        {"tolerance", "LEVELS",
         "msvc: skip blocks within this many levels of 255 of the previous frame (default 0)"},
        {"handler", "FOURCC", "other: the four-character codec code (default cvid)"},
        {"chunk-type", "XX", "two characters for the video chunks' type in place of the codec's"},
        {"layout", "rec|bare", "data in 'rec ' lists, or bare in 'movi' (default rec)"},
        {"palette-change", "FRAME",
         "a 'pc' chunk ahead of frame FRAME (from 0), palettised movies only", true},
        {"sound", "tones|FILE.wav",
         "a sound track: the built-in tones, or a WAV file (8 or 16-bit PCM or 32-bit float)"},
        {"sound-rate", "HZ", "tones: samples a second (default 22050); a WAV file's must match"},
        {"sound-channels", "1|2", "tones: mono or stereo (default 1); a WAV file's must match"},
        {"sound-chunk", "BYTES",
         "bytes of each sound chunk (default: the sound of one frame's time)"},
        initial_frames_option(),
    };
}

option_entry initial_frames_option()
{
    return {"initial-frames", "N",
            "frames' worth of sound ahead of the picture, at least 1 (default: 0.75 s of frames, "
            "fewer when they "
            "would not fit a player's sound buffer)"};
}

// When the option is absent this succeeds and leaves frames as it was; an empty value there makes
// write_movie choose a lead that fits the suggested sound buffer.
bool read_initial_frames(const parsed_arguments& a, std::optional<uint32_t>& frames,
                         std::string& error)
{
    if (!a.has("initial-frames"))
        return true;
    const std::string text = a.value_or("initial-frames", "");
    // Only the exact text "0" gets this explanation. Anything else goes to parse_number, whose
    // minimum of 1 gives the general message.
    if (text == "0") {
        error =
            "--initial-frames=0 leaves a player no room for the sound, so it would play the movie "
            "silent; "
            "1 is the least";
        return false;
    }
    auto given = parse_number(text, 1, max_initial_frames, "initial-frames", error);
    if (!given)
        return false;
    frames = uint32_t(*given);
    return true;
}

// Stops at the first problem, so after a false return the request may be partly filled and must
// not be used. The codec is settled early because the checks on quality, tolerance and handler
// depend on it.
bool read_movie_options(const parsed_arguments& a, movie_request& r, std::ostream& err)
{
    std::string error;
    // Prints the message and yields false, so that each check can end in one return statement. The
    // exit code from bad_arguments is dropped here; callers return exit_bad_arguments themselves.
    auto fail = [&](const std::string& message) {
        bad_arguments(err, message);
        return false;
    };
    auto number = [&](const char* name, uint64_t min, uint64_t max) {
        return parse_number(a.value_or(name, ""), min, max, name, error);
    };

    if (a.has("fps")) {
        auto fps = parse_rate(a.value_or("fps", ""), max_fps, "fps", error);
        if (!fps)
            return fail(error);
        r.fps = *fps;
    }
    r.codec = a.value_or("codec", r.codec);
    // A default depth of 0 is how an unknown codec name shows itself.
    if (default_bit_count(r.codec) == 0) {
        std::string known;
        for (const std::string& name : codec_names())
            known += " " + name;
        return fail("unknown codec '" + r.codec + "' (known:" + known + ")");
    }
    // Only the outer range is tested here, so a depth of 5 passes this step; the codec and the
    // depth meet in make_encoder, which can still refuse them.
    if (a.has("depth")) {
        auto depth = number("depth", 1, 32);
        if (!depth)
            return fail(error);
        r.encoder.bit_count = uint16_t(*depth);
    }
    const bool blocks = r.codec == "msvc";
    if (a.has("quality")) {
        if (!blocks)
            return fail("--quality is for --codec=msvc");
        auto quality = number("quality", 0, 100);
        if (!quality)
            return fail(error);
        r.encoder.blocks.quality = unsigned(*quality);
    }
    if (a.has("tolerance")) {
        if (!blocks)
            return fail("--tolerance is for --codec=msvc");
        auto tolerance = number("tolerance", 0, 255);
        if (!tolerance)
            return fail(error);
        r.encoder.blocks.tolerance = unsigned(*tolerance);
    }
    if (a.has("handler")) {
        if (r.codec != "other")
            return fail("--handler is for --codec=other");
        // The size is counted in bytes, so a character that takes several bytes in UTF-8 counts
        // more than once.
        const std::string handler = a.value_or("handler", "");
        if (handler.size() != 4)
            return fail("--handler wants four characters, not '" + handler + "'");
        r.encoder.handler = fourcc::from_text(handler);
    }
    if (a.has("chunk-type")) {
        const std::string type = a.value_or("chunk-type", "");
        if (type.size() != 2)
            return fail("--chunk-type wants two characters, not '" + type + "'");
        r.chunk_type = type;
    }
    // "rec" needs no assignment, because movie_request starts out with rec_lists.
    const std::string layout = a.value_or("layout", "rec");
    if (layout == "bare")
        r.layout = data_layout::bare;
    else if (layout != "rec")
        return fail("--layout wants rec or bare, not '" + layout + "'");

    if (a.has("palette-change"))
        for (const std::string& text : a.options.at("palette-change")) {
            auto frame = parse_number(text, 0, max_initial_frames, "palette-change", error);
            if (!frame)
                return fail(error);
            // The set refuses a frame it already holds, and insert reports that in second. Its
            // ascending order is also what write_movie relies on when it alternates the palettes.
            if (!r.palette_changes.insert(size_t(*frame)).second)
                return fail("--palette-change=" + text + " is given more than once");
        }

    r.sound = a.value_or("sound", "");
    // An empty r.sound stands for no sound at all, so an empty --sound= is refused here; otherwise
    // the movie would be written silent without a word.
    if (a.has("sound") && r.sound.empty())
        return fail("--sound wants tones or a WAV file");
    for (const char* option : {"sound-rate", "sound-channels", "sound-chunk", "initial-frames"})
        if (a.has(option) && r.sound.empty())
            return fail(std::string("--") + option + " needs --sound");
    if (a.has("sound-rate")) {
        auto rate = number("sound-rate", min_sound_rate, max_sound_rate);
        if (!rate)
            return fail(error);
        r.sound_rate = uint32_t(*rate);
    }
    if (a.has("sound-channels")) {
        auto channels = number("sound-channels", 1, 2);
        if (!channels)
            return fail(error);
        r.sound_channels = uint16_t(*channels);
    }
    // The minimum of 1 keeps a given size apart from 0, the value sound_chunk has when the option
    // is absent and the default size is wanted.
    if (a.has("sound-chunk")) {
        auto chunk = number("sound-chunk", 1, max_playable_chunk);
        if (!chunk)
            return fail(error);
        r.sound_chunk = size_t(*chunk);
    }
    if (!read_initial_frames(a, r.initial_frames, error))
        return fail(error);
    return true;
}

// Everything that can be refused beforehand is tested ahead of write_output, so bad arguments
// leave an existing output file untouched. The source must stay alive throughout, since its frames
// are encoded during the write.
int write_movie(const frame_source& source, const movie_request& r, const std::string& output,
                std::ostream& out, std::ostream& err)
{
    std::string error;
    std::unique_ptr<frame_encoder> encoder = make_encoder(r.codec, r.encoder, error);
    if (!encoder)
        return bad_arguments(err, error);

    const size_t frames = source.frame_count();
    // Worked out in 64 bits, as the product can pass 4 GiB. A 4096 x 4096 picture at 32 bits a
    // pixel takes 64 MiB, so 16 frames come to exactly 1 GiB and pass, while 17 are refused.
    const uint64_t frame_bytes =
        uint64_t(dib_stride(source.width(), encoder->bit_count())) * source.height();
    if (frame_bytes * frames > max_frame_data)
        return bad_arguments(err, "a movie of " + std::to_string(frame_bytes * frames) +
                                      " bytes of frames is more than this tool builds (1 GiB)");

    source_options options;
    // The length of the tones and the cutting of the sound use this period rather than r.fps, so
    // picture and sound keep to the same timing.
    options.micro_sec_per_frame = frame_period_us(r.fps);
    options.layout = r.layout;
    options.chunk_type = r.chunk_type;
    if (!r.palette_changes.empty()) {
        if (!encoder->uses_palette())
            return bad_arguments(
                err,
                "--palette-change needs a palettised movie (--depth=8 or less, or --codec=rle)");
        // Each change swaps between the complementary colours and the movie's own, so every
        // one of them shows.
        const palette own = encoder->stream_colours(source);
        // The set hands out its frames in ascending order, whatever order the options had. Changes
        // at 20, 5 and 10 therefore give inverted colours from frame 5, the movie's own from 10
        // and inverted ones again from 20.
        bool invert = true;
        for (size_t frame : r.palette_changes) {
            // Frames count from 0: a movie of 30 frames accepts 29 and refuses 30.
            if (frame >= frames)
                return bad_arguments(err, "--palette-change=" + std::to_string(frame) +
                                              " is past the last frame, " +
                                              std::to_string(frames - 1));
            options.palette_changes[frame].entries = invert ? inverted(own) : own;
            invert = !invert;
        }
    }

    // The source's size refused before a sound is read or the file begun.
    encoder->check(source);

    std::unique_ptr<sound_source> track;
    // Declared outside the branch that opens it because the track reads the WAV file while the
    // movie is being written, so the input has to stay open until write_output returns.
    readable_input wav;
    sound_layout layout;
    if (!r.sound.empty()) {
        if (r.sound == "tones") {
            // For example, 30 frames of 40000 microseconds (25 a second) ask for 1.2 seconds of
            // tones.
            const double seconds = double(frames) * options.micro_sec_per_frame / 1e6;
            track =
                tone_source(seconds, r.sound_rate.value_or(22050), r.sound_channels.value_or(1));
        } else {
            open_readable(r.sound, output, max_wav_file, wav);
            // Tests the size of a WAV file that is read without a spool; open_readable has been
            // given the same limit for its own use. The exception reaches run_command, which
            // reports it as a bad argument.
            if (wav.spool < 0 && wav.size > max_wav_file)
                throw std::invalid_argument("'" + r.sound +
                                            "': larger than the 1 GiB this tool reads");
            track = wav_source(wav.readable(), wav.size, r.sound);
            const uint32_t rate = track->samples_per_sec();
            // The sound is not converted: with a WAV file, --sound-rate and --sound-channels only
            // state what the file is expected to hold, and a difference is refused.
            if (r.sound_rate && *r.sound_rate != rate)
                return bad_arguments(err, "'" + r.sound + "' has " + std::to_string(rate) +
                                              " samples a second, not " +
                                              std::to_string(*r.sound_rate));
            // Needed when --sound-rate is absent; a rate that matched the option has already been
            // through the same range.
            if (rate < min_sound_rate || rate > max_sound_rate)
                return bad_arguments(err, "'" + r.sound + "' has " + std::to_string(rate) +
                                              " samples a second; from " +
                                              std::to_string(min_sound_rate) + " to " +
                                              std::to_string(max_sound_rate) + " are read");
            if (r.sound_channels && *r.sound_channels != track->channels())
                return bad_arguments(err,
                                     "'" + r.sound + "' has " + std::to_string(track->channels()) +
                                         " channels, not " + std::to_string(*r.sound_channels));
        }
        layout.chunk_bytes = r.sound_chunk;
        // The index, held while the movie is written, has an entry for every chunk.
        const uint64_t chunks = cut_of(*track, options.micro_sec_per_frame, layout).count();
        if (chunks > max_sound_chunks)
            return bad_arguments(err, "the sound comes to " + std::to_string(chunks) +
                                          " chunks, more than the " +
                                          std::to_string(max_sound_chunks) +
                                          " this tool builds: a shorter sound, larger chunks "
                                          "(--sound-chunk) or fewer frames a second");
        const uint32_t suggested =
            suggested_sound_buffer(*track, options.micro_sec_per_frame, layout.chunk_bytes);
        // A lead given by the user is taken as it stands, even when it does not suit the suggested
        // buffer; lead_problem then supplies a warning, and the movie is still written.
        layout.initial_frames = r.initial_frames.value_or(
            fitting_initial_frames(options.micro_sec_per_frame, suggested));
        if (const std::string problem = lead_problem(layout.initial_frames, suggested);
            !problem.empty())
            err << "make_movie: warning: " << problem << "\n";
        // Refused before the file is begun.
        sound_format(*track, layout);
    }

    // The frames are encoded and written a record at a time, so that the movie's size costs
    // no memory.
    written_movie written;
    // The true argument announces that the writer goes back over its output, so a device or a pipe
    // gets the movie by way of a spool. The callback fills written by reference, and it is read
    // below only after success. Exceptions other than std::runtime_error pass through this call to
    // run_command.
    const bool done = write_output(
        output, true,
        [&](int fd) {
            file_output file(fd);
            written = write_from_source(source, *encoder, options, track.get(), layout, file);
            // Whatever the output object still holds has to reach the descriptor before the
            // callback returns, because write_output then copies the spool or closes and renames
            // the file. A failure thrown here is still reported as a write error.
            file.flush();
        },
        error);
    if (!done) {
        err << "make_movie: cannot write '" << output << "': " << error << "\n";
        return exit_cannot_write;
    }

    // These sizes are known only once the frames are encoded, hence a warning about a finished
    // file. A chunk of 65534 bytes passes quietly, one of 65535 does not.
    for (auto [what, size] : {std::pair{"frames", written.largest_frame},
                              std::pair{"sound chunks", written.largest_sound_chunk}})
        if (size > max_playable_chunk)
            err << "make_movie: warning: " << what << " of up to " << size
                << " bytes are larger than the " << max_playable_chunk
                << " bytes a chunk may have to be played\n";

    // Either side alone is enough: 320 x 240 warns because of its height, while 160 x 120 does
    // not.
    if (source.width() > 320 || source.height() > 200)
        err << "make_movie: warning: a picture of " << source.width() << "x" << source.height()
            << " is larger than the 320 x 200 screen, and the player refuses it (make_movie "
               "convert fits a movie to the screen)\n";

    out << "wrote " << output << ": " << source.width() << "x" << source.height() << ", " << r.codec
        << " " << encoder->bit_count() << " bits, " << frames << " frames";
    if (!r.sound.empty())
        out << ", sound";
    out << ", " << written.size << " bytes\n";
    return exit_success;
}

}  // namespace make_movie
