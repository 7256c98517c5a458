#include <gtest/gtest.h>

#include "host/main/program_environment.h"

namespace {

using environment = std::vector<std::pair<std::string, std::string>>;

TEST(program_environment, blaster_from_the_host_else_from_the_card_else_none)
{
    const card_settings card{0x240, 7, 3};
    EXPECT_EQ(program_environment(card, "A260 I9 D0"), (environment{{"BLASTER", "A260 I9 D0"}}));
    EXPECT_EQ(program_environment(std::nullopt, "A260"), (environment{{"BLASTER", "A260"}}));
    EXPECT_EQ(program_environment(card, ""), (environment{{"BLASTER", ""}})) << "set but empty";
    EXPECT_EQ(program_environment(card, nullptr), (environment{{"BLASTER", "A240 I7 D3 T4"}}));
    EXPECT_EQ(program_environment(card_settings{}, nullptr),
              (environment{{"BLASTER", "A220 I5 D1 T4"}}));
    EXPECT_EQ(program_environment(std::nullopt, nullptr), environment{});
}

}  // namespace
