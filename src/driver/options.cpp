#include "driver/options.h"

#include <cstring>

#include "avi/movie_state.h"
#include "driver/messages.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t cdrom_extensions_present = 0xADAD;

void lower_case(char* text)
{
    for (; *text != '\0'; ++text)
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<char>(*text - 'A' + 'a');
}

bool apply_option(const char* option)
{
    movie_state_record& state = movie_state;
    if (std::strcmp(option, "-nochk") == 0) {
        state.lenient_options = 1;
    } else if (std::strcmp(option, "-info") == 0) {
        state.info_only = 1;
        state.no_sound = 1;
    } else if (std::strcmp(option, "-shell") == 0) {
        state.shell_mode = 1;
    } else if (std::strcmp(option, "-gray") == 0) {
        state.gray_mode = 1;
    } else if (std::strcmp(option, "-nosound") == 0) {
        state.no_sound = 1;
    } else if (std::strcmp(option, "-dither") == 0) {
        state.dither_mode = 1;
    } else if (std::strcmp(option, "-cdrom") == 0) {
        state.cdrom_mode = 1;
    } else if (std::strcmp(option, "-disk") == 0) {
        state.cdrom_mode = 0;
    } else if (std::strcmp(option, "-fast") == 0) {
        state.fast_mode = 1;
        state.no_sound = 1;
    } else {
        return false;
    }
    return true;
}

}  // namespace

void parse_options(int argc, char** argv)
{
    for (int i = 2; i < argc; ++i) {
        char* option = argv[i];
        lower_case(option);
        if (apply_option(option) || movie_state.lenient_options)
            continue;
        print_message("unknown option '%s' detected ... continue ? [y/n]", option);
        const uint8_t answer = console_read_key();
        if (answer == 'n' || answer == 'N')
            process_exit(5);
        print_message("\n");
    }
}

void detect_cdrom(const char* path)
{
    uint16_t drive;
    if (path[0] != '\0' && path[1] == ':') {
        char letter = path[0];
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 'a' + 'A');
        drive = static_cast<uint16_t>(letter - 'A');
    } else {
        drive = current_drive();
    }
    const cdrom_answer answer = cdrom_drive_check(drive);
    movie_state.cdrom_mode = answer.bx == cdrom_extensions_present && answer.ax != 0;
}
