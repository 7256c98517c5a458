/*
 * Works out which picture files a list of operands stands for. Each operand is tried as a folder
 * first, whose entries are filtered by name and type and sorted by natural_less; a lone name with
 * a '%' goes to the pattern code, and other names pass through unchecked. The result keeps the
 * order of the operands, with a folder's pictures standing in its place.
 */
#include "avi_writer/picture_folder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "avi_writer/picture_files.h"

namespace avi_writer {

namespace {

namespace fs = std::filesystem;

// Plain comparisons take any char, negative ones included, and do not depend on the locale, unlike
// std::isdigit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool is_picture_name(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), lower);
    return extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "ppm";
}

}  // namespace

// Walks both names together, a whole run of digits or a single byte at a time, until something
// differs.
bool natural_less(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            size_t a_start = i, b_start = j;
            while (a_start < a.size() && a[a_start] == '0')
                ++a_start;
            while (b_start < b.size() && b[b_start] == '0')
                ++b_start;
            size_t a_end = a_start, b_end = b_start;
            while (a_end < a.size() && is_digit(a[a_end]))
                ++a_end;
            while (b_end < b.size() && is_digit(b[b_end]))
                ++b_end;
            // Without their leading zeros, the longer run is the larger number.
            if (a_end - a_start != b_end - b_start)
                return a_end - a_start < b_end - b_start;
            // Runs of equal length compare as text just as their numbers would, so no run is too
            // long to handle. A run of zeros alone is empty here, which makes "0" and "00" equal.
            const int order = a.compare(a_start, a_end - a_start, b, b_start, b_end - b_start);
            if (order != 0)
                return order < 0;
            i = a_end;
            j = b_end;
        } else {
            // Where char is signed, bytes above 127 would otherwise sort before the ASCII ones.
            if (a[i] != b[j])
                return uint8_t(a[i]) < uint8_t(b[j]);
            ++i;
            ++j;
        }
    }
    if (i < a.size() || j < b.size())
        return j < b.size();
    // Decides between names equal but for leading zeros, so the sorted order does not hang on the
    // order in which the folder lists them.
    return a < b;
}

std::vector<std::string> pictures_in_folder(const std::string& folder)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    std::vector<std::string> names;
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        // Kept apart from `error`, so an entry whose type cannot be found out is passed over
        // without ending the loop.
        std::error_code status_error;
        if (!is_picture_name(name) || !entries->is_regular_file(status_error))
            continue;
        if (names.size() == max_pattern_pictures)
            throw std::invalid_argument("'" + folder + "' holds more than " +
                                        std::to_string(max_pattern_pictures) + " pictures");
        names.push_back(name);
    }
    // A failure part way through also ends the loop; the names found so far are dropped rather
    // than returned as if complete.
    if (error)
        throw std::invalid_argument("'" + folder +
                                    "': the folder cannot be read: " + error.message());
    if (names.empty())
        throw std::invalid_argument("'" + folder +
                                    "': a folder without pictures (*.png, *.jpg, *.jpeg, *.ppm)");
    std::sort(names.begin(), names.end(), natural_less);
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names)
        paths.push_back((fs::path(folder) / name).string());
    return paths;
}

std::vector<std::string> expand_picture_operands(const std::vector<std::string>& operands)
{
    std::vector<std::string> paths;
    for (const std::string& operand : operands) {
        // Not looked at: a name that cannot be examined counts as no folder and goes on to the
        // branches below.
        std::error_code error;
        if (fs::is_directory(operand, error)) {
            std::vector<std::string> inside = pictures_in_folder(operand);
            paths.insert(paths.end(), inside.begin(), inside.end());
        } else if (operands.size() == 1 && operand.find('%') != std::string::npos) {
            return expand_picture_pattern(operand);
        } else {
            paths.push_back(operand);
        }
    }
    return paths;
}

}  // namespace avi_writer
