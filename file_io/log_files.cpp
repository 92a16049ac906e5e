// Log and test-case file selection.
#include "file_io/log_files.h"
#include "common/byte_text.h"
#include "common/files.h"
#include "common/text.h"
#include "state/run_state.h"
#include "input/keyboard.h"
#include "message/dialogs.h"
#include "message/output.h"
#include "platform/drives.h"
#include "windows/windows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Turns the names given for the log and the user tests into open streams and records why one could
// not be opened. The log goes through two stages: open_log_file checks the target and hands out a
// memory stream, then commit_log_file makes the real file and copies the text into it, or
// discard_log_file drops the text. These share pending_log, its text buffer and log_host, so a
// single uncommitted log exists at a time. The opens end in open_host_file, whose reason for a
// failure stays in open_failure for the callers to report.
constexpr const char* DEFAULT_LOG_NAME = "Quorvane.log";
constexpr const char* DEFAULT_TEST_CASE_NAME = "testcase.qvx";
constexpr int BATCH_USAGE_STATUS = 2;
char open_failure[TEXT_BUFFER_CHARS] = "";
char log_host[HOST_PATH_CHARS] = "";
// The log's text until the file is made.
std::FILE* pending_log = nullptr;
// Set by open_memstream through their addresses and brought up to date when the stream is flushed
// or closed. The buffer outlives the stream, so it has to be freed separately.
char* pending_text = nullptr;
std::size_t pending_length = 0;

// The reason is copied because the text strerror returns may be overwritten by a later call.
void note_open_failure(const char* reason) { std::snprintf(open_failure, sizeof open_failure, "%s", reason); }

// Whether the host file can be opened for writing, found out without
// truncating it or opening it where it is no regular file (a FIFO would
// block, a device act).
bool writable_target(const char* host)
{
    const char* refusal = in_place_refusal(host);
    if (refusal) note_open_failure(refusal);
    return refusal == nullptr;
}

// Needs a non-null pending_log, which the callers check. The stream is closed before its buffer is
// freed, since closing flushes and may still write to or move the text.
void drop_pending_log()
{
    std::fclose(pending_log);
    std::free(pending_text);
    pending_log = nullptr;
    pending_text = nullptr;
    pending_length = 0;
}
}  // namespace

std::FILE* open_named_file(const char* dos_name, const char* mode)
{
    char host[HOST_PATH_CHARS];
    if (dos_to_host(dos_name, host, sizeof host) < 0 || host[0] == '\0') {
        note_open_failure("no such drive");
        return nullptr;
    }
    return open_host_file(host, mode);
}

std::FILE* open_host_file(const char* host, const char* mode)
{
    bool writing = mode[0] == 'w';
    bool both = std::strchr(mode, '+') != nullptr;
    // "rb" gives O_RDONLY, "wt" gives O_WRONLY with create and truncate, and a "+" turns either
    // into O_RDWR.
    int flags = (both ? O_RDWR : writing ? O_WRONLY : O_RDONLY) | (writing ? O_CREAT | O_TRUNC : 0);
    // Without O_NONBLOCK a FIFO would block the open until a peer came.
    int fd = open(host, flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        note_open_failure(std::strerror(errno));
        return nullptr;
    }
    struct stat st;
    // The open descriptor is examined, not the path, so the file judged is the very one that will
    // be used.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        note_open_failure("not a regular file");
        return nullptr;
    }
    // Non-blocking mode was needed just for the open; the stream gets an ordinary blocking
    // descriptor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, mode);
    if (!file) {
        // When fdopen fails the descriptor still belongs to this function. The reason is taken
        // before close, which could change errno.
        note_open_failure(std::strerror(errno));
        close(fd);
    }
    return file;
}

const char* open_failure_reason() { return open_failure; }

void log_open_failure(const char* name)
{
    print_to_log("        %s: %s\n", name, open_failure_reason());
}

// The buffer behind name must hold TEXT_BUFFER_CHARS. A file that cannot be opened for reading
// counts as absent and gives 1; whether it can be written is left to the later open.
int get_filename(char* name, const char* default_name)
{
    char prompt[TEXT_BUFFER_CHARS] = " Enter Filename ";
    if (default_name[0] != '\0') {
        // With the default log name the prompt becomes " Enter Filename [Quorvane.log] ".
        std::size_t used = std::strlen(prompt);
        std::snprintf(prompt + used, sizeof prompt - used, "[%s] ", default_name);
    }
    input_string(prompt, name);
    if (empty_string(name)) std::snprintf(name, TEXT_BUFFER_CHARS, "%s", default_name);
    std::FILE* existing = open_named_file(name, "rb");
    if (!existing) return 1;
    std::fclose(existing);
    char question[TEXT_BUFFER_CHARS];
    std::snprintf(question, sizeof question, "File %s already exists. Overwrite? ", name);
    return get_yn(question);
}

std::FILE* open_log_file()
{
    if (empty_string(Log_File_Name)) {
        if (Batch_Mode) return nullptr;  // a batch run logs only where -L says
        if (!get_yn("Do you want to send output to a log file ?")) return nullptr;
        if (!get_filename(Log_File_Name, DEFAULT_LOG_NAME)) return nullptr;
    }
    log_host[0] = '\0';
    // The DOS name is translated once and kept, so commit_log_file opens the path checked here
    // even if the current drive has changed by then.
    bool usable = dos_to_host(Log_File_Name, log_host, sizeof log_host) >= 0 && log_host[0] != '\0';
    if (!usable) note_open_failure("no such drive");
    else usable = writable_target(log_host);
    if (usable) {
        // An earlier log that was not committed is dropped first, or its stream and buffer would
        // leak when the pointers are overwritten.
        if (pending_log) drop_pending_log();
        pending_log = open_memstream(&pending_text, &pending_length);
        if (!pending_log) note_open_failure(std::strerror(errno));
    }
    if (!usable || !pending_log) {
        // Nobody sees a batch run's dialog: a log it cannot have is refused
        // before anything is measured, as an unwritable JSON report is.
        if (Batch_Mode) {
            std::string line = "quorvane: cannot write the log to " + visible_text(Log_File_Name) + ": " +
                               open_failure_reason() + "\n";
            end_run_refused(line.c_str(), BATCH_USAGE_STATUS);
        }
        // Cleared so that log_host_name reports no log after a failure.
        log_host[0] = '\0';
        print_in_window("Couldn't open file %s\n", Log_File_Name);
        print_in_window("(%s)\n", open_failure_reason());
        print_in_window("No logging will be done this session");
        display_message(301);
        note_file_failure("log file", Log_File_Name, "could not be opened", open_failure_reason());
        return nullptr;
    }
    print_in_window("Log file is %s\n", Log_File_Name);
    return pending_log;
}

std::FILE* commit_log_file(std::FILE* log)
{
    // A null log and one already committed fall through here unchanged, so a repeated call does no
    // harm to the file.
    if (!log || log != pending_log) return log;
    // Without this flush pending_text and pending_length could lack the latest output.
    std::fflush(pending_log);
    std::FILE* file = open_host_file(log_host, "wt");
    if (file) {
        // Line by line, so that a run ended hard leaves what it wrote and
        // tail -f follows it.
        std::setvbuf(file, nullptr, _IOLBF, BUFSIZ);
        // A short write is noted, but the file is still returned and later output goes on to it.
        if (std::fwrite(pending_text, 1, pending_length, file) != pending_length) note_log_failure(errno);
    }
    drop_pending_log();
    return file;
}

void discard_log_file(std::FILE* log)
{
    if (log && log == pending_log) drop_pending_log();
    else if (log) std::fclose(log);
}

const char* log_host_name() { return log_host; }

void reset_log_files_state()
{
    open_failure[0] = '\0';
    log_host[0] = '\0';
}

std::FILE* open_tc_file()
{
    // A name that is already set skips the questions and goes straight to the open below, where a
    // missing file is reported as an error.
    if (empty_string(User_Defined_Test_File_Name)) {
        if (Batch_Mode) return nullptr;  // a batch run runs user tests only with -U
        std::snprintf(User_Defined_Test_File_Name, TEXT_BUFFER_CHARS, "%s", DEFAULT_TEST_CASE_NAME);
        // The default file is tried quietly: if it is there it is used without asking, and if not
        // the user may name another.
        if (std::FILE* found = open_named_file(User_Defined_Test_File_Name, "r")) {
            print_in_window("User defined tests : %s\n", User_Defined_Test_File_Name);
            return found;
        }
        if (!get_yn("Do you want to run user-defined tests? ")) return nullptr;
        input_string("Enter testcase filename", User_Defined_Test_File_Name);
        if (empty_string(User_Defined_Test_File_Name)) return nullptr;
    }
    std::FILE* tests = open_named_file(User_Defined_Test_File_Name, "r");
    if (!tests) {
        print_in_window("%s: %s\n", User_Defined_Test_File_Name, open_failure_reason());
        display_message(300);
        print_to_log("Test case data file could not be opened.\n");
        log_open_failure(User_Defined_Test_File_Name);
        note_file_failure("test-case file", User_Defined_Test_File_Name, "could not be opened", open_failure_reason());
        return nullptr;
    }
    print_in_window("User defined tests : %s\n", User_Defined_Test_File_Name);
    return tests;
}
