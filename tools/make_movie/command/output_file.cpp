/*
 * Puts a file in place whole or not at all, and feeds devices and pipes that cannot be written out
 * of order. write_output chooses between a partial file that is renamed and the output itself,
 * runs the caller's writer on a descriptor, and turns a std::runtime_error into false with a
 * message. While a partial file exists, partial_guard has the ending signals remove it, using the
 * global partial_path; that one buffer allows only one guarded write at a time.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "avi_writer/write_file.h"

namespace make_movie {

namespace {

constexpr size_t copy_piece = size_t(1) << 20;

// Closes what it holds when the scope ends; -1 means it holds nothing.
struct descriptor {
    int fd = -1;
    ~descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// What the spool holds, copied to `to` from its start.
void copy_spool(int from, int to)
{
    std::vector<uint8_t> piece(copy_piece);
    for (uint64_t at = 0;;) {
        // Reads at an explicit offset, so it does not matter where the writer left the spool's
        // file position. A spool of 2.5 MiB read in full pieces takes three reads with data and a
        // fourth that returns 0 and ends the loop.
        const ssize_t got = ::pread(from, piece.data(), piece.size(), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error(std::strerror(errno));
        if (got == 0)
            return;
        avi_writer::write_all(to, piece.data(), size_t(got));
        at += uint64_t(got);
    }
}

// The partial file while it is written, for a signal that ends the process to take along.
char partial_path[4096];

// Runs as a signal handler, so it keeps to calls that are allowed there and reads the path from a
// plain array. Restoring the default action and raising the signal again makes the process end by
// that signal, which its parent can see.
void remove_partial_and_die(int number)
{
    ::unlink(partial_path);
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// While a partial file is written: the signals that end a run from outside remove it first,
// and a file-size limit makes the write fail (with its message) rather than end the process.
class partial_guard {
public:
    explicit partial_guard(const std::string& path)
    {
        // The array needs room for the closing null, so 4095 characters fit. With a longer path no
        // handler is installed, and active_ stays false so that the destructor restores nothing.
        if (path.size() >= sizeof partial_path)
            return;
        // Copied before the handlers are installed, so that they never see an unfinished path.
        std::memcpy(partial_path, path.c_str(), path.size() + 1);
        struct sigaction removing {};
        removing.sa_handler = remove_partial_and_die;
        sigemptyset(&removing.sa_mask);
        for (size_t i = 0; i < std::size(ending); ++i)
            ::sigaction(ending[i], &removing, &saved_[i]);
        struct sigaction ignoring {};
        ignoring.sa_handler = SIG_IGN;
        sigemptyset(&ignoring.sa_mask);
        ::sigaction(SIGXFSZ, &ignoring, &saved_file_size_);
        active_ = true;
    }
    ~partial_guard()
    {
        if (!active_)
            return;
        for (size_t i = 0; i < std::size(ending); ++i)
            ::sigaction(ending[i], &saved_[i], nullptr);
        ::sigaction(SIGXFSZ, &saved_file_size_, nullptr);
    }
    partial_guard(const partial_guard&) = delete;
    partial_guard& operator=(const partial_guard&) = delete;

private:
    static constexpr int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction saved_[std::size(ending)]{};
    struct sigaction saved_file_size_ {};
    bool active_ = false;
};

}  // namespace

int open_spool(const std::string& folder)
{
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = (std::filesystem::path(folder) / ".make_movie-spool-XXXXXX").string();
    // mkostemp replaces the six X characters inside name itself, and the unlink below needs that
    // final name. The open descriptor keeps the data reachable after the name is gone.
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0)
        throw std::runtime_error("cannot make a spool file in '" + folder +
                                 "': " + std::strerror(errno));
    ::unlink(name.c_str());
    return named;
}

std::string spool_folder(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // A bare name such as out.avi has no parent folder, so the current one is used.
        return folder.empty() ? "." : folder.string();
    }
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

bool write_output(const std::string& output, bool seeks, const std::function<void(int fd)>& write,
                  std::string& error)
{
    struct stat status {};
    const bool in_place = ::stat(output.c_str(), &status) != 0 || S_ISREG(status.st_mode);
    const std::string written = in_place ? output + ".partial" : output;
    // Installed before the file is created and declared ahead of the descriptors, so it stays in
    // force through the rename or the removal.
    std::optional<partial_guard> guard;
    if (in_place)
        guard.emplace(written);
    descriptor file, spool;
    try {
        file.fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (file.fd < 0)
            throw std::runtime_error(std::strerror(errno));
        if (seeks && !in_place) {
            spool.fd = open_spool(spool_folder(output));
            write(spool.fd);
            copy_spool(spool.fd, file.fd);
        } else {
            write(file.fd);
        }
        const int fd = file.fd;
        // Given up before the close, so that the destructor does not close the same number again.
        // Closing by hand lets a late write error stop the rename.
        file.fd = -1;
        if (::close(fd) != 0)
            throw std::runtime_error(std::strerror(errno));
        if (in_place && std::rename(written.c_str(), output.c_str()) != 0)
            throw std::runtime_error(std::strerror(errno));
    } catch (const std::runtime_error& e) {
        if (in_place)
            std::remove(written.c_str());
        error = e.what();
        return false;
    } catch (...) {
        if (in_place)
            std::remove(written.c_str());
        // std::invalid_argument and std::bad_alloc take this way, so run_command can choose their
        // message and exit code.
        throw;
    }
    return true;
}

}  // namespace make_movie
