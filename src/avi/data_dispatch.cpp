#include "avi/data_dispatch.h"

#include "avi/frame_buffer.h"
#include "avi/frame_pacing.h"
#include "avi/headers.h"
#include "avi/movie_state.h"
#include "avi/riff_reader.h"
#include "driver/exits.h"
#include "sound/audio_stream.h"
#include "video/renderers.h"
#include "video/screen.h"

namespace {

constexpr int escape_key = 27;

bool type_is(const char* fourcc, const char* type)
{
    return fourcc[2] == type[0] && fourcc[3] == type[1];
}

}  // namespace

int video_frame_kind(const char* fourcc)
{
    if (type_is(fourcc, "db"))
        return frame_uncompressed;
    if (type_is(fourcc, "dc") || type_is(fourcc, "xx"))
        return frame_compressed;
    if (type_is(fourcc, "rt"))
        return frame_raw_yvu9;
    if (type_is(fourcc, "dx"))
        return frame_rle;
    if (type_is(fourcc, "iv"))
        return frame_indeo;
    return 0;
}

void dispatch_chunk(movie_file* file, const char* fourcc, uint32_t size)
{
    if (const int kind = video_frame_kind(fourcc))
        play_frame(file, size, static_cast<frame_kind>(kind));
    else if (type_is(fourcc, "pc"))
        apply_palette_change(file, size);
    else if (type_is(fourcc, "wb") && serves_audio_chunk(fourcc))
        queue_audio_chunk(file, size);
    else
        skip_chunk(file, size);
}

void play_frame(movie_file* file, uint32_t size, frame_kind kind)
{
    movie_state.chunk_length = size;
    ++movie_state.frame_number;

    if (movie_state.break_requested || (key_waiting() && read_key() == escape_key)) {
        ++movie_state.break_requested;
        finish_playback();
    }

    // Without a video stream header there is no buffer to read the frame into. A picture
    // larger than the screen gets here in report mode only (from a 'rec ' list inside
    // 'hdrl'), and the renderers neither clip nor check: it is not drawn.
    if (movie_state.frame_buffer == nullptr || !picture_fits_screen()) {
        skip_chunk(file, size);
        return;
    }

    if (movie_state.cdrom_mode == 0) {
        // Disk: a late frame costs one seek; it is neither read nor drawn.
        pace_frame();
        if (movie_state.drop_pending) {
            movie_state.drop_pending = 0;
            skip_chunk(file, size);
            return;
        }
        read_chunk_into_frame_buffer(file, size);
    } else {
        // CD-ROM: never seek over video data; a late frame is read but not drawn.
        read_chunk_into_frame_buffer(file, size);
        pace_frame();
        if (movie_state.drop_pending) {
            movie_state.drop_pending = 0;
            return;
        }
    }
    render_frame(kind);
}
