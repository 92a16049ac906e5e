// One saved copy of the whole screen for pop-up dialogs, and the text cursor.
#pragma once
#include <cstdint>

extern uint16_t saved_screen[25 * 80];
extern int16_t hidden;
extern uint16_t original_cursor_shape;
// Puts the saved screen and the cursor state back to their start.
void reset_savescr_state();

void save_screen();
void restore_screen();

uint16_t get_cursor_shape();
void set_cursor_shape(uint16_t shape);

// Hides the cursor, remembering its shape; harmless when already hidden.
void HideInputCursor();
// Shows the cursor again in its remembered shape; harmless when visible.
void DisplayInputCursor();
