#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avi/movie_state.h"
#include "driver/options.h"
#include "machine_fixture.h"

namespace {

struct drive_case {
    const char* path;
    std::optional<char> cdrom_drive;
    uint16_t expected;
};

TEST(cdrom_check, drive_of_the_path_or_the_current_drive)
{
    // The current drive is C:.
    const drive_case cases[] = {
        {"d:movie.avi", 'D', 1},
        {"D:\\MOVIES\\A.AVI", 'D', 1},
        {"d:movie.avi", 'C', 0},
        {"movie.avi", 'C', 1},
        {"movie.avi", 'D', 0},
        {"d:movie.avi", std::nullopt, 0},
        {"movie.avi", std::nullopt, 0},
        {"", 'C', 1},
        {"1:x", 'D', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.cdrom_drive.value_or('-'));
        boot_simulated("", c.cdrom_drive);
        movie_state.cdrom_mode = 7;
        detect_cdrom(c.path);
        EXPECT_EQ(movie_state.cdrom_mode, c.expected);
    }
}

struct option_case {
    std::vector<std::string> arguments;
    uint16_t cdrom_before;
    uint16_t movie_state_record::*field;
    uint16_t expected;
};

TEST(options, later_options_win_and_capitals_match)
{
    const option_case cases[] = {
        {{"-cdrom", "-disk"}, 0, &movie_state_record::cdrom_mode, 0},
        {{"-disk", "-CDROM"}, 0, &movie_state_record::cdrom_mode, 1},
        {{"-disk"}, 1, &movie_state_record::cdrom_mode, 0},
        {{"-gray"}, 1, &movie_state_record::cdrom_mode, 1},
        {{"-Info"}, 0, &movie_state_record::no_sound, 1},
        {{"-info"}, 0, &movie_state_record::info_only, 1},
        {{"-FAST"}, 0, &movie_state_record::no_sound, 1},
        {{"-fast"}, 0, &movie_state_record::fast_mode, 1},
        {{"-shell"}, 0, &movie_state_record::shell_mode, 1},
        {{"-dither", "-gray"}, 0, &movie_state_record::dither_mode, 1},
        {{"-nochk", "-bogus"}, 0, &movie_state_record::lenient_options, 1},
    };
    for (const auto& c : cases) {
        boot_simulated();
        movie_state = movie_state_record{};
        movie_state.cdrom_mode = c.cdrom_before;
        std::vector<std::string> texts = {"trelumo", "movie.avi"};
        texts.insert(texts.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back(text.data());
        parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(movie_state.*c.field, c.expected) << c.arguments[0];
        // Options are lower-cased in place.
        for (size_t i = 2; i < texts.size(); ++i)
            for (char ch : texts[i])
                EXPECT_FALSE(ch >= 'A' && ch <= 'Z') << texts[i];
    }
}

}  // namespace
