// The program's window records with their initial colours and rectangles.
#pragma once
#include "windows/windows.h"

extern Window progress;
extern Window result;
extern Window summary;
extern Window help_window;
extern Window hello_window;
extern Window cache_fill_window;

// Puts every record back to its initial values (used at start and by tests).
void reset_window_records();
