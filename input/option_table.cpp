// The table of options and the usage text made from it.
#include "input/option_table.h"

#include <array>
#include <cstring>

namespace {
// Holds the command line's options as constant data, looks them up and prints the usage text from
// the same rows. letter_option finds a row by its letter, long_option by its exact name, and
// take_long_option adds a value that stands in the next argument. The rows returned are pointers
// into this table, while values point into the caller's arguments, so nothing is copied or freed.
// print_usage follows the row order, which makes it the order of the help. The array size is
// written out, so it has to change with the number of rows.
constexpr std::array<OptionSpec, 24> OPTIONS = {{
    {'D', LongOption::NONE, nullptr, OptionValue::TEXT, "-Dx",
     "drive to test: a letter (x or x:), else a host directory;\n"
     "quorvane --drives shows which mount each letter is"},
    {'S', LongOption::NONE, nullptr, OptionValue::NUMBER, "-Sn", "test file size in MB (at most 1024; more is taken as 1024)"},
    {'T', LongOption::NONE, nullptr, OptionValue::NUMBER, "-Tn",
     "test duration in minutes (default 15); a run takes about twice\n"
     "that: -T1 about 2.5 min, -T2 4, the default about 25"},
    {'L', LongOption::NONE, nullptr, OptionValue::TEXT, "-Lname", "log (report) file"},
    {'U', LongOption::NONE, nullptr, OptionValue::TEXT, "-Uname", "user test-case file (default testcase.qvx)"},
    {'R', LongOption::NONE, nullptr, OptionValue::TEXT, "-Rname", "results data file (119 bytes), written at the end"},
    {'F', LongOption::NONE, nullptr, OptionValue::NUMBER, "-Fn", "force the cache fill file to at least n MB"},
    {'V', LongOption::NONE, nullptr, OptionValue::NONE, "-V", "verify the check blocks of every raw read"},
    {'M', LongOption::NONE, nullptr, OptionValue::NONE, "-M", "monochrome screen"},
    {'C', LongOption::NONE, nullptr, OptionValue::NONE, "-C", "no comment lines for the report"},
    {'?', LongOption::NONE, nullptr, OptionValue::NONE, "-?", "the quick-help screen"},
    {'H', LongOption::NONE, nullptr, OptionValue::NONE, nullptr, nullptr},  // taken and passed over, as always
    {'\0', LongOption::BATCH, "batch", OptionValue::NONE, "--batch",
     "no terminal (needs -D); the report goes to standard output"},
    {'\0', LongOption::QUIET, "quiet", OptionValue::NONE, "-q, --quiet",
     "a batch run without progress lines: warnings and errors only"},
    {'\0', LongOption::JSON, "json", OptionValue::TEXT, "--json=FILE",
     "write the JSON report to FILE at the end (-: standard output)"},
    {'\0', LongOption::DRIVES, "drives", OptionValue::NONE, "--drives",
     "each drive letter with mount point, filesystem and free space"},
    {'\0', LongOption::LATENCY, "latency", OptionValue::NONE, "--latency",
     "add each measurement's access time distribution to the log"},
    {'\0', LongOption::COMPARE, "compare", OptionValue::NONE, "--compare",
     "results files and JSON reports side by side (see the man page);\n"
     "these four go with it:"},
    {'\0', LongOption::GROUP, "group", OptionValue::TEXT, "  --group=A,B", "the files A, B ... share one column"},
    {'\0', LongOption::FORMAT, "format", OptionValue::TEXT, "  --format=F", "text (the default), csv or json"},
    {'\0', LongOption::SVG, "svg", OptionValue::TEXT, "  --svg=FILE", "a chart of the table too, in FILE"},
    {'\0', LongOption::WIDTH, "width", OptionValue::NUMBER, "  --width=N",
     "the table's width (60 to 10000, default 80; 0: one table)"},
    {'\0', LongOption::HELP, "help", OptionValue::NONE, "--help", "this text"},
    {'\0', LongOption::VERSION, "version", OptionValue::NONE, "--version", "the version"},
}};

constexpr const char* USAGE_HEAD =
    "Usage: quorvane [OPTION]...\n"
    "       quorvane --compare [--group=A,B] [--format=text|csv|json]\n"
    "                          [--svg=FILE] [--width=N] FILE...\n"
    "       quorvane --drives\n"
    "A disk benchmark: caches, transfer rates, FAT latency, random access and\n"
    "application mixes of one drive, against an IBM PS/2 model 95.\n"
    "\n";
constexpr const char* USAGE_TAIL =
    "\n"
    "A long option's value follows \"=\" or is the next argument (--json r.json).\n"
    "MB and KB are 1,048,576 and 1,024 bytes, as MiB and KiB are; the lines of\n"
    "the port's own (progress, --latency, --compare) write MiB, KiB and MiB/s.\n"
    "More in the README (README.md) and in quorvane(1).\n";
// A shown form must stay shorter than this to keep a gap before its help text; the longest, "
// --group=A,B" with its two leading blanks, takes 13.
constexpr int SHOWN_COLUMN_CHARS = 15;
}  // namespace

const OptionSpec* letter_option(char letter)
{
    // Long options carry '\0' as their letter, so the first test keeps a '\0' argument from
    // matching one of them. The comparison is case-sensitive and relies on the caller passing
    // upper case, as valid_argument delivers it.
    for (const OptionSpec& o : OPTIONS)
        if (o.letter != '\0' && o.letter == letter) return &o;
    return nullptr;
}

const OptionSpec* long_option(const char* argument, const char** value)
{
    *value = nullptr;
    // A bare "--" gets past this test, but its name has length 0, which no row has, so it ends as
    // null.
    if (std::strncmp(argument, "--", 2) != 0) return nullptr;
    const char* name = argument + 2;
    const char* equals = std::strchr(name, '=');
    // The name stops at the first "=": "--json=a=b" gives a name of length 4 and the value "a=b".
    std::size_t length = equals ? static_cast<std::size_t>(equals - name) : std::strlen(name);
    for (const OptionSpec& o : OPTIONS) {
        // Comparing the lengths as well makes the match exact, so neither "--js" nor "--jsonx"
        // finds json. The null test has to come first because the letter rows have no long name to
        // measure.
        if (!o.long_name || std::strlen(o.long_name) != length || std::strncmp(o.long_name, name, length) != 0) continue;
        // A switch takes no value; an option that takes one may have it
        // in the next argument.
        if (o.value == OptionValue::NONE && equals) return nullptr;
        // "--json=" gives an empty string here, not null. take_long_option depends on that
        // difference to decide whether to look at the next argument.
        if (equals) *value = equals + 1;
        return &o;
    }
    return nullptr;
}

TakenOption take_long_option(int argc, char** argv, int* at)
{
    TakenOption taken{nullptr, nullptr, false};
    taken.option = long_option(argv[*at], &taken.value);
    // An unknown argument or a switch leaves *at where it is, with a null value and value_missing
    // false.
    if (!taken.option || taken.option->value == OptionValue::NONE) return taken;
    // The next argument is taken whatever it begins with, which is how "--json -" works. For
    // "--json r.json" at index 1, *at becomes 2 and the caller's own loop step goes on to 3. After
    // "--json=" the value is not null, so the next argument is left alone and the value counts as
    // missing.
    if (!taken.value && *at + 1 < argc) taken.value = argv[++*at];
    taken.value_missing = !taken.value || taken.value[0] == '\0';
    return taken;
}

void print_usage(std::FILE* out)
{
    std::fputs(USAGE_HEAD, out);
    for (const OptionSpec& o : OPTIONS) {
        // This has to come before the help text is used: the H row has null in both fields, and
        // strchr must not be given a null string.
        if (!o.shown) continue;
        // A help text of several lines goes on under its first line.
        const char* line = o.help;
        const char* shown = o.shown;
        // Prints one line for each newline found. Emptying shown after the first pass pads the
        // later lines with 2 + 15 = 17 blanks, which lines them up under the first. The last line
        // has no newline and is left to the call after the loop.
        for (const char* end; (end = std::strchr(line, '\n')); line = end + 1, shown = "")
            std::fprintf(out, "  %-*s%.*s\n", SHOWN_COLUMN_CHARS, shown, static_cast<int>(end - line), line);
        std::fprintf(out, "  %-*s%s\n", SHOWN_COLUMN_CHARS, shown, line);
    }
    std::fputs(USAGE_TAIL, out);
}
