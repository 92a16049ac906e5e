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

// The port's own long options; GROUP to WIDTH belong to --compare alone.
enum class LongOption { NONE, BATCH, QUIET, JSON, LATENCY, DRIVES, COMPARE, GROUP, FORMAT, SVG, WIDTH, HELP, VERSION };

struct OptionSpec {
    char letter;            // the letter after "-" or "/"; '\0' for a long option
    LongOption long_id;     // LongOption::NONE for a letter
    const char* long_name;  // after "--" (a value follows "=" or is the next argument); null for a letter
    OptionValue value;
    const char* shown;  // the option as --help shows it; null: not shown
    const char* help;   // "\n" between its lines
};

// The single-letter option of the (upper-case) letter, or null.
const OptionSpec* letter_option(char letter);
// The long option the argument names ("--name" or "--name=value"), or null;
// value receives what follows "=" (null without one). A switch given a value
// names no option.
const OptionSpec* long_option(const char* argument, const char** value);

// A long option taken off the command line with its value.
struct TakenOption {
    const OptionSpec* option;  // null: argv[at] is no long option
    const char* value;         // "--name=value", or "--name value"; null for a switch
    bool value_missing;        // an option that takes a value was given none
};
// The long option at argv[*at], as getopt_long takes it: an option that
// takes a value has it after "=" or as the next argument, which *at then
// moves past. An empty value counts as missing.
TakenOption take_long_option(int argc, char** argv, int* at);
// The --help text, made from the table.
void print_usage(std::FILE* out);
