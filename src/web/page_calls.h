// The page's side of the web host: functions of the JavaScript object the page (or a test
// under node) hands the module as `host`. The canvas, the keys, the audio output and the
// recording are optional there: a missing one does nothing and answers "none". The movie's
// reads are made only when it has a movie, the recording's only when it records.
#pragma once

#include <cstddef>
#include <cstdint>

#include <emscripten/em_macros.h>

extern "C" {

// The movie the page serves, a Blob of `page_movie_size` bytes; -1 when it serves none.
double page_movie_size();
// Up to `count` bytes of it from `offset` into `to`; waits for the browser's read. The
// bytes read, fewer only at the end; -1 when the read failed.
// (Those that wait are imported under the names their asynchronous definitions take.)
int page_movie_read(double offset, uint8_t* to, int count) EM_IMPORT(__asyncjs__page_movie_read);

// The canvas's size in device pixels; 0 x 0 without one.
void page_canvas_size(int* width, int* height);
// `screen`: the 320 x 200 picture as RGBA; `picture`: `width` x `height` RGBA pixels for
// the canvas at (`x`, `y`), the rest of it black.
void page_present(const uint8_t* screen, const uint8_t* picture, int x, int y, int width,
                  int height);
void page_mode_changed(int mode);

// The next key the page has had: its ASCII code (0 for an extended key), 256 for
// Ctrl-Break; -1 when none waits.
int page_next_key();

// The card's sound on the page's audio output, which is the card's clock; without one
// (no WebAudio, or -nosound ticked) the card plays to no one at its own pace.
int page_has_audio();
void page_audio_format(uint32_t sample_rate, int channels);
void page_audio_play(const uint8_t* samples, size_t count);
// Bytes given to the output and not yet heard.
double page_audio_queued();
// Hands bytes held back (gathered into larger pieces) to the output.
void page_audio_flush();

// For a test in simulated time: each capture, as the recorder would take it, and the
// card's output with its virtual start time.
int page_records();
void page_record_capture(double index, double time_ms, const uint8_t* video, const uint8_t* dac);
void page_record_format(uint32_t sample_rate, int channels);
void page_record_sound(const uint8_t* samples, size_t count, double start_us);

// The person has asked the page to end the run: a second Ctrl-C or Ctrl-Break within a
// second.
int page_stop_requested();

// The player has ended with `code`.
void page_exited(int code);
// Gives the page the thread for one turn of its event loop, with no timer's delay.
void page_yield() EM_IMPORT(__asyncjs__page_yield);
}
