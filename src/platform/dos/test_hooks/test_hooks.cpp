// TRELTEST.EXE's test hooks: the runtime's hook points, each handed to the jobs that
// look on there (hook_jobs.h).
#include "platform/dos/test_hooks.h"

#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks/hook_jobs.h"
#include "platform/platform.h"

void hooks_start()
{
    machine_watch_start();
    screens_start(get_environment("TRELUMO_SHOTS"));
    exit_report_start(get_environment("TRELUMO_REPORT"));
    // Without a script the keys are an empty one: every key wait gets Enter, so a test
    // run never waits for a person.
    if (const char* keys = get_environment("TRELUMO_KEYS"))
        keys_start(keys);
}

void console_call_begins(bool waits)
{
    screens_at_console_call();
    keys_at_console_call(waits);
}
