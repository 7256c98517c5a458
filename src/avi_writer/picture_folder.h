// The picture files a folder holds, and the pictures a command line names.
#pragma once

#include <string>
#include <vector>

namespace avi_writer {

// Names in natural order: runs of digits compared by their value, so that frame2 comes
// before frame10, the rest byte by byte; names that differ only in leading zeros (frame02,
// frame2) then in plain byte order.
bool natural_less(const std::string& a, const std::string& b);

// The folder's picture files, in natural order of their names: its regular files (or links
// to them) named *.png, *.jpg, *.jpeg or *.ppm in any case, those whose names start with a
// dot passed over, as are subfolders. Throws std::invalid_argument for a folder that cannot
// be read, one without pictures, or one of more than max_pattern_pictures.
std::vector<std::string> pictures_in_folder(const std::string& folder);

// What `make_movie pictures` operands stand for: a folder for its pictures, a single name
// with a % conversion for the numbered files it names (expand_picture_pattern), any other
// name for itself.
std::vector<std::string> expand_picture_operands(const std::vector<std::string>& operands);

}  // namespace avi_writer
