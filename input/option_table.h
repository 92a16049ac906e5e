// The command line's options, one table: the single-letter options of the
// benchmark and the port's own long options, each with the kind of its value
// and its line of --help. The parse and the usage text are made from it.
#pragma once
#include <cstddef>
#include <cstdio>

enum class OptionValue {
    NONE,    // a switch
    NUMBER,  // decimal digits, at most 32767
    TEXT,    // a name, at most 79 characters
};

// The port's own long options.
enum class LongOption { NONE, BATCH, QUIET, JSON, LATENCY, COMPARE, HELP, VERSION };

struct OptionSpec {
    char letter;            // the letter after "-" or "/"; '\0' for a long option
    LongOption long_id;     // LongOption::NONE for a letter
    const char* long_name;  // after "--" (a value follows "="); null for a letter
    OptionValue value;
    const char* shown;  // the option as --help shows it; null: not shown
    const char* help;   // "\n" between its lines
};

// The single-letter option of the (upper-case) letter, or null.
const OptionSpec* letter_option(char letter);
// The long option the argument names ("--name" or "--name=value"), or null;
// value receives what follows "=" (null without one).
const OptionSpec* long_option(const char* argument, const char** value);
// The --help text, made from the table.
void print_usage(std::FILE* out);
