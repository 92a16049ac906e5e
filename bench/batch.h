// Progress of a run. A batch run writes on standard error a line when a
// phase starts, at most every 5 seconds a line with the phase, the
// measurement within it, the share of the whole run done, the time left and
// the time so far, and at the end a line with the run's length: plain text,
// no control codes, and with -q only the notes. A terminal run shows the
// phase, the share done and the time left in the terminal's title while it
// measures, and gives the title back at the end.
//
// The time left comes from a plan of the run made from the time budgets
// (progress_plan.h), corrected by what the measurements done so far took.
// The share done counts the plan's fixed weights, so it only grows.
#pragma once
#include <cstdint>
#include <string>

#include "platform/drive_stream.h"

// Plans the run from the budgets, the test file size and the user test-case
// file; called once the drive is chosen.
void batch_plan();
// The progress lines' state as before any plan (a run's start, tests).
void reset_batch_state();
// A phase starts (its name is the one the plan knows it by).
void batch_phase(const char* name);
// A measurement within the current phase starts.
void batch_measurement(const char* what);
// The runs-th run of the running measurement starts, to make count accesses
// towards the budget.
void batch_run_begins(int32_t count, int runs, float budget);
// A run of the running measurement made count accesses in seconds; it was
// the runs-th towards the budget. The time left takes the runs still to come
// from its pace.
void batch_run_made(double seconds, int32_t count, int runs, float budget);
// Times a short sample of reads of every record size the raw suite uses,
// spread over the test file of file_bytes: on a drive that is memory, where
// reading changes no cache, the pace of the measurements to come before the
// first of them (the probes, one access a tick, each woken from a sleep, are
// several times slower per byte than accesses made one after the other).
void batch_sample_pace(DriveStream* stream, int64_t file_bytes);
// Times a short sample of each built-in mix's operations on the whole test
// file of a drive that is memory: their pace before the first mix, which
// the reads' pace alone misjudges (large records, sequential shares, the
// mix's own work). The measurements' random sequence and position are kept.
void batch_sample_mixes(DriveStream* stream);
// While the test file of file_bytes is made on a drive that is memory, the
// part made so far (written_bytes) gets the sample each time it has doubled
// since the last, from its first megabyte on, the whole file excepted (its
// own sample follows the creation): the time left has the drive's pace long
// before the file is whole. The stream's position is kept.
void batch_sample_made_part(DriveStream* stream, int64_t written_bytes, int64_t file_bytes);
// Seconds of a random access of bytes by the drive's pace as the sample and
// the measurements so far showed it (the forecast's): between two measured
// sizes the line through them, beyond the largest along the line through
// the two largest of its direction (or of the other, where this one's does
// not rise; else in proportion), below the smallest as the smallest, the
// other direction's where this one has none;
// before any, on a drive that is memory a system call and a copy at the
// probes' fastest rate; -1 on another drive.
double pace_access_seconds(bool write, double bytes);
// Seconds of one operation of built-in mix k (0-based) by the forecast's
// pace: by the mix's sample where it has one, as far off as the raw suite's
// reads were off the sample of reads taken with it (the machine's pace since
// then); else by the accesses' pace (an update reads and writes); -1 before
// any access was measured.
double mix_pace_seconds(int k);
// A step of the test file's creation wrote bytes in seconds: the drive's
// write rate so far, before the creation's own figure.
void batch_write_step(int64_t bytes, double seconds);
// The reporter the platform calls while the run works.
void batch_progress();
// Flushes the caches before the measurement named, whose figure lies at the
// JSON pointer figure (fill_cache_before), and keeps how long that took for
// the plan of the fills still to come.
void batch_fill_cache(const char* measurement, const std::string& figure);
// The measurements are over: the terminal gets its title back.
void batch_measuring_done();
// The last line: how long the run took.
void batch_finish();

// A line about the run that a script should see, on standard error (none
// for an empty text).
void batch_note(const char* text);
// The same for a line that explains a figure: none with -q either.
void batch_figure_note(const char* text);
