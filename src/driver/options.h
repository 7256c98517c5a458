// The command line's options and the CD-ROM drive check.
#pragma once

// Lower-cases and applies the options in entries 2 to argc - 1, in order.
void parse_options(int argc, char** argv);
// Sets cdrom_mode from the drive the movie's path names, or the current drive.
void detect_cdrom(const char* path);
