#include "host/movie/movie_look.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "avi/data_dispatch.h"
#include "avi/riff_walker.h"
#include "avi_writer/avi_headers.h"

namespace {

// A file of tiny chunks could hold millions; past this many the look stops, having seen
// what the hints need long before.
constexpr uint64_t most_chunks = 1'000'000;

struct closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A chunk the player takes for a frame, by the player's own table.
bool is_video_chunk(const char* id) { return video_frame_kind(id) != 0; }

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

class walker {
public:
    walker(std::FILE* file, movie_look& look, bool past_refused, bool until_first_played)
        : file_(file),
          look_(look),
          past_refused_(past_refused),
          until_first_played_(until_first_played)
    {
    }

    void walk()
    {
        uint8_t head[12];
        if (!read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
            std::memcmp(head + 8, "AVI ", 4) != 0)
            return;
        look_.riff_avi = true;
        const uint64_t riff_end = le32(head + 4);
        uint64_t at = 12;
        while (at < riff_end && !stopped_) {
            char id[4];
            uint32_t size = 0;
            if (!chunk_header(id, &size))
                return;
            at += 8 + even(size);
            if (std::memcmp(id, "LIST", 4) == 0) {
                list(size);
            } else if (std::memcmp(id, "idx1", 4) == 0 || std::memcmp(id, "JUNK", 4) == 0) {
                skip(even(size));
            } else {
                look_.unexpected_chunk.assign(id, 4);
                return;
            }
        }
    }

private:
    static uint64_t even(uint32_t size) { return (uint64_t(size) + 1) & ~uint64_t(1); }

    bool read(void* to, size_t count) { return std::fread(to, 1, count, file_) == count; }
    void skip(uint64_t count)
    {
        if (fseeko(file_, static_cast<off_t>(count), SEEK_CUR) != 0)
            stopped_ = true;
    }
    bool chunk_header(char* id, uint32_t* size)
    {
        uint8_t head[8];
        if (++chunks_ > most_chunks || !read(head, 8)) {
            stopped_ = true;
            return false;
        }
        std::memcpy(id, head, 4);
        *size = le32(head + 4);
        return true;
    }

    // The list's children, each handed to `each` with its id and size; `each` leaves the
    // file after the child's body and pad byte.
    template <class Each>
    void children(uint64_t size, Each each)
    {
        uint64_t at = 0;
        while (at < size && !stopped_) {
            char id[4];
            uint32_t child = 0;
            if (!chunk_header(id, &child))
                return;
            at += 8 + even(child);
            each(id, child);
        }
    }

    void list(uint32_t size)
    {
        // The player's walk ends at lists nested deeper than its bound, as at the end of
        // the file.
        if (++depth_ > deepest_list) {
            stopped_ = true;
            return;
        }
        struct leave {
            int& depth;
            ~leave() { --depth; }
        } on_return{depth_};
        char type[4];
        if (size < 4 || !read(type, 4)) {
            stopped_ = true;
            return;
        }
        const uint64_t inner = size - 4;
        if (std::memcmp(type, "hdrl", 4) == 0 || std::memcmp(type, "movi", 4) == 0) {
            const bool movi = type[0] == 'm';
            children(inner, [&](const char* id, uint32_t child) {
                if (std::memcmp(id, "LIST", 4) == 0)
                    list(child);
                else if (!movi && std::memcmp(id, "avih", 4) == 0)
                    main_header(child);
                else {
                    if (movi && is_video_chunk(id))
                        ++look_.video_outside_rec;
                    skip(even(child));
                }
            });
        } else if (std::memcmp(type, "strl", 4) == 0) {
            children(inner, [&](const char* id, uint32_t child) { stream_chunk(id, child); });
        } else if (std::memcmp(type, "rec ", 4) == 0) {
            children(inner, [&](const char* id, uint32_t child) {
                if (is_video_chunk(id) && look_.video_in_rec++ == 0) {
                    look_.first_video_type.assign(id + 2, 2);
                    if (until_first_played_) {
                        stopped_ = true;
                        return;
                    }
                }
                skip(even(child));
            });
        } else {
            if (look_.refused_list.empty())
                look_.refused_list.assign(type, 4);
            if (past_refused_)
                skip(even(size) - 4);
            else
                stopped_ = true;
        }
    }

    // dwWidth and dwHeight stand at bytes 32 and 36 of the 56-byte main header.
    void main_header(uint32_t size)
    {
        uint8_t body[40]{};
        const size_t wanted = size < sizeof body ? size : sizeof body;
        if (!read(body, wanted)) {
            stopped_ = true;
            return;
        }
        skip(even(size) - wanted);
        if (wanted == sizeof body) {
            look_.main_width = le32(body + 32);
            look_.main_height = le32(body + 36);
        }
    }

    void stream_chunk(const char* id, uint32_t size)
    {
        // A bitmap header's fields up to biCompression; a wave format's up to the
        // WAVE_FORMAT_EXTENSIBLE subformat's tag.
        uint8_t body[26]{};
        const size_t wanted = size < sizeof body ? size : sizeof body;
        if (std::memcmp(id, "strh", 4) == 0 || std::memcmp(id, "strf", 4) == 0) {
            if (!read(body, wanted)) {
                stopped_ = true;
                return;
            }
            skip(even(size) - wanted);
        } else {
            skip(even(size));
            return;
        }
        if (std::memcmp(id, "strh", 4) == 0) {
            in_video_ = std::memcmp(body, "vids", 4) == 0;
            in_audio_ = std::memcmp(body, "auds", 4) == 0;
            if (in_video_) {
                look_.has_video_stream = true;
                std::memcpy(look_.handler.data(), body + 4, 4);
            }
        } else if (in_video_) {
            look_.width = static_cast<int32_t>(le32(body + 4));
            look_.height = static_cast<int32_t>(le32(body + 8));
            look_.bit_count = static_cast<uint16_t>(body[14] | body[15] << 8);
            look_.compression = le32(body + 16);
        } else if (in_audio_ && wanted >= 2) {
            look_.sound_format = static_cast<uint16_t>(body[0] | body[1] << 8);
            look_.sound_channels = static_cast<uint16_t>(body[2] | body[3] << 8);
            look_.sound_rate = le32(body + 4);
            look_.sound_bits = static_cast<uint16_t>(body[14] | body[15] << 8);
            if (look_.sound_format == avi_writer::wave_format_extensible &&
                wanted >= avi_writer::extensible_subformat_offset + 2)
                look_.sound_format = static_cast<uint16_t>(body[24] | body[25] << 8);
        }
    }

    std::FILE* file_;
    movie_look& look_;
    bool past_refused_;
    bool until_first_played_;
    bool stopped_ = false;
    bool in_video_ = false;
    bool in_audio_ = false;
    uint64_t chunks_ = 0;
    int depth_ = 0;
};

}  // namespace

movie_look look_at_movie(const std::string& path, bool past_refused_lists,
                         bool until_first_played_frame)
{
    movie_look look;
    // A pipe or a device was read by the player already: opening it again would wait for a
    // writer, let a waiting one in or take other bytes, so only a regular file is looked at.
    // The name may change between the look at it and the open: the open cannot wait (a FIFO
    // with no writer opens at once under O_NONBLOCK), and only a descriptor that fstat finds
    // to be a regular file is read.
    struct stat kind {};
    if (stat(path.c_str(), &kind) == 0 && !S_ISREG(kind.st_mode) && !S_ISDIR(kind.st_mode)) {
        look.opened = true;
        return look;
    }
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        look.open_error = std::strerror(errno);
        return look;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        look.open_error = std::strerror(S_ISDIR(status.st_mode) ? EISDIR : errno);
        ::close(fd);
        return look;
    }
    look.opened = true;
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return look;
    }
    std::unique_ptr<std::FILE, closer> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return look;
    }
    walker(file.get(), look, past_refused_lists, until_first_played_frame).walk();
    return look;
}
