// trelumo-sdl.so: the window and the audio device.
#include "host/front_ends/front_end_module.h"
#include "host/window/sdl_audio_sink.h"
#include "host/window/sdl_window.h"

#ifndef TRELUMO_FRONT_END_INTERFACE
#error "TRELUMO_FRONT_END_INTERFACE is set by the build"
#endif

extern "C" {

TRELUMO_MODULE_EXPORT const char* trelumo_front_end_interface()
{
    return TRELUMO_FRONT_END_INTERFACE;
}

TRELUMO_MODULE_EXPORT front_end* trelumo_open_window(const front_end_host* host,
                                                     const window_settings* settings,
                                                     std::string* reason)
{
    return open_window(*host, *settings, reason).release();
}

TRELUMO_MODULE_EXPORT audio_device* trelumo_open_audio_device(std::string* reason)
{
    return sdl_audio_sink::open(reason).release();
}

}
