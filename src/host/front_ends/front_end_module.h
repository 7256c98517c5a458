/* What the player and its front-end modules share. The window and the audio device (SDL)
 * and the terminal view (chafa) are built as shared modules installed beside the
 * executable and loaded only when one of them is opened, so that a headless run maps none
 * of those libraries nor the dozens they pull in.
 *
 * Only C types cross: plain integers, byte pointers, C strings, fixed buffers, function
 * pointers and opaque handles. A module is a table of functions over its own handle; the
 * player reaches it only through the table, and the module reaches the machine only
 * through front_end_host. Every module exports trelumo_module_abi(), which the player
 * checks before it uses anything else of the module. */
#ifndef TRELUMO_FRONT_END_MODULE_H
#define TRELUMO_FRONT_END_MODULE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a table, a record or an entry point below changes in any way. */
#define TRELUMO_MODULE_ABI_VERSION 2

#define TRELUMO_MODULE_EXPORT __attribute__((visibility("default")))

#define TRELUMO_SDL_MODULE_FILE "trelumo-sdl.so"
#define TRELUMO_TERMINAL_MODULE_FILE "trelumo-terminal.so"

/* Bytes in the DAC: 256 registers of red, green, blue, 6 bits each. */
#define TRELUMO_DAC_BYTES 768
/* The longest reason a module gives, with its terminating zero. */
#define TRELUMO_REASON_BYTES 256

/* What the module was built against. `version` is the first member in every version, so
 * a player can always read it; the sizes catch a table changed without the version. */
typedef struct module_abi {
    uint32_t version;
    uint32_t host_size;
    uint32_t window_settings_size;
    uint32_t front_end_size;
    uint32_t audio_device_size;
} module_abi;

/* The machine, as the player lends it to a module. The functions stay valid for the run. */
typedef struct front_end_host {
    /* Video memory at A0000h; the mode 13h screen is its first 64,000 bytes. */
    const uint8_t* screen;
    /* The TRELUMO_DAC_BYTES of the DAC of the machine booted last (a new boot makes a new
     * one). */
    const uint8_t* (*dac)(void);
    /* The user's terminal: the player keeps its state, to put it back on every way out. */
    void (*enter_alternate_screen)(int fd);
    void (*leave_alternate_screen)(void);
    int (*screen_renewals)(void);
} front_end_host;

typedef struct module_window_settings {
    int scale; /* 0: the largest that fits the desktop */
    int fullscreen;
    const char* title; /* read during the open call only */
    /* Refuse SDL's offscreen and dummy drivers, which show nothing, as no display. */
    int needs_display;
} module_window_settings;

typedef struct module_key {
    uint8_t ascii; /* 0 for an extended key and for Ctrl-Break */
    uint8_t ctrl_break;
} module_key;

/* Why a device did not open, as a C string. */
typedef struct module_reason {
    char text[TRELUMO_REASON_BYTES];
} module_reason;

/* A front end: where the machine's picture is shown, and the keyboard while a window is
 * open. Every function is given `self` back; destroy ends the table's use. */
typedef struct front_end_table {
    void* self;
    /* The machine's events (the host's machine_observer). */
    void (*mode_changed)(void* self, uint8_t from, uint8_t to);
    void (*poll)(void* self);
    void (*text_over_picture)(void* self);
    /* At exit, before the process ends: give the terminal back, close the window. */
    void (*shut_down)(void* self);
    /* Nonzero while the front end is the keyboard. */
    int (*has_keys)(void* self);
    /* Nonzero with the oldest key not taken yet in `key`; zero when there is none. */
    int (*next_key)(void* self, module_key* key);
    void (*wait_events)(void* self, int timeout_ms);
    /* How often a key wait should refresh the picture; -1 is never. */
    int (*refresh_interval_ms)(void* self);
    void (*refresh)(void* self);
    /* Nonzero while the program waits for a key that is not there; zero once it has one. */
    void (*key_awaited)(void* self, int awaited);
    void (*destroy)(void* self);
} front_end_table;

/* The audio device: the card's sink, and its clock in real time. */
typedef struct audio_device_table {
    void* self;
    void (*set_format)(void* self, uint32_t sample_rate, int channels);
    void (*play)(void* self, const uint8_t* samples, size_t count, uint64_t start_us);
    /* Nonzero for a sink the card keeps pace with. */
    int (*is_clock)(void* self);
    size_t (*queued_bytes)(void* self);
    /* Plays what is queued, within a bound, then closes the device. */
    void (*finish)(void* self);
    void (*destroy)(void* self);
} audio_device_table;

/* The entry points, looked up by name. An opener returns nonzero with `opened` filled in,
 * or zero with the reason; `host` is copied. */

/* In every module: the interface it was built with, in static storage. */
TRELUMO_MODULE_EXPORT const module_abi* trelumo_module_abi(void);
/* trelumo-sdl.so */
TRELUMO_MODULE_EXPORT int trelumo_open_window(const front_end_host* host,
                                              const module_window_settings* settings,
                                              front_end_table* opened, module_reason* reason);
TRELUMO_MODULE_EXPORT int trelumo_open_audio_device(audio_device_table* opened,
                                                    module_reason* reason);
/* trelumo-terminal.so */
TRELUMO_MODULE_EXPORT int trelumo_open_terminal_view(const front_end_host* host, int fd,
                                                     front_end_table* opened,
                                                     module_reason* reason);

#ifdef __cplusplus
}
#endif

/* The interface of the headers above, as a module built with them reports it. */
#define TRELUMO_MODULE_ABI_OF_THIS_BUILD                                                 \
    {                                                                                    \
        TRELUMO_MODULE_ABI_VERSION, (uint32_t)sizeof(front_end_host),                    \
            (uint32_t)sizeof(module_window_settings), (uint32_t)sizeof(front_end_table), \
            (uint32_t)sizeof(audio_device_table)                                         \
    }

#endif
