#include "host/movie/rewrapped_movie.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "avi_writer/input_file.h"
#include "avi_writer/rewrap/rewrap_stream.h"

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

class rewrapped_source final : public movie_source {
public:
    rewrapped_source(std::shared_ptr<file_descriptor> file, uint64_t size,
                     std::function<void()> poll)
        : file_(std::move(file)),
          copy_(size, [fd = file_->get(), poll = std::move(poll)](uint64_t offset, uint8_t* to,
                                                                  size_t count) {
              if (poll)
                  poll();
              return avi_writer::read_exactly(fd, offset, to, count);
          })
    {
    }
    uint64_t size() const override { return copy_.size(); }
    size_t read_at(uint64_t offset, void* to, size_t count) override
    {
        try {
            return copy_.read(offset, static_cast<uint8_t*>(to), count);
        } catch (const std::bad_alloc&) {
            end_early("there is not enough memory to make the copy's next record");
        } catch (const std::exception& e) {
            // The movie could no longer be read (a disk error, a file cut short or changed
            // meanwhile): the copy ends there, as a file does.
            end_early(e.what());
        }
        return 0;
    }
    const std::vector<std::string>& notes() const { return copy_.notes(); }

private:
    void end_early(const std::string& why)
    {
        if (!ended_early_)
            std::fprintf(stderr, "trelumo: --rewrap: the copy ends early: %s\n", why.c_str());
        ended_early_ = true;
    }

    std::shared_ptr<file_descriptor> file_;
    bool ended_early_ = false;
    avi_writer::rewrap_stream copy_;
};

}  // namespace

std::optional<rewrap_opening> open_rewrapped(const std::string& path, std::string* refusal,
                                             std::function<void()> poll)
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
        *refusal = "--rewrap reads the movie where its chunks lie, and " + shown +
                   " is not a file it can seek in (a pipe or a device)";
        return std::nullopt;
    }
    fcntl(file->get(), F_SETFL, fcntl(file->get(), F_GETFL) & ~O_NONBLOCK);
    // The rewrap library's exceptions end here: the host sees a refusal.
    try {
        auto source = std::make_shared<rewrapped_source>(
            file, static_cast<uint64_t>(status.st_size), std::move(poll));
        for (const std::string& note : source->notes())
            if (note.rfind("warning: ", 0) == 0)
                opening.warnings.push_back(note.substr(9));
        opening.source = std::move(source);
    } catch (const std::invalid_argument& refused) {
        *refusal = "--rewrap cannot play " + shown + ": " + refused.what();
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        *refusal =
            "--rewrap cannot play " + shown + ": there is not enough memory to plan its copy";
        return std::nullopt;
    } catch (const std::runtime_error& failed) {
        *refusal = "--rewrap cannot read " + shown + ": " + failed.what();
        return std::nullopt;
    }
    return opening;
}
