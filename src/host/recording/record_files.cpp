#include "host/recording/record_files.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <system_error>

#include <dirent.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The files a recording builds beside their final names.
constexpr const char* partial_files[] = {"audio.wav.partial", "machine.txt.partial"};

// The folder of the recording in progress, for a signal handler; -1 when there is none.
volatile sig_atomic_t locked_folder_fd = -1;

struct folder_closer {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

}  // namespace

std::FILE* create_new_file(const folder_entry& file, std::string* error)
{
    const int fd = ::openat(file.folder, file.name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error =
            errno == EEXIST ? "a file or link of that name is already there" : std::strerror(errno);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        *error = std::strerror(errno);
        ::close(fd);
        remove_file(file);
    }
    return stream;
}

std::FILE* create_partial_file(const folder_entry& partial, std::string* error)
{
    if (::unlinkat(partial.folder, partial.name.c_str(), 0) != 0 && errno != ENOENT) {
        *error = std::strerror(errno);
        return nullptr;
    }
    return create_new_file(partial, error);
}

bool rename_in_folder(const folder_entry& from, const std::string& to_name, std::string* error)
{
    if (::renameat(from.folder, from.name.c_str(), from.folder, to_name.c_str()) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

void remove_file(const folder_entry& file) { ::unlinkat(file.folder, file.name.c_str(), 0); }

bool is_recording_file(const std::string& name)
{
    if (name == "screens.tsv" || name == "audio.wav" || name == "machine.txt")
        return true;
    for (const char* partial : partial_files)
        if (name == partial)
            return true;
    // screen-NNNNNN.png: six digits or more.
    const std::string prefix = "screen-", suffix = ".png";
    if (name.size() < prefix.size() + 6 + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

void remove_partial_recording_files()
{
    const int folder = locked_folder_fd;
    if (folder < 0)
        return;
    const int saved_errno = errno;
    for (const char* partial : partial_files)
        ::unlinkat(folder, partial, 0);
    errno = saved_errno;
}

bool record_folder_lock::take(const std::filesystem::path& dir, std::string* error)
{
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (made) {
        *error = "cannot create '" + dir.string() + "': " + made.message();
        return false;
    }
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        *error = "cannot open '" + dir.string() + "': " + std::strerror(errno);
        return false;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        *error = errno == EWOULDBLOCK
                     ? "'" + dir.string() + "' is being recorded into by another run"
                     : "cannot lock '" + dir.string() + "': " + std::strerror(errno);
        return false;
    }
    // An earlier recording's screens, sound and report would mix with this one's. The
    // folder is listed through its descriptor too: the one locked is the one cleared.
    const int listing_fd = ::dup(fd_);
    std::unique_ptr<DIR, folder_closer> listing(listing_fd >= 0 ? ::fdopendir(listing_fd)
                                                                : nullptr);
    if (!listing) {
        if (listing_fd >= 0)
            ::close(listing_fd);
        *error = "cannot read '" + dir.string() + "': " + std::strerror(errno);
        return false;
    }
    ::rewinddir(listing.get());
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        if (!is_recording_file(name))
            continue;
        // unlink removes a link itself; a folder of such a name is left, and writing
        // that file will fail and be reported.
        if (::unlinkat(fd_, name.c_str(), 0) != 0 && errno != ENOENT && errno != EISDIR) {
            *error = "cannot remove the earlier recording's '" + (dir / name).string() +
                     "': " + std::strerror(errno);
            return false;
        }
    }
    if (errno != 0) {
        *error = "cannot read '" + dir.string() + "': " + std::strerror(errno);
        return false;
    }
    locked_folder_fd = fd_;
    return true;
}

record_folder_lock::~record_folder_lock()
{
    if (locked_folder_fd == fd_)
        locked_folder_fd = -1;
    if (fd_ >= 0)
        ::close(fd_);
}
