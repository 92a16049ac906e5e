// Standard output, process end and signal delivery through the machine in use.
#include "platform/console.h"
#include "platform/machine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
// Passes output and terminal requests to the machine in use, and ends the run when a signal was
// caught. handle_caught_signal finds the signal's number in caught_signal and calls break_handler,
// or process_exit when no handler is set.
BreakHandler break_handler = nullptr;
}  // namespace

// Holds the pending signal's number, 0 for none; a signal handler may write this type.
volatile std::sig_atomic_t caught_signal = 0;

void console_write(const char* text) { platform_detail::machine().console_write(text); }

bool output_write(const std::string& text)
{
    // Cleared so that an older error is not reported as the reason for this failure.
    errno = 0;
    if (platform_detail::machine().output_write(text.data(), text.size())) return true;
    std::fprintf(stderr, "quorvane: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return false;
}

bool finish_standard_output()
{
    errno = 0;
    // ferror also catches a loss in an earlier write, which a successful flush would not show.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "quorvane: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return false;
}

void console_restore() { platform_detail::machine().restore(); }

void console_title(const char* text) { platform_detail::machine().set_title(text); }

void console_report_progress(void (*reporter)()) { platform_detail::machine().report_progress(reporter); }

void process_exit(int status)
{
    platform_detail::machine().end_process(status);
    __builtin_unreachable();  // every machine's end_process ends or throws
}

void set_break_handler(BreakHandler handler) { break_handler = handler; }

void handle_caught_signal()
{
    int sig = caught_signal;
    if (sig == 0) return;
    caught_signal = 0;
    // The shell's convention for a death by signal: SIGINT (2) gives 130, SIGTERM (15) gives 143.
    int status = 128 + sig;
    if (break_handler) {
        BreakHandler handler = break_handler;
        break_handler = nullptr;  // a second signal during clean-up ends at once
        handler(status);
    }
    process_exit(status);
}
