// A folder of pictures as the frames of a movie: which of its files are taken, in what
// order, and what a command line's picture operands stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "avi_writer/picture_files.h"
#include "avi_writer/picture_folder.h"
#include "test_files.h"

namespace mm = avi_writer;
namespace fs = std::filesystem;

namespace {

TEST(picture_names, sort_in_natural_order)
{
    // Each case: a before b.
    struct order_case {
        const char* a;
        const char* b;
    };
    for (const order_case& c : {
             order_case{"frame2.png", "frame10.png"},
             order_case{"frame9.png", "frame10.png"},
             order_case{"frame10.png", "frame100.png"},
             order_case{"frame02.png", "frame2.png"},  // equal numbers: byte order
             order_case{"frame2.png", "frame003.png"},
             order_case{"frame1.png", "frame1a.png"},
             order_case{"frame.png", "frame1.png"},   // '.' before '1'
             order_case{"Frame9.png", "frame1.png"},  // upper case before lower
             order_case{"a9b10", "a9b11"},
             order_case{"a9b10", "a10b9"},
             order_case{"18446744073709551616", "18446744073709551617"},  // past 64 bits
             order_case{"x", "xy"},
         }) {
        EXPECT_TRUE(mm::natural_less(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(mm::natural_less(c.b, c.a)) << c.b << " < " << c.a;
    }
    EXPECT_FALSE(mm::natural_less("frame2.png", "frame2.png"));
}

TEST(picture_folder, takes_its_picture_files_in_natural_order)
{
    const fs::path dir = scratch_folder("picture-folder");
    std::vector<std::string> names = {"frame10.jpg", "frame2.PNG",  "frame1.ppm",
                                      "frame9.jpeg", "frame11.JPG", "frame3.png"};
    // Made in a shuffled order, so that no order of the folder's own can pass for the right one.
    std::vector<std::string> made = names;
    std::shuffle(made.begin(), made.end(), std::mt19937(7));
    for (const std::string& name : made)
        write_bytes(dir / name, {});
    for (const char* other : {"notes.txt", ".frame0.png", "._frame4.png", "frame5"})
        write_bytes(dir / other, {});
    fs::create_directory(dir / "frame6.png");
    fs::create_symlink(dir / "frame3.png", dir / "frame7.png");

    const std::string base = dir.string();
    const std::vector<std::string> expected = {
        base + "/frame1.ppm",  base + "/frame2.PNG",  base + "/frame3.png", base + "/frame7.png",
        base + "/frame9.jpeg", base + "/frame10.jpg", base + "/frame11.JPG"};
    EXPECT_EQ(mm::pictures_in_folder(base), expected);

    // Operands: a folder for its pictures, other names for themselves, a lone pattern for
    // its numbered files.
    const std::string single = (scratch_folder("picture-folder-single") / "single.png").string();
    write_bytes(single, {});
    std::vector<std::string> all = {single};
    all.insert(all.end(), expected.begin(), expected.end());
    all.push_back(single);
    EXPECT_EQ(mm::expand_picture_operands({single, base, single}), all);
    EXPECT_EQ(mm::expand_picture_operands({base + "/frame%d.png"}),
              (std::vector<std::string>{base + "/frame3.png"}));
}

TEST(picture_folder, refuses_a_folder_without_pictures_or_one_it_cannot_read)
{
    const fs::path dir = scratch_folder("picture-folder-bad");
    fs::create_directory(dir / "empty");
    write_bytes(dir / "empty" / "notes.txt", {});
    struct bad_case {
        std::string folder;
        const char* message;
    };
    for (const bad_case& c : {
             bad_case{(dir / "empty").string(),
                      "a folder without pictures (*.png, *.jpg, *.jpeg, *.ppm)"},
             bad_case{(dir / "missing").string(), "the folder cannot be read"},
         }) {
        try {
            mm::pictures_in_folder(c.folder);
            ADD_FAILURE() << c.folder << " was read";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.folder), std::string::npos) << e.what();
        }
    }
}

}  // namespace
