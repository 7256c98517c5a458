#pragma once

#include <string>

#include "avi_writer/bytes.h"

namespace avi_writer {

// Writes data to path, replacing the file. False, with the reason in error, when the file
// cannot be opened or written.
bool write_file(const std::string& path, const bytes& data, std::string& error);

}  // namespace avi_writer
