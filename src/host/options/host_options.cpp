#include "host/options/host_options.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "long_options.h"

namespace {

bool parse_decimal(std::string_view text, uint64_t limit, uint64_t* value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc{} && end == text.data() + text.size() && *value <= limit;
}

using long_options::takes;

constexpr long_options::option option_table[] = {
    {"video", takes::value},
    {"audio", takes::value},
    {"card", takes::value},
    {"cdrom", takes::value},
    {"record", takes::value_after_equals},
    {"time", takes::value},
    {"drive-rate", takes::value},
    {"keys", takes::value},
    {"scale", takes::value},
    {"fullscreen", takes::nothing},
    {"rewrap", takes::nothing},
    {"convert", takes::nothing},
    {"audio-stream", takes::value},
    {"sound-rate", takes::value},
    {"help", takes::nothing},
    {"version", takes::nothing},
};

bool refuse(std::string* error, std::string reason)
{
    *error = std::move(reason);
    return false;
}

bool ends_in_avi(std::string_view path)
{
    if (path.size() < 4)
        return false;
    std::string end(path.substr(path.size() - 4));
    for (char& c : end)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return end == ".avi";
}

// The recording's folder; a movie's name in its place is the usual slip (the folder
// forgotten), which must not turn into a folder of that name.
bool check_record_folder(std::string_view value, std::string* error)
{
    const std::string shown = "'--record=" + std::string(value) + "'";
    if (value.empty())
        return refuse(error, "'--record' needs a directory: --record=DIR");
    if (ends_in_avi(value))
        return refuse(
            error,
            shown + ": a directory for the recording is wanted, not a movie (--record=DIR MOVIE)");
    std::error_code status;
    if (std::filesystem::is_regular_file(std::filesystem::path(value), status))
        return refuse(error, shown + ": is a file, not a directory");
    return true;
}

// False with the message when the option reader refused a word.
bool accepted(const long_options::result& parsed, std::string* error)
{
    const std::string name(parsed.name);
    switch (parsed.error) {
    case long_options::fault::unknown:
        return refuse(error, "unknown option '" + std::string(parsed.word) + "'");
    case long_options::fault::takes_no_value:
        return refuse(error, "'--" + name + "' takes no value");
    case long_options::fault::value_after_equals_only:  // --record's folder, the only such value
        return refuse(error, "'--" + name + "' takes its value after '=' only: --" + name + "=DIR");
    case long_options::fault::needs_value:
        return refuse(error, "'--" + name + "' needs a value");
    case long_options::fault::single_dash:  // a word of one dash is the player's
    case long_options::fault::none:
        break;
    }
    return true;
}

// Applies one option with its value; false with the reason when the value is not valid.
bool apply(host_options& o, std::string_view name, std::string_view value, std::string* error)
{
    const std::string shown = "--" + std::string(name) + "=" + std::string(value);
    if (name == "video") {
        if (value == "window")
            o.video = video_choice::window;
        else if (value == "terminal")
            o.video = video_choice::terminal;
        else if (value == "none")
            o.video = video_choice::none;
        else
            return refuse(error, "'" + shown + "': want window, terminal or none");
    } else if (name == "audio") {
        if (value == "device")
            o.audio = audio_choice::device;
        else if (value == "none")
            o.audio = audio_choice::none;
        else
            return refuse(error, "'" + shown + "': want device or none");
    } else if (name == "card") {
        if (value == "none") {
            o.card.reset();
            return true;
        }
        std::string reason;
        o.card = parse_card_settings(value, &reason);
        if (!o.card)
            return refuse(error, "'" + shown + "': " + reason);
    } else if (name == "cdrom") {
        const char letter = value.size() == 1 ? static_cast<char>(value[0] & ~0x20) : 0;
        if (letter < 'A' || letter > 'Z')
            return refuse(error, "'" + shown + "': want one drive letter");
        o.cdrom_drive = letter;
    } else if (name == "record") {
        if (!check_record_folder(value, error))
            return false;
        o.record_dir = std::string(value);
    } else if (name == "rewrap") {
        o.rewrap = true;
    } else if (name == "convert") {
        o.convert = true;
    } else if (name == "audio-stream") {
        uint64_t number = 0;
        if (!parse_decimal(value, max_audio_stream, &number))
            return refuse(error, "'" + shown + "': want an audio stream's number, counted from 0");
        o.audio_stream = static_cast<int>(number);
    } else if (name == "sound-rate") {
        if (value == "22050")
            o.sound_rate = 22050;
        else if (value == "11025")
            o.sound_rate = 11025;
        else
            return refuse(error, "'" + shown + "': want 22050 or 11025");
    } else if (name == "time") {
        if (value == "real")
            o.time = time_source::real;
        else if (value == "simulated")
            o.time = time_source::simulated;
        else
            return refuse(error, "'" + shown + "': want real or simulated");
    } else if (name == "drive-rate") {
        uint64_t rate = 0;
        if (!parse_decimal(value, max_drive_rate_kib, &rate))
            return refuse(error, "'" + shown + "': want KiB a second, 0 to " +
                                     std::to_string(max_drive_rate_kib));
        o.drive_rate_kib = static_cast<uint32_t>(rate);
    } else if (name == "keys") {
        key_script_parse script = parse_key_script(value);
        if (!script.error.empty())
            return refuse(error, "'" + shown + "': " + script.error);
        o.keys = std::move(script.keys);
    } else if (name == "scale") {
        uint64_t scale = 0;
        if (!parse_decimal(value, max_scale, &scale) || scale == 0)
            return refuse(error, "'" + shown + "': want a whole number from 1 to " +
                                     std::to_string(max_scale));
        o.scale = static_cast<int>(scale);
    } else if (name == "fullscreen") {
        o.fullscreen = true;
    } else if (name == "help") {
        o.help = true;
    } else if (name == "version") {
        o.version = true;
    }
    return true;
}

bool check_combination(const host_options& o, std::string* error)
{
    if (o.convert && o.rewrap)
        return refuse(error, "'--convert' and '--rewrap' are two ways to play a movie: give one");
    if (!o.convert && o.audio_stream)
        return refuse(error,
                      "'--audio-stream' chooses the sound of a conversion: it needs --convert");
    if (!o.convert && o.sound_rate)
        return refuse(error, "'--sound-rate' sets the sound of a conversion: it needs --convert");
    if (o.drive_rate_kib && effective_time(o) != time_source::simulated)
        return refuse(error, "'--drive-rate' needs simulated time (--time=simulated or --record)");
    if (o.record_dir && (o.video == video_choice::window || o.video == video_choice::terminal))
        return refuse(
            error,
            "'--record' shows nothing: it cannot be combined with a --video other than none");
    if (o.record_dir && o.audio == audio_choice::device)
        return refuse(error, "'--record' plays nothing: it cannot be combined with --audio=device");
    return true;
}

}  // namespace

time_source effective_time(const host_options& options)
{
    if (options.time)
        return *options.time;
    return options.record_dir ? time_source::simulated : time_source::real;
}

std::optional<host_options> parse_host_options(int argc, const char* const* argv,
                                               std::string* error)
{
    host_options o;
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    const long_options::result parsed =
        long_options::parse(words, option_table, long_options::operands::last);
    for (const long_options::use& use : parsed.uses) {
        if (!apply(o, option_table[use.option].name, use.value, error))
            return std::nullopt;
        if (o.help || o.version)
            return o;
    }
    if (!accepted(parsed, error))
        return std::nullopt;
    o.program_first = 1 + static_cast<int>(words.size() - parsed.operands.size());
    if (!check_combination(o, error))
        return std::nullopt;
    return o;
}

bool spelled_like_host_option(std::string_view word)
{
    if (word.size() < 3 || word.substr(0, 2) != "--")
        return false;
    const std::string_view name = word.substr(
        2, word.find('=') == std::string_view::npos ? std::string_view::npos : word.find('=') - 2);
    for (const long_options::option& option : option_table)
        if (name == option.name)
            return true;
    return false;
}
