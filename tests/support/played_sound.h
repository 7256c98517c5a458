// A movie's sound track and where it lies in what a card or a device played.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "riff_test_reader.h"
#include "test_files.h"

namespace played_sound {

constexpr uint8_t silence = 0x80;

inline void collect_sound(const riff_test::parsed_chunk& list, std::vector<uint8_t>& out)
{
    for (const riff_test::parsed_chunk& c : list.children) {
        if (c.is_list())
            collect_sound(c, out);
        else if (c.id.size() == 4 && c.id.compare(2, 2, "wb") == 0)
            out.insert(out.end(), c.body.begin(), c.body.end());
    }
}

// Every 'wb' byte of the movie, in file order.
inline std::vector<uint8_t> movie_sound(const std::filesystem::path& movie)
{
    std::vector<uint8_t> sound;
    collect_sound(riff_test::parse(read_bytes(movie)).root, sound);
    return sound;
}

// Where the sound starts in `played` when that is nothing but silence, `sound`, silence;
// npos otherwise. The sound may itself start with silence, so every start the leading
// silence allows is tried.
inline size_t sound_start(const std::vector<uint8_t>& played, const std::vector<uint8_t>& sound)
{
    for (size_t start = 0; start + sound.size() <= played.size(); ++start) {
        if (std::equal(sound.begin(), sound.end(), played.begin() + long(start)) &&
            std::all_of(played.begin() + long(start + sound.size()), played.end(),
                        [](uint8_t b) { return b == silence; }))
            return start;
        if (played[start] != silence)
            break;
    }
    return std::string::npos;
}

// Whether `played` is `sound` with nothing but silence put in before, after or between its
// bytes: every byte played once, in order, where a device left short for a moment (an
// underrun) plays silence in the meantime.
inline bool played_in_order(const std::vector<uint8_t>& played, const std::vector<uint8_t>& sound)
{
    const auto heard = [](const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> out;
        std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(out),
                     [](uint8_t b) { return b != silence; });
        return out;
    };
    return heard(played) == heard(sound);
}

// The first byte of the sound that is not where it belongs, for a failure message.
inline std::string first_difference(const std::vector<uint8_t>& played,
                                    const std::vector<uint8_t>& sound)
{
    size_t lead = 0;
    while (lead < played.size() && played[lead] == silence)
        ++lead;
    size_t sound_lead = 0;
    while (sound_lead < sound.size() && sound[sound_lead] == silence)
        ++sound_lead;
    const size_t start = lead >= sound_lead ? lead - sound_lead : 0;
    for (size_t i = 0; i < sound.size(); ++i)
        if (start + i >= played.size() || played[start + i] != sound[i])
            return "byte " + std::to_string(i) + " of " + std::to_string(sound.size()) + " differs";
    return "the sound is followed by more than silence";
}

}  // namespace played_sound
