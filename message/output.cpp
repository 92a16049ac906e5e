// Output channels.
#include "message/output.h"
#include "platform/console.h"
#include "windows/percent.h"
#include "windows/windows.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

std::FILE* logfp = nullptr;
int16_t do_log = 0;

void print_to_screen(const char* format, ...)
{
    char text[TEXT_BUFFER_CHARS];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    console_write(text);
}

namespace {
int log_errno = 0;  // the first failed write of the log, 0 while none failed
}

void note_log_failure(int error)
{
    if (log_errno == 0) log_errno = error != 0 ? error : EIO;
}

void clear_log_failure() { log_errno = 0; }

const char* log_failure_text() { return log_errno != 0 ? std::strerror(log_errno) : nullptr; }

void print_to_log(const char* format, ...)
{
    if (!do_log || !logfp) return;
    va_list args;
    va_start(args, format);
    int written = std::vfprintf(logfp, format, args);
    va_end(args);
    if (written < 0 || std::ferror(logfp)) note_log_failure(errno);
}

void print_to_both(const char* format, ...)
{
    char text[TEXT_BUFFER_CHARS];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    put_in_window(text);
    print_to_log("%s", text);
}

void output_progress(int bar, int16_t percent) { show_percentage(std::abs(bar), percent); }
