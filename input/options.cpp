// Option probes, the parse and the monochrome colour scheme.
#include "input/options.h"
#include "state/run_state.h"
#include "basicui/basicui.h"
#include "data/window_records.h"
#include "input/keyboard.h"
#include "input/option_table.h"
#include "message/dialogs.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "common/text.h"
#include "platform/video.h"
#include "common/byte_text.h"
#include "windows/windows.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <initializer_list>
#include <string>

namespace {
// Reads the single-letter options, checks the drive text given with -D and switches the screen to
// monochrome colours. valid_argument splits an argument into letter and value by overwriting it,
// so parse_arguments uses up the argument vector, while the probes work on short copies. The
// probes therefore have to run before the parse, and the parse can run only once on the same
// vector. Refusals go through reject, whose 0 becomes the result of parse_arguments or
// accept_drive_directory. Option values go to the caller's variables, except that -V sets the
// shared Verify_Mode.
constexpr int MAX_VALUE_CHARS = TEXT_BUFFER_CHARS - 1;
// The largest int16_t, so the cast that stores a checked number cannot change it.
constexpr long MAX_OPTION_NUMBER = 32767;

bool probe(int count, char** vector, char wanted)
{
    for (int i = 1; i < count; ++i) {
        // Room for two characters and a null, which strncpy does not add when the argument is
        // longer. "-M12" is cut to "-M" and still matches. The copy matters because valid_argument
        // overwrites its argument, which the parse still needs whole.
        char copy[3] = {};
        std::strncpy(copy, vector[i], 2);
        char letter;
        if (valid_argument(copy, &letter) && letter == wanted) return true;
    }
    return false;
}

// A terminal run shows the error text and message 307 (the help screen
// follows); a batch run, which nobody watches, names the argument and the reason on
// standard error instead.
int reject(const char* format, const char* what, const char* argument, const char* reason)
{
    if (Batch_Mode) {
        constexpr int SHOWN_ARGUMENT_CHARS = 60;
        // The cut comes before visible_text, so the limit counts characters as they were typed.
        std::string shown = visible_text(std::string(argument).substr(0, SHOWN_ARGUMENT_CHARS));
        if (std::strlen(argument) > SHOWN_ARGUMENT_CHARS) shown += "...";
        std::string line = "quorvane: " + shown + ": " + reason + "\n";
        console_write(line.c_str());
        // Zero in both modes, so that a caller can return the result of reject directly as its own
        // failure.
        return 0;
    }
    // The format must contain exactly one string conversion, which what fills.
    print_in_window(format, what);
    display_message(307);
    return 0;
}
}  // namespace

bool names_drive_letter(const char* text)
{
    while (*text == ' ') ++text;
    // Clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41); the range test then drops whatever is
    // not a letter, including the null of an empty text. text[2] is read only after a ':' was
    // found in text[1], so the test never runs past the end.
    char letter = static_cast<char>(text[0] & ~0x20);
    return letter >= 'A' && letter <= 'Z' && (text[1] == '\0' || (text[1] == ':' && text[2] == '\0'));
}

int valid_argument(char* argument, char* letter)
{
    // A lone "-" or "/" is no option and stays unchanged. The test of the second character also
    // guarantees that argument + 2 lies within the string.
    if ((argument[0] != '-' && argument[0] != '/') || argument[1] == '\0') return 0;
    *letter = static_cast<char>(std::toupper(static_cast<unsigned char>(argument[1])));
    // memmove, because source and target overlap. "-Dc:" becomes "c:", and "-V" becomes an empty
    // string.
    std::memmove(argument, argument + 2, std::strlen(argument + 2) + 1);
    return 1;
}

int is_integer(const char* text)
{
    // Signs, blanks and decimal points fail. An empty text passes, so a bare "-S" is stored as 0,
    // the same as no -S.
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return 0;
    return 1;
}

int monochrome_parameter_exist(int count, char** vector) { return probe(count, vector, 'M'); }
int comment_parameter_exist(int count, char** vector) { return probe(count, vector, 'C'); }
int help_parameter_exist(int count, char** vector) { return probe(count, vector, '?'); }

int parse_arguments(int count, char** vector, int16_t* size, int16_t* minutes, char* drive, char* log_name,
                    char* test_case_name, char* results_name, int16_t* forced_cache_size)
{
    // Cleared first, so an option that was not given reads as empty or 0. After a refusal the
    // values of earlier arguments remain stored.
    drive[0] = log_name[0] = test_case_name[0] = results_name[0] = '\0';
    *size = *minutes = *forced_cache_size = 0;
    // Where the values of the options go.
    const struct {
        // Each row sets either text or number, and the choice must agree with the option's value
        // kind in the option table. A new letter option with a value needs a row here too, or its
        // value is silently dropped.
        char letter;
        char* text;
        int16_t* number;
    } targets[] = {{'D', drive, nullptr},          {'L', log_name, nullptr}, {'U', test_case_name, nullptr},
                   {'R', results_name, nullptr},   {'S', nullptr, size},     {'T', nullptr, minutes},
                   {'F', nullptr, forced_cache_size}};
    for (int i = 1; i < count; ++i) {
        char* argument = vector[i];
        // Taken before valid_argument overwrites the argument, so that messages can quote what was
        // typed. typed points into this string and lasts only for this round of the loop.
        std::string whole = argument;
        const char* typed = whole.c_str();
        char letter;
        if (!valid_argument(argument, &letter))
            return reject(" Error : Invalid argument type %.79s\n", typed, typed, "not an option (options begin with - or /)");
        const char* value = argument;
        // Values are kept in 80-character buffers: a longer one is refused, not cut.
        if (std::strlen(value) > MAX_VALUE_CHARS)
            return reject(" Error : Value too long in %.60s\n", typed, typed, "value longer than 79 characters");
        const OptionSpec* option = letter_option(letter);
        if (!option) {
            // One byte longer than a text buffer, for the letter in front of a value of up to 79
            // characters and the null.
            char shown[TEXT_BUFFER_CHARS + 1];
            std::snprintf(shown, sizeof shown, "%c%s", letter, value);
            return reject(" Error : Unknown argument -%s\n", shown, typed, "unknown option");
        }
        if (option->value == OptionValue::NONE) {
            // A switch passes over anything attached to it.
            if (letter == 'V') Verify_Mode = 1;
            // -M, -C and -? are only let through here; their effect comes from the probes.
            continue;
        }
        int16_t stored = 0;
        if (option->value == OptionValue::NUMBER) {
            // strtol reports overflow through errno and does not clear it on success, so an old
            // ERANGE would refuse a good number. Where long has 64 bits, 40000 does not overflow
            // and is caught by the comparison with MAX_OPTION_NUMBER instead.
            errno = 0;
            long number = std::strtol(value, nullptr, 10);
            if (!is_integer(value))
                return reject(" Error : %s is not an integer\n", value, typed, "not a whole number");
            // A number beyond 16 bits is refused rather than wrapped.
            if (errno == ERANGE || number > MAX_OPTION_NUMBER)
                return reject(" Error : %s is too large\n", value, typed, "larger than 32767");
            stored = static_cast<int16_t>(number);
        }
        // A repeated option overwrites the earlier value, so "-T1 -T5" gives 5.
        for (const auto& target : targets) {
            if (target.letter != letter) continue;
            if (target.text) std::strcpy(target.text, value);
            else *target.number = stored;
        }
    }
    return 1;
}

int accept_drive_directory(const char* drive)
{
    // A bare letter that is also a name here could mean either: testing
    // the drive would fill a filesystem the user never meant, so both
    // readings are named and neither is taken.
    struct stat st;
    const char* letter = drive;
    while (*letter == ' ') ++letter;
    // Only a bare letter is ambiguous; "C:" has a second character and goes on as a drive. lstat
    // does not follow links, so even a link to nowhere counts as a name here. The stat that
    // follows does resolve it, and such a link is then reported as a file.
    if (letter[0] != '\0' && letter[1] == '\0' && names_drive_letter(letter) && lstat(letter, &st) == 0) {
        bool directory = stat(letter, &st) == 0 && S_ISDIR(st.st_mode);
        char upper = static_cast<char>(letter[0] & ~0x20);
        std::string typed = std::string("-D") + drive;
        char reason[160], shown[TEXT_BUFFER_CHARS];
        if (directory) {
            std::snprintf(reason, sizeof reason,
                          "both drive %c: and the directory ./%c here: write -D%c: for the drive, -D./%c for the directory",
                          upper, letter[0], upper, letter[0]);
            std::snprintf(shown, sizeof shown, "%s: drive %c: or the directory ./%c? Write -D%c: or -D./%c", typed.c_str(),
                          upper, letter[0], upper, letter[0]);
        } else {
            std::snprintf(reason, sizeof reason, "both drive %c: and the file ./%c here: write -D%c: for the drive", upper,
                          letter[0], upper);
            std::snprintf(shown, sizeof shown, "%s: drive %c: or the file ./%c? Write -D%c: for the drive", typed.c_str(),
                          upper, letter[0], upper);
        }
        return reject(" Error : %s\n", shown, typed.c_str(), reason);
    }
    // Only asked: the drive's current directory stays as it is until the
    // drive is chosen, so that the files named before it land where they did.
    char resolved[HOST_PATH_CHARS];
    // An empty text and the letter forms pass without a look at the host's directories. Anything
    // else needs a drive number of 0 or more; what remains is refused, and the checks below only
    // find the reason.
    if (empty_string(drive) || names_drive_letter(drive) || drive_of_host_directory(drive, resolved) >= 0) return 1;
    // Built before the stat call, so that nothing comes between a failing stat and the reading of
    // errno.
    std::string typed = std::string("-D") + drive;
    if (stat(drive, &st) != 0) {
        const char* reason = errno == ENOENT ? "no such directory" : std::strerror(errno);
        return reject(" Error : -D%.50s: no such directory\n", drive, typed.c_str(), reason);
    }
    if (!S_ISDIR(st.st_mode)) return reject(" Error : -D%.50s: not a directory\n", drive, typed.c_str(), "not a directory");
    return reject(" Error : -D%.50s: on no drive\n", drive, typed.c_str(), "a directory on no drive");
}

void setup_monochrome_screen()
{
    monochrome_display = 1;
    Screen_Address = MONOCHROME_SEGMENT;
    left_bar_color = 0;
    right_bar_color = 15;
    default_bar_fg = 15, default_bar_bg = 0;
    second_bar_fg = 15, second_bar_bg = 0;
    // input_string reads this pair each time it opens its box, so prompts opened after this call
    // take the new colours.
    default_input_fg = 15, default_input_bg = 0;
    default_note_fg = 15, default_note_bg = 0;
    default_warning_fg = 15, default_warning_bg = 0;
    default_error_fg = 15, default_error_bg = 0;
    default_fatal_fg = 15, default_fatal_bg = 0;
    // The loop goes through pointers, so the shared window records themselves change, not copies.
    // cache_fill_window is left out because its background is 0 instead of 7.
    for (Window* w : {&progress, &result, &summary, &hello_window, &help_window}) {
        w->fg = 15;
        w->bg = 7;
    }
    cache_fill_window.fg = 15;
    cache_fill_window.bg = 0;
}
