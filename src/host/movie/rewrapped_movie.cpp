#include "host/movie/rewrapped_movie.h"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "make_movie/rewrap_stream.h"

namespace {

class file_descriptor {
public:
    explicit file_descriptor(int fd) : fd_(fd) {}
    ~file_descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool read_whole(int fd, uint64_t offset, uint8_t* to, size_t count)
{
    while (count > 0) {
        const ssize_t got = ::pread(fd, to, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
    return true;
}

class rewrapped_source final : public movie_source {
public:
    explicit rewrapped_source(std::shared_ptr<file_descriptor> file, uint64_t size)
        : file_(std::move(file)),
          copy_(size, [fd = file_->get()](uint64_t offset, uint8_t* to, size_t count) {
              return read_whole(fd, offset, to, count);
          })
    {
    }
    uint64_t size() const override { return copy_.size(); }
    size_t read_at(uint64_t offset, void* to, size_t count) override
    {
        try {
            return copy_.read(offset, static_cast<uint8_t*>(to), count);
        } catch (const std::runtime_error&) {
            // The movie could no longer be read (a disk error, a file cut short meanwhile):
            // the copy ends there, as a file does.
            return 0;
        }
    }
    const std::vector<std::string>& notes() const { return copy_.notes(); }

private:
    std::shared_ptr<file_descriptor> file_;
    make_movie::rewrap_stream copy_;
};

}  // namespace

rewrap_opening open_rewrapped(const std::string& path)
{
    rewrap_opening opening;
    const std::string shown = "'" + path + "'";
    // Not blocking on a pipe that has no writer yet: it is refused, not waited for.
    auto file =
        std::make_shared<file_descriptor>(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file->get() < 0 || fstat(file->get(), &status) != 0 || S_ISDIR(status.st_mode))
        return opening;
    if (!S_ISREG(status.st_mode)) {
        opening.refusal = "--rewrap reads the movie where its chunks lie, and " + shown +
                          " is not a file it can seek in (a pipe or a device)";
        return opening;
    }
    fcntl(file->get(), F_SETFL, fcntl(file->get(), F_GETFL) & ~O_NONBLOCK);
    try {
        auto source =
            std::make_shared<rewrapped_source>(file, static_cast<uint64_t>(status.st_size));
        for (const std::string& note : source->notes())
            if (note.rfind("warning: ", 0) == 0)
                opening.warnings.push_back(note.substr(9));
        opening.source = std::move(source);
    } catch (const std::invalid_argument& refused) {
        opening.refusal = "--rewrap cannot play " + shown + ": " + refused.what();
    }
    return opening;
}
