#include "host/host_main.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/front_end.h"
#include "host/host_options.h"
#include "host/program_environment.h"
#include "host/recorder.h"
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
    "  --video=window|terminal|none  where the picture is shown\n"
    "  --audio=device|none           where the sound goes\n"
    "  --card=SETTINGS|none          the sound card's port, line and channel (A220 I5 D1)\n"
    "  --cdrom=D                     drive D answers as a CD-ROM drive\n"
    "  --record=DIR                  record screens and a machine report into DIR\n"
    "                                (headless, simulated time)\n"
    "  --time=real|simulated         the machine's clock (real; simulated with --record)\n"
    "  --drive-rate=KIB              simulated time: the movie reads at KIB KiB a second\n"
    "  --keys=SCRIPT                 keys for automation: a,esc,enter,space,ctrl-c,\n"
    "                                ctrl-break or 0xHH, each optionally @N or @Tms\n"
    "  --scale=N, --fullscreen       the window's size and mode\n"
    "  --help, --version             this text; the version\n"
    "The player's own usage:\n";

void note(const std::string& text)
{
    std::fprintf(stderr, "trelumo: %s\n", text.c_str());
}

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

// The player's argv: its name, then the host's arguments from the movie on. The player
// lower-cases its options in place, so the strings are its own copies.
std::vector<char*> program_arguments(int argc, char** argv, int first)
{
    static std::vector<std::string> storage;
    storage.assign(1, "trelumo");
    for (int i = first; i < argc; ++i)
        storage.emplace_back(argv[i]);
    std::vector<char*> pointers;
    for (std::string& text : storage)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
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
    if (options.help) {
        std::fputs(host_help, stdout);
        std::fflush(stdout);
        machine_config config;
        config.key_script.emplace();
        machine_boot(config);
        static std::vector<char*> usage_arguments;
        usage_arguments = program_arguments(0, argv, 0);
        entry(1, usage_arguments.data());
        process_exit(0);
    }

    static std::unique_ptr<recorder> recording;
    if (options.record_dir) {
        std::string error;
        recording = recorder::open(*options.record_dir, &error);
        if (!recording) {
            note(error);
            return 2;
        }
    }

    std::string video_note;
    static std::unique_ptr<front_end> screen;
    screen = open_front_end(options.record_dir ? video_choice::none : options.video, &video_note);
    if (!video_note.empty())
        note(video_note);
    if (options.audio == audio_choice::device)
        note("the audio device is not available in this build; playing no sound (--audio=none)");

    machine_boot(config_for(options));
    machine_add_observer(screen.get());
    machine_on_shutdown([](int) { screen->shut_down(); });
    if (recording) {
        machine_add_observer(recording.get());
        machine_on_shutdown([](int code) { recording->finish(code); });
    }

    static std::vector<char*> arguments;
    arguments = program_arguments(argc, argv, options.program_first);
    entry(static_cast<int>(arguments.size()) - 1, arguments.data());
    // The player ends through process_exit; an entry that returns ends the same way.
    process_exit(0);
}
