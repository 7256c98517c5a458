// The movie file: a buffered binary stream over a host file, read front to back.
#include <cstdio>

#include <sys/stat.h>

#include "platform/pc/cpu.h"
#include "platform/pc/machine_state.h"
#include "platform/platform.h"

struct movie_file {
    std::FILE* stream;
    bool at_end;
};

movie_file* movie_open(const char* path)
{
    poll_point();
    if (path == nullptr)
        return nullptr;
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr)
        return nullptr;
    // A directory opens for reading on the host but holds no bytes to play.
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        return nullptr;
    }
    return new movie_file{stream, false};
}

uint32_t movie_read(movie_file* file, void* destination, uint32_t count)
{
    poll_point();
    if (file == nullptr || (destination == nullptr && count != 0))
        return 0;
    const size_t got = std::fread(destination, 1, count, file->stream);
    if (got < count)
        file->at_end = true;
    pc().clock.charge_movie_read(static_cast<uint32_t>(got));
    return static_cast<uint32_t>(got);
}

int movie_seek(movie_file* file, uint32_t forward)
{
    poll_point();
    if (file == nullptr)
        return 0;
    fseeko(file->stream, static_cast<off_t>(forward), SEEK_CUR);
    file->at_end = false;
    return 0;
}

int movie_at_end(movie_file* file)
{
    poll_point();
    return file != nullptr && file->at_end ? 1 : 0;
}

void movie_close(movie_file* file)
{
    poll_point();
    if (file == nullptr)
        return;
    std::fclose(file->stream);
    delete file;
}
