// The movie file: a buffered binary stream over a host file, read front to back.
#include "platform/pc/movie_file.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

// A frame chunk of a 320 x 200 movie is some kilobytes to 64 KiB. Through the C library's
// 4 KiB buffer most frames cost two or three read calls, each dearer than copying the
// frame once more: a buffer of this size reads a call for many frames.
constexpr size_t read_buffer_bytes = 64 * 1024;

}  // namespace

bool open_movie_files::holds(const movie_file* file) const
{
    return std::any_of(files_.begin(), files_.end(),
                       [file](const std::unique_ptr<movie_file>& f) { return f.get() == file; });
}

movie_file* open_movie_files::open(const char* path, const std::optional<served_movie>& served)
{
    if (path == nullptr)
        return nullptr;
    if (served && served->path == path) {
        files_.push_back(std::make_unique<movie_file>());
        files_.back()->served = served->source;
        return files_.back().get();
    }
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr)
        return nullptr;
    // A directory opens for reading on the host but holds no bytes to play.
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        return nullptr;
    }
    files_.push_back(std::make_unique<movie_file>());
    files_.back()->read_buffer = std::make_unique<char[]>(read_buffer_bytes);
    std::setvbuf(stream, files_.back()->read_buffer.get(), _IOFBF, read_buffer_bytes);
    files_.back()->stream.reset(stream);
    return files_.back().get();
}

uint32_t open_movie_files::read(movie_file* file, void* destination, uint32_t count,
                                virtual_clock& clock)
{
    if (!holds(file) || (destination == nullptr && count != 0))
        return 0;
    size_t got = 0;
    if (file->served) {
        got = file->served->read_at(file->served_position, destination, count);
        file->served_position += got;
    } else {
        got = std::fread(destination, 1, count, file->stream.get());
    }
    if (got < count)
        file->at_end = true;
    clock.charge_movie_read(static_cast<uint32_t>(got));
    return static_cast<uint32_t>(got);
}

void open_movie_files::seek(movie_file* file, uint32_t forward)
{
    if (!holds(file))
        return;
    if (file->served) {
        // Past the end is allowed, as for a file; the next read then finds nothing.
        file->served_position += forward;
        file->at_end = false;
        return;
    }
    std::FILE* stream = file->stream.get();
    // A pipe or a terminal cannot seek: the bytes are read and dropped instead, so such a
    // file plays as a regular one does. Like a seek, this costs no drive time, and going
    // past the end is only found by the next read.
    if (file->unseekable || fseeko(stream, static_cast<off_t>(forward), SEEK_CUR) != 0) {
        file->unseekable = true;
        char dropped[4096];
        for (uint32_t left = forward; left > 0;) {
            const size_t piece = std::min<uint32_t>(left, sizeof dropped);
            const size_t got = std::fread(dropped, 1, piece, stream);
            left -= static_cast<uint32_t>(got);
            if (got < piece)
                break;
        }
    }
    file->at_end = false;
}

bool open_movie_files::at_end(const movie_file* file) const { return holds(file) && file->at_end; }

void open_movie_files::close(const movie_file* file)
{
    std::erase_if(files_, [file](const std::unique_ptr<movie_file>& f) { return f.get() == file; });
}
