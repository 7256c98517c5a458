#include "host/main/host_session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "host/front_ends/front_end_modules.h"
#include "host/main/announced_key_source.h"
#include "host/main/ending_signals.h"
#include "host/main/host_keys.h"
#include "host/main/key_input.h"
#include "host/main/program_environment.h"
#include "host/movie/rewrapped_movie.h"
#include "host/terminal/terminal_state.h"
#include "platform/platform.h"

namespace {

machine_config config_for(const host_options& options)
{
    machine_config config;
    config.time = effective_time(options);
    config.drive_rate_kib = options.drive_rate_kib.value_or(0);
    config.key_script = options.keys;
    config.cdrom_drive = options.cdrom_drive;
    config.card = options.card;
    config.environment = program_environment(options.card, std::getenv("BLASTER"));
    return config;
}

window_settings window_for(const host_options& options, int argc, char** argv)
{
    window_settings window;
    window.scale = options.scale;
    window.fullscreen = options.fullscreen;
    window.title = "TRELUMO";
    if (options.program_first < argc)
        window.title +=
            " - " + std::filesystem::path(argv[options.program_first]).filename().string();
    return window;
}

// The audio device plays in real time only: in simulated time the card has no device to
// keep pace with. A device asked for by name that does not open is said at once; the
// default's, once a movie plays, into `notes` (none: not said).
std::unique_ptr<audio_device> open_sound(const host_options& options, playing_notes* notes)
{
    if (options.audio == audio_choice::none || options.record_dir)
        return nullptr;
    if (effective_time(options) != time_source::real) {
        if (options.audio == audio_choice::device)
            host_note("the audio device plays in real time only; playing no sound");
        return nullptr;
    }
    std::string reason;
    std::unique_ptr<audio_device> sound = load_audio_device(&reason);
    const std::string missing = "cannot open the audio device (" + reason + "); playing no sound";
    if (!sound && options.audio == audio_choice::device)
        host_note(missing);
    else if (!sound && notes != nullptr)
        notes->add(missing);
    return sound;
}

// The program's movie: its first argument, when it names one ("?" asks for the usage).
std::optional<std::string> program_movie(int argc, char** argv, int first)
{
    if (first >= argc || std::string_view(argv[first]) == "?")
        return std::nullopt;
    return std::string(argv[first]);
}

// Whether the player's options after the movie hold `wanted`, in any case.
bool program_option_given(int argc, char** argv, int first, std::string_view wanted)
{
    for (int i = first + 1; i < argc; ++i) {
        std::string option = argv[i];
        for (char& c : option)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (option == wanted)
            return true;
    }
    return false;
}

// At exit, after the front end has given the terminal back: the fresh line the shell's
// prompt needs, then what the host can tell about a movie that did not play.
void finish_on_the_terminal(int code, const std::optional<hint_context>& hints)
{
    machine_end_open_line_on_terminal();
    if (!hints || (code != 0 && code != 5))
        return;
    hint_context context = *hints;
    context.exit_code = code;
    context.last_message = machine_last_text();
    for (const std::string& hint :
         movie_hints(look_at_movie(context.movie, context.rewrapped, code == 0), context))
        host_note(hint);
}

}  // namespace

void host_note(const std::string& text) { std::fprintf(stderr, "trelumo: %s\n", text.c_str()); }

host_session& the_session()
{
    static host_session session;
    return session;
}

bool host_session::open_served_movie(const host_options& options, const std::string& movie,
                                     machine_config* config)
{
    std::string refusal;
    if (options.rewrap) {
        std::optional<rewrap_opening> opening = open_rewrapped(movie, &refusal, escape_hatch_check);
        if (!opening) {
            host_note(refusal);
            if (convert_can_open(movie))
                host_note("play it with: trelumo --convert " + shell_word(movie));
            return false;
        }
        for (const std::string& warning : opening->warnings)
            host_note("'" + movie + "': " + warning);
        if (opening->source)
            config->served = served_movie{movie, std::move(opening->source)};
    }
    if (options.convert) {
        convert_request request;
        request.sound_rate = options.sound_rate.value_or(22050);
        request.audio_stream = options.audio_stream;
        std::optional<convert_opening> opening = open_converted(movie, request, &refusal);
        if (!opening) {
            host_note(refusal);
            return false;
        }
        if (!opening->note.empty())
            host_note("'" + movie + "': " + opening->note);
        converted = opening->source;
        converted_name = movie;
        config->served = served_movie{movie, std::move(opening->source)};
    }
    return true;
}

bool host_session::open(const host_options& options, int argc, char** argv)
{
    const std::optional<std::string> movie = program_movie(argc, argv, options.program_first);
    machine_config config = config_for(options);
    if (movie && !open_served_movie(options, *movie, &config))
        return false;
    if (options.record_dir) {
        std::string error;
        recording = recorder::open(*options.record_dir, &error);
        if (!recording) {
            host_note(error);
            return false;
        }
    }

    terminal_install_restore();
    ending_signals_install();
    escape_hatch_install();
    std::string video_note;
    screen = open_front_end(options.record_dir ? video_choice::none : options.video,
                            window_for(options, argc, argv), &video_note);
    const bool report_only = program_option_given(argc, argv, options.program_first, "-info");
    // A front end asked for by name that does not open is said at once; the automatic
    // choice's lack of a picture, once there is a picture to lack.
    if (!video_note.empty() && options.video != video_choice::automatic)
        host_note(video_note);
    else if (!video_note.empty())
        notes.add(video_note);
    // A movie played with -nosound misses nothing without the device.
    const bool sound_asked = !program_option_given(argc, argv, options.program_first, "-nosound");
    sound = open_sound(options, sound_asked ? &notes : nullptr);

    machine_boot(config);
    machine_on_shutdown([this](int code) { shut_down(code); });
    // Before the front end, which may take the terminal's screen as mode 13h begins.
    machine_add_observer(&notes);
    machine_add_observer(screen.get());
    if (sound)
        machine_set_audio_sink(sound.get());
    if (movie && !options.convert) {
        const std::string path = *movie;
        hints = hint_context{path,           0,  report_only,
                             options.rewrap, {}, [path] { return convert_can_open(path); }};
    }
    if (recording) {
        machine_add_observer(recording.get());
        machine_set_audio_sink(recording->audio());
    }
    host_key_source* keys = nullptr;
    if (!options.keys) {
        auto source = std::make_unique<host_key_source>(screen.get(), open_key_input(movie));
        keys = source.get();
        machine_set_key_source(
            std::make_unique<announced_key_source>(screen.get(), std::move(source)));
    }
    machine_add_observer(&hatch);
    // After the hatch: a poll point acts on a signal before it looks for keys.
    if (keys != nullptr)
        machine_add_observer(keys);
    return true;
}

void host_session::shut_down(int exit_code)
{
    escape_hatch_disarm();
    if (sound)
        sound->finish();
    screen->shut_down();
    terminal_restore();
    finish_on_the_terminal(exit_code, hints);
    if (std::string why; converted && converted->ended_early(&why))
        host_note("'" + converted_name + "': " + why);
    if (!reordered.empty())
        host_note("host options go before the movie: " + reordered);
    // A recording not written whole fails the run, whatever the program's own code
    // (machine.txt keeps that one). The other shutdown steps have run.
    if (recording && !recording->finish(exit_code))
        process_exit(3);
}
