// The signals that end the player: the terminal put back and the recording's partial files
// removed whichever it is, then death by the signal. A crash on a stack overflow too, and
// then handed on to whatever handled it before (a sanitizer, or the default action).
#include <gtest/gtest.h>

#include <cstdint>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/main/ending_signals.h"
#include "host/recording/record_files.h"
#include "host/terminal/terminal_state.h"
#include "test_files.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

// A pseudo-terminal: the test keeps both ends, so it sees the settings and the output the
// crashed child left on it.
class pseudo_terminal {
public:
    pseudo_terminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
    ~pseudo_terminal()
    {
        if (slave_ >= 0)
            close(slave_);
        if (master_ >= 0)
            close(master_);
    }
    bool ok() const { return slave_ >= 0; }
    int slave() const { return slave_; }
    tcflag_t local_flags() const
    {
        termios settings{};
        tcgetattr(slave_, &settings);
        return settings.c_lflag;
    }
    std::string output() const
    {
        std::string text;
        char buffer[256];
        pollfd ready{master_, POLLIN, 0};
        while (poll(&ready, 1, 100) > 0) {
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            text.append(buffer, static_cast<size_t>(got));
        }
        return text;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

void take_the_terminal(const pseudo_terminal& terminal)
{
    terminal_install_restore();
    ending_signals_install();
    terminal_raw_input(terminal.slave());
    terminal_enter_alternate_screen(terminal.slave());
}

// Deeper than any stack limit (the bound only keeps the compiler from calling it endless);
// the volatile keeps every frame.
volatile int deepest = -1;
int overflow(int depth)
{
    volatile char frame[1024];
    frame[depth % 1024] = static_cast<char>(depth);
    if (depth == deepest)
        return 0;
    return overflow(depth + 1) + frame[0];
}

// A store into the unmapped first page: a real fault, and not a null pointer, which the
// undefined-behaviour sanitizer would stop at before the fault.
// Held in a volatile, so the compiler does not see it is no object.
volatile std::uintptr_t unmapped = 64;
void fault()
{
    volatile int* nowhere = reinterpret_cast<volatile int*>(unmapped);
    *nowhere = 1;
}

void expect_put_back(const pseudo_terminal& terminal, tcflag_t before)
{
    EXPECT_EQ(terminal.local_flags() & (ICANON | ECHO | ISIG), before & (ICANON | ECHO | ISIG));
    const std::string shown = terminal.output();
    EXPECT_NE(shown.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(shown.find("\x1b[?25h\x1b[?1049l"), std::string::npos) << "the alternate screen left";
}

TEST(ending_signal, puts_the_terminal_back_removes_the_partial_files_and_dies_by_it)
{
    struct signal_case {
        const char* name;
        int number;
    };
    const signal_case cases[] = {
        {"SIGPIPE", SIGPIPE}, {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},
        {"SIGALRM", SIGALRM}, {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
        {"SIGXCPU", SIGXCPU}, {"SIGQUIT", SIGQUIT},     {"SIGTRAP", SIGTRAP},
        {"SIGABRT", SIGABRT}, {"SIGRTMIN", SIGRTMIN},   {"SIGRTMAX", SIGRTMAX},
    };
    for (const signal_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path dir = scratch_folder("ending-signal");
        pseudo_terminal terminal;
        ASSERT_TRUE(terminal.ok());
        const tcflag_t before = terminal.local_flags();
        const auto run = [&] {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            // As a shell starts the player: a signal ignored by whatever ran the tests is
            // not one the player takes over.
            struct sigaction now {};
            if (sigaction(c.number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
                signal(c.number, SIG_DFL);
            take_the_terminal(terminal);
            static record_folder_lock folder;
            std::string error;
            if (!folder.take(dir, &error) ||
                !create_partial_file(folder.entry("audio.wav.partial"), &error) ||
                !create_partial_file(folder.entry("machine.txt.partial"), &error) ||
                !create_new_file(folder.entry("screens.tsv"), &error))
                _exit(90);
            kill(getpid(), c.number);
            _exit(91);  // the signal did not end the process
        };
        EXPECT_EXIT(run(), testing::KilledBySignal(c.number), "");
        expect_put_back(terminal, before);
        EXPECT_FALSE(std::filesystem::exists(dir / "audio.wav.partial"));
        EXPECT_FALSE(std::filesystem::exists(dir / "machine.txt.partial"));
        EXPECT_TRUE(std::filesystem::exists(dir / "screens.tsv")) << "a finished file stays";
    }
}

TEST(terminal_crash, a_stack_overflow_still_puts_the_terminal_back)
{
    if (address_sanitizer)
        GTEST_SKIP() << "the address sanitizer reports a stack overflow itself";
    pseudo_terminal terminal;
    ASSERT_TRUE(terminal.ok());
    const tcflag_t before = terminal.local_flags();
    ASSERT_TRUE(before & ICANON);
    EXPECT_EXIT(
        {
            take_the_terminal(terminal);
            std::exit(overflow(0));
        },
        testing::KilledBySignal(SIGSEGV), "");
    expect_put_back(terminal, before);
}

// A handler installed before the terminal's (as a sanitizer's is) still gets the crash.
void earlier_handler(int)
{
    constexpr char said[] = "earlier handler\n";
    (void)!write(STDERR_FILENO, said, sizeof said - 1);
    _exit(42);
}

TEST(terminal_crash, the_crash_goes_on_to_the_earlier_handler_or_the_default)
{
    struct crash_case {
        const char* name;
        bool earlier;
        void (*crash)();
        testing::ExitedWithCode exited;
        int killed_by;
        const char* said;
    };
    const crash_case cases[] = {
        {"a fault, an earlier handler", true, fault, testing::ExitedWithCode(42), 0,
         "earlier handler"},
        {"abort, an earlier handler", true, [] { std::abort(); }, testing::ExitedWithCode(42), 0,
         "earlier handler"},
        {"a fault, the default", false, fault, testing::ExitedWithCode(0), SIGSEGV, ""},
        {"abort, the default", false, [] { std::abort(); }, testing::ExitedWithCode(0), SIGABRT,
         ""},
    };
    for (const crash_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (address_sanitizer && !c.earlier && c.killed_by == SIGSEGV) {
            // The sanitizer's own handler was there first: its report must still come.
            pseudo_terminal terminal;
            ASSERT_TRUE(terminal.ok());
            const tcflag_t before = terminal.local_flags();
            EXPECT_EXIT(
                {
                    take_the_terminal(terminal);
                    c.crash();
                },
                testing::ExitedWithCode(1), "AddressSanitizer: SEGV");
            expect_put_back(terminal, before);
            continue;
        }
        pseudo_terminal terminal;
        ASSERT_TRUE(terminal.ok());
        const tcflag_t before = terminal.local_flags();
        auto run = [&] {
            if (c.earlier) {
                struct sigaction action {};
                action.sa_handler = earlier_handler;
                sigemptyset(&action.sa_mask);
                sigaction(SIGSEGV, &action, nullptr);
                sigaction(SIGABRT, &action, nullptr);
            }
            take_the_terminal(terminal);
            c.crash();
        };
        if (c.killed_by != 0)
            EXPECT_EXIT(run(), testing::KilledBySignal(c.killed_by), c.said);
        else
            EXPECT_EXIT(run(), c.exited, c.said);
        expect_put_back(terminal, before);
    }
}

}  // namespace
