#pragma once

#include <string>

#include "make_movie/bytes.h"

namespace make_movie {

// Writes data to path, replacing the file. False, with the reason in error, when the file
// cannot be opened or written.
bool write_file(const std::string& path, const bytes& data, std::string& error);

}  // namespace make_movie
