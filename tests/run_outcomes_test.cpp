// How a run that did not go as asked ends, on the simulated machine: cache
// flushes that failed are marked and fail a batch run, and a signal is said
// with its name in the JSON report and on standard error.
#include "tests/json_schema.h"
#include "tests/sim_fixture.h"

#include "file_io/volume.h"
#include "data/window_records.h"
#include "platform/drives.h"
#include "state/run_state.h"
#include "windows/windows.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
using nlohmann::json;

SimDriveModel cached_disk()
{
    SimDriveModel m;
    m.access_seconds = 0.001;
    m.bytes_per_second = 4.0 * 1048576.0;
    m.read_cache_bytes = 256 * 1024;  // a cache found, so every measurement is flushed first
    m.direct_io_unit = 512;
    return m;
}

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class RunOutcomeTest : public RunTest {
protected:
    json report()
    {
        json j = json::parse(read_text_file(path("r.json")), nullptr, false);
        EXPECT_FALSE(j.is_discarded());
        for (const std::string& p : schema_problems(report_schema(), j)) ADD_FAILURE() << "schema: " << p;
        return j;
    }
    // A fresh simulated machine for the next run of a test.
    void next_machine(const SimDriveModel& model)
    {
        sim_stop();
        sim_start();
        reset_program_state();
        drives_add_host(start_dir.c_str(), "testfs", "testdev");
        drives_set_start(start_dir.c_str());
        use_drive(model);
    }
};
}  // namespace

// The directory of the fill file gone: every measurement runs unflushed,
// in order, each pointing at its own figure; the screen's message is the
// only text the run sees, the batch run counts them and ends with 1.
TEST_F(RunOutcomeTest, MeasurementsWithoutTheirCacheFlushAreMarked)
{
    SimDriveModel model = cached_disk();
    model.refuse_creating = "Cachfill.qvx";
    use_drive(model);
    std::ofstream(path("cases.qvx")) << "%Mail server\n70 R 0 512\n30 W 0 512\n";
    EXPECT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "-Ucases.qvx", "-Lrun.log", "--json=" + path("r.json")}), 1);
    json r = report();
    std::vector<std::string> expected = {"Read transfer rate", "FAT read latency", "FAT write latency"};
    for (int size : {64, 512, 8192, 32768})
        for (const char* kind : {"read", "write"})
            expected.push_back(std::string("Raw ") + kind + " " + std::to_string(size) + " B");
    for (const json& a : r["applications"]) expected.push_back(a["name"]);
    expected.push_back("Mail server");
    std::vector<std::string> marked;
    for (const json& u : r["cache_not_flushed"]) {
        marked.push_back(u["measurement"]);
        // Each mark points at the figure it concerns, which the run measured.
        json::json_pointer figure(u["figure"].get<std::string>());
        ASSERT_TRUE(r.contains(figure)) << u["figure"];
        EXPECT_TRUE(r[figure].is_number()) << u["figure"];
    }
    EXPECT_EQ(marked, expected);
    EXPECT_EQ(r["cache_not_flushed"][3]["figure"], "/raw/0/read_seconds");
    EXPECT_EQ(r["cache_not_flushed"][4]["figure"], "/raw/0/write_seconds");
    EXPECT_EQ(r["cache_not_flushed"][17]["figure"], "/user_cases/0/io_per_second");
    EXPECT_EQ(r["suites"]["raw"], "complete");
    EXPECT_EQ(r["exit_status"], 1);
    const std::string& said = sim_console_output();
    EXPECT_EQ(occurrences(said, "Could not open cache file\n"), expected.size());
    EXPECT_NE(said.find("quorvane: cache not flushed before 18 measurements (the cache fill file could not be made): "
                        "their figures may come from the drive's caches\n"),
              std::string::npos)
        << said;
    EXPECT_TRUE(r["interrupted"].is_null());
    // The log keeps its specified text: nothing of this is in it.
    EXPECT_EQ(read_text_file(path("run.log")).find("flush"), std::string::npos);
}

// Either side of the rule: with every flush made nothing is marked and the
// batch run ends with 0; a terminal run marks what failed but keeps its
// status, as the screen showed the message.
TEST_F(RunOutcomeTest, OnlyAFailedFlushMarksAndOnlyABatchRunFails)
{
    use_drive(cached_disk());
    EXPECT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "-Lrun.log", "--json=" + path("r.json")}), 0);
    EXPECT_TRUE(report()["cache_not_flushed"].empty());
    EXPECT_EQ(sim_console_output().find("cache not flushed"), std::string::npos);

    SimDriveModel model = cached_disk();
    model.refuse_creating = "Cachfill.qvx";
    next_machine(model);
    sim_type_key('n');  // no user-defined tests
    EXPECT_EQ(run_program({"-DD", "-S2", "-T1", "-C", "-Lrun.log", "--json=" + path("r.json")}), 0);
    json r = report();
    EXPECT_EQ(r["cache_not_flushed"].size(), 17u);
    EXPECT_EQ(r["exit_status"], 0);
}

// A signal ends the run with 128 + its number, named on standard error (in
// a batch run) and in the JSON report, whichever of the four it is.
TEST_F(RunOutcomeTest, AnInterruptedRunSaysBySignal)
{
    const struct {
        int sig;
        const char* name;
    } signals[] = {{SIGINT, "SIGINT"}, {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto& s : signals) {
        next_machine(cached_disk());
        // In the FAT latency's measurements; not within a fill, whose stream
        // the simulated machine's end would leave open.
        auto raised = std::make_shared<bool>(false);
        int sig = s.sig;
        sim_on_service([raised, sig] {
            if (*raised || active_window == &cache_fill_window ||
                sim_console_output().find("quorvane: FAT latency") == std::string::npos)
                return;
            *raised = true;
            sim_raise_signal(sig);
        });
        EXPECT_EQ(run_program({"--batch", "-DD", "-S2", "-T1", "-Lrun.log", "--json=" + path("r.json")}), 128 + s.sig)
            << s.name;
        json r = report();
        EXPECT_EQ(r["interrupted"], json({{"signal", s.sig}, {"name", s.name}})) << s.name;
        EXPECT_EQ(r["exit_status"], 128 + s.sig);
        EXPECT_EQ(r["suites"]["raw"], "not run") << s.name;
        std::string line = std::string("quorvane: interrupted by ") + s.name + " (signal " + std::to_string(s.sig) + ")\n";
        EXPECT_NE(sim_console_output().find(line), std::string::npos) << sim_console_output();
        EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
        EXPECT_NE(read_text_file(path("run.log")).find("[End of report]"), std::string::npos);
    }
}

// A -D directory that is none, or lies on no drive, is a rejected argument
// in a terminal run: its error line and box, then the help screen, status 0,
// and no file made, no other drive tested. A drive letter that is no drive
// keeps the fallback to the current drive.
TEST_F(RunOutcomeTest, ADirectoryThatCannotBeTestedIsARejectedArgument)
{
    std::ofstream(path("file")) << "x";
    const struct {
        std::string directory;
        std::string line;
    } cases[] = {
        {path("none"), " Error : -D" + path("none") + ": no such directory"},
        {path("file"), " Error : -D" + path("file") + ": not a directory"},
        {"/", " Error : -D/: on no drive"},  // no drive of this machine holds the root
    };
    for (const auto& c : cases) {
        next_machine(cached_disk());
        std::vector<std::string> waits;
        sim_on_key_wait([&waits] { waits.push_back(screen_dump()); });
        sim_type_key('x');  // the error box
        sim_type_key('x');  // the help screen
        EXPECT_EQ(run_program({"-D" + c.directory, "-S1", "-T1", "-C", "-Lrun.log", "--json=" + path("r.json")}), 0)
            << c.directory;
        ASSERT_EQ(waits.size(), 2u) << c.directory;
        EXPECT_NE(waits[0].find(c.line + "   "), std::string::npos) << waits[0];
        EXPECT_NE(waits[0].find("Error in parameter(s)"), std::string::npos) << waits[0];
        EXPECT_NE(waits[1].find("Summary of Quorvane commands"), std::string::npos) << waits[1];
        for (const std::string& screen : waits)
            EXPECT_EQ(screen.find("Could not access specified volume"), std::string::npos) << screen;
        EXPECT_EQ(read_text_file(path("run.log")), "");
        EXPECT_EQ(read_text_file(path("Quorvane.tst")), "");
        EXPECT_FALSE(sim_drive_file_exists("D:\\Quorvane.tst"));
    }

    // A letter without a drive: the current drive instead, said in the window.
    next_machine(cached_disk());
    std::snprintf(Volume_Info.volume_id, sizeof Volume_Info.volume_id, "q");
    Volume_ID_Passed = 1;
    draw_window(progress);
    draw_window(result);
    get_volume_info();
    EXPECT_STREQ(Volume_Info.volume_id, "C");
    EXPECT_NE(screen_dump().find("Could not access specified volume. Using C instead"), std::string::npos);
}
