#include "driver/exits.h"

#include "avi/movie_state.h"
#include "platform/platform.h"
#include "sound/audio_stream.h"
#include "video/screen.h"

void fatal_exit(int code)
{
    if (movie_state.sound_active)
        stop_audio();
    process_exit(code);
}

int read_key()
{
    movie_state.last_key = static_cast<uint8_t>(wait_key_code() & 0xFF);
    return movie_state.last_key;
}

int on_ctrl_break()
{
    movie_state.break_requested = 1;
    return 1;
}

void finish_playback()
{
    if (movie_state.sound_active)
        finish_audio();
    if (movie_state.break_requested == 0)
        read_key();
    if (movie_state.shell_mode == 0) {
        movie_state.last_key = ' ';
        restore_text_mode();
    }
    emit_char(movie_state.last_key);
    fatal_exit(0);
}
