/* What the player and trelumo-convert.so share: the module converts a movie with FFmpeg's
 * libraries, so that only a run with --convert maps them. Only C types cross, as with the
 * front-end modules (host/front_ends/front_end_module.h, whose trelumo_module_abi() this
 * module exports too); the open call is given the sizes of the records it fills, and
 * refuses others. */
#ifndef TRELUMO_CONVERT_MODULE_H
#define TRELUMO_CONVERT_MODULE_H

#include <stddef.h>
#include <stdint.h>

#include "host/front_ends/front_end_module.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TRELUMO_CONVERT_MODULE_FILE "trelumo-convert.so"

typedef struct convert_settings {
    uint32_t sound_rate;  /* 22050 or 11025 */
    int32_t channels;     /* 1 or 2; 0 for the source's */
    int32_t audio_stream; /* counted from 0 among the audio streams; -1 for the first */
} convert_settings;

/* The converted movie: the file the program reads in place of the movie. */
typedef struct converted_movie_table {
    void* self;
    uint64_t (*size)(void* self);
    size_t (*read_at)(void* self, uint64_t offset, void* to, size_t count);
    /* Why the movie ended early, into `reason`; zero when it has not. */
    int (*failure)(void* self, module_reason* reason);
    /* What the conversion leaves out (the part past 4 GiB), into `note`; zero when nothing. */
    int (*opening_note)(void* self, module_reason* note);
    void (*destroy)(void* self);
} converted_movie_table;

/* Nonzero with `opened` filled in; zero with FFmpeg's reason. */
TRELUMO_MODULE_EXPORT int trelumo_open_converted_movie(const char* path,
                                                       const convert_settings* settings,
                                                       size_t settings_size,
                                                       converted_movie_table* opened,
                                                       size_t table_size, module_reason* reason);

/* Nonzero when FFmpeg opens the movie and decodes its first picture, as the conversion
 * begins; zero with the reason. No more of it is read. */
TRELUMO_MODULE_EXPORT int trelumo_probe_movie(const char* path, module_reason* reason);

#ifdef __cplusplus
}
#endif

#endif
