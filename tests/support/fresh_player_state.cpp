// Every test of the program half starts from the player's state at program start: the
// player keeps its state in globals, and a test run in the same process as others would
// otherwise see what an earlier one left (a -gray or -dither flag, a card's settings).
#include <gtest/gtest.h>

#include "driver/program.h"

namespace {

class fresh_player_state : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { reset_player_state(); }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new fresh_player_state);
    return true;
}();

}  // namespace
