// Test fixture: a fresh simulated machine and the program's globals at their
// start values.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/sim.h"

// Resets the program's global records to their start values.
void reset_program_state();

class SimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_start();
        reset_program_state();
    }
    void TearDown() override { sim_stop(); }
};

// Character and attribute of a screen cell.
unsigned cell_char(int row, int col);
unsigned cell_attr(int row, int col);
// The characters of a screen row from col, count cells long.
std::string screen_text(int row, int col, int count);
