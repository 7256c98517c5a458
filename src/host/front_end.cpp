#include "host/front_end.h"

#include <cstdlib>

#include <unistd.h>

#include "host/front_end_modules.h"

namespace {

class blank_front_end : public front_end {};

// A window is tried only where a desktop says it is there: elsewhere SDL could take over
// the console's display (KMS/DRM) from under an SSH session.
bool desktop_present()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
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

std::unique_ptr<front_end> open_front_end(video_choice choice, const window_settings& window,
                                          std::string* note)
{
    std::string reason;
    switch (choice) {
    case video_choice::none:
        return no_front_end();
    case video_choice::automatic:
        if (desktop_present())
            if (auto opened = load_window(window, &reason))
                return opened;
        if (auto opened = open_terminal_or_none(&reason))
            return opened;
        return no_front_end();
    case video_choice::window: {
        if (auto opened = load_window(window, &reason))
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
