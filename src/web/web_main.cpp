// The web host's main(): the host's command line (from the page), the machine booted with
// the page's movie, canvas, audio output and keys, and the player run on it. The player
// ends through process_exit; the page hears the code and makes a fresh module for the next
// movie, so every run starts from a freshly loaded player and machine.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/program.h"
#include "host/main/program_environment.h"
#include "host/options/host_options.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "web/canvas_screen.h"
#include "web/page_audio_sink.h"
#include "web/page_calls.h"
#include "web/page_keys.h"
#include "web/page_movie.h"
#include "web/page_recording.h"
#include "web/page_rewrap.h"
#include "web/page_turns.h"

#ifndef TRELUMO_VERSION
#define TRELUMO_VERSION "unknown"
#endif

namespace {

void note(const std::string& text) { std::fprintf(stderr, "trelumo: %s\n", text.c_str()); }

[[noreturn]] void end_run(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    page_exited(code);
    emscripten_force_exit(code);
    __builtin_unreachable();
}

// The exit code of a run the person ended from the page, as the desktop player's second
// Ctrl-C gives: 128 + SIGINT's number.
constexpr int stopped_by_the_person = 130;

// At every poll point: a run that never waits (-fast, a long walk over a file that holds
// no video) still gives the page its turns, and ends when the person asks the page to end
// it, the machine shut down as at any end. The program sees Ctrl-C and Ctrl-Break only
// when it asks for keys, and a long walk asks for none.
class page_watch final : public machine_observer {
public:
    void poll() override
    {
        page_turn_if_due();
        if (page_turns_taken() == turns_seen_)
            return;
        turns_seen_ = page_turns_taken();
        if (!stopping_ && page_stop_requested()) {
            stopping_ = true;
            process_exit(stopped_by_the_person);
        }
    }

private:
    uint64_t turns_seen_ = 0;
    bool stopping_ = false;
};

// Everything a run keeps until the module ends: the player ends through process_exit,
// whose shutdown steps use these from wherever it stopped.
struct web_session {
    canvas_screen screen;
    page_watch watch;
    page_audio_sink sound;
    page_recording recording;
    std::vector<std::string> argument_text;
    std::vector<char*> arguments;
};

// What the page cannot do that the desktop player can.
std::optional<std::string> refused_in_page(const host_options& options)
{
    if (options.record_dir)
        return "'--record' writes files: the page cannot; record with the desktop player";
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<host_options> parsed = parse_host_options(argc, argv, &error);
    if (!parsed) {
        note(error);
        end_run(2);
    }
    const host_options& options = *parsed;
    if (const std::optional<std::string> refusal = refused_in_page(options)) {
        note(*refusal);
        end_run(2);
    }
    if (options.version || options.help) {
        std::printf("trelumo %s (web page)\n", TRELUMO_VERSION);
        end_run(0);
    }

    static web_session session;
    const time_source time = effective_time(options);
    machine_config config;
    config.time = time;
    config.drive_rate_kib = options.drive_rate_kib.value_or(0);
    config.key_script = options.keys;
    config.cdrom_drive = options.cdrom_drive;
    config.card = options.card;
    config.environment = program_environment(options.card, nullptr);
    if (time == time_source::real)
        config.sleep = page_sleep;
    const int first = options.program_first;
    if (const double size = page_movie_size(); size >= 0 && first < argc) {
        std::shared_ptr<movie_source> source =
            std::make_shared<page_movie>(static_cast<uint64_t>(size));
        if (options.rewrap) {
            page_rewrap_opening opening = open_page_rewrapped(argv[first], std::move(source));
            if (!opening.refusal.empty()) {
                note(opening.refusal);
                end_run(2);
            }
            for (const std::string& warning : opening.warnings)
                note("'" + std::string(argv[first]) + "': " + warning);
            source = std::move(opening.source);
        }
        config.served = served_movie{argv[first], std::move(source)};
    }

    machine_boot(config);
    machine_set_exit_hook([](int code) { end_run(code); });
    if (options.video != video_choice::none)
        machine_add_observer(&session.screen);
    if (time == time_source::real) {
        machine_add_observer(&session.watch);
        if (options.audio != audio_choice::none && page_has_audio()) {
            machine_set_audio_sink(&session.sound);
            machine_on_shutdown([](int) { session.sound.finish(); });
        }
    } else if (page_records()) {
        machine_add_observer(&session.recording);
        machine_set_audio_sink(&session.recording);
    }
    if (!options.keys)
        machine_set_key_source(std::make_unique<page_keys>());

    session.argument_text.assign(1, "trelumo");
    for (int i = first; i < argc; ++i)
        session.argument_text.emplace_back(argv[i]);
    for (std::string& text : session.argument_text)
        session.arguments.push_back(text.data());
    session.arguments.push_back(nullptr);
    program_main(static_cast<int>(session.argument_text.size()), session.arguments.data());
}
