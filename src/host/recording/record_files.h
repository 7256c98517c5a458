// The files of a recording folder. The folder may be shared with other users or hold what
// an earlier run left: every file is made anew, never through a symbolic link and never
// into a file that is already there, and a folder is recorded into by one run at a time.
// Each file is reached through the descriptor of the folder the run locked, so a folder
// renamed, or replaced by a link, while the run records leads none of it elsewhere.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>

// A file named relative to an open folder, as openat takes it. A plain path is a name
// relative to the working folder.
struct folder_entry {
    folder_entry(int folder_fd, std::string file_name)
        : folder(folder_fd), name(std::move(file_name))
    {
    }
    folder_entry(const std::filesystem::path& path) : name(path.string()) {}

    int folder = AT_FDCWD;
    std::string name;
};

// Opens `file` for writing as a new file (O_CREAT | O_EXCL | O_NOFOLLOW): a link or a file
// planted under its name makes it fail. nullptr with the reason in `error`.
std::FILE* create_new_file(const folder_entry& file, std::string* error);

// As create_new_file for a file built beside its final name and renamed into place: a
// leftover of that name from an earlier run is removed first (a link is removed, not followed).
std::FILE* create_partial_file(const folder_entry& partial, std::string* error);

// Moves `from` to `to_name` in the same folder, replacing what is there; false with the
// reason.
bool rename_in_folder(const folder_entry& from, const std::string& to_name, std::string* error);

// Removes `file` (a link itself, never what it leads to); a file that is not there is no error.
void remove_file(const folder_entry& file);

// Whether `name` is one of the files a recording writes: screens.tsv, screen-NNNNNN.png,
// audio.wav, machine.txt, or one of the last two while it is built (NAME.partial).
bool is_recording_file(const std::string& name);

// Removes the files the recording in progress is building (NAME.partial) from its folder:
// for a process that a signal ends before it can finish them. Safe in a signal handler.
void remove_partial_recording_files();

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

    // `name` in the locked folder.
    folder_entry entry(std::string name) const { return folder_entry(fd_, std::move(name)); }

private:
    int fd_ = -1;
};
