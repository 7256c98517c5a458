// The run the host makes for the player: what it opens before the player starts, and its
// end, in order, when process_exit ends the process.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/front_ends/audio_device.h"
#include "host/front_ends/front_end.h"
#include "host/main/escape_hatch.h"
#include "host/movie/converted_source.h"
#include "host/movie/movie_hints.h"
#include "host/options/host_options.h"
#include "host/recording/recorder.h"
#include "platform/pc/machine.h"

// A line of the host's own on stderr, after the program's name.
void host_note(const std::string& text);

// Notes that matter only to a movie that plays, said as the program enters mode 13h: a
// usage text, a report line or a file that does not open needs none of them.
class playing_notes : public machine_observer {
public:
    void add(std::string text) { notes_.push_back(std::move(text)); }
    void mode_changed(uint8_t, uint8_t to) override
    {
        if (to != 0x13)
            return;
        for (const std::string& text : notes_)
            host_note(text);
        notes_.clear();
    }

private:
    std::vector<std::string> notes_;
};

// Everything a run keeps until the process ends. The player never returns to host_main:
// it ends through process_exit, whose one shutdown step is shut_down, run from wherever the
// program stopped, so the session is made once and lives with the process's other statics.
// Members are destroyed in the reverse order of their declaration, after shut_down has
// run: the recorder, the one opened first, goes last.
struct host_session {
    std::unique_ptr<recorder> recording;
    std::unique_ptr<front_end> screen;
    std::unique_ptr<audio_device> sound;
    std::optional<hint_context> hints;
    escape_hatch_watch hatch;
    // --convert's movie, for the note when its conversion ends early.
    std::shared_ptr<converted_source> converted;
    std::string converted_name;
    // The command line with host options given after the movie put before it.
    std::string reordered;
    playing_notes notes;
    // The player's argv and the strings it points into: the player lower-cases its
    // options in place, so the strings are its own copies.
    std::vector<char*> arguments;
    std::vector<std::string> argument_text;

    // Opens what the command line asks for: the movie served in the file's place, the
    // recording, the terminal's restore and the signals' handlers, the front end and the
    // sound device; then boots the machine on them, with shut_down as its shutdown step.
    // False, with the reason said, when the run cannot begin.
    bool open(const host_options& options, int argc, char** argv);
    // The end of a run that was opened, in its order: the escape hatch disarmed, the sound
    // drained, the front end shut and the terminal given back, the fresh line and the
    // hints, the notes on the conversion and the command line, the recording finished (a
    // recording not written whole ends the run with exit code 3).
    void shut_down(int exit_code);

    // The player's argv: its name, then the host's arguments from the movie on.
    char** program_arguments(int argc, char** argv, int first)
    {
        argument_text.assign(1, "trelumo");
        for (int i = first; i < argc; ++i)
            argument_text.emplace_back(argv[i]);
        arguments.clear();
        for (std::string& text : argument_text)
            arguments.push_back(text.data());
        arguments.push_back(nullptr);
        return arguments.data();
    }
    int argument_count() const { return static_cast<int>(arguments.size()) - 1; }

private:
    bool open_served_movie(const host_options& options, const std::string& movie,
                           machine_config* config);
};

// The process's one session.
host_session& the_session();
