#include "host/main/host_main.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/main/host_session.h"
#include "host/movie/movie_hints.h"
#include "host/options/host_options.h"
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
    std::string error;
    const std::optional<host_options> parsed = parse_host_options(argc, argv, &error);
    if (!parsed) {
        host_note(error);
        std::fprintf(stderr, "Try 'trelumo --help' for more information.\n");
        return 2;
    }
    const host_options& options = *parsed;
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

    if (!session.open(options, argc, argv))
        return 2;
    session.reordered = with_host_options_first(argc, argv, options.program_first);
    char** arguments = session.program_arguments(argc, argv, options.program_first);
    entry(session.argument_count(), arguments);
    // The player ends through process_exit; an entry that returns ends the same way.
    process_exit(0);
}
