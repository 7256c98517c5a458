// Where the machine's picture is shown. The window, the terminal view and "none" are the
// three front ends; the recorder is a separate observer.
#pragma once

#include <memory>
#include <string>

#include "host/host_options.h"
#include "platform/pc/machine.h"

class front_end : public machine_observer {
public:
    // Runs at exit, before the process ends: give the terminal back, close the window.
    virtual void shut_down() {}
};

// The front end for the choice on the command line. A front end that cannot be had falls
// back to none; `note` then says so in one line.
std::unique_ptr<front_end> open_front_end(video_choice choice, std::string* note);

// What `automatic` means on this host: a window when a display can be opened, else the
// terminal view when standard output is a terminal, else none.
video_choice resolve_video(video_choice choice);
