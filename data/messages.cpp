// Message tables: the hundreds digit of a number is its class.
#include "data/messages.h"

#include <array>

namespace {
// Turns a message number into its text and trims a text to one line. A text's number is its
// table's base plus its position, so 303 is error_table[3], and inserting an entry renumbers those
// after it.
constexpr std::array<const char*, 6> comment_table = {
    "Success\n",
    " * * The test file is too small compared to the disk cache\n",
    " * * Results may be inaccurate\n",
    "Some of the results may not be correct. Run test with other conditions\n",
    "End of user defined tests\n",
    "     Press Return",
};
constexpr std::array<const char*, 6> note_table = {
    "Exit Quorvane",
    "User break - this test is invalid",
    "User break - all tests cancelled",
    "User break during file creation",
    "User break during cache analysis",
    "The test data have been saved",
};
constexpr std::array<const char*, 2> warning_table = {"warning1", "Warning 2!"};
constexpr std::array<const char*, 10> error_table = {
    "Could not open the user defined test case file",
    "Could not open log file",
    "Could not create cache fill file",
    "Could not access cache fill file",
    "Could not create the test file",
    "Could not access the test file",
    "The test file size is too large",
    "Error in parameter(s)",
    "There is not enough free space on the specified volume",
    "No test file size was supplied at command line",
};
constexpr std::array<const char*, 2> fatal_table = {"No money", "Fatal error 2"};

template <std::size_t N>
const char* lookup(const std::array<const char*, N>& table, int index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return index >= 0 && index < static_cast<int>(N) ? table[static_cast<std::size_t>(index)] : nullptr;
}
}  // namespace

const char* message_text(int number)
{
    // Only upper bounds are tested, so the order of these lines matters. A negative number ends
    // here and gives null, as does a gap such as 150, index 50 of six notes.
    if (number <= 99) return lookup(comment_table, number);
    if (number <= 199) return lookup(note_table, number - 100);
    if (number <= 299) return lookup(warning_table, number - 200);
    if (number <= 399) return lookup(error_table, number - 300);
    // Takes everything from 400 up; 402 is already past the end and gives null.
    return lookup(fatal_table, number - 400);
}

std::string message_line(const char* text)
{
    // text must not be null, so check a message_text result first.
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    // Finds nothing only when the line is already empty.
    std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line : line.substr(first);
}
