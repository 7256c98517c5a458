#include "host/terminal/terminal_view.h"

#include <chafa.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

#include "host/front_ends/front_end_tables.h"
#include "host/pictures/area_average.h"
#include "host/pictures/picture_layout.h"
#include "host/pictures/screen_picture.h"

extern char** environ;

namespace {

using steady = std::chrono::steady_clock;

// Character cells cannot show motion finer than this, and every picture costs a write
// of some kilobytes to the terminal.
constexpr auto frame_interval = std::chrono::milliseconds(1000 / 25);
// Turning a picture into cells and printing them costs some tenths of a microsecond a
// cell, which a slow machine or terminal makes more: pictures are spaced so that drawing takes at most a fifth of the
// time, and on the program's own thread, so it never has more than one core.
constexpr int time_share_divisor = 5;
// A terminal cell is about twice as tall as it is wide.
constexpr float cell_width_over_height = 0.5f;
constexpr int redraw_check_ms = 250;
constexpr gunichar upper_half_block = 0x2580;
// A picture of this many cells is tens of kilobytes of output, which the terminal parses
// for every picture; a larger terminal gets the picture at this size, centred.
constexpr int most_cells = 8000;

struct cells {
    int columns = 0;
    int rows = 0;
    bool operator==(const cells&) const = default;
};

cells terminal_cells(int fd)
{
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return {80, 24};
    return {size.ws_col, size.ws_row};
}

void write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        bytes.remove_prefix(static_cast<size_t>(put));
    }
}

ChafaCanvasMode best_canvas_mode(ChafaTermInfo* term)
{
    if (chafa_term_info_have_seq(term, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
        return CHAFA_CANVAS_MODE_TRUECOLOR;
    // The 16 colours at the bottom of the 256 are the user's own choice; the other 240
    // are fixed.
    if (chafa_term_info_have_seq(term, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
        return CHAFA_CANVAS_MODE_INDEXED_240;
    return CHAFA_CANVAS_MODE_INDEXED_16;
}

class terminal_view final : public front_end {
public:
    terminal_view(const front_end_host& host, int fd)
        : host_(host),
          fd_(fd),
          term_(chafa_term_db_detect(chafa_term_db_get_default(), environ)),
          mode_(best_canvas_mode(term_))
    {
    }
    ~terminal_view() override
    {
        shut_down();
        drop_canvas();
        chafa_term_info_unref(term_);
    }

    void mode_changed(uint8_t, uint8_t to) override
    {
        if (to == 0x13 && !active_) {
            host_.enter_alternate_screen(fd_);
            active_ = true;
            shown_.forget();
            next_frame_ = {};
        } else if (to != 0x13 && active_) {
            shut_down();
        }
    }

    void poll() override
    {
        if (!active_)
            return;
        const steady::time_point now = steady::now();
        if (now < next_frame_)
            return;
        draw_if_needed();
        const auto spent = steady::now() - now;
        next_frame_ = now + std::max<steady::duration>(frame_interval, time_share_divisor * spent);
    }

    void shut_down() override
    {
        if (!active_)
            return;
        active_ = false;
        host_.leave_alternate_screen();
    }

    // The picture is drawn once more on the normal screen, where it stays, and the text
    // follows it on a line of its own.
    void text_over_picture() override
    {
        if (!active_)
            return;
        shut_down();
        if (canvas_ == nullptr)
            fit_canvas(terminal_cells(fd_));
        write_all(fd_, picture_lines() + "\r\n");
    }

    void key_awaited(bool awaited) override
    {
        key_awaited_ = awaited;
        if (active_ && canvas_ != nullptr)
            write_all(fd_, status_line());
    }

    int refresh_interval_ms() const override { return active_ ? redraw_check_ms : -1; }
    void refresh() override
    {
        if (active_)
            draw_if_needed();
    }

private:
    void draw_if_needed();
    void paint_canvas();
    std::string picture_lines();
    std::string status_line() const;
    int picture_top() const { return (terminal_.rows - 1 - picture_.rows) / 2; }
    void fit_canvas(cells terminal);
    void drop_canvas()
    {
        if (canvas_ != nullptr)
            chafa_canvas_unref(canvas_);
        canvas_ = nullptr;
    }

    front_end_host host_;
    int fd_;
    ChafaTermInfo* term_;
    ChafaCanvasMode mode_;
    ChafaCanvas* canvas_ = nullptr;
    cells terminal_;
    cells picture_;
    bool active_ = false;
    bool key_awaited_ = false;
    int renewals_ = 0;
    shown_picture shown_;
    area_average halves_;
    std::vector<uint32_t> xrgb_ = std::vector<uint32_t>(screen_pixels);
    std::vector<uint32_t> half_colours_;
    std::string frame_;
    steady::time_point next_frame_{};
};

// The canvas is the largest 4:3 picture the terminal holds above its last row, which is
// kept for the line that says a key is awaited.
void terminal_view::fit_canvas(cells terminal)
{
    drop_canvas();
    terminal_ = terminal;
    gint width = terminal.columns, height = std::max(1, terminal.rows - 1);
    chafa_calc_canvas_geometry(shown_width, shown_height, &width, &height, cell_width_over_height,
                               TRUE, FALSE);
    if (width * height > most_cells) {
        const double shrink = std::sqrt(static_cast<double>(most_cells) / (width * height));
        width = static_cast<gint>(width * shrink);
        height = static_cast<gint>(height * shrink);
    }
    picture_ = {std::max(1, width), std::max(1, height)};

    // Each cell is an upper half block, its two colours the means of the screen under its
    // upper and lower halves: the picture chafa itself gives from a map of the two half
    // blocks (the two differ only in which colour is the foreground), for a small part of
    // its cost, which is a pass over 64 pixels a cell. chafa then prints the cells in the
    // terminal's colours.
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, picture_.columns, picture_.rows);
    chafa_canvas_config_set_canvas_mode(config, mode_);
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    // A canvas prints its cells only once it has drawn a picture.
    const uint8_t black[4] = {0, 0, 0, 255};
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, black, 1, 1, 4);
    for (int y = 0; y < picture_.rows; ++y)
        for (int x = 0; x < picture_.columns; ++x)
            chafa_canvas_set_char_at(canvas_, x, y, upper_half_block);
    halves_.set_size({picture_.columns, 2 * picture_.rows});
    half_colours_.resize(static_cast<size_t>(2 * picture_.columns * picture_.rows));
    shown_.forget();
}

void terminal_view::draw_if_needed()
{
    const cells terminal = terminal_cells(fd_);
    const int renewals = host_.screen_renewals();
    const bool resized = canvas_ == nullptr || !(terminal == terminal_) || renewals != renewals_;
    renewals_ = renewals;
    if (resized)
        fit_canvas(terminal);
    if (canvas_ == nullptr || !shown_.take_if_changed(host_.screen, host_dac(host_)))
        return;
    paint_canvas();
    GString* printed = chafa_canvas_print(canvas_, term_);

    frame_.clear();
    if (resized)
        frame_ += "\x1b[0m\x1b[2J";
    const int top = picture_top();
    const int left = (terminal.columns - picture_.columns) / 2;
    std::string_view rest(printed->str, printed->len);
    for (int row = 0; !rest.empty(); ++row) {
        const size_t end = rest.find('\n');
        frame_ += "\x1b[" + std::to_string(top + row + 1) + ";" + std::to_string(left + 1) + "H";
        frame_ += rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    frame_ += "\x1b[0m";
    g_string_free(printed, TRUE);
    if (resized && key_awaited_)
        frame_ += status_line();
    write_all(fd_, frame_);
}

void terminal_view::paint_canvas()
{
    screen_to_xrgb(host_.screen, widen_dac(host_dac(host_)), xrgb_.data());
    halves_.scale(xrgb_.data(), half_colours_.data());
    const int columns = picture_.columns;
    for (int y = 0; y < picture_.rows; ++y) {
        const uint32_t* upper = half_colours_.data() + 2 * y * columns;
        const uint32_t* lower = upper + columns;
        for (int x = 0; x < columns; ++x)
            chafa_canvas_set_colors_at(canvas_, x, y, static_cast<gint>(upper[x]),
                                       static_cast<gint>(lower[x]));
    }
}

// The row under the picture: "press a key" in the middle while a key is awaited, else
// blank.
std::string terminal_view::status_line() const
{
    const int row = picture_top() + picture_.rows + 1;
    if (row > terminal_.rows)
        return {};
    std::string line = "\x1b[0m\x1b[" + std::to_string(row) + ";1H\x1b[2K";
    if (key_awaited_) {
        const std::string_view text = "press a key";
        const int column = std::max(0, (terminal_.columns - static_cast<int>(text.size())) / 2);
        line += "\x1b[" + std::to_string(row) + ";" + std::to_string(column + 1) + "H";
        line += text;
    }
    return line;
}

// The screen as it stands, as rows of cells one under another from the cursor's line on,
// indented to the middle of the terminal.
std::string terminal_view::picture_lines()
{
    paint_canvas();
    GString* printed = chafa_canvas_print(canvas_, term_);
    const std::string indent(
        static_cast<size_t>(std::max(0, (terminal_.columns - picture_.columns) / 2)), ' ');
    std::string lines = "\r";
    std::string_view rest(printed->str, printed->len);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        lines += indent;
        lines += rest.substr(0, end);
        lines += "\x1b[0m";
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!rest.empty())
            lines += "\r\n";
    }
    g_string_free(printed, TRUE);
    return lines;
}

}  // namespace

std::unique_ptr<front_end> open_terminal_view(const front_end_host& host, int fd)
{
    chafa_set_n_threads(1);
    return std::make_unique<terminal_view>(host, fd);
}
