#include <gtest/gtest.h>

#include "host/window/window_keys.h"

namespace {

using kind = window_key_action::kind;

struct key_case {
    const char* name;
    SDL_Keycode code;
    Uint16 modifiers;
    kind what;
    uint8_t ascii = 0;
    bool ctrl_break = false;
};

class window_key_cases : public testing::TestWithParam<key_case> {};

TEST_P(window_key_cases, are_what_a_pc_keyboard_reports)
{
    const key_case& c = GetParam();
    const window_key_action action = window_key_for(c.code, c.modifiers);
    ASSERT_EQ(action.what, c.what);
    if (c.what == kind::key) {
        EXPECT_EQ(action.key.ascii, c.ascii);
        EXPECT_EQ(action.key.ctrl_break, c.ctrl_break);
    }
}

INSTANTIATE_TEST_SUITE_P(
    keys, window_key_cases,
    testing::Values(key_case{"enter", SDLK_RETURN, KMOD_NONE, kind::key, 0x0D},
                    key_case{"keypad_enter", SDLK_KP_ENTER, KMOD_NUM, kind::key, 0x0D},
                    key_case{"backspace", SDLK_BACKSPACE, KMOD_NONE, kind::key, 0x08},
                    key_case{"tab", SDLK_TAB, KMOD_NONE, kind::key, 0x09},
                    key_case{"back_tab", SDLK_TAB, KMOD_LSHIFT, kind::key, 0x00},
                    key_case{"escape", SDLK_ESCAPE, KMOD_NONE, kind::key, 0x1B},
                    key_case{"ctrl_c", SDLK_c, KMOD_LCTRL, kind::key, 0x03},
                    key_case{"ctrl_z", SDLK_z, KMOD_RCTRL, kind::key, 0x1A},
                    key_case{"pause", SDLK_PAUSE, KMOD_NONE, kind::key, 0x00, true},
                    key_case{"ctrl_pause", SDLK_PAUSE, KMOD_LCTRL, kind::key, 0x00, true},
                    key_case{"f1", SDLK_F1, KMOD_NONE, kind::key, 0x00},
                    key_case{"up", SDLK_UP, KMOD_NONE, kind::key, 0x00},
                    key_case{"delete", SDLK_DELETE, KMOD_NONE, kind::key, 0x00},
                    key_case{"alt_x", SDLK_x, KMOD_LALT, kind::key, 0x00},
                    key_case{"keypad_home", SDLK_KP_7, KMOD_NONE, kind::key, 0x00},
                    key_case{"letter", SDLK_a, KMOD_NONE, kind::from_text},
                    key_case{"shifted_digit", SDLK_1, KMOD_LSHIFT, kind::from_text},
                    key_case{"alt_gr_q", SDLK_q, KMOD_RALT | KMOD_LCTRL, kind::from_text},
                    key_case{"keypad_digit", SDLK_KP_7, KMOD_NUM, kind::from_text},
                    key_case{"keypad_plus", SDLK_KP_PLUS, KMOD_NONE, kind::from_text},
                    key_case{"space", SDLK_SPACE, KMOD_NONE, kind::from_text},
                    key_case{"shift", SDLK_LSHIFT, KMOD_LSHIFT, kind::nothing},
                    key_case{"caps_lock", SDLK_CAPSLOCK, KMOD_NONE, kind::nothing},
                    key_case{"f11", SDLK_F11, KMOD_NONE, kind::toggle_fullscreen},
                    key_case{"alt_enter", SDLK_RETURN, KMOD_LALT, kind::toggle_fullscreen}),
    [](const testing::TestParamInfo<key_case>& info) { return std::string(info.param.name); });

TEST(window_text, is_one_key_a_character)
{
    const std::vector<key_press> keys = window_keys_for_text("a\xC3\xA9~ ");
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].ascii, 'a');
    EXPECT_EQ(keys[1].ascii, 0) << "a character outside ASCII has no code";
    EXPECT_EQ(keys[2].ascii, '~');
    EXPECT_EQ(keys[3].ascii, ' ');
    EXPECT_TRUE(window_keys_for_text("").empty());
    EXPECT_TRUE(window_keys_for_text(nullptr).empty());
}

}  // namespace
