#include "avi_writer/write_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace avi_writer {

bool write_file(const std::string& path, const bytes& data, std::string& error)
{
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = errno ? std::strerror(errno) : "cannot open the file";
        return false;
    }
    file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    file.close();
    if (!file) {
        error = errno ? std::strerror(errno) : "write failed";
        return false;
    }
    return true;
}

}  // namespace avi_writer
