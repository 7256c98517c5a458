#include "host/recording/record_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::FILE* create_new_file(const std::filesystem::path& path, std::string* error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error =
            errno == EEXIST ? "a file or link of that name is already there" : std::strerror(errno);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        *error = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

std::FILE* create_partial_file(const std::filesystem::path& partial, std::string* error)
{
    if (::unlink(partial.c_str()) != 0 && errno != ENOENT) {
        *error = std::strerror(errno);
        return nullptr;
    }
    return create_new_file(partial, error);
}

bool is_recording_file(const std::string& name)
{
    if (name == "screens.tsv" || name == "audio.wav" || name == "machine.txt" ||
        name == "audio.wav.partial" || name == "machine.txt.partial")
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
    // An earlier recording's screens, sound and report would mix with this one's.
    std::error_code listed;
    for (std::filesystem::directory_iterator entry(dir, listed), end; !listed && entry != end;
         entry.increment(listed)) {
        const std::string name = entry->path().filename().string();
        if (!is_recording_file(name))
            continue;
        // unlink removes a link itself; a folder of such a name is left, and writing
        // that file will fail and be reported.
        if (::unlinkat(fd_, name.c_str(), 0) != 0 && errno != ENOENT && errno != EISDIR) {
            *error = "cannot remove the earlier recording's '" + entry->path().string() +
                     "': " + std::strerror(errno);
            return false;
        }
    }
    if (listed) {
        *error = "cannot read '" + dir.string() + "': " + listed.message();
        return false;
    }
    return true;
}

record_folder_lock::~record_folder_lock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
