#include "host/main/ending_signals.h"

#include <csignal>

#include "host/recording/record_files.h"
#include "host/terminal/terminal_state.h"

namespace {

// Faults and abort, which a sanitizer or a debugger may have its own handler for.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// What each crash signal did before ours, indexed by signal.
struct sigaction earlier_crash_action[NSIG];

// Every other signal whose default action ends the process, with or without a core file.
// SIGKILL cannot be caught; the stop, continue and window signals do not end it.
constexpr int other_ending_signals[] = {
    SIGTRAP,   SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU,
    SIGXFSZ,   SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void last_steps()
{
    terminal_restore();
    remove_partial_recording_files();
}

void on_ending_signal(int signal_number) { end_by_signal(signal_number); }

// A crash may be a stack overflow, so this runs on the alternate stack. After the last
// steps the earlier action takes over: a fault of the program itself (si_code > 0) comes
// again as the handler returns and meets that action with its own context; a signal sent
// or raised is raised again.
void on_crash(int signal_number, siginfo_t* info, void*)
{
    last_steps();
    struct sigaction earlier = earlier_crash_action[signal_number];
    if (earlier.sa_handler == SIG_IGN)
        earlier.sa_handler = SIG_DFL;
    sigaction(signal_number, &earlier, nullptr);
    if (info == nullptr || info->si_code <= 0)
        raise(signal_number);
}

// The alternate stack the crash handler runs on, unless the process has one already (the
// address sanitizer sets up its own). Room for a sanitizer's report too.
void ensure_alternate_stack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    constexpr size_t size = 256 * 1024;
    static char* room = new char[size];
    stack_t ours{};
    ours.ss_sp = room;
    ours.ss_size = size;
    sigaltstack(&ours, nullptr);
}

void install(int signal_number)
{
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    add_terminal_signals(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// Whether the process has the signal's default action now.
bool at_default(int signal_number)
{
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_DFL;
}

}  // namespace

void end_by_signal(int signal_number)
{
    last_steps();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    // Blocked while its handler runs: delivered, with the default action, as it returns.
    raise(signal_number);
}

void ending_signals_install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    install(SIGQUIT);
    for (int signal_number : other_ending_signals)
        if (at_default(signal_number))
            install(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        if (at_default(signal_number))
            install(signal_number);
    ensure_alternate_stack();
    for (int signal_number : crash_signals) {
        struct sigaction action {};
        action.sa_sigaction = on_crash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        add_terminal_signals(&action.sa_mask);
        sigaction(signal_number, &action, &earlier_crash_action[signal_number]);
    }
}
