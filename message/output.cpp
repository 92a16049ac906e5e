// Output channels.
#include "message/output.h"
#include "platform/console.h"
#include "windows/percent.h"
#include "windows/windows.h"

#include <cstdarg>
#include <cstdlib>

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

void print_to_log(const char* format, ...)
{
    if (!do_log || !logfp) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(logfp, format, args);
    va_end(args);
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
