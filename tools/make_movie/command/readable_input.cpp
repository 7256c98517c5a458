#include "readable_input.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "avi_writer/input_file.h"
#include "avi_writer/write_file.h"
#include "output_file.h"

namespace make_movie {

readable_input::~readable_input()
{
    for (int open : {fd, spool})
        if (open >= 0)
            ::close(open);
}

void open_readable(const std::string& path, const std::string& output, uint64_t limit,
                   readable_input& in)
{
    in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (in.fd < 0 || fstat(in.fd, &status) != 0)
        throw std::invalid_argument("'" + path + "': cannot open: " + std::strerror(errno));
    in.size = uint64_t(status.st_size);
    if (S_ISREG(status.st_mode))
        return;
    in.spool = open_spool(spool_folder(output));
    in.size = 0;
    avi_writer::read_open_input(in.fd, path, limit, [&](const uint8_t* data, size_t count) {
        try {
            avi_writer::write_all(in.spool, data, count);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string("cannot be spooled to disk: ") + e.what());
        }
        in.size += count;
    });
}

}  // namespace make_movie
