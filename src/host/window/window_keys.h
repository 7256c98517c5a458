// What a key pressed in the window is to the PC's keyboard. A PC BIOS gives the ASCII
// code of a key, or 0 for one that has none (function keys, arrows, Alt with a letter),
// and reports nothing for the shift keys alone.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/pc/key_source.h"

struct window_key_action {
    enum class kind {
        nothing,            // a modifier alone
        key,                // `key` is the press; text SDL may send for it is not a second key
        from_text,          // the character comes in the text event that follows
        toggle_fullscreen,  // F11, Alt+Enter
    };
    kind what = kind::nothing;
    key_press key;
};

window_key_action window_key_for(SDL_Keycode code, Uint16 modifiers);

// The keys a text event stands for: printable ASCII by its code, any other character as a
// key without one (0).
std::vector<key_press> window_keys_for_text(const char* utf8);
