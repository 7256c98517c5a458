#include "host/movie/movie_hints.h"

#include <cstdlib>
#include <string_view>

#include "avi/data_dispatch.h"
#include "avi_writer/rewrap/rewrap.h"
#include "platform/platform.h"
#include "video/renderers.h"

namespace {

// The program's exit code after one of its error messages.
constexpr int program_error = 5;
// The most a frame the player draws may hold: a chunk, pad byte included, within one 64 KiB
// real-mode segment (make_movie warns past the same bound).
constexpr uint64_t largest_chunk = 65534;

std::string fourcc_text(const uint8_t* code)
{
    std::string text;
    for (int i = 0; i < 4 && code[i] != 0; ++i)
        text += code[i] >= 0x20 && code[i] < 0x7F ? static_cast<char>(code[i]) : '?';
    return text;
}

// Whether the player draws the movie's frames, by its own tables: the kind of the first video
// chunk, and for compressed ones the stream's handler as the player keeps it (lower case).
bool player_draws(const movie_look& look)
{
    if (look.first_video_type.size() != 2)
        return true;
    const char id[4] = {'0', '0', look.first_video_type[0], look.first_video_type[1]};
    const int kind = video_frame_kind(id);
    if (kind == frame_indeo)
        return false;
    if (kind != frame_compressed)
        return true;
    char codec[4] = {};
    for (int i = 0; i < 4 && look.handler[i] != 0; ++i) {
        const char c = static_cast<char>(look.handler[i]);
        codec[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return draws_compressed_codec(codec);
}

// Whether the interleaved copy stores the frames in a form the player draws, by the rewrap's
// own choice.
bool rewrap_makes_drawable(const movie_look& look)
{
    const avi_writer::fourcc handler(look.handler[0], look.handler[1], look.handler[2],
                                     look.handler[3]);
    return avi_writer::copied_frames_of(look.compression, handler, look.bit_count) !=
           avi_writer::copied_frames::as_they_are;
}

std::string codec_name(const movie_look& look)
{
    std::string name = fourcc_text(look.handler.data());
    if (name.empty()) {
        const uint8_t compression[4] = {uint8_t(look.compression), uint8_t(look.compression >> 8),
                                        uint8_t(look.compression >> 16),
                                        uint8_t(look.compression >> 24)};
        name = fourcc_text(compression);
    }
    return name;
}

std::string cannot_draw(const std::string& movie, const movie_look& look)
{
    return movie + ": the player cannot draw the codec '" + codec_name(look) +
           "' and shows a notice in its place";
}

bool fits_screen(const movie_look& look)
{
    return look.width <= int32_t(screen_width) && std::abs(look.height) <= int32_t(screen_height);
}

// Whether the lossless interleaved copy is a movie the player plays whole: a picture it draws
// within the screen, in chunks it can hold, and sound the rewrap copies or none.
bool lossless_copy_plays(const movie_look& look)
{
    if (!rewrap_makes_drawable(look) || !fits_screen(look))
        return false;
    if (look.compression == 0) {
        const uint64_t stride = ((uint64_t(look.width) * look.bit_count + 31) / 32) * 4;
        if (stride * uint64_t(std::abs(look.height)) > largest_chunk)
            return false;
    }
    return look.sound_format == 0 ||
           avi_writer::sound_refusal(look.sound_format, look.sound_channels, look.sound_bits,
                                     look.sound_rate)
               .empty();
}

class command_tail {
public:
    explicit command_tail(const hint_context& context) : context_(context) {}
    // "; play it with: trelumo --convert PATH", or nothing when FFmpeg cannot read it either.
    std::string convert()
    {
        if (!asked_) {
            opens_ = context_.convert_opens && context_.convert_opens();
            asked_ = true;
        }
        return opens_ ? "; play it with: trelumo --convert " + shell_word(context_.movie) : "";
    }
    // --rewrap where its copy plays whole, else --convert.
    std::string best(const movie_look& look)
    {
        if (!context_.rewrapped && lossless_copy_plays(look))
            return "; play it with: trelumo --rewrap " + shell_word(context_.movie);
        return convert();
    }

private:
    const hint_context& context_;
    bool asked_ = false, opens_ = false;
};

}  // namespace

std::string shell_word(const std::string& path)
{
    bool plain = !path.empty();
    for (char c : path)
        plain =
            plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("/._-+,:=@%").find(c) != std::string_view::npos);
    if (plain)
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> movie_hints(const movie_look& look, const hint_context& context)
{
    std::vector<std::string> hints;
    const std::string movie = "'" + context.movie + "'";
    command_tail tail(context);
    if (!look.opened) {
        if (context.exit_code == program_error)
            hints.push_back("cannot open " + movie + ": " + look.open_error);
        return hints;
    }
    if (!look.riff_avi) {
        if (context.exit_code == program_error)
            if (const std::string command = tail.convert(); !command.empty())
                hints.push_back(movie + " is not an AVI file" + command);
        return hints;
    }
    if (context.exit_code == program_error) {
        // Where the program stopped, by its last message.
        const auto said = [&](const char* words) {
            return context.last_message.find(words) != std::string::npos;
        };
        if (said("does not fit the") && look.has_video_stream)
            // The main header's size in the 16 bits the player keeps, which it refused (the
            // stream's format may say otherwise).
            hints.push_back(movie + " has a picture of " +
                            std::to_string(look.main_width & 0xFFFF) + "x" +
                            std::to_string(look.main_height & 0xFFFF) + ", larger than the " +
                            std::to_string(screen_width) + " x " + std::to_string(screen_height) +
                            " screen" + tail.convert());
        else if (said("read_LIST failed") && !context.rewrapped &&
                 (look.refused_list == "INFO" || look.refused_list == "odml"))
            hints.push_back(movie + " holds an " + look.refused_list +
                            " list, which the player does not read" + tail.best(look));
        else if (said("component 'RIFF'") && !context.rewrapped && look.unexpected_chunk == "RIFF")
            hints.push_back(movie +
                            " goes on in an AVIX extension, which the player does not read" +
                            tail.best(look));
        else if (look.has_video_stream && !rewrap_makes_drawable(look))
            // Stopped in its headers (a stream header of another size, a buffer it cannot
            // size), at a codec it could not have drawn anyway.
            hints.push_back(movie + " is in the codec '" + codec_name(look) +
                            "', which the player cannot draw" + tail.convert());
        return hints;
    }
    if (context.exit_code != 0 || context.info_only)
        return hints;
    if (!context.rewrapped && look.video_in_rec == 0 && look.video_outside_rec > 0) {
        hints.push_back(movie +
                        " has its frames outside 'rec ' lists, where the player passes them over" +
                        tail.best(look));
        return hints;
    }
    if (context.rewrapped) {
        // The copy holds every frame, under the names the player knows when it knows any.
        if (look.video_in_rec + look.video_outside_rec > 0 && !rewrap_makes_drawable(look))
            hints.push_back(cannot_draw(movie, look) + tail.convert());
    } else if (look.video_in_rec > 0 && !player_draws(look)) {
        if (rewrap_makes_drawable(look))
            hints.push_back(movie + ": the player does not know the codec '" + codec_name(look) +
                            "' by that name" + tail.best(look));
        else
            hints.push_back(cannot_draw(movie, look) + tail.convert());
    }
    return hints;
}
