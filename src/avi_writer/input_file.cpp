#include "avi_writer/input_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace avi_writer {

namespace {

constexpr size_t piece_bytes = 65536;

[[noreturn]] void fail(const std::string& path, const std::string& why)
{
    throw std::invalid_argument("'" + path + "': " + why);
}

std::string limit_text(uint64_t limit)
{
    return limit % (uint64_t(1) << 30) == 0 ? std::to_string(limit >> 30) + " GiB"
                                            : std::to_string(limit >> 20) + " MiB";
}

}  // namespace

bytes read_input_file(const std::string& path, uint64_t limit)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(path, std::string("cannot open: ") + std::strerror(errno));
    struct closer {
        int fd;
        ~closer() { ::close(fd); }
    } closing{fd};
    return read_open_input(fd, path, limit);
}

bytes read_open_input(int fd, const std::string& path, uint64_t limit)
{
    struct stat status {};
    if (fstat(fd, &status) != 0)
        fail(path, std::string("cannot open: ") + std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        fail(path, "a folder, not a file");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        fail(path, "a device, not a file");
    if (S_ISREG(status.st_mode) && uint64_t(status.st_size) > limit)
        fail(path, "larger than the " + limit_text(limit) + " this tool reads");
    bytes data;
    if (S_ISREG(status.st_mode))
        data.reserve(size_t(status.st_size) + piece_bytes);
    for (;;) {
        if (data.size() > limit)
            fail(path, "more than the " + limit_text(limit) + " this tool reads");
        const size_t had = data.size();
        data.resize(had + piece_bytes);
        const ssize_t got = ::read(fd, data.data() + had, piece_bytes);
        if (got < 0 && errno == EINTR) {
            data.resize(had);
            continue;
        }
        if (got < 0)
            fail(path, std::string("cannot be read: ") + std::strerror(errno));
        data.resize(had + size_t(got));
        if (got == 0)
            return data;
    }
}

bool read_exactly(int fd, uint64_t offset, uint8_t* to, size_t count)
{
    while (count > 0) {
        const ssize_t got = ::pread(fd, to, count, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += uint64_t(got);
        count -= size_t(got);
    }
    return true;
}

}  // namespace avi_writer
