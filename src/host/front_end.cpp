#include "host/front_end.h"

#include <cstdlib>

#include <unistd.h>

namespace {

// Shows nothing: the picture lives on only in video memory (and in a recording).
class no_front_end : public front_end {};

bool display_available()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

video_choice resolve_video(video_choice choice)
{
    if (choice != video_choice::automatic)
        return choice;
    if (display_available())
        return video_choice::window;
    return isatty(STDOUT_FILENO) ? video_choice::terminal : video_choice::none;
}

std::unique_ptr<front_end> open_front_end(video_choice choice, std::string* note)
{
    switch (resolve_video(choice)) {
    case video_choice::window:
        *note = "the window is not available in this build; showing no picture (--video=none)";
        break;
    case video_choice::terminal:
        *note = "the terminal view is not available in this build; showing no picture (--video=none)";
        break;
    default:
        break;
    }
    return std::make_unique<no_front_end>();
}
