#include "host/options/host_options.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

bool parse_decimal(std::string_view text, uint64_t limit, uint64_t* value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc{} && end == text.data() + text.size() && *value <= limit;
}

// `optional_value` is GNU's optional argument: given only after '=', so that a following
// argument is never taken for it.
enum class takes { nothing, value, optional_value };

struct option_spec {
    std::string_view name;
    takes argument;
};

constexpr option_spec specs[] = {
    {"video", takes::value},      {"audio", takes::value},  {"card", takes::value},
    {"cdrom", takes::value},      {"record", takes::optional_value}, {"time", takes::value},
    {"drive-rate", takes::value}, {"keys", takes::value},   {"scale", takes::value},
    {"fullscreen", takes::nothing}, {"help", takes::nothing}, {"version", takes::nothing},
    {"rewrap", takes::nothing},
};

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
std::string check_record_folder(std::string_view value)
{
    const std::string shown = "'--record=" + std::string(value) + "'";
    if (value.empty())
        return "'--record' needs a directory: --record=DIR";
    if (ends_in_avi(value))
        return shown + ": a directory for the recording is wanted, not a movie (--record=DIR MOVIE)";
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(value), error))
        return shown + ": is a file, not a directory";
    return {};
}

const option_spec* find_spec(std::string_view name)
{
    for (const option_spec& spec : specs)
        if (spec.name == name)
            return &spec;
    return nullptr;
}

// Applies one option with its value; the reason when the value is not valid.
std::string apply(host_options& o, std::string_view name, std::string_view value)
{
    const std::string shown = "--" + std::string(name) + "=" + std::string(value);
    if (name == "video") {
        if (value == "window") o.video = video_choice::window;
        else if (value == "terminal") o.video = video_choice::terminal;
        else if (value == "none") o.video = video_choice::none;
        else return "'" + shown + "': want window, terminal or none";
    } else if (name == "audio") {
        if (value == "device") o.audio = audio_choice::device;
        else if (value == "none") o.audio = audio_choice::none;
        else return "'" + shown + "': want device or none";
    } else if (name == "card") {
        if (value == "none") {
            o.card.reset();
            return {};
        }
        std::string reason;
        o.card = parse_card_settings(value, &reason);
        if (!o.card)
            return "'" + shown + "': " + reason;
    } else if (name == "cdrom") {
        const char letter = value.size() == 1 ? static_cast<char>(value[0] & ~0x20) : 0;
        if (letter < 'A' || letter > 'Z')
            return "'" + shown + "': want one drive letter";
        o.cdrom_drive = letter;
    } else if (name == "record") {
        if (std::string problem = check_record_folder(value); !problem.empty())
            return problem;
        o.record_dir = std::string(value);
    } else if (name == "rewrap") {
        o.rewrap = true;
    } else if (name == "time") {
        if (value == "real") o.time = time_source::real;
        else if (value == "simulated") o.time = time_source::simulated;
        else return "'" + shown + "': want real or simulated";
    } else if (name == "drive-rate") {
        uint64_t rate = 0;
        if (!parse_decimal(value, max_drive_rate_kib, &rate))
            return "'" + shown + "': want KiB a second, 0 to " + std::to_string(max_drive_rate_kib);
        o.drive_rate_kib = static_cast<uint32_t>(rate);
    } else if (name == "keys") {
        key_script_parse script = parse_key_script(value);
        if (!script.error.empty())
            return "'" + shown + "': " + script.error;
        o.keys = std::move(script.keys);
    } else if (name == "scale") {
        uint64_t scale = 0;
        if (!parse_decimal(value, max_scale, &scale) || scale == 0)
            return "'" + shown + "': want a whole number from 1 to " + std::to_string(max_scale);
        o.scale = static_cast<int>(scale);
    } else if (name == "fullscreen") {
        o.fullscreen = true;
    } else if (name == "help") {
        o.help = true;
    } else if (name == "version") {
        o.version = true;
    }
    return {};
}

std::string check_combination(const host_options& o)
{
    if (o.drive_rate_kib && effective_time(o) != time_source::simulated)
        return "'--drive-rate' needs simulated time (--time=simulated or --record)";
    if (o.record_dir && (o.video == video_choice::window || o.video == video_choice::terminal))
        return "'--record' shows nothing: it cannot be combined with a --video other than none";
    if (o.record_dir && o.audio == audio_choice::device)
        return "'--record' plays nothing: it cannot be combined with --audio=device";
    return {};
}

}  // namespace

time_source effective_time(const host_options& options)
{
    if (options.time)
        return *options.time;
    return options.record_dir ? time_source::simulated : time_source::real;
}

host_parse parse_host_options(int argc, const char* const* argv)
{
    host_parse result;
    host_options& o = result.options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.size() < 2 || arg.substr(0, 2) != "--")
            break;
        const size_t equals = arg.find('=');
        const std::string_view name =
            arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
        const option_spec* spec = find_spec(name);
        if (spec == nullptr) {
            result.error = "unknown option '" + std::string(arg) + "'";
            return result;
        }
        std::string_view value;
        if (spec->argument == takes::nothing) {
            if (equals != std::string_view::npos) {
                result.error = "'--" + std::string(name) + "' takes no value";
                return result;
            }
        } else if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (spec->argument == takes::optional_value) {
            result.error = "'--" + std::string(name) + "' takes its value after '=' only: --" +
                           std::string(name) + "=DIR";
            return result;
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            result.error = "'--" + std::string(name) + "' needs a value";
            return result;
        }
        result.error = apply(o, name, value);
        if (!result.error.empty())
            return result;
        if (o.help || o.version)
            return result;
    }
    o.program_first = i;
    result.error = check_combination(o);
    return result;
}
