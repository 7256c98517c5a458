#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/front_ends/front_end_modules.h"
#include "host/main/host_keys.h"
#include "host/window/sdl_window.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace {

// The window on SDL's dummy video driver: a real window as far as the front end can tell,
// with pixels in memory and events only from the test.
class dummy_window : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        machine_boot(machine_config{});
        window_settings settings;
        settings.scale = 2;
        settings.title = "TRELUMO - test.avi";
        std::string reason;
        screen_ = open_window(machine_front_end_host(), settings, &reason);
        ASSERT_NE(screen_, nullptr) << reason;
        machine_add_observer(screen_.get());
        machine_set_key_source(
            std::make_unique<host_key_source>(screen_.get(), terminal_key_reader(-1, false)));
    }
    void TearDown() override
    {
        if (screen_)
            screen_->shut_down();
        machine_boot(machine_config{});
    }

    static SDL_Window* the_window()
    {
        for (Uint32 id = 1; id < 16; ++id)
            if (SDL_Window* window = SDL_GetWindowFromID(id))
                return window;
        return nullptr;
    }

    // The window takes its events and shows the screen at most 70 times a second, at poll
    // points; a key test after a pause is one that it takes.
    static int key_test_after_a_frame()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return key_waiting();
    }

    static void push_key(SDL_Keycode code, Uint16 modifiers, const char* text = nullptr)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
        if (text != nullptr) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
            SDL_PushEvent(&typed);
        }
    }

    static void push_close()
    {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<front_end> screen_;
};

TEST_F(dummy_window, opens_in_mode_13h_at_its_scale_and_closes_in_text_mode)
{
    EXPECT_EQ(the_window(), nullptr);
    set_video_mode(0x13);
    SDL_Window* window = the_window();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "TRELUMO - test.avi");
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    set_video_mode(0x03);
    EXPECT_EQ(the_window(), nullptr);
    EXPECT_FALSE(screen_->has_keys());
}

TEST_F(dummy_window, says_in_its_title_while_a_key_is_awaited)
{
    set_video_mode(0x13);
    screen_->key_awaited(true);
    EXPECT_STREQ(SDL_GetWindowTitle(the_window()), "TRELUMO - test.avi - press a key");
    screen_->key_awaited(false);
    EXPECT_STREQ(SDL_GetWindowTitle(the_window()), "TRELUMO - test.avi");
}

TEST_F(dummy_window, shows_video_memory_through_the_dac)
{
    set_video_mode(0x13);
    const uint8_t colour[3] = {63, 16, 1};
    load_dac_block(5, 1, colour);
    screen_memory[0] = 5;
    screen_memory[320 * 200 - 1] = 5;
    key_test_after_a_frame();
    SDL_Surface* surface = SDL_GetWindowSurface(the_window());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    const auto pixel = [surface](int x, int y) {
        return *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(surface->pixels) +
                                                y * surface->pitch + x * 4);
    };
    const Uint32 widened = SDL_MapRGB(surface->format, 0xFF, 0x41, 0x04);
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    // A screen pixel is 2 x 2.4 window pixels at scale 2.
    EXPECT_EQ(pixel(0, 0), widened);
    EXPECT_EQ(pixel(1, 1), widened);
    EXPECT_EQ(pixel(3, 1), black);
    EXPECT_EQ(pixel(639, 479), widened);
    EXPECT_EQ(pixel(637, 479), black);
}

TEST_F(dummy_window, letter_boxes_the_picture_in_a_resized_window)
{
    set_video_mode(0x13);
    const uint8_t white[3] = {63, 63, 63};
    load_dac_block(1, 1, white);
    std::fill(screen_memory, screen_memory + 320 * 200, uint8_t{1});
    SDL_SetWindowSize(the_window(), 1000, 500);
    key_test_after_a_frame();
    SDL_Surface* surface = SDL_GetWindowSurface(the_window());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 1000);
    const auto pixel = [surface](int x, int y) {
        return *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(surface->pixels) +
                                                y * surface->pitch + x * 4);
    };
    // 4:3 in 1000 x 500 is 667 x 500, from column 166 on.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const Uint32 shown = SDL_MapRGB(surface->format, 255, 255, 255);
    EXPECT_EQ(pixel(165, 250), black);
    EXPECT_EQ(pixel(166, 250), shown);
    EXPECT_EQ(pixel(832, 0), shown);
    EXPECT_EQ(pixel(833, 499), black);
}

TEST_F(dummy_window, takes_f11_and_alt_enter_as_full_screen_and_back)
{
    set_video_mode(0x13);
    push_key(SDLK_F11, KMOD_NONE);
    key_test_after_a_frame();
    EXPECT_TRUE(SDL_GetWindowFlags(the_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    push_key(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(key_test_after_a_frame(), 0) << "Alt+Enter is no key for the program";
    EXPECT_FALSE(SDL_GetWindowFlags(the_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(dummy_window, gives_the_program_the_keys_a_pc_would)
{
    set_video_mode(0x13);
    push_key(SDLK_a, KMOD_NONE, "a");
    push_key(SDLK_c, KMOD_LCTRL);
    push_key(SDLK_F1, KMOD_NONE);
    push_key(SDLK_x, KMOD_LALT, "x");
    push_key(SDLK_LSHIFT, KMOD_LSHIFT);
    push_key(SDLK_1, KMOD_LSHIFT, "!");
    push_key(SDLK_RETURN, KMOD_NONE);
    EXPECT_EQ(wait_key_code() & 0xFF, 'a');
    EXPECT_EQ(wait_key_code() & 0xFF, 0x03);
    EXPECT_EQ(wait_key_code() & 0xFF, 0x00);
    EXPECT_EQ(wait_key_code() & 0xFF, 0x00) << "Alt+X, its text not a second key";
    EXPECT_EQ(wait_key_code() & 0xFF, '!');
    EXPECT_EQ(wait_key_code() & 0xFF, 0x0D);
}

int breaks_seen = 0;
int count_break()
{
    ++breaks_seen;
    return 1;
}

TEST_F(dummy_window, close_button_is_ctrl_break_while_playing_and_a_key_at_a_wait)
{
    hook_break(count_break);
    set_video_mode(0x13);
    push_close();
    EXPECT_EQ(key_test_after_a_frame(), 0);
    EXPECT_EQ(breaks_seen, 1);
    push_close();
    EXPECT_EQ(wait_key_code() & 0xFF, 0x00);
    EXPECT_EQ(breaks_seen, 1);
}

}  // namespace
