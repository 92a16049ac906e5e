// A results file named at the summary is held to the rule of every output:
// it never replaces another file of the run, whatever name leads to it.
#include "tests/sim_fixture.h"
#include "common/file_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// A terminal run on the simulated drive in which, at the summary, S saves
// the results under the typed name; returns the status.
int run_saving_at_summary(const std::string& typed_name)
{
    bool tests_answered = false, asked_to_save = false, named = false, described = false;
    // Keys typed now reach a timed wait (the summary's charts, which drop
    // what follows the key they take) as well as a wait for good (the
    // questions and prompts); each answer once its question is on the screen.
    auto type_now = [](const std::string& keys) {
        for (char key : keys) sim_type_key_at(sim_time(), key);
    };
    auto shows = [](const char* text) { return screen_dump().find(text) != std::string::npos; };
    auto answer = [&] {
        if (sim_keys_left() > 0) return;
        if (!tests_answered && shows("Do you want to run user-defined tests?")) {
            tests_answered = true;
            type_now("n");
        } else if (!asked_to_save && shows("Press Return For Application Level Performance")) {
            asked_to_save = true;
            type_now("s");
        } else if (asked_to_save && !named && shows("Enter filename for report datafile")) {
            named = true;
            type_now(typed_name + "\r");
        } else if (named && !described && shows("Enter test description")) {
            described = true;
            type_now("mine\r");
        } else if (described) {
            type_now("\r");  // the save's messages and the charts after it
        }
    };
    sim_on_key_wait(answer);
    sim_on_idle(answer);
    return run_program({"-DD", "-S2", "-T1", "-C", "-Lrun.log", "--json=r.json"});
}
}  // namespace

struct SummaryNameCase {
    const char* typed;   // the name typed at the summary
    const char* link;    // made in the start directory first, to the log or the report
    const char* target;
    const char* role;
};

class SummaryNameTest : public RunTest, public ::testing::WithParamInterface<SummaryNameCase> {};

TEST_P(SummaryNameTest, NeverReplacesTheLogOrTheReport)
{
    const SummaryNameCase& c = GetParam();
    use_drive(distinct_disk());
    if (c.link) {
        ASSERT_EQ(symlink(c.target, path(c.link).c_str()), 0);
    }
    EXPECT_EQ(run_saving_at_summary(c.typed), 1);
    // The log was complete before the summary; the report is written after it.
    std::string log = read_text_file(path("run.log"));
    EXPECT_NE(log.find("\n\n[End of report]\n\nBenchmark stopped on "), std::string::npos);
    EXPECT_NE(read_text_file(path("r.json")).find("\"exit_status\": 1"), std::string::npos);
    EXPECT_NE(sim_console_output().find(std::string("quorvane: the results file C:\\") + c.typed +
                                        " was not written: it is " + c.role + " of this run"),
              std::string::npos)
        << sim_console_output();
    if (c.link) {
        struct stat st;
        EXPECT_EQ(lstat(path(c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
}

INSTANTIATE_TEST_SUITE_P(ByNameAndLink, SummaryNameTest,
                         ::testing::Values(SummaryNameCase{"run.log", nullptr, nullptr, "the log file"},
                                           SummaryNameCase{"alias.x", "alias.x", "run.log", "the log file"},
                                           SummaryNameCase{"r.json", nullptr, nullptr, "the JSON report"},
                                           // the report is not there yet when the results are saved
                                           SummaryNameCase{"later.x", "later.x", "r.json", "the JSON report"}));

TEST_F(RunTest, AResultsFileNamedAtTheSummaryBesideTheLogIsWritten)
{
    use_drive(distinct_disk());
    EXPECT_EQ(run_saving_at_summary("mine"), 0);
    EXPECT_EQ(read_text_file(path("mine.DAT")).size(), 119u);
    EXPECT_NE(read_text_file(path("run.log")).find("[End of report]"), std::string::npos);
}

// The first pair of one file, in the order the files are listed, where at
// least one of the two is written: read-only twins are no pair, and the
// written one of a pair is the output.
TEST(FileShare, FirstPairWithAWrittenFile)
{
    auto at = [](ino_t inode) {
        FilePlace p;
        p.exists = true;
        p.device = 1;
        p.inode = inode;
        return p;
    };
    struct Case {
        const char* what;
        std::vector<CommandFile> files;
        bool found;
        std::size_t output, other;
    };
    const Case cases[] = {
        {"two files only read", {{"in", "a", at(1), false}, {"in", "b", at(1), false}}, false, 0, 0},
        {"a written file after the one it replaces", {{"in", "a", at(1), false}, {"out", "b", at(1), true}}, true, 1, 0},
        {"a written file before it", {{"out", "a", at(1), true}, {"in", "b", at(1), false}}, true, 0, 1},
        {"both written: the later is the output", {{"out", "a", at(1), true}, {"out", "b", at(1), true}}, true, 1, 0},
        {"the first pair by the first file",
         {{"in", "a", at(2), false}, {"in", "b", at(1), false}, {"out", "c", at(1), true}, {"out", "d", at(2), true}},
         true, 3, 0},
        {"distinct files", {{"in", "a", at(1), false}, {"out", "b", at(2), true}, {"out", "c", at(3), true}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t output = 99, other = 99;
        EXPECT_EQ(find_shared_file(c.files, &output, &other), c.found);
        if (!c.found) continue;
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(other, c.other);
    }
}

// A name is followed through at most 40 symbolic links, as the kernel
// follows them: a chain of 40 to a file not made yet leads to that file's
// place, a chain of 41 stops at its last link.
TEST(FileShare, LinksFollowedUpToTheKernelsBound)
{
    char dir_template[] = "/tmp/quorvane-links-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string target = dir + "/target";
    for (int links : {40, 41}) {
        SCOPED_TRACE(links);
        // link1 -> link2 -> ... -> linkN -> target (not there yet).
        for (int k = links; k >= 1; --k) {
            std::string name = dir + "/" + std::to_string(links) + "-link" + std::to_string(k);
            std::string to = k == links ? target : dir + "/" + std::to_string(links) + "-link" + std::to_string(k + 1);
            ASSERT_EQ(symlink(to.c_str(), name.c_str()), 0);
        }
        FilePlace first = file_place((dir + "/" + std::to_string(links) + "-link1").c_str());
        EXPECT_FALSE(first.exists);
        EXPECT_EQ(same_place(first, file_place(target.c_str())), links == 40);
    }
    std::filesystem::remove_all(dir);
}
