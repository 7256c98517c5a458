// The host's look at the movie after the run, for its hints: whatever the name has become
// by then (a FIFO no one writes to, say), the look never waits on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "host/movie/movie_look.h"
#include "test_files.h"

namespace {

// The second actor, at a known point: when armed with a name, the first stat of that name
// sees it as it is, and at once the name becomes a FIFO, as a renaming loop beside the
// player could make it between a look by name and the open.
const char* volatile fifo_after_stat = nullptr;

}  // namespace

// This program's stat: every call goes straight to the system's, the armed one swaps the
// file after it.
extern "C" int stat(const char* __restrict path, struct stat* __restrict status) noexcept
{
    const int result = fstatat(AT_FDCWD, path, status, 0);
    const char* armed = fifo_after_stat;
    if (armed != nullptr && std::strcmp(armed, path) == 0) {
        fifo_after_stat = nullptr;
        unlink(path);
        mkfifo(path, 0600);
    }
    return result;
}

namespace {

enum class name_is { a_file, a_fifo, a_file_then_a_fifo };

struct look_case {
    const char* name;
    name_is kind;
    bool riff_avi;
};

// Runs the look; a look still waiting after a while is let go by a writer opening the FIFO
// (and the case fails), so a fault does not hang the suite.
movie_look look_without_waiting(const std::filesystem::path& movie, bool* had_to_be_let_go)
{
    std::mutex guard;
    std::condition_variable finished;
    bool done = false;
    *had_to_be_let_go = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(guard);
        if (finished.wait_for(lock, std::chrono::seconds(5), [&] { return done; }))
            return;
        *had_to_be_let_go = true;
        const int writer = open(movie.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
    });
    const movie_look look = look_at_movie(movie.string());
    {
        std::lock_guard<std::mutex> lock(guard);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    return look;
}

TEST(movie_look, never_waits_on_a_name_that_is_or_becomes_a_fifo)
{
    const look_case cases[] = {
        {"a regular file", name_is::a_file, true},
        {"a FIFO", name_is::a_fifo, false},
        {"a file that becomes a FIFO after its first stat", name_is::a_file_then_a_fifo, false},
    };
    for (const look_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path movie = scratch_folder("look") / "movie.avi";
        if (c.kind == name_is::a_fifo)
            ASSERT_EQ(mkfifo(movie.c_str(), 0600), 0);
        else
            write_bytes(movie, {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '});
        if (c.kind == name_is::a_file_then_a_fifo)
            fifo_after_stat = movie.c_str();
        bool let_go = false;
        const movie_look look = look_without_waiting(movie, &let_go);
        fifo_after_stat = nullptr;
        EXPECT_FALSE(let_go) << "the look waited for a writer";
        EXPECT_TRUE(look.opened) << look.open_error;
        EXPECT_EQ(look.riff_avi, c.riff_avi);
    }
}

}  // namespace
