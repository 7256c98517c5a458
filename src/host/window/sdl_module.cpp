// trelumo-sdl.so: the window and the audio device.
#include <string>

#include "host/front_ends/front_end_module.h"
#include "host/front_ends/front_end_tables.h"
#include "host/window/sdl_audio_sink.h"
#include "host/window/sdl_window.h"

extern "C" {

const module_abi* trelumo_module_abi(void)
{
    static const module_abi abi = TRELUMO_MODULE_ABI_OF_THIS_BUILD;
    return &abi;
}

int trelumo_open_window(const front_end_host* host, const module_window_settings* settings,
                        front_end_table* opened, module_reason* reason)
{
    std::string why;
    std::unique_ptr<front_end> window = open_window(*host, window_settings_from(*settings), &why);
    if (!window) {
        set_reason(reason, why);
        return 0;
    }
    fill_front_end_table(std::move(window), opened);
    return 1;
}

int trelumo_open_audio_device(audio_device_table* opened, module_reason* reason)
{
    std::string why;
    std::unique_ptr<audio_device> sound = sdl_audio_sink::open(&why);
    if (!sound) {
        set_reason(reason, why);
        return 0;
    }
    fill_audio_device_table(std::move(sound), opened);
    return 1;
}
}
