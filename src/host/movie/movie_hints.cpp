#include "host/movie/movie_hints.h"

namespace {

// The program's exit code after one of its error messages.
constexpr int program_error = 5;

const char rewrap_plays[] = "; --rewrap plays such files";

char upper(uint8_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

std::string fourcc_text(const uint8_t* code)
{
    std::string text;
    for (int i = 0; i < 4 && code[i] != 0; ++i)
        text += code[i] >= 0x20 && code[i] < 0x7F ? static_cast<char>(code[i]) : '?';
    return text;
}

bool same_code(const std::string& code, const char* want)
{
    if (code.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (upper(static_cast<uint8_t>(code[i])) != want[i])
            return false;
    return true;
}

// The player picks a decoder for 'dc' and 'xx' chunks by the stream's handler alone, and
// has none for 'iv' chunks.
bool player_draws(const movie_look& look)
{
    const std::string& type = look.first_video_type;
    if (type == "iv")
        return false;
    if (type != "dc" && type != "xx")
        return true;
    const std::string handler = fourcc_text(look.handler.data());
    return same_code(handler, "RLE ") || same_code(handler, "MSVC");
}

// What the interleaved copy stores in a form the player draws: uncompressed frames in 'db'
// chunks, RLE8 and MS Video 1 under the handlers the player knows, YVU9 in 'rt' chunks.
bool rewrap_makes_drawable(const movie_look& look)
{
    const uint8_t compression[4] = {uint8_t(look.compression), uint8_t(look.compression >> 8),
                                    uint8_t(look.compression >> 16),
                                    uint8_t(look.compression >> 24)};
    const std::string by_format = fourcc_text(compression);
    const std::string handler = fourcc_text(look.handler.data());
    if (look.compression == 0)
        return look.bit_count == 8 || look.bit_count == 16 || look.bit_count == 24;
    if (look.compression == 1)
        return true;
    for (const char* code : {"MSVC", "CRAM", "WHAM", "YVU9", "YUV9"})
        if (same_code(by_format, code) || same_code(handler, code))
            return true;
    return false;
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

}  // namespace

std::vector<std::string> movie_hints(const movie_look& look, const hint_context& context)
{
    std::vector<std::string> hints;
    const std::string movie = "'" + context.movie + "'";
    if (!look.opened) {
        if (context.exit_code == program_error)
            hints.push_back("cannot open " + movie + ": " + look.open_error);
        return hints;
    }
    if (!look.riff_avi)
        return hints;
    if (!context.rewrapped && context.exit_code == program_error) {
        if (look.refused_list == "INFO" || look.refused_list == "odml")
            hints.push_back(movie + " holds an " + look.refused_list +
                            " list, which the player does not read" + rewrap_plays);
        else if (look.unexpected_chunk == "RIFF")
            hints.push_back(movie +
                            " goes on in an AVIX extension, which the player does not read" +
                            rewrap_plays);
    }
    if (context.exit_code != 0 || context.info_only)
        return hints;
    if (!context.rewrapped && look.video_in_rec == 0 && look.video_outside_rec > 0) {
        hints.push_back(movie +
                        " has its frames outside 'rec ' lists, where the player passes them over" +
                        rewrap_plays);
        return hints;
    }
    if (context.rewrapped) {
        // The copy holds every frame, under the names the player knows when it knows any.
        if (look.video_in_rec + look.video_outside_rec > 0 && !rewrap_makes_drawable(look))
            hints.push_back(cannot_draw(movie, look));
    } else if (look.video_in_rec > 0 && !player_draws(look)) {
        if (rewrap_makes_drawable(look))
            hints.push_back(movie + ": the player does not know the codec '" + codec_name(look) +
                            "' by that name" + rewrap_plays);
        else
            hints.push_back(cannot_draw(movie, look));
    }
    return hints;
}
