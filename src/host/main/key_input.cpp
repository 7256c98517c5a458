#include "host/main/key_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/terminal/terminal_state.h"

bool is_standard_input(const std::string& path)
{
    if (path == "/dev/stdin" || path == "/dev/fd/0" || path == "/proc/self/fd/0")
        return true;
    struct stat named {};
    struct stat input {};
    return stat(path.c_str(), &named) == 0 && fstat(STDIN_FILENO, &input) == 0 &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

terminal_key_reader open_key_input(const std::optional<std::string>& movie)
{
    int fd = STDIN_FILENO;
    if (movie && is_standard_input(*movie)) {
        fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 && !isatty(fd)) {
            close(fd);
            fd = -1;
        }
    }
    // A terminal gives its keys one at a time and unechoed, as a PC keyboard does.
    const bool terminal = fd >= 0 && terminal_raw_input(fd);
    return terminal_key_reader(fd, terminal);
}
