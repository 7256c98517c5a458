/*
 * Checks how scripted keys reach the program through the console calls. Two kinds of call treat
 * the script differently: a key test sees a key only once it is due, while a key wait takes the
 * next one at once whatever its due point. Breaks go to a hooked handler during a key test and
 * come back as plain keys from a key wait. Each test boots with its own script, as console calls
 * and time count from boot.
 */
#include "booted_machine.h"

namespace {

void boot_with_keys(const std::string& keys)
{
    const key_script_parse parsed = parse_key_script(keys);
    // A fatal failure leaves only this helper, before the boot; the calling test would still go
    // on.
    ASSERT_EQ(parsed.error, "");
    machine_config config = simulated_config();
    config.key_script = parsed.keys;
    machine_boot(config);
}

TEST(key_script_keys, a_key_test_sees_a_key_only_from_its_console_call_on)
{
    boot_with_keys("a@3,b");
    EXPECT_EQ(key_waiting(), 0);             // call 1
    EXPECT_EQ(key_waiting(), 0);             // call 2
    EXPECT_NE(key_waiting(), 0);             // call 3
    // The due point "@3" counts every console call, so waits and reads move it on as well as key
    // tests.
    EXPECT_EQ(wait_key_code() & 0xFF, 'a');  // call 4: from the buffer
    EXPECT_NE(key_waiting(), 0) << "b has no time of its own";
    EXPECT_EQ(console_read_key(), 'b');
    EXPECT_EQ(key_waiting(), 0) << "a used-up script offers nothing to a key test";
    EXPECT_EQ(machine_console_calls(), 7u);
}

TEST(key_script_keys, a_key_test_sees_a_key_only_from_its_time_on)
{
    boot_with_keys("q@25ms");
    // The key test costs no time, so the clock moves by the waits alone: tests at 0-24 ms see
    // nothing and the one after the loop, at 25 ms, finds the key.
    for (int ms = 0; ms < 25; ++ms) {
        ASSERT_EQ(key_waiting(), 0) << ms;
        wait_1ms();
    }
    EXPECT_NE(key_waiting(), 0);
    EXPECT_EQ(console_read_key(), 'q');
}

TEST(key_script_keys, a_key_wait_takes_the_next_key_at_once_then_enter_for_ever)
{
    boot_with_keys("x@1000,y@99999ms,ctrl-c,ctrl-break");
    EXPECT_EQ(wait_key_code(), 'x');
    EXPECT_EQ(console_read_key(), 'y');
    EXPECT_EQ(wait_key_code(), 0x03) << "no handler: Ctrl-C is a key like any other";
    // Ctrl-Break arrives as character 0.
    EXPECT_EQ(wait_key_code(), 0x00);
    for (int i = 0; i < 3; ++i) {
        // The script is used up by now, and a wait then returns Enter so that the program cannot
        // hang.
        EXPECT_EQ(wait_key_code(), 0x0D);
        EXPECT_EQ(console_read_key(), 0x0D);
    }
    EXPECT_EQ(machine_time_us(), 0u) << "keys cost no time";
}

TEST(key_script_keys, more_due_keys_than_the_buffer_holds_keep_their_order)
{
    std::string script;
    // Builds "a,b,c" and so on up to "t"; with no due points, all 20 keys are due at the first key
    // test.
    for (int i = 0; i < 20; ++i)
        script += std::string(script.empty() ? "" : ",") + static_cast<char>('a' + i);
    boot_with_keys(script);
    EXPECT_NE(key_waiting(), 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(wait_key_code(), 'a' + i);
}

int breaks_seen = 0;
// A nonzero answer lets the program go on.
int count_break()
{
    ++breaks_seen;
    return 1;
}

TEST(break_delivery, reaches_the_handler_during_a_key_test_once_hooked)
{
    boot_with_keys("ctrl-c,ctrl-break,z,ctrl-c@5");
    breaks_seen = 0;
    hook_break(count_break);
    EXPECT_TRUE(machine_break_hooked());
    EXPECT_NE(key_waiting(), 0) << "both breaks are taken, z waits behind them";
    EXPECT_EQ(breaks_seen, 2);
    EXPECT_EQ(wait_key_code(), 'z');
    // The last Ctrl-C is due at call 5, so this key test must not deliver it; the wait that
    // follows takes it early.
    EXPECT_EQ(key_waiting(), 0);  // call 3
    EXPECT_EQ(breaks_seen, 2);
    // A key wait returns a break as a key and never calls the handler.
    EXPECT_EQ(wait_key_code(), 0x03);
    EXPECT_EQ(breaks_seen, 2);
}

TEST(break_delivery, before_the_hook_a_break_stays_in_the_buffer)
{
    boot_with_keys("ctrl-break");
    breaks_seen = 0;
    EXPECT_NE(key_waiting(), 0);
    hook_break(count_break);
    EXPECT_EQ(key_waiting(), 0) << "the hook takes the waiting break at the next key test";
    EXPECT_EQ(breaks_seen, 1);
}

int nested_key_tests = 0;
int break_that_tests_keys()
{
    ++breaks_seen;
    // Adds up what the nested tests return. The first finds the second Ctrl-C waiting and adds 1;
    // the second finds nothing and adds 0.
    nested_key_tests += key_waiting();
    return 1;
}

TEST(break_delivery, a_handler_that_tests_keys_is_not_re_entered)
{
    boot_with_keys("ctrl-c,ctrl-c");
    breaks_seen = nested_key_tests = 0;
    hook_break(break_that_tests_keys);
    // Both breaks went to the handler, the second after the first had returned, so no key is left
    // to report.
    EXPECT_EQ(key_waiting(), 0);
    EXPECT_EQ(breaks_seen, 2);
    EXPECT_EQ(nested_key_tests, 1) << "the second Ctrl-C waits while the first is handled";
}

int abort_program() { return 0; }

TEST(break_delivery, a_zero_answer_ends_the_program)
{
    boot_with_keys("ctrl-c");
    hook_break(abort_program);
    // The exit runs in a child process, so the test program itself survives it.
    EXPECT_EXIT(key_waiting(), testing::ExitedWithCode(0), "");
}

TEST(break_checking, off_is_recorded)
{
    boot_with_keys("");
    EXPECT_TRUE(machine_break_checking());
    break_checking_off();
    EXPECT_FALSE(machine_break_checking());
}

TEST(console_input_captures, happen_at_key_calls_in_mode_13h_only)
{
    boot_with_keys("a,b,c");
    key_waiting();
    wait_key_code();
    EXPECT_EQ(machine_captures(), 0u);
    set_video_mode(0x13);
    key_waiting();
    wait_key_code();
    console_read_key();
    EXPECT_EQ(machine_captures(), 3u);
    set_video_mode(0x03);
    // The fourth capture comes from the mode change itself, made while the screen was still in
    // mode 13h.
    EXPECT_EQ(machine_captures(), 4u);
}

}  // namespace
