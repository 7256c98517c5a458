// The entry point: the command line, the drive check, the options, and the start of
// playback or of the report.
#include <cstring>

#include "avi/movie_state.h"
#include "avi/riff_walker.h"
#include "driver/exits.h"
#include "driver/messages.h"
#include "driver/movie_info.h"
#include "driver/options.h"
#include "driver/program.h"
#include "platform/platform.h"
#include "video/dither_tables.h"
#include "video/screen.h"

namespace {

const char usage_text[] =
    "TRELUMO 0.1 (22.12.2026) - the player for AVI movies\n"
    "usage : TRELUMO AVI-file [-info] [-gray] [-dither] [-nosound] [-fast]\n"
    "\t\t\t [-cdrom] [-disk]";

const char* walk_message(int result)
{
    switch (result) {
    case walk_not_riff:
        return "'%s' is not a RIFF";
    case walk_not_avi:
        return "'%s' is not an AVI";
    default:
        return "unexpected component";
    }
}

}  // namespace

void program_main(int argc, char** argv)
{
    if (argc <= 1 || std::strcmp(argv[1], "?") == 0) {
        print_message("%s", usage_text);
        process_exit(0);
    }
    const char* path = argv[1];
    detect_cdrom(path);
    if (argc >= 3)
        parse_options(argc, argv);

    movie_file* file = movie_open(path);
    if (file == nullptr) {
        print_message("cannot open '%s' ...", path);
        process_exit(5);
    }

    if (movie_state.info_only) {
        read_RIFF(file, 1);
        movie_close(file);
        print_movie_info();
        fatal_exit(0);
    }

    hook_break(on_ctrl_break);
    break_checking_off();
    enter_graphics_mode();
    if (movie_state.gray_mode)
        load_gray_palette();
    else
        load_cube_palette();
    build_dither_tables();

    const int result = read_RIFF(file, 0);
    movie_close(file);
    if (result != walk_completed) {
        restore_text_mode();
        print_message(walk_message(result), path);
        print_message(" ...");
        fatal_exit(5);
    }
    finish_playback();
}
