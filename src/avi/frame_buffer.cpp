#include "avi/frame_buffer.h"

#include "avi/movie_state.h"
#include "avi/riff_reader.h"

uint32_t read_chunk_into_frame_buffer(movie_file* file, uint32_t size)
{
    const uint32_t occupied = even_size(size);
    const uint32_t room = movie_state.frame_buffer_room;
    const uint32_t taken = occupied < room ? occupied : room;
    movie_read(file, movie_state.frame_buffer, taken);
    if (taken < occupied)
        movie_seek(file, occupied - taken);
    return taken;
}
