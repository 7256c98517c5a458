#include "host/front_ends/front_end.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "host/front_ends/front_end_modules.h"

namespace {

class blank_front_end : public front_end {};

const char headless_advice[] =
    "the movie plays without a picture (--record=DIR records its screens)";

// A window is tried only where a desktop says it is there: elsewhere SDL could take over
// the console's display (KMS/DRM) from under an SSH session. SDL's offscreen and dummy
// drivers show nobody anything.
bool desktop_present()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        if (std::strcmp(name, "SDL_VIDEODRIVER") == 0 &&
            (std::strcmp(value, "offscreen") == 0 || std::strcmp(value, "dummy") == 0))
            continue;
        return true;
    }
    return false;
}

std::unique_ptr<front_end> open_terminal_or_none(std::string* reason)
{
    if (!isatty(STDOUT_FILENO)) {
        *reason = "standard output is not a terminal";
        return nullptr;
    }
    return load_terminal_view(STDOUT_FILENO, reason);
}

}  // namespace

std::unique_ptr<front_end> no_front_end() { return std::make_unique<blank_front_end>(); }

std::unique_ptr<front_end> open_front_end(video_choice choice, const window_settings& asked,
                                          std::string* note)
{
    window_settings window = asked;
    window.needs_display = true;
    std::string reason;
    switch (choice) {
    case video_choice::none:
        return no_front_end();
    case video_choice::automatic: {
        const bool desktop = desktop_present();
        if (desktop)
            if (auto opened = load_window(window, &reason))
                return opened;
        std::string terminal_reason;
        if (auto opened = open_terminal_or_none(&terminal_reason))
            return opened;
        *note = desktop ? "cannot open a window (" + reason + "); " + headless_advice
                        : std::string("no display and no terminal: ") + headless_advice;
        return no_front_end();
    }
    case video_choice::window: {
        // Without a desktop SDL would only end on its offscreen driver, complaining on the way.
        if (!desktop_present())
            reason = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
        else if (auto opened = load_window(window, &reason))
            return opened;
        std::string terminal_reason;
        if (auto opened = open_terminal_or_none(&terminal_reason)) {
            *note = "cannot open a window (" + reason + "); showing the picture in the terminal";
            return opened;
        }
        *note = "cannot open a window (" + reason + "); showing no picture";
        return no_front_end();
    }
    case video_choice::terminal:
        if (auto opened = open_terminal_or_none(&reason))
            return opened;
        *note = "cannot show the picture in the terminal (" + reason + "); showing no picture";
        return no_front_end();
    }
    return no_front_end();
}
