#include "host/window/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "host/front_ends/front_end_tables.h"
#include "host/pictures/picture_layout.h"
#include "host/pictures/picture_scaler.h"
#include "host/pictures/screen_picture.h"
#include "host/window/sdl_start.h"
#include "host/window/window_keys.h"

namespace {

using steady = std::chrono::steady_clock;

// Mode 13h refreshes at 70 Hz: a picture never changes faster than that on a VGA.
constexpr auto frame_interval = std::chrono::microseconds(1'000'000 / 70);
// Keys typed faster than the program takes them; a PC's keyboard buffer holds 15 and
// beeps at the rest, this drops them.
constexpr size_t most_keys_held = 64;
// How often a key wait looks for the window's events.
constexpr long long event_poll_ms = 5;

class sdl_window final : public front_end {
public:
    sdl_window(const front_end_host& host, window_settings settings)
        : host_(host), settings_(std::move(settings))
    {
    }
    ~sdl_window() override
    {
        close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void mode_changed(uint8_t, uint8_t to) override
    {
        if (to == 0x13)
            open();
        else
            close();
    }

    void poll() override
    {
        if (window_ == nullptr)
            return;
        const steady::time_point now = steady::now();
        if (now < next_frame_)
            return;
        next_frame_ = now + frame_interval;
        handle_pending();
        present_if_needed();
    }

    void shut_down() override { close(); }

    void key_awaited(bool awaited) override
    {
        key_awaited_ = awaited;
        if (window_ != nullptr)
            SDL_SetWindowTitle(window_, title().c_str());
    }

    bool has_keys() const override { return window_ != nullptr || !keys_.empty(); }

    std::optional<key_press> next_key() override
    {
        if (keys_.empty())
            return std::nullopt;
        const key_press key = keys_.front();
        keys_.pop_front();
        return key;
    }

    // Polled in short sleeps rather than with SDL_WaitEventTimeout: on X11 a wait has SDL
    // wake itself by an event sent to the window over a second connection, and when the
    // close button ends the program, the window can be destroyed before the server takes
    // that event, whose BadWindow error then ends the process at exit.
    void wait_events(int timeout_ms) override
    {
        if (window_ == nullptr)
            return;
        const steady::time_point deadline = steady::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (handle_pending())
                break;
            const steady::time_point now = steady::now();
            if (now >= deadline)
                break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            SDL_Delay(static_cast<Uint32>(std::min<long long>(left, event_poll_ms)));
        }
        present_if_needed();
    }

private:
    std::string title() const
    {
        return key_awaited_ ? settings_.title + " - press a key" : settings_.title;
    }
    void open();
    void close();
    // True when there was an event.
    bool handle_pending()
    {
        bool any = false;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            handle(event);
            any = true;
        }
        return any;
    }
    void handle(const SDL_Event& event);
    void handle_key(const SDL_Keysym& key);
    void push_key(key_press key)
    {
        if (keys_.size() < most_keys_held)
            keys_.push_back(key);
    }
    void toggle_fullscreen();
    void present_if_needed();
    void draw_picture(SDL_Surface* surface);

    front_end_host host_;
    window_settings settings_;
    SDL_Window* window_ = nullptr;
    // The window's own pixels are drawn straight; their size is known from the last draw.
    pixel_size surface_size_;
    pixel_rect picture_rect_;
    picture_scaler scaler_;
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(screen_pixels);
    // For a window whose pixels are not 32 bits: the scaled picture, converted from here.
    std::vector<uint32_t> scaled_;
    shown_picture shown_;
    bool needs_update_ = false;
    steady::time_point next_frame_{};
    std::deque<key_press> keys_;
    // The text event SDL sends after a key that has given its code already.
    bool drop_text_ = false;
    bool failure_reported_ = false;
    bool key_awaited_ = false;
    // The window's place and size before it last covered the screen.
    SDL_Rect windowed_{};
};

// The whole of the first display, where a full-screen window goes.
bool screen_bounds(SDL_Rect* bounds)
{
    return SDL_GetDisplayBounds(0, bounds) == 0 && bounds->w > 0 && bounds->h > 0;
}

void sdl_window::open()
{
    if (window_ != nullptr)
        return;
    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0)
        desktop = {};
    const int scale =
        settings_.scale.value_or(default_window_scale({desktop.w, desktop.h}, max_scale));
    const pixel_size size = window_size_for_scale(scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = size.width,
        height = size.height;
    SDL_Rect screen{};
    if (settings_.fullscreen && screen_bounds(&screen)) {
        // Made the screen's size where it is: without a window manager nobody else makes
        // a full-screen window cover the screen, and a smaller or larger one would show
        // the picture cut.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        x = screen.x;
        y = screen.y;
        width = screen.w;
        height = screen.h;
        windowed_ = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height};
    } else if (settings_.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(title().c_str(), x, y, width, height, flags);
    if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
        if (!failure_reported_)
            std::fprintf(stderr, "trelumo: cannot open the window (%s); showing no picture\n",
                         SDL_GetError());
        failure_reported_ = true;
        close();
        return;
    }
    SDL_SetWindowMinimumSize(window_, shown_width, shown_height);
    SDL_ShowCursor(settings_.fullscreen ? SDL_DISABLE : SDL_ENABLE);
    SDL_StartTextInput();
    surface_size_ = {};
    shown_.forget();
    next_frame_ = {};
    present_if_needed();
}

void sdl_window::close()
{
    if (window_ != nullptr) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
}

void sdl_window::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        // The close button: Ctrl-Break while the movie plays; at a key wait the keyboard
        // hands it over as a key like any other.
        push_key(key_press{0, true});
        break;
    case SDL_KEYDOWN:
        handle_key(event.key.keysym);
        break;
    case SDL_TEXTINPUT:
        if (drop_text_) {
            drop_text_ = false;
            break;
        }
        for (const key_press& key : window_keys_for_text(event.text.text))
            push_key(key);
        break;
    case SDL_WINDOWEVENT:
        // Uncovered, resized or back from an icon: the window's pixels are shown again.
        // After a change of size SDL may hand out a new surface of the size it already
        // reported (a full-screen switch no window manager answers): drawn anew in any case.
        needs_update_ = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED)
            surface_size_ = {};
        break;
    default:
        break;
    }
}

void sdl_window::handle_key(const SDL_Keysym& key)
{
    const window_key_action action = window_key_for(key.sym, key.mod);
    drop_text_ = false;
    switch (action.what) {
    case window_key_action::kind::nothing:
    case window_key_action::kind::from_text:
        break;
    case window_key_action::kind::key:
        push_key(action.key);
        drop_text_ = true;
        break;
    case window_key_action::kind::toggle_fullscreen:
        toggle_fullscreen();
        drop_text_ = true;
        break;
    }
}

void sdl_window::toggle_fullscreen()
{
    if (window_ == nullptr)
        return;
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_Rect screen{};
    if (!fullscreen && screen_bounds(&screen)) {
        // Covering the screen itself first, as above; the window's place and size are
        // kept for the way back.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
    }
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (fullscreen && windowed_.w > 0) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    needs_update_ = true;
}

void sdl_window::present_if_needed()
{
    if (window_ == nullptr)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr)
        return;
    if (surface->w != surface_size_.width || surface->h != surface_size_.height) {
        surface_size_ = {surface->w, surface->h};
        picture_rect_ = letterbox(surface_size_);
        scaler_.set_size({picture_rect_.width, picture_rect_.height});
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        shown_.forget();
    }
    if (shown_.take_if_changed(host_.screen, host_dac(host_))) {
        draw_picture(surface);
        needs_update_ = true;
    }
    if (needs_update_)
        SDL_UpdateWindowSurface(window_);
    needs_update_ = false;
}

void sdl_window::draw_picture(SDL_Surface* surface)
{
    const SDL_PixelFormat* format = surface->format;
    const bool direct = format->BytesPerPixel == 4;
    // In the window's own pixel format when it has 32-bit pixels, so the scaler writes them
    // where they go; the scaler blends each 8-bit channel alike, whatever their order.
    const xrgb_palette dac = widen_dac(host_dac(host_));
    xrgb_palette palette = dac;
    if (direct)
        for (uint32_t& colour : palette)
            colour = SDL_MapRGB(format, static_cast<Uint8>(colour >> 16),
                                static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour));
    screen_to_xrgb(host_.screen, palette, pixels_.data());

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    const int bytes_per_pixel = format->BytesPerPixel;
    uint8_t* place = static_cast<uint8_t*>(surface->pixels) + picture_rect_.y * surface->pitch +
                     picture_rect_.x * bytes_per_pixel;
    if (direct) {
        scaler_.scale(pixels_.data(), place, surface->pitch);
    } else {
        const pixel_size size = scaler_.size();
        scaled_.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
        scaler_.scale(pixels_.data(), reinterpret_cast<uint8_t*>(scaled_.data()), size.width * 4);
        SDL_ConvertPixels(size.width, size.height, SDL_PIXELFORMAT_RGB888, scaled_.data(),
                          size.width * 4, format->format, place, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
}

}  // namespace

std::unique_ptr<front_end> open_window(const front_end_host& host, const window_settings& settings,
                                       std::string* reason)
{
    if (!sdl_start(SDL_INIT_VIDEO, reason))
        return nullptr;
    // On X11 the window's pixels go to the server as they are (shared memory), not through
    // an OpenGL texture, which without a graphics card is drawn by a software rasteriser at
    // many times the cost. Other drivers have no such path and keep SDL's own choice.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (settings.needs_display && driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        *reason = std::string("no display: SDL's video driver is '") + driver + "'";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return std::make_unique<sdl_window>(host, settings);
}
