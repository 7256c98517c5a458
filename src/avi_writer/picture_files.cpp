/*
 * Serves movie frames out of picture files and turns numbered name patterns into lists of such
 * files. Construction reads headers alone and settles size and palette; pixels come later, when
 * rgb_frame or indexed_frame goes through load, which holds on to one decoded picture. Colours
 * already mapped to the palette are remembered from frame to frame. These caches change inside
 * const calls, so calls on one object must not overlap.
 */
#include "avi_writer/picture_files.h"

#include <filesystem>
#include <stdexcept>

namespace avi_writer {

picture_files::picture_files(std::vector<std::string> paths) : paths_(std::move(paths))
{
    if (paths_.empty())
        throw std::invalid_argument("no pictures given");
    all_indexed_ = true;
    for (size_t n = 0; n < paths_.size(); ++n) {
        picture_header header = read_picture_header(paths_[n]);
        if (n == 0) {
            width_ = header.width;
            height_ = header.height;
            colours_ = header.colours;
        } else if (header.width != width_ || header.height != height_) {
            throw std::invalid_argument("'" + paths_[n] + "' is " + std::to_string(header.width) +
                                        " x " + std::to_string(header.height) + ", not " +
                                        std::to_string(width_) + " x " + std::to_string(height_) +
                                        " as '" + paths_[0] + "'");
        }
        // One file without a palette clears the flag for good, and the first file's palette then
        // gives way to the colour cube below.
        all_indexed_ = all_indexed_ && header.indexed;
    }
    if (!all_indexed_)
        colours_ = cube_palette();
}

// The reference points into the one-picture cache, so it holds only until another number is
// loaded.
const loaded_picture& picture_files::load(size_t n) const
{
    if (n >= paths_.size())
        throw std::out_of_range("no picture " + std::to_string(n));
    if (loaded_number_ != n) {
        // Cleared before reading: if the size check below throws, loaded_ already holds the
        // refused picture, and the old number would wrongly vouch for it.
        loaded_number_ = SIZE_MAX;
        loaded_ = read_picture(paths_[n]);
        // The file may have changed since its header was read.
        if (loaded_.colours.width != width_ || loaded_.colours.height != height_)
            throw std::invalid_argument("'" + paths_[n] + "' is no longer " +
                                        std::to_string(width_) + " x " + std::to_string(height_));
        loaded_number_ = n;
    }
    return loaded_;
}

rgb_picture picture_files::rgb_frame(size_t n) const { return load(n).colours; }

indexed_picture picture_files::indexed_frame(size_t n) const
{
    const loaded_picture& picture = load(n);
    // Indices can pass straight through only when they refer to the movie's own palette. In a
    // mixed movie colours_ is the cube, so palette pictures are mapped by colour too.
    if (all_indexed_ && picture.indices && picture.header.colours == colours_)
        return *picture.indices;
    indexed_picture out(width_, height_);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const rgb c = picture.colours.pixels[i];
        const uint32_t key = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        // The palette search runs once for each distinct colour. Entries stay valid across frames
        // because colours_ does not change after construction. Red 255, green 128, blue 0 has the
        // key 0xFF8000.
        auto [at, added] = nearest_.try_emplace(key, 0);
        if (added)
            at->second = nearest_index(colours_, c);
        out.pixels[i] = at->second;
    }
    return out;
}

namespace {

struct pattern_parts {
    std::string before, after;
    unsigned width = 0;
    bool zero_padded = false;
};

// Expects each '%' to begin a "%%" pair, which parse_pattern has checked by then: "50%%" gives
// "50%".
std::string unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%')
            ++i;  // "%%"
    }
    return out;
}

pattern_parts parse_pattern(const std::string& pattern)
{
    pattern_parts parts;
    bool found = false;
    size_t literal_start = 0;
    auto malformed = [&] {
        return std::invalid_argument(
            "the picture pattern '" + pattern +
            "' needs exactly one %d conversion (%d, %4d or %04d; %% for a '%')");
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        if (found)
            throw malformed();
        size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '0') {
            parts.zero_padded = true;
            ++j;
        }
        // The limit of 100 ends the loop after at most three significant digits, long before the
        // width could overflow; the test below then refuses it.
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && parts.width < 100)
            parts.width = parts.width * 10 + unsigned(pattern[j++] - '0');
        if (j >= pattern.size() || pattern[j] != 'd' || parts.width > 20)
            throw malformed();
        parts.before = unescaped(pattern.substr(literal_start, i - literal_start));
        literal_start = j + 1;
        // Resumes after the 'd', so that the rest is still searched for a second conversion or a
        // stray '%'.
        i = j;
        found = true;
    }
    if (!found)
        throw malformed();
    parts.after = unescaped(pattern.substr(literal_start));
    return parts;
}

// Pads but never cuts: with "frame-%04d.png", 7 gives frame-0007.png and 12345 gives
// frame-12345.png.
std::string name_for(const pattern_parts& parts, size_t number)
{
    std::string digits = std::to_string(number);
    if (digits.size() < parts.width)
        digits.insert(0, parts.width - digits.size(), parts.zero_padded ? '0' : ' ');
    return parts.before + digits + parts.after;
}

}  // namespace

std::vector<std::string> expand_picture_pattern(const std::string& pattern)
{
    const pattern_parts parts = parse_pattern(pattern);
    // Numbering conventionally starts at 0 or 1; a few more are tried.
    constexpr size_t first_tried = 0, last_tried = 4;
    std::vector<std::string> paths;
    size_t start = first_tried;
    while (start <= last_tried && !std::filesystem::exists(name_for(parts, start)))
        ++start;
    if (start > last_tried)
        throw std::invalid_argument("no picture matches '" + pattern + "' (" +
                                    name_for(parts, first_tried) + " to " +
                                    name_for(parts, last_tried) + " do not exist)");
    // The first gap ends the list: with files 1, 2 and 4 only 1 and 2 are taken.
    for (size_t n = start;
         paths.size() < max_pattern_pictures && std::filesystem::exists(name_for(parts, n)); ++n)
        paths.push_back(name_for(parts, n));
    return paths;
}

}  // namespace avi_writer
