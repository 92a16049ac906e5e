// Test-case file reader.
#include "file_io/test_case_reader.h"

#include <cctype>
#include <cstring>

namespace {
// Parses test-case records from a text stream with one character of lookahead. read_test_case
// takes the name line, an optional mode letter and then entries of four fields, each helper
// leaving the stream just before the next unread item. Blanks and # comments are passed over by
// skip_blanks, which the field readers call first. After a faulty record the stream is moved to
// the next % mark, so the caller can simply read on.
constexpr int RECORD_MARK = '%';
constexpr int COMMENT_MARK = '#';
constexpr int NAME_LINE_CHARS = 79;  // the record mark and up to 78 more

// One character in text mode: a carriage return before a line feed vanishes.
int text_getc(std::FILE* stream)
{
    int c = std::getc(stream);
    if (c == '\r') {
        // CR LF becomes one line feed; a CR before anything else is returned as it is, and the
        // character after it is pushed back.
        int next = std::getc(stream);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, stream);
    }
    return c;
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Digits into a number; too many digits saturate at the largest value rather
// than wrap into a small one that would pass for valid.
int64_t read_digits(std::FILE* stream, int64_t largest)
{
    int64_t value = 0;
    int c;
    while ((c = text_getc(stream)) != EOF && std::isdigit(c)) {
        // With a largest value of 32767, "40000" reaches 4000, then 40000, and is held at 32767.
        // The value is capped before each further multiplication, so 64 bits cannot overflow.
        value = value * 10 + (c - '0');
        if (value > largest) value = largest;
    }
    // The character that ended the number stays unread, so "60R" yields 60 and then the letter R.
    if (c != EOF) std::ungetc(c, stream);
    return value;
}

int read_number(std::FILE* stream, int64_t largest, int64_t* value)
{
    int c = skip_blanks(stream);
    if (c == EOF) return TC_END_IN_ENTRY;
    // A sign is no digit, so negative numbers are refused here; the value is left untouched on
    // failure.
    if (!std::isdigit(c)) return TC_NUMBER_EXPECTED;
    *value = read_digits(stream, largest);
    return TC_GOOD;
}
}  // namespace

int get_newline(std::FILE* stream)
{
    int c;
    while ((c = text_getc(stream)) != EOF)
        if (c == '\n') return c;
    return EOF;
}

int skip_blanks(std::FILE* stream)
{
    int c;
    do {
        c = text_getc(stream);
        // The line feed ending the comment counts as a blank, so the loop goes on to the next
        // line.
        if (c == COMMENT_MARK) c = get_newline(stream);
    } while (c != EOF && is_blank(c));
    if (c == EOF) return EOF;
    // Pushing the character back makes this a peek: the caller still has to read what is returned.
    std::ungetc(c, stream);
    return c;
}

int next_record_available(std::FILE* stream) { return skip_blanks(stream) == RECORD_MARK; }

void skip_to_next_record(std::FILE* stream)
{
    // An error found right before the next record mark leaves that record to
    // be read; otherwise the rest of the faulty record is passed over.
    if (skip_blanks(stream) == RECORD_MARK) return;
    get_newline(stream);
    int c;
    while ((c = skip_blanks(stream)) != RECORD_MARK && c != EOF) get_newline(stream);
}

void read_test_name(std::FILE* stream, char* name)
{
    skip_blanks(stream);
    char line[NAME_LINE_CHARS + 1];
    int n = 0;
    int c;
    while (n < NAME_LINE_CHARS && (c = text_getc(stream)) != EOF) {
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[n] = '\0';
    // The first character of the line is the record mark, which is dropped from the name.
    std::snprintf(name, TEST_CASE_NAME_CHARS, "%s", n > 0 ? line + 1 : "");
    if (char* end = std::strchr(name, '\n')) *end = '\0';
}

void read_mode(std::FILE* stream, int16_t* mode)
{
    int c = skip_blanks(stream);
    // The mark is left alone, since taking it would hide the following record.
    if (c != EOF && c != RECORD_MARK) {
        c = std::toupper(text_getc(stream));
        if (c != 'S' && c != 'M') std::ungetc(c, stream);
    }
    *mode = 0;
}

int read_integer(std::FILE* stream, int16_t* value)
{
    int64_t number = 0;
    // The limit makes the narrowing cast below lossless.
    int status = read_number(stream, INT16_MAX, &number);
    if (status == TC_GOOD) *value = static_cast<int16_t>(number);
    return status;
}

int read_long(std::FILE* stream, int32_t* value)
{
    int64_t number = 0;
    int status = read_number(stream, INT32_MAX, &number);
    if (status == TC_GOOD) *value = static_cast<int32_t>(number);
    return status;
}

int read_access_type(std::FILE* stream, int16_t* letter)
{
    int c = skip_blanks(stream);
    if (c == EOF) return TC_END_IN_ENTRY;
    if (c == RECORD_MARK) return TC_ACCESS_EXPECTED;
    c = std::toupper(text_getc(stream));
    *letter = static_cast<int16_t>(c);
    return c == 'R' || c == 'W' || c == 'U' ? TC_GOOD : TC_ACCESS_EXPECTED;
}

int read_test_case(std::FILE* stream, TestCase* test_case)
{
    if (!next_record_available(stream)) return TC_NO_RECORD;
    read_test_name(stream, test_case->name);
    read_mode(stream, &test_case->mode);
    int sum = 0;
    int entries = 0;
    int status = TC_GOOD;
    for (;;) {
        TestCaseEntry& e = test_case->entries[entries];
        if ((status = read_integer(stream, &e.duty_cycle)) != TC_GOOD) break;
        sum += e.duty_cycle;
        if ((status = read_access_type(stream, &e.access)) != TC_GOOD) break;
        if ((status = read_integer(stream, &e.seq_wt)) != TC_GOOD) break;
        if ((status = read_long(stream, &e.recsize)) != TC_GOOD) break;
        ++entries;
        // The entry limit is tested first, which keeps the index inside the array; otherwise a
        // record ends at the next mark or the end of the file.
        if (entries == MAX_TEST_CASE_ENTRIES || next_record_available(stream) || skip_blanks(stream) == EOF) break;
    }
    if (sum != 100) status = TC_DUTY_NOT_100;
    if (status != TC_GOOD) {
        // Entries read before the fault remain in the array, but a count of 0 keeps them from
        // being used.
        test_case->entry_count = 0;
        skip_to_next_record(stream);
        return status;
    }
    test_case->entry_count = static_cast<int16_t>(entries);
    return TC_GOOD;
}
