// The files of a recording folder. The folder may be shared with other users or hold what
// an earlier run left: every file is made anew, never through a symbolic link and never
// into a file that is already there, and a folder is recorded into by one run at a time.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// Opens `path` for writing as a new file (O_CREAT | O_EXCL | O_NOFOLLOW): a link or a file
// planted under its name makes it fail. nullptr with the reason in `error`.
std::FILE* create_new_file(const std::filesystem::path& path, std::string* error);

// As create_new_file for a file built beside its final name and renamed into place: a
// leftover of that name from an earlier run is removed first (a link is removed, not followed).
std::FILE* create_partial_file(const std::filesystem::path& partial, std::string* error);

// Whether `name` is one of the files a recording writes: screens.tsv, screen-NNNNNN.png,
// audio.wav, machine.txt, or one of the last two while it is built (NAME.partial).
bool is_recording_file(const std::string& name);

// Holds the lock on a recording folder for as long as it lives. flock on the folder
// itself: no file is added, and a run that is killed leaves no lock behind.
class record_folder_lock {
public:
    // Creates `dir` (and its parents) when needed, takes the lock and removes the files an
    // earlier recording left there; nothing else in the folder is touched. False, with the
    // message in `error`, when the folder cannot be made, is in use by another recording
    // or cannot be cleared.
    bool take(const std::filesystem::path& dir, std::string* error);
    ~record_folder_lock();

private:
    int fd_ = -1;
};
