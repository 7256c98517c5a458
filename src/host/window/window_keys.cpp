#include "host/window/window_keys.h"

namespace {

using kind = window_key_action::kind;

window_key_action press(uint8_t ascii) { return {kind::key, key_press{ascii, false}}; }

constexpr window_key_action extended{kind::key, key_press{0, false}};
constexpr window_key_action text_follows{kind::from_text, {}};

bool is_modifier(SDL_Keycode code)
{
    switch (code) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

}  // namespace

window_key_action window_key_for(SDL_Keycode code, Uint16 modifiers)
{
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    // AltGr types characters on many layouts; only the left Alt is the PC's Alt.
    const bool alt_gr = (modifiers & (KMOD_RALT | KMOD_MODE)) != 0;
    const bool alt = (modifiers & KMOD_LALT) != 0 && !ctrl;
    const bool shift = (modifiers & KMOD_SHIFT) != 0;

    if (is_modifier(code))
        return {};
    if (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER)))
        return {kind::toggle_fullscreen, {}};
    switch (code) {
    case SDLK_PAUSE:
        return {kind::key, key_press{0, true}};
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return press(0x0D);
    case SDLK_BACKSPACE:
        return press(0x08);
    case SDLK_TAB:
        // Shift+Tab is the back-tab key, which has no ASCII code.
        return shift ? extended : press(0x09);
    case SDLK_ESCAPE:
        return press(0x1B);
    case SDLK_DELETE:
        return extended;
    default:
        break;
    }
    // The keypad keys from / to . lie together, Enter among them (taken above).
    if (code >= SDLK_KP_DIVIDE && code <= SDLK_KP_PERIOD) {
        const bool operator_key = code == SDLK_KP_DIVIDE || code == SDLK_KP_MULTIPLY ||
                                  code == SDLK_KP_MINUS || code == SDLK_KP_PLUS;
        // Without Num Lock the digits are the cursor keys.
        return operator_key || (modifiers & KMOD_NUM) ? text_follows : extended;
    }
    if (code & SDLK_SCANCODE_MASK)
        return extended;
    // Ctrl with a letter is the control code of the letter, Ctrl+C being 03h.
    if (ctrl && !alt_gr && code >= SDLK_a && code <= SDLK_z)
        return press(static_cast<uint8_t>(code - SDLK_a + 1));
    if (alt)
        return extended;
    return text_follows;
}

std::vector<key_press> window_keys_for_text(const char* utf8)
{
    std::vector<key_press> keys;
    if (utf8 == nullptr)
        return keys;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p != 0; ++p) {
        // Continuation bytes belong to the character whose lead byte came before.
        if ((*p & 0xC0) == 0x80)
            continue;
        const bool printable = *p >= 0x20 && *p < 0x7F;
        keys.push_back(key_press{printable ? *p : uint8_t{0}, false});
    }
    return keys;
}
