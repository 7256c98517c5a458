// What the player and its front-end modules share. The window and the audio device
// (SDL) and the terminal view (chafa) are built as shared modules installed beside the
// executable and loaded only when one of them is opened, so that a headless run maps none
// of those libraries nor the dozens they pull in.
//
// A module reaches the machine only through front_end_host; it links nothing of the
// player itself. The objects it makes are C++ objects of the classes below, so a module
// is usable only by the build it came from: each exports the interface tag it was built
// with, and the player refuses one whose tag is not its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class audio_device;
class front_end;
struct window_settings;

struct front_end_host {
    // Video memory at A0000h; the mode 13h screen is its first 64,000 bytes.
    const uint8_t* screen = nullptr;
    // The DAC of the machine booted last (a new boot makes a new one).
    const std::array<uint8_t, 768>& (*dac)() = nullptr;
    // The user's terminal: the player keeps its state, to put it back on every way out.
    void (*enter_alternate_screen)(int fd) = nullptr;
    void (*leave_alternate_screen)() = nullptr;
    int (*screen_renewals)() = nullptr;
};

#define TRELUMO_MODULE_EXPORT __attribute__((visibility("default")))

inline constexpr char sdl_module_file[] = "trelumo-sdl.so";
inline constexpr char terminal_module_file[] = "trelumo-terminal.so";

// The entry points, looked up by name. The factories return a new object that the caller
// owns, or nullptr with the reason.
extern "C" {
// In every module: the tag of the build, a C string that stays valid.
const char* trelumo_front_end_interface();
// trelumo-sdl.so
front_end* trelumo_open_window(const front_end_host* host, const window_settings* settings,
                               std::string* reason);
audio_device* trelumo_open_audio_device(std::string* reason);
// trelumo-terminal.so
front_end* trelumo_open_terminal_view(const front_end_host* host, int fd, std::string* reason);
}
