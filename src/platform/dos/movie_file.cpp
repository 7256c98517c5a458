// The movie file through DOS handles (INT 21h AH=3Dh, 3Fh, 42h, 3Eh) with a read buffer,
// as the C library's buffered streams give it.
#include <cstring>

#include "platform/dos/dos_runtime.h"
#include "platform/platform.h"

struct movie_file {
    uint16_t handle;
    bool at_end;
    uint32_t next;    // first unread byte of the buffer
    uint32_t filled;  // bytes in the buffer
    uint8_t buffer[8192];
};

namespace {

// One DOS read moves at most this much, so DS:DX stays inside one segment.
constexpr uint32_t largest_read = 0x8000;

movie_file the_file;
bool file_open = false;

uint32_t dos_read(uint16_t handle, uint8_t* destination, uint32_t count)
{
    uint32_t done = 0;
    while (done < count) {
        const uint32_t part = count - done < largest_read ? count - done : largest_read;
        dos_registers r = dos_call_registers(0x3F00);
        r.ebx = handle;
        r.ecx = part;
        point_ds_dx(&r, destination + done);
        dos_int_21(&r);
        if (r.flags & carry_flag)
            break;
        const uint32_t got = r.eax & 0xFFFF;
        done += got;
        if (got < part)
            break;
    }
    return done;
}

}  // namespace

movie_file* movie_open(const char* path)
{
    if (path == nullptr || file_open)
        return nullptr;
    dos_registers r = dos_call_registers(0x3D00);
    point_ds_dx(&r, path);
    dos_int_21(&r);
    if (r.flags & carry_flag)
        return nullptr;
    the_file.handle = static_cast<uint16_t>(r.eax);
    the_file.at_end = false;
    the_file.next = 0;
    the_file.filled = 0;
    file_open = true;
    return &the_file;
}

uint32_t movie_read(movie_file* file, void* destination, uint32_t count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < count) {
        const uint32_t buffered = file->filled - file->next;
        if (buffered > 0) {
            const uint32_t take = count - done < buffered ? count - done : buffered;
            std::memcpy(out + done, file->buffer + file->next, take);
            file->next += take;
            done += take;
            continue;
        }
        const uint32_t wanted = count - done;
        if (wanted >= sizeof file->buffer) {
            const uint32_t got = dos_read(file->handle, out + done, wanted);
            done += got;
            if (got < wanted)
                break;
            continue;
        }
        file->next = 0;
        file->filled = dos_read(file->handle, file->buffer, sizeof file->buffer);
        if (file->filled == 0)
            break;
    }
    if (done < count)
        file->at_end = true;
    return done;
}

int movie_seek(movie_file* file, uint32_t forward)
{
    const uint32_t buffered = file->filled - file->next;
    if (forward <= buffered) {
        file->next += forward;
    } else {
        const uint32_t beyond = forward - buffered;
        file->next = 0;
        file->filled = 0;
        dos_registers r = dos_call_registers(0x4201);
        r.ebx = file->handle;
        r.ecx = beyond >> 16;
        r.edx = beyond & 0xFFFF;
        dos_int_21(&r);
    }
    file->at_end = false;
    return 0;
}

int movie_at_end(movie_file* file) { return file->at_end ? 1 : 0; }

void movie_close(movie_file* file)
{
    dos_registers r = dos_call_registers(0x3E00);
    r.ebx = file->handle;
    dos_int_21(&r);
    file_open = false;
}
