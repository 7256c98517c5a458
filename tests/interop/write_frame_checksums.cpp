// Writes NAME.framecrc beside every movie of the stored set from ffmpeg's decode. Run by
// scripts/frame-checksums:
//
//   write_frame_checksums MOVIES_FOLDER
#include <cstdio>
#include <exception>
#include <fstream>

#include "frame_checksums.h"

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, 1 a failure while working and 0 that every file was written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_frame_checksums MOVIES_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // The first failure ends the run; files written for earlier movies stay.
    try {
        for (const frame_checksums::movie& m : frame_checksums::movies()) {
            const auto movie = folder / (std::string(m.name) + ".avi");
            // The sums are worked out before the output is opened, so a failed decode leaves that
            // movie's stored file as it was.
            const auto sums =
                frame_checksums::checksums_of(frame_checksums::ffmpeg_frames(m, movie));
            const auto file = folder / (std::string(m.name) + ".framecrc");
            std::ofstream out(file, std::ios::binary);
            out << frame_checksums::file_text(m, frame_checksums::movie_geometry(movie), sums);
            // Closing flushes the buffer, so the check below also sees a write that fails only
            // then.
            out.close();
            if (!out)
                throw std::runtime_error("cannot write " + file.string());
            std::printf("%s: %zu frames\n", file.string().c_str(), sums.size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_frame_checksums: %s\n", e.what());
        return 1;
    }
    return 0;
}
