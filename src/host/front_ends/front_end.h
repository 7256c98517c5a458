// Where the machine's picture is shown. The window, the terminal view and "none" are the
// three front ends; the recorder is a separate observer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/options/host_options.h"
#include "platform/pc/key_source.h"
#include "platform/pc/machine.h"

class front_end : public machine_observer {
public:
    // Runs at exit, before the process ends: give the terminal back, close the window.
    virtual void shut_down() {}

    // True while the front end is the keyboard (a window is open).
    virtual bool has_keys() const { return false; }
    // The oldest key pressed and not taken yet.
    virtual std::optional<key_press> next_key() { return std::nullopt; }
    // Sleeps until the front end has an event or `timeout_ms` has passed, and handles what
    // came (keys are kept for next_key, a window uncovered is drawn again).
    virtual void wait_events(int /*timeout_ms*/) {}

    // While the program waits for a key there are no poll points; a front end whose
    // picture can need drawing again meanwhile (a resized terminal) asks to be refreshed
    // this often, and -1 is never.
    virtual int refresh_interval_ms() const { return -1; }
    virtual void refresh() {}

    // The program sits at a key wait with no key there (true), or the wait has ended
    // (false): where a person looks (the window's title, a line under the picture) says
    // so. Nothing of it reaches video memory or the program's output.
    virtual void key_awaited(bool /*awaited*/) {}
};

struct window_settings {
    std::optional<int> scale;  // none: the largest that fits the desktop
    bool fullscreen = false;
    std::string title;
    // Refuse SDL's offscreen and dummy drivers, which show nothing, as no display.
    bool needs_display = false;
};

// The front end for the choice on the command line. When an explicitly asked for front
// end cannot be opened, the next one that can (the terminal view, then none) is used and
// `note` says so in one line; so it does when the automatic choice shows no picture.
std::unique_ptr<front_end> open_front_end(video_choice choice, const window_settings& window,
                                          std::string* note);

// A front end that shows nothing: the picture lives on only in video memory (and in a
// recording).
std::unique_ptr<front_end> no_front_end();
