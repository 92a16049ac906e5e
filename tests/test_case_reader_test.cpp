// The test-case file reader over small files.
#include <gtest/gtest.h>

#include "file_io/test_case_reader.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
// What one call of the reader gave, reduced to the parts that the tables of expected results list.
struct Read {
    int code;
    std::string name;
    int entries;
};

bool operator==(const Read& a, const Read& b) { return a.code == b.code && a.name == b.name && a.entries == b.entries; }
// Lets a failed comparison print the records in readable form.
std::ostream& operator<<(std::ostream& os, const Read& r)
{
    return os << "{" << r.code << ", \"" << r.name << "\", " << r.entries << "}";
}

// Every record of the text, until the reader finds no further one.
std::vector<Read> read_all(const std::string& text, std::vector<TestCase>* cases = nullptr)
{
    // A temporary file is opened in binary mode, so the carriage returns added by crlf reach the
    // reader unchanged. It disappears when closed.
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    std::vector<Read> out;
    // Bounds the loop, so a reader that never reports the end fails the comparison instead of
    // hanging.
    for (int guard = 0; guard < 50; ++guard) {
        // Cleared for each call, so nothing from the previous record can pass for a result of this
        // one.
        TestCase tc = {};
        int code = read_test_case(f, &tc);
        out.push_back({code, code == TC_NO_RECORD ? "" : tc.name, tc.entry_count});
        // The final call that finds no record is stored too, so the list is one longer than the
        // number of records.
        if (cases) cases->push_back(tc);
        if (code == TC_NO_RECORD) break;
    }
    std::fclose(f);
    return out;
}

std::string crlf(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Ten entries of duty 10 add up to 100, so a further one is surplus even before its own figures
// matter.
std::string entries(int count, int duty)
{
    std::string s;
    for (int i = 0; i < count; ++i) s += std::to_string(duty) + " R 0 512\n";
    return s;
}
}  // namespace

TEST(TestCaseReader, Records)
{
    struct Case { const char* what; std::string text; std::vector<Read> expected; };
    const std::string long_name(90, 'n');
    // Each list ends with code 4, the call that found nothing more. A bad record reports 0 entries
    // and does not stop the reading: after Cut fails, B is still read as good. Code 5 stands where
    // the duty cycles miss 100, as 50 + 40 = 90, and also wins over the bad access word when both
    // apply.
    const Case cases[] = {
        {"blanks and comments only", "  \n\t# a comment\n# another\n\n", {{4, "", 0}}},
        {"text before the first mark", "hello\n%A\n100 R 0 512\n", {{4, "", 0}}},
        {"the mail mix", "%Mail mix\nM\n70 R 0 512\n30 W 0 512\n", {{0, "Mail mix", 2}, {4, "", 0}}},
        {"name line followed by the next mark", "%Empty\n%Next\n100 W 0 64\n",
         {{5, "Empty", 0}, {0, "Next", 1}, {4, "", 0}}},
        {"duty cycles of 90", "%Short\n50 R 0 512\n40 W 0 512\n%B\n100 R 0 64\n",
         {{5, "Short", 0}, {0, "B", 1}, {4, "", 0}}},
        {"eleven entries", "%Ten\n" + entries(10, 10) + "10 R 0 512\n", {{0, "Ten", 10}, {4, "", 0}}},
        {"access word Read", "%Word\n100 Read 0 512\n%B\n100 R 0 64\n", {{1, "Word", 0}, {0, "B", 1}, {4, "", 0}}},
        {"access word Read, sum off", "%Word\n50 Read 0 512\n", {{5, "Word", 0}, {4, "", 0}}},
        {"bad access letter", "%Letter\n100 X 0 512\n", {{2, "Letter", 0}, {4, "", 0}}},
        {"mark where a letter belongs", "%Cut\n100\n%B\n100 R 0 64\n", {{2, "Cut", 0}, {0, "B", 1}, {4, "", 0}}},
        {"end of the file inside an entry", "%Eof\n100 R 0", {{3, "Eof", 0}, {4, "", 0}}},
        {"lower-case mode and letters", "%low\ns\n60 r 0 512 40 u 10 1024", {{0, "low", 2}, {4, "", 0}}},
        {"# in the name and after fields", "%Mix #1 # still name\n100 # duty\nR 0 # seq\n512 # size\n",
         {{0, "Mix #1 # still name", 1}, {4, "", 0}}},
        {"number glued to the letter", "%Glued\n100W0 512\n", {{0, "Glued", 1}, {4, "", 0}}},
        {"over-long name line", "%" + long_name + "\n100 R 0 512\n", {{5, std::string(78, 'n'), 0}, {4, "", 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_all(c.text), c.expected) << c.what;
        // The same text with CR LF line ends must give identical records, with no carriage return
        // left in a name.
        EXPECT_EQ(read_all(crlf(c.text)), c.expected) << c.what << " (CR LF)";
    }
}

TEST(TestCaseReader, FieldsOfAGoodRecord)
{
    std::vector<TestCase> cases;
    // Entries may share a line, and lower-case letters are stored as capitals. The duty cycles 60
    // + 30 + 10 make the required 100.
    read_all("%Mixed\nm\n60 r 0 512\n30 W 100 65536 10 u 5 2147483647\n", &cases);
    ASSERT_GE(cases.size(), 1u);
    const TestCase& tc = cases[0];
    EXPECT_EQ(tc.entry_count, 3);
    EXPECT_EQ(tc.mode, 0);
    EXPECT_EQ(tc.entries[0].access, 'R');
    EXPECT_EQ(tc.entries[1].duty_cycle, 30);
    EXPECT_EQ(tc.entries[1].seq_wt, 100);
    EXPECT_EQ(tc.entries[1].recsize, 65536);
    EXPECT_EQ(tc.entries[2].access, 'U');
    EXPECT_EQ(tc.entries[2].recsize, 2147483647);
}

TEST(TestCaseReader, HugeNumbersSaturateInsteadOfWrapping)
{
    // 65636 would wrap to 100 in 16 bits and pass for a valid duty cycle.
    EXPECT_EQ(read_all("%Wrap\n65636 R 0 512\n")[0].code, TC_DUTY_NOT_100);
    std::vector<TestCase> cases;
    read_all("%Big\n100 R 99999 99999999999999999999\n", &cases);
    // Numbers beyond the range stop at the largest signed 16-bit value here and at the largest
    // signed 32-bit value for the record size.
    EXPECT_EQ(cases[0].entries[0].seq_wt, 32767);
    EXPECT_EQ(cases[0].entries[0].recsize, 2147483647);
}
