// Where make_movie writes its files. A file (or a name not yet taken) is written as
// OUT.partial beside it and renamed into place whole, so that no half file is left under
// the name and the input may be the output too; a device or a pipe is written straight, or
// through a spool when the writer goes back over what it wrote.
#pragma once

#include <functional>
#include <string>

namespace make_movie {

// Writes `output` by `write`, handed a descriptor open for writing at the file's start (and
// for pwrite() when `seeks`). False, with the reason in error, when the file cannot be
// made, written (std::runtime_error from write) or renamed; the partial file is then gone.
// Any other exception from write removes it too and is passed on.
bool write_output(const std::string& output, bool seeks, const std::function<void(int fd)>& write,
                  std::string& error);

// An unnamed file for reading and writing in `folder`, gone once it is closed or the
// process ends, however it ends. Throws std::runtime_error with the system's reason.
int open_spool(const std::string& folder);

// The folder a spool beside `path` goes in: the path's own folder when it names a file,
// $TMPDIR (or /tmp) when it names a device or a pipe.
std::string spool_folder(const std::string& path);

}  // namespace make_movie
