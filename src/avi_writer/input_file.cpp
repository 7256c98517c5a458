/*
 * Reads input through file descriptors with a hard bound on the bytes accepted. read_input_file
 * opens and closes the descriptor, the read_open_input that returns bytes collects the pieces, and
 * the callback overload does the type checks, the reading and the limit test for both.
 * read_exactly stands apart: it reads at a given offset and reports failure by its result instead
 * of throwing.
 */
#include "avi_writer/input_file.h"

#include <cerrno>
#include <cstring>
#include <functional>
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

// A multiple of 1 GiB is given in GiB, anything else in whole MiB rounded down: 1.5 GiB reads as
// "1536 MiB".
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
    // Closes the descriptor on a throw as well as on return, since read_open_input leaves it open.
    struct closer {
        int fd;
        ~closer() { ::close(fd); }
    } closing{fd};
    return read_open_input(fd, path, limit);
}

void read_open_input(int fd, const std::string& path, uint64_t limit,
                     const std::function<void(const uint8_t* data, size_t size)>& each)
{
    struct stat status {};
    if (fstat(fd, &status) != 0)
        fail(path, std::string("cannot open: ") + std::strerror(errno));
    // The tests look at the open descriptor and not the path, so what is judged is what is then
    // read.
    if (S_ISDIR(status.st_mode))
        fail(path, "a folder, not a file");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        fail(path, "a device, not a file");
    // Only a regular file's size is known ahead; a pipe meets the limit in the loop below.
    if (S_ISREG(status.st_mode) && uint64_t(status.st_size) > limit)
        fail(path, "larger than the " + limit_text(limit) + " this tool reads");
    bytes piece(piece_bytes);
    for (uint64_t total = 0;;) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(path, std::string("cannot be read: ") + std::strerror(errno));
        if (got == 0)
            return;
        total += uint64_t(got);
        // Also catches a regular file that grew after fstat. The piece that crosses the limit is
        // not handed on, but earlier ones already were, so a caller must discard them on a throw.
        if (total > limit)
            fail(path, "more than the " + limit_text(limit) + " this tool reads");
        each(piece.data(), size_t(got));
    }
}

bytes read_open_input(int fd, const std::string& path, uint64_t limit)
{
    bytes data;
    struct stat status {};
    // Only saves reallocations. A failure or an oversized file is left for the call below to
    // report.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && uint64_t(status.st_size) <= limit)
        data.reserve(size_t(status.st_size));
    read_open_input(fd, path, limit, [&data](const uint8_t* from, size_t size) {
        data.insert(data.end(), from, from + size);
    });
    return data;
}

// pread leaves the descriptor's own position alone. A short read just continues from where it
// stopped, and after a false result part of `to` may already be overwritten.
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
