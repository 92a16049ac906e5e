// Output channels.
#include "message/output.h"
#include "common/text.h"
#include "platform/console.h"
#include "windows/percent.h"
#include "windows/windows.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Formats printf-style text and sends it to the console, the active window or the log. Log text
// goes to the file while do_log and logfp are both set, and into report_copy while a capture runs;
// either can happen without the other. The first write failure stays in log_errno until it is
// cleared.
std::FILE* logfp = nullptr;
int16_t do_log = 0;

void print_to_screen(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TextLine line = format_line_v(format, args);
    va_end(args);
    console_write(line.text);
}

void print_port_line(const char* format, ...)
{
    va_list args, again;
    va_start(args, format);
    // The measuring pass uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // Host paths make long lines: formatted at their own length, never cut.
    std::string line = "quorvane: ";
    if (length > 0) {
        // One character more for the terminator vsnprintf writes; the resize below drops it again.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
        line += text;
    }
    va_end(again);
    line += "\n";
    console_write(line.c_str());
}

namespace {
constexpr std::size_t LOG_TEXT_CHARS = 1024;
int log_errno = 0;  // the first failed write of the log, 0 while none failed
bool capturing_report = false;
std::string report_copy;  // the log's text from "[Start of report]" on, for a batch run
}

void note_log_failure(int error)
{
    // An error of 0 is stored as EIO, since 0 here means that nothing failed.
    if (log_errno == 0) log_errno = error != 0 ? error : EIO;
}

void clear_log_failure() { log_errno = 0; }

const char* log_failure_text() { return log_errno != 0 ? std::strerror(log_errno) : nullptr; }

// Starting again discards what an earlier capture kept.
void start_report_capture()
{
    capturing_report = true;
    report_copy.clear();
}

void stop_report_capture()
{
    capturing_report = false;
    report_copy.clear();
}

const std::string& captured_report() { return report_copy; }

void reset_output_state()
{
    logfp = nullptr;
    do_log = 0;
    clear_log_failure();
    stop_report_capture();
}

void print_to_log(const char* format, ...)
{
    bool logging = do_log && logfp;
    if (!logging && !capturing_report) return;
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    char line[LOG_TEXT_CHARS];
    int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Log lines are short; a longer one (a long host path) is formatted
    // again at its own length, never cut.
    std::string longer;
    // A length equal to the buffer size is already too long, because of the terminator: 1023
    // characters fit, 1024 are formatted again into 1025 bytes.
    if (length >= 0 && static_cast<std::size_t>(length) >= sizeof line) {
        longer.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&longer[0], longer.size(), format, again);
    }
    va_end(again);
    if (length < 0) return;
    const char* text = longer.empty() ? line : longer.c_str();
    // The count comes from length, as longer.size() includes the terminator.
    std::size_t n = static_cast<std::size_t>(length);
    // Kept before the file check, so a capture works with no log open.
    if (capturing_report) report_copy.append(text, n);
    if (!logging) return;
    if (std::fwrite(text, 1, n, logfp) != n || std::ferror(logfp)) note_log_failure(errno);
}

void print_to_both(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TextLine line = format_line_v(format, args);
    va_end(args);
    put_in_window(line.text);
    // Passed as an argument, so a percent sign in the finished text is not read as a format again.
    print_to_log("%s", line.text);
}

// With width 8 and 2 decimals, 2.5 gives "    2.50" and 2.5e15 gives "2.50e+15". NaN fails the
// comparison and takes the exponent format, which prints it as text.
std::string figure_text(double value, int width, int decimals)
{
    constexpr double LONGEST_FIXED = 1e15;
    char text[64];
    std::snprintf(text, sizeof text, std::fabs(value) < LONGEST_FIXED ? "%*.*f" : "%*.*e", width, decimals, value);
    return text;
}

void output_progress(int bar, int16_t percent) { show_percentage(std::abs(bar), percent); }
