#include "host/main/host_main.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "host/front_ends/front_end.h"
#include "host/front_ends/front_end_modules.h"
#include "host/main/announced_key_source.h"
#include "host/main/ending_signals.h"
#include "host/main/escape_hatch.h"
#include "host/main/host_keys.h"
#include "host/main/key_input.h"
#include "host/main/program_environment.h"
#include "host/movie/converted_source.h"
#include "host/movie/movie_hints.h"
#include "host/movie/rewrapped_movie.h"
#include "host/options/host_options.h"
#include "host/recording/recorder.h"
#include "host/terminal/terminal_state.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

#ifndef TRELUMO_VERSION
#define TRELUMO_VERSION "unknown"
#endif

namespace {

const char host_help[] =
    "Usage: trelumo [HOST-OPTION]... MOVIE [OPTION]...\n"
    "Plays an AVI movie on a virtual PC with VGA and a Sound Blaster Pro.\n"
    "Host options, given before the movie (or ended by a lone --):\n"
    "  --video=window|terminal|none  where the picture is shown (a window on a desktop,\n"
    "                                else the terminal when output goes to one)\n"
    "  --audio=device|none           where the sound goes (the audio device if one opens)\n"
    "  --card=SETTINGS|none          the sound card's port, line and channel (A220 I5 D1)\n"
    "  --cdrom=D                     drive D answers as a CD-ROM drive\n"
    "  --record=DIR                  record screens and a machine report into DIR\n"
    "                                (headless, simulated time)\n"
    "  --time=real|simulated         the machine's clock (real; simulated with --record)\n"
    "  --drive-rate=KIB              simulated time: the movie reads at KIB KiB a second\n"
    "  --keys=SCRIPT                 keys for automation: a,esc,enter,space,ctrl-c,\n"
    "                                ctrl-break or 0xHH, each optionally @N or @Tms\n"
    "  --rewrap                      play the movie as make_movie rewrap would rewrite it\n"
    "                                (one record a frame), made on the fly\n"
    "  --convert                     play any movie FFmpeg reads, converted on the fly as\n"
    "                                make_movie convert would write it\n"
    "  --audio-stream=N              --convert: the sound of audio stream N (from 0)\n"
    "  --sound-rate=22050|11025      --convert: the sound's rate (22050)\n"
    "  --scale=N, --fullscreen       the window's size (N x 320 x 240) and mode;\n"
    "                                Alt+Enter or F11 toggles, closing it is Ctrl-Break\n"
    "  --help, --version             this text; the version\n"
    "The player's own usage:\n";

void note(const std::string& text) { std::fprintf(stderr, "trelumo: %s\n", text.c_str()); }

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

// Notes that matter only to a movie that plays, said as the program enters mode 13h: a
// usage text, a report line or a file that does not open needs none of them.
class playing_notes : public machine_observer {
public:
    void add(std::string text) { notes_.push_back(std::move(text)); }
    void mode_changed(uint8_t, uint8_t to) override
    {
        if (to != 0x13)
            return;
        for (const std::string& text : notes_)
            note(text);
        notes_.clear();
    }

private:
    std::vector<std::string> notes_;
};

// Everything a run keeps until the process ends. The player never returns to host_main:
// it ends through process_exit, whose shutdown steps (registered below) use these from
// wherever the program stopped, so the session is made once and lives with the process's
// other statics. Members are destroyed in the reverse order of their declaration, after
// the shutdown steps have run: the recorder, the one opened first, goes last.
struct host_session {
    std::unique_ptr<recorder> recording;
    std::unique_ptr<front_end> screen;
    std::unique_ptr<audio_device> sound;
    std::optional<hint_context> hints;
    std::unique_ptr<escape_hatch_watch> hatch;
    // --convert's movie, for the note when its conversion ends early.
    std::shared_ptr<converted_source> converted;
    std::string converted_name;
    // The command line with host options given after the movie put before it.
    std::string reordered;
    playing_notes notes;
    // The player's argv and the strings it points into: the player lower-cases its
    // options in place, so the strings are its own copies.
    std::vector<char*> arguments;
    std::vector<std::string> argument_text;

    // The player's argv: its name, then the host's arguments from the movie on.
    char** program_arguments(int argc, char** argv, int first)
    {
        argument_text.assign(1, "trelumo");
        for (int i = first; i < argc; ++i)
            argument_text.emplace_back(argv[i]);
        arguments.clear();
        for (std::string& text : argument_text)
            arguments.push_back(text.data());
        arguments.push_back(nullptr);
        return arguments.data();
    }
    int argument_count() const { return static_cast<int>(arguments.size()) - 1; }
};

host_session& the_session()
{
    static host_session session;
    return session;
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
            note("the audio device plays in real time only; playing no sound");
        return nullptr;
    }
    std::string reason;
    std::unique_ptr<audio_device> sound = load_audio_device(&reason);
    const std::string missing = "cannot open the audio device (" + reason + "); playing no sound";
    if (!sound && options.audio == audio_choice::device)
        note(missing);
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
        note(hint);
}

// The command line with the host's options that stand after the movie moved before it;
// empty when none does.
std::string with_host_options_first(int argc, char** argv, int first)
{
    std::vector<std::string> moved, after;
    for (int i = first + 1; i < argc; ++i)
        if (spelled_like_host_option(argv[i]))
            moved.emplace_back(argv[i]);
        else
            after.emplace_back(argv[i]);
    if (moved.empty() || first >= argc)
        return {};
    std::string command = "trelumo";
    const auto add = [&command](const std::string& word) {
        command.push_back(' ');
        command.append(shell_word(word));
    };
    // A lone "--" ending the host's options stays last before the movie.
    const bool ended = first > 1 && std::string_view(argv[first - 1]) == "--";
    for (int i = 1; i < first - (ended ? 1 : 0); ++i)
        add(argv[i]);
    for (const std::string& word : moved)
        add(word);
    if (ended)
        add("--");
    add(argv[first]);
    for (const std::string& word : after)
        add(word);
    return command;
}

}  // namespace

int host_main(int argc, char** argv, program_entry entry)
{
    const host_parse parsed = parse_host_options(argc, argv);
    if (!parsed.error.empty()) {
        note(parsed.error);
        std::fprintf(stderr, "Try 'trelumo --help' for more information.\n");
        return 2;
    }
    const host_options& options = parsed.options;
    if (options.version) {
        std::printf("trelumo %s\n", TRELUMO_VERSION);
        return 0;
    }
    host_session& session = the_session();
    if (options.help) {
        std::fputs(host_help, stdout);
        std::fflush(stdout);
        machine_config config;
        config.key_script.emplace();
        machine_boot(config);
        char** usage_arguments = session.program_arguments(0, argv, 0);
        // The player's usage ends in its open line; the host's help is a text of lines,
        // on a terminal or not.
        machine_on_shutdown([](int) { machine_end_open_line(); });
        entry(1, usage_arguments);
        process_exit(0);
    }

    const std::optional<std::string> movie = program_movie(argc, argv, options.program_first);
    machine_config config = config_for(options);
    if (options.rewrap && movie) {
        rewrap_opening opening = open_rewrapped(*movie, escape_hatch_check);
        if (!opening.refusal.empty()) {
            note(opening.refusal);
            if (convert_can_open(*movie))
                note("play it with: trelumo --convert " + shell_word(*movie));
            return 2;
        }
        for (const std::string& warning : opening.warnings)
            note("'" + *movie + "': " + warning);
        if (opening.source)
            config.served = served_movie{*movie, std::move(opening.source)};
    }
    if (options.convert && movie) {
        convert_request request;
        request.sound_rate = options.sound_rate.value_or(22050);
        request.audio_stream = options.audio_stream;
        convert_opening opening = open_converted(*movie, request);
        if (!opening.source) {
            note(opening.refusal);
            return 2;
        }
        if (!opening.note.empty())
            note("'" + *movie + "': " + opening.note);
        session.converted = opening.source;
        session.converted_name = *movie;
        config.served = served_movie{*movie, std::move(opening.source)};
    }

    if (options.record_dir) {
        std::string error;
        session.recording = recorder::open(*options.record_dir, &error);
        if (!session.recording) {
            note(error);
            return 2;
        }
    }

    terminal_install_restore();
    ending_signals_install();
    escape_hatch_install();
    std::string video_note;
    session.screen = open_front_end(options.record_dir ? video_choice::none : options.video,
                                    window_for(options, argc, argv), &video_note);
    const bool report_only = program_option_given(argc, argv, options.program_first, "-info");
    // A front end asked for by name that does not open is said at once; the automatic
    // choice's lack of a picture, once there is a picture to lack.
    if (!video_note.empty() && options.video != video_choice::automatic)
        note(video_note);
    else if (!video_note.empty())
        session.notes.add(video_note);
    // A movie played with -nosound misses nothing without the device.
    const bool sound_asked = !program_option_given(argc, argv, options.program_first, "-nosound");
    session.sound = open_sound(options, sound_asked ? &session.notes : nullptr);

    machine_boot(config);
    machine_on_shutdown([](int) { escape_hatch_disarm(); });
    // Before the front end, which may take the terminal's screen as mode 13h begins.
    machine_add_observer(&session.notes);
    machine_add_observer(session.screen.get());
    if (session.sound) {
        machine_set_audio_sink(session.sound.get());
        machine_on_shutdown([&session](int) { session.sound->finish(); });
    }
    if (movie && !options.convert) {
        const std::string path = *movie;
        session.hints = hint_context{path,           0,  report_only,
                                     options.rewrap, {}, [path] { return convert_can_open(path); }};
    }
    machine_on_shutdown([&session](int code) {
        session.screen->shut_down();
        terminal_restore();
        finish_on_the_terminal(code, session.hints);
        if (session.converted)
            if (const std::string failure = session.converted->failure(); !failure.empty())
                note("'" + session.converted_name + "': " + failure);
        if (!session.reordered.empty())
            note("host options go before the movie: " + session.reordered);
    });
    if (session.recording) {
        machine_add_observer(session.recording.get());
        machine_set_audio_sink(session.recording->audio());
        machine_on_shutdown([&session](int code) {
            session.recording->finish(code);
            // A recording not written whole fails the run, whatever the program's own code
            // (machine.txt keeps that one). The other shutdown steps have run.
            if (session.recording->failed())
                process_exit(3);
        });
    }
    host_key_source* keys = nullptr;
    if (!options.keys) {
        auto source =
            std::make_unique<host_key_source>(session.screen.get(), open_key_input(movie));
        keys = source.get();
        machine_set_key_source(
            std::make_unique<announced_key_source>(session.screen.get(), std::move(source)));
    }
    session.hatch = std::make_unique<escape_hatch_watch>(keys);
    machine_add_observer(session.hatch.get());

    session.reordered = with_host_options_first(argc, argv, options.program_first);
    char** arguments = session.program_arguments(argc, argv, options.program_first);
    entry(session.argument_count(), arguments);
    // The player ends through process_exit; an entry that returns ends the same way.
    process_exit(0);
}
