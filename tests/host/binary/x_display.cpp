/*
 * Starts a private Xvfb server, sends a window the message of its close button and reads a
 * window's pixels back. The constructor waits until the server has reported its display number,
 * and the resulting name is what the other two functions use to reach it. Closing goes through
 * Xlib directly, while screenshots go through ImageMagick's import and a PPM file in the caller's
 * folder.
 */
#include "x_display.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "test_files.h"

#include <X11/Xlib.h>

namespace {

// Xvfb writes the display number it took to this descriptor once it accepts clients.
constexpr double server_start_seconds = 15;

}  // namespace

// With -displayfd 1 Xvfb picks a free display and writes its number to standard output, which goes
// to a file here. The wait also ends when the server exits early; name_ then stays empty and
// ready() is false.
x_display::x_display()
{
    const std::filesystem::path number_file = scratch_folder("xvfb") / "display";
    server_ = std::make_unique<background_process>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::string>{}, number_file.string());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(server_start_seconds);
    while (std::chrono::steady_clock::now() < deadline && server_->running()) {
        const std::string text = read_text(number_file);
        // Only a complete line counts, since the file may be read while the number is still being
        // written. "12\n" becomes ":12".
        if (text.find('\n') != std::string::npos) {
            name_ = std::string(":").append(text, 0, text.find('\n'));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool press_close_button(const x_display& display, const std::string& window_id)
{
    Display* connection = XOpenDisplay(display.name().c_str());
    if (connection == nullptr)
        return false;
    // Base 0 accepts a decimal id as well as one written with 0x.
    const Window window = std::stoul(window_id, nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    // Format 32 means that the data is read as longs: the protocol's atom first, then the time.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window.
    XSendEvent(connection, window, False, NoEventMask, &event);
    // Waits until the server has processed the event, before the connection is closed.
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}

rgb_image screenshot(const x_display& display, const std::string& window_id,
                     const std::filesystem::path& scratch)
{
    const std::filesystem::path file = scratch / "shot.ppm";
    // An older shot must not be mistaken for the new one.
    std::filesystem::remove(file);
    const command_result taken =
        run_command({"import", "-window", window_id, "-depth", "8", "ppm:" + file.string()},
                    {{"DISPLAY", display.name()}});
    rgb_image image;
    if (taken.exit_code != 0)
        return image;
    // P6: the magic, width, height and largest value, each after white space, then one
    // byte of white space and the pixels.
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int largest = 0;
    in >> magic >> image.width >> image.height >> largest;
    // Exactly one byte is skipped: a pixel byte can have the value of white space, and skipping
    // more would shift the whole picture.
    in.get();
    if (magic != "P6" || largest != 255 || image.width <= 0 || image.height <= 0)
        return {};
    // Three bytes a pixel: 960 x 720 needs 2073600.
    image.rgb.resize(3 * static_cast<size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
    // A file that ends early gives an empty image rather than one partly filled with zeros.
    if (!in)
        return {};
    return image;
}
