// Progress of a batch run on standard error: a line when a phase starts, and
// at most every 5 seconds a line with the phase's percentage and the time
// since the start. Plain text, no control codes. Nothing outside batch runs.
#pragma once

void batch_phase(const char* name);
// The reporter the platform calls while the run works.
void batch_progress(long elapsed_seconds);
// A line about the run that a script should see, on standard error.
void batch_note(const char* text);
