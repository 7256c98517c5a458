/*
 * Checks how process_exit ends a program: the resulting code, the order of the shutdown steps and
 * what a nested exit does. Where the process really ends, the statements run in a death test's
 * child process, whose exit code and stderr are matched. Where an exit hook is set, the hook
 * throws, and the test goes on in its own process.
 */
#include "booted_machine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class process_exit_codes : public testing::TestWithParam<int> {};

TEST_P(process_exit_codes, end_the_process_with_the_code_and_flushed_output)
{
    const int code = GetParam();
    EXPECT_EXIT(
        {
            machine_boot(simulated_config());
            machine_on_shutdown([](int c) { std::fprintf(stderr, "shutdown %d;", c); });
            std::fputs("pending", stderr);
            process_exit(code);
        },
        testing::ExitedWithCode(code), "pendingshutdown " + std::to_string(code) + ";");
}

INSTANTIATE_TEST_SUITE_P(codes, process_exit_codes, testing::Values(0, 2, 5));

// Thrown by the exit hook to carry the code out of process_exit to the catch below.
struct exited {
    int code;
};

TEST(process_exit_hook, hands_control_back_after_the_shutdown)
{
    machine_boot(simulated_config());
    std::vector<std::string> steps;
    machine_on_shutdown([&steps](int code) { steps.push_back("first " + std::to_string(code)); });
    machine_on_shutdown([&steps](int code) { steps.push_back("second " + std::to_string(code)); });
    machine_set_exit_hook([](int code) { throw exited{code}; });
    int code = -1;
    try {
        process_exit(5);
    } catch (const exited& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 5);
    // Both steps got the code, in the order they were registered, before the hook threw.
    EXPECT_EQ(steps, (std::vector<std::string>{"first 5", "second 5"}));
}

TEST(process_exit_hook, a_shutdown_step_that_exits_does_not_run_the_shutdown_again)
{
    EXPECT_EXIT(
        {
            machine_boot(simulated_config());
            machine_on_shutdown([](int) {
                std::fputs("step;", stderr);
                // The nested call's 7 replaces the outer 0, and the anchored pattern fails if the
                // step prints twice.
                process_exit(7);
            });
            process_exit(0);
        },
        testing::ExitedWithCode(7), "^step;$");
}

}  // namespace
