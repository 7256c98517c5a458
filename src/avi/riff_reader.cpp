#include "avi/riff_reader.h"

#include <cstring>

char* read_fourcc(movie_file* file, char* fourcc)
{
    std::memset(fourcc, 0, 4);
    movie_read(file, fourcc, 4);
    return fourcc;
}

uint32_t read_dword(movie_file* file)
{
    uint8_t bytes[4] = {};
    movie_read(file, bytes, 4);
    return little_endian32(bytes);
}

void skip_chunk(movie_file* file, uint32_t size) { movie_seek(file, even_size(size)); }
