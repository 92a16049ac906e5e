// Test fixtures: a fresh simulated machine and the program's globals at their
// start values; for whole runs also a start directory and a simulated drive.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim/sim.h"
#include "tests/sim/sim_drive.h"

// Resets the program's global records to their start values.
void reset_program_state();

class SimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_start();
        reset_program_state();
    }
    void TearDown() override;
};

// C: is a fresh host directory (the start directory), D: a simulated drive.
class RunTest : public SimTest {
protected:
    std::string start_dir;
    int sim_drive = -1;
    void SetUp() override;
    void TearDown() override;
    // Installs the simulated drive with the model as D:.
    void use_drive(const SimDriveModel& model);
    std::string path(const std::string& name) const { return start_dir + "/" + name; }
};

// A simulated drive D: with the test file's settings, the Progress and
// Result windows drawn and a log open in a temporary file.
class DriveTest : public RunTest {
protected:
    std::FILE* log = nullptr;
    // The drive with the model and Volume_Info for a test file of the size.
    void prepare_drive(const SimDriveModel& model, int16_t megabytes);
    // Creates the test file and reopens it as fp0.
    void create_test_file();
    // Everything written to the log so far.
    std::string log_text();
    // The log holds this line whole: the prefix, then the verdict.
    void expect_logged(const std::string& prefix, const std::string& verdict);
    // Ends a case of a table that prepared a drive of its own: the test file
    // and the log closed, for the next case's.
    void end_case();
};

// A simulated drive on which reads and writes, near and far accesses and the
// caches all cost differently, so that no two figures of a run print alike.
SimDriveModel distinct_disk();

// Runs the program's entry on the simulated machine; returns its exit status.
int run_program(std::vector<std::string> args);

// Character and attribute of a screen cell.
unsigned cell_char(int row, int col);
unsigned cell_attr(int row, int col);
// The characters of a screen row from col, count cells long.
std::string screen_text(int row, int col, int count);
// Every row of the screen, one line each, trailing blanks removed.
std::string screen_dump();
// A whole file's contents; empty when it cannot be read.
std::string read_text_file(const std::string& path);
