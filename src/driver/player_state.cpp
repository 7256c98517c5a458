#include "avi/movie_state.h"
#include "driver/program.h"
#include "sound/audio_stream.h"
#include "sound/sound_blaster.h"
#include "video/dither_tables.h"
#include "video/renderers.h"

void reset_player_state()
{
    movie_state = movie_state_record{};
    sb_state = sb_initial_state;
    audio_stream = audio_stream_record{};
    audio_format = pcm_wave_format{};
    dither_tables = dither_table_set{};
    notice_drawn = 0;
}
