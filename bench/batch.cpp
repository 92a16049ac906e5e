// Progress of a run: lines on standard error in a batch run, the terminal's
// title in a terminal run.
#include "bench/batch.h"
#include "bench/access_times.h"
#include "bench/progress_plan.h"
#include "bench/random_access.h"
#include "bench/test_case_engine.h"
#include "data/application_tests.h"
#include "data/raw_results.h"
#include "report/report.h"
#include "state/run_state.h"
#include "cache/cache_fill.h"
#include "cache/read_cache.h"
#include "file_io/disk_access.h"
#include "file_io/volume.h"
#include "platform/clock.h"
#include "platform/host_load.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/drives.h"
#include "random/random.h"
#include "windows/percent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr std::size_t TEXT_CHARS = 96;
constexpr std::size_t NOTE_CHARS = 512;
constexpr int READ_CACHE_PHASE = 1;

RunPlan plan{};
int phase = -1;               // index into plan; -1 before the first phase
int measurement = 0;          // 1-based within the phase; 0 before the first
double unit_start = 0.0;      // when the running phase or measurement began
double actual_probes = 0.0, planned_probes = 0.0;  // probes finished so far
int last_share = 0;
bool planned = false;
bool measuring = false;       // between the plan and the end of the measurements
double last_fill_seconds = -1.0;  // how long the last cache fill took; -1 before the first
double runs_rest = -1.0;  // what the running measurement's runs still take by their pace; -1 while unknown
double runs_rest_from = 0.0;  // when its last run ended
double run_began = -1.0;        // when the running run began; -1 between runs
int32_t running_count = 0;      // the running run's accesses ...
int running_runs = 0;           // ... its place among the measurement's runs ...
float running_budget = 0.0f;    // ... and the budget it runs towards
double rest_after_running = 0.0;  // what the runs after the next one take
double runs_clock_per_timed = 1.0;  // the clock's seconds per timed one in runs_rest
// What the short runs so far took on the clock beyond their timed seconds:
// their tick waits, their start and their end.
double run_overhead_sum = 0.0;
int run_overheads = 0;
// How much longer on the clock than their timed seconds the long runs lasted.
double stretch_sum = 0.0;
int stretches = 0;
char current_what[TEXT_CHARS] = "";
double wait_began = -1.0;  // when the run began to wait for an answer; -1 while it does not

// The drive's pace as the run so far showed it: the mean seconds of a read
// and a write of each record size (-1 where nothing told it), from three
// sources: the raw suite's own random accesses over the whole file, the
// sample of a drive that is memory (reads over the whole file), and the FAT
// latency's accesses, which stay in a quarter of the file. Then the running
// measurement's own seconds per access or operation (-1 before a run long
// enough to tell), and how much longer the mixes done took than their
// accesses at that pace.
constexpr std::array<int32_t, 4> PACE_BYTES = {64, 512, 8192, 32768};
constexpr int pace_index(int32_t bytes)
{
    for (std::size_t k = 0; k < PACE_BYTES.size(); ++k)
        if (PACE_BYTES[k] == bytes) return static_cast<int>(k);
    return -1;
}
using PacePoints = std::array<std::array<double, PACE_BYTES.size()>, 2>;  // [read, write][size]
constexpr std::size_t RAW_POINTS = 0, SAMPLE_POINTS = 1, FAT_POINTS = 2;  // the sources, in that order
std::array<PacePoints, 3> pace_points;
double running_unit_seconds = -1.0;
std::array<double, APPLICATION_TEST_COUNT> mix_correction;  // -1 for a mix not measured yet
// Seconds of an operation of each mix by the sample of a drive that is
// memory; -1 where none was taken.
std::array<double, APPLICATION_TEST_COUNT> mix_sampled;
float raw_budget = 0.0f, mix_budget = 0.0f;
double created_bytes = 0.0, creation_seconds = 0.0;  // the creation's steps so far
int64_t sampled_bytes = 0;  // the part of the test file the last sample during its creation read
// How far the raw suite's accesses were off the sample of the same access
// (the sample's points and the mixes' scale by it), and what the sample gave
// the running measurement (-1: nothing).
PaceCorrection sample_lessons;
double started_pace = -1.0;
}  // namespace

void reset_batch_state()
{
    plan = RunPlan{};
    phase = -1;
    measurement = 0;
    unit_start = 0.0;
    actual_probes = planned_probes = 0.0;
    last_share = 0;
    planned = measuring = false;
    last_fill_seconds = -1.0;
    runs_rest = -1.0;
    runs_rest_from = 0.0;
    run_began = -1.0;
    running_count = 0;
    running_runs = 0;
    running_budget = 0.0f;
    rest_after_running = 0.0;
    runs_clock_per_timed = 1.0;
    run_overhead_sum = 0.0;
    run_overheads = 0;
    stretch_sum = 0.0;
    stretches = 0;
    current_what[0] = '\0';
    wait_began = -1.0;
    for (auto& source : pace_points)
        for (auto& direction : source) direction.fill(-1.0);
    running_unit_seconds = -1.0;
    mix_correction.fill(-1.0);
    mix_sampled.fill(-1.0);
    raw_budget = mix_budget = 0.0f;
    created_bytes = creation_seconds = 0.0;
    sampled_bytes = 0;
    sample_lessons = PaceCorrection{};
    started_pace = -1.0;
}

namespace {

double run_overhead() { return run_overheads > 0 ? run_overhead_sum / run_overheads : RUN_WAIT_SECONDS; }

int find_phase(const char* name)
{
    for (int k = 0; k < PLAN_PHASES; ++k)
        if (plan[k].name && std::strcmp(plan[k].name, name) == 0) return k;
    return -1;
}

// Seconds one cache fill should take: as long as the last one, or before the
// first, its size at the write rate of the creation.
double fill_seconds()
{
    if (last_fill_seconds >= 0.0) return last_fill_seconds;
    const std::optional<double>& rate = Run_Report.write_rate_bytes_per_second;
    if (Cache_File_Size <= 0 || !rate || *rate <= 0.0) return 0.0;
    return static_cast<double>(Cache_File_Size) / *rate;
}

// The probe that ran until now counts towards the probes' correction.
void finish_probe(double now)
{
    if (phase < 0) return;
    const PlanPhase& p = plan[static_cast<std::size_t>(phase)];
    // The read-cache probe lasts until the drive's cache ends, which says
    // nothing of how late the machine wakes for the other probes' ticks.
    if (p.measurements > 0 || phase == READ_CACHE_PHASE) return;
    actual_probes += now - unit_start;
    planned_probes += p.weight;
}

int user_case_count()
{
    if (!testcase_file) return 0;
    long at = std::ftell(testcase_file);
    if (at < 0) return 0;
    std::rewind(testcase_file);
    int count = 0, c, previous = '\n';
    while ((c = std::fgetc(testcase_file)) != EOF) {
        if (c == '%' && previous == '\n') ++count;
        previous = c;
    }
    std::clearerr(testcase_file);
    std::fseek(testcase_file, at, SEEK_SET);
    return count;
}

void print_minutes(char* text, std::size_t size, double seconds)
{
    long s = seconds > 0.0 ? static_cast<long>(seconds + 0.5) : 0;
    std::snprintf(text, size, "%ld:%02ld", s / 60, s % 60);
}

// The phases whose measurements the drive's pace forecasts.
constexpr int FAT_PHASE = 3, RAW_PHASE = 4, MIX_PHASE = 5;
constexpr int32_t FAT_RECORD_BYTES = 8192;
// A run this long tells the seconds of its accesses, the clock's resolution
// being far finer.
constexpr double PACE_RUN_SECONDS = 0.001;
// What an access to a drive that is memory costs beside its copy before one
// is measured: a system call and the loop around it, at least (0.7 to 1.7 us
// on this project's machines).
constexpr double MEMORY_ACCESS_SECONDS = 0.5e-6;

// The sample of a drive that is memory: rounds of reads of each size, at
// most this many rounds or this long; the median round is the pace, so
// that neither the first rounds, which warm the processor's caches, nor one
// that other work interrupted sets it.
constexpr int PACE_SAMPLE_ROUND = 100;
constexpr std::size_t PACE_SAMPLE_ROUNDS = 100;
constexpr int64_t PACE_SAMPLE_NANOS = 20000000;
// Odd: over a file of whole megabytes, whose record count is a power of
// two, the sample meets no record twice before it met them all.
constexpr int64_t PACE_SAMPLE_STRIDE = 40503;
// Steps through the hundred picks of a mix's entries in the sample of its
// operations.
constexpr int MIX_SAMPLE_STEP = 61;
// The creation's first sample: a megabyte, the first steps' whole.
constexpr int64_t MADE_PART_FIRST_SAMPLE_BYTES = BYTES_PER_MEGABYTE;

// What measurement m (1-based) of a phase accesses: its direction and size;
// false for a phase of mixes or probes.
bool measured_access(int j, int m, bool* write, int32_t* bytes)
{
    if (j == FAT_PHASE) {
        *write = m > 2;
        *bytes = FAT_RECORD_BYTES;
        return true;
    }
    if (j != RAW_PHASE || m < 1 || m > 2 * RAW_ROWS) return false;
    *write = (m - 1) % 2 == 1;
    *bytes = RAW_RECORD_SIZES[(m - 1) / 2];
    return true;
}

}  // namespace

namespace {
using SizePoints = std::array<double, PACE_BYTES.size()>;

double point_bytes(std::size_t k) { return static_cast<double>(PACE_BYTES[k]); }

// Seconds per byte along the line through the two largest sizes the points
// know; -1 where they know fewer or the line does not rise (a small write
// that costs more than a larger one says nothing of the copy's rate).
double slope_of(const SizePoints& points)
{
    int top = -1, next = -1;
    for (int k = 0; k < static_cast<int>(points.size()); ++k)
        if (points[static_cast<std::size_t>(k)] >= 0.0) {
            next = top;
            top = k;
        }
    if (next < 0) return -1.0;
    const auto t = static_cast<std::size_t>(top), n = static_cast<std::size_t>(next);
    const double slope = (points[t] - points[n]) / (point_bytes(t) - point_bytes(n));
    return slope > 0.0 ? slope : -1.0;
}

// The seconds of an access of bytes by the points: between two, along the
// line joining them; below the smallest, as the smallest; beyond the
// largest, its seconds plus the rest at the slope given (an access is a fixed
// cost and a copy), or in proportion to its size where no slope is known.
// -1 where the points know nothing.
double along_points(const SizePoints& points, double bytes, double slope)
{
    int below = -1, above = -1;
    for (int k = 0; k < static_cast<int>(points.size()); ++k) {
        if (points[static_cast<std::size_t>(k)] < 0.0) continue;
        if (point_bytes(static_cast<std::size_t>(k)) <= bytes) below = k;
        if (point_bytes(static_cast<std::size_t>(k)) >= bytes && above < 0) above = k;
    }
    const auto b = static_cast<std::size_t>(below), a = static_cast<std::size_t>(above);
    if (below >= 0 && above >= 0)
        return below == above ? points[b]
                              : points[b] + (points[a] - points[b]) * (bytes - point_bytes(b)) / (point_bytes(a) - point_bytes(b));
    if (below >= 0) return slope > 0.0 ? points[b] + slope * (bytes - point_bytes(b)) : points[b] * bytes / point_bytes(b);
    if (above >= 0) return points[a];
    return -1.0;
}

// A side's points as the forecasts take them: the raw suite's own, else the
// sample's, as far off as the raw suite found the sample so far, else the
// FAT latency's.
SizePoints forecast_points(std::size_t side)
{
    const double correction = pace_correction(sample_lessons);
    SizePoints points;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const double own = pace_points[RAW_POINTS][side][k], sampled = pace_points[SAMPLE_POINTS][side][k];
        points[k] = own >= 0.0 ? own : sampled >= 0.0 ? sampled * correction : pace_points[FAT_POINTS][side][k];
    }
    return points;
}

bool any_point(const SizePoints& points)
{
    return std::any_of(points.begin(), points.end(), [](double p) { return p >= 0.0; });
}

// Before any: on a drive that is memory an access is a system call and a
// copy, either way, at the fastest rate a probe saw, until the measurements
// tell; a drive's positioning cannot be told before it is measured.
double memory_access_guess(double bytes)
{
    if (!drive_is_memory(Volume_Info.volume_number)) return -1.0;
    double rate = std::max({Run_Report.read_rate_bytes_per_second.value_or(0.0),
                            Run_Report.write_rate_bytes_per_second.value_or(0.0), Read_Cache_Bytes_Per_Second,
                            creation_seconds > 0.0 ? created_bytes / creation_seconds : 0.0});
    return rate > 0.0 ? MEMORY_ACCESS_SECONDS + bytes / rate : -1.0;
}

// The seconds of an access by the points of its own side, or where that side
// has none, by the other side's; beyond the largest size known, at the slope
// of its own side or else of the other.
double pace_by(const std::array<SizePoints, 2>& sides, bool write, double bytes)
{
    const std::size_t own = write ? 1 : 0, other = write ? 0 : 1;
    double slope = slope_of(sides[own]);
    if (slope < 0.0) slope = slope_of(sides[other]);
    for (std::size_t side : {own, other})
        if (any_point(sides[side])) return along_points(sides[side], bytes, slope);
    return memory_access_guess(bytes);
}

}  // namespace

double pace_access_seconds(bool write, double bytes)
{
    return pace_by({forecast_points(0), forecast_points(1)}, write, bytes);
}

double mix_pace_seconds(int k)
{
    if (mix_sampled[static_cast<std::size_t>(k)] > 0.0)
        return mix_sampled[static_cast<std::size_t>(k)] * pace_correction(sample_lessons);
    const TestCase& t = application_tests[k].test_case;
    double seconds = 0.0;
    for (int e = 0; e < t.entry_count && e < MAX_TEST_CASE_ENTRIES; ++e) {
        const TestCaseEntry& entry = t.entries[e];
        double read = pace_access_seconds(false, entry.recsize), write = pace_access_seconds(true, entry.recsize);
        if (read < 0.0 || write < 0.0) return -1.0;
        double access = entry.access == 'W' ? write : entry.access == 'U' ? read + write : read;
        seconds += entry.duty_cycle / 100.0 * access;
    }
    return seconds;
}

namespace {
// The pace of a FAT latency measurement: the FAT latency's own of its
// direction, else of the other direction, else what the run knows.
double fat_pace_seconds(bool write)
{
    static_assert(pace_index(FAT_RECORD_BYTES) >= 0, "the FAT latency's record size is one of the paces'");
    const std::size_t own = write ? 1 : 0, k = static_cast<std::size_t>(pace_index(FAT_RECORD_BYTES));
    for (std::size_t side : {own, 1 - own})
        if (pace_points[FAT_POINTS][side][k] >= 0.0) return pace_points[FAT_POINTS][side][k];
    return pace_access_seconds(write, FAT_RECORD_BYTES);
}

// What each measurement to come should take by the drive's pace: the
// repetition rule's runs at the seconds per access (or operation) the pace
// gives, the running one's at its own where its runs told it.
UnitForecast forecast_units(double stretch)
{
    UnitForecast f;
    for (auto& units : f) units.fill(-1.0);
    const double overhead = run_overhead();
    auto forecast = [&](int j, int unit, double unit_seconds, float budget) {
        if (j == phase && unit == measurement - 1 && running_unit_seconds >= 0.0) unit_seconds = running_unit_seconds;
        if (unit_seconds > 0.0)
            f[static_cast<std::size_t>(j)][static_cast<std::size_t>(unit)] =
                ladder_seconds(unit_seconds, budget, overhead, stretch);
    };
    for (int j : {FAT_PHASE, RAW_PHASE}) {
        const float budget = j == FAT_PHASE ? raw_budget * FAT_BUDGET_FACTOR : raw_budget;
        for (int unit = 0; unit < plan[j].measurements && unit < MOST_FORECAST_UNITS; ++unit) {
            bool write;
            int32_t bytes;
            if (measured_access(j, unit + 1, &write, &bytes))
                forecast(j, unit, j == FAT_PHASE ? fat_pace_seconds(write) : pace_access_seconds(write, bytes), budget);
        }
    }
    double correction_sum = 0.0;
    int corrections = 0;
    for (double c : mix_correction)
        if (c > 0.0) {
            correction_sum += c;
            ++corrections;
        }
    const double correction = corrections > 0 ? correction_sum / corrections : 1.0;
    for (int unit = 0; unit < plan[MIX_PHASE].measurements && unit < MOST_FORECAST_UNITS && unit < APPLICATION_TEST_COUNT;
         ++unit) {
        double op = mix_pace_seconds(unit);
        forecast(MIX_PHASE, unit, op > 0.0 ? op * correction : -1.0, mix_budget);
    }
    return f;
}

// A run of the running measurement long enough to tell its seconds per
// access (or operation): the drive's pace for that record size, and for a
// mix how much longer its operations take than their accesses would.
void learn_pace(double seconds, int32_t count)
{
    if (seconds < PACE_RUN_SECONDS || count <= 0) return;
    running_unit_seconds = seconds / count;
    bool write;
    int32_t bytes;
    if (measured_access(phase, measurement, &write, &bytes)) {
        const int k = pace_index(bytes);
        if (k >= 0)
            pace_points[phase == FAT_PHASE ? FAT_POINTS : RAW_POINTS][write ? 1 : 0][static_cast<std::size_t>(k)] =
                running_unit_seconds;
    } else if (phase == MIX_PHASE && measurement <= APPLICATION_TEST_COUNT) {
        double by_accesses = mix_pace_seconds(measurement - 1);
        if (by_accesses > 0.0) mix_correction[static_cast<std::size_t>(measurement - 1)] = running_unit_seconds / by_accesses;
    }
}

// A raw measurement ends: its own pace against the sample's of the same
// access is a lesson for what the samples still forecast.
void finish_measurement()
{
    if (started_pace > 0.0 && running_unit_seconds > 0.0 && phase == RAW_PHASE)
        learn_pace_correction(sample_lessons, running_unit_seconds, started_pace);
    started_pace = -1.0;
}

// The share done (only growing, below 100 while the run works) and the time
// left as text.
int share_and_time_left(double now, char* left_text, std::size_t size)
{
    double rest = runs_rest < 0.0 ? -1.0 : std::max(runs_rest - (now - runs_rest_from), 0.0);
    if (runs_rest >= 0.0 && run_began >= 0.0) {
        double elapsed = now - run_began;
        double run_rest = running_run_rest(Last_Percentage_Seconds - run_began, Last_Percentage, elapsed);
        if (run_rest >= 0.0) {
            // The runs after it are what the repetition rule makes of its
            // length: none once it lasts the budget.
            double after = runs_after_running_run(elapsed + run_rest, running_count, running_runs, running_budget,
                                                  run_overhead(), runs_clock_per_timed);
            rest = run_rest + (after >= 0.0 ? after : rest_after_running);
        }
    }
    const double stretch = stretches > 0 ? stretch_sum / stretches : 1.0;
    const UnitForecast forecast = forecast_units(stretch);
    ProgressEstimate e = estimate_progress(plan, {phase, measurement, now - unit_start, fill_seconds(), actual_probes,
                                                  planned_probes, rest, stretch, run_overhead(), &forecast});
    int share = static_cast<int>(100.0 * e.done_fraction);
    if (share > 99) share = 99;
    if (share < last_share) share = last_share;
    last_share = share;
    print_minutes(left_text, size, e.left_seconds);
    return share;
}

// ", FAT latency, 2 of 4" for the running measurement; empty for a probe.
void measurement_text(char* text, std::size_t size)
{
    const PlanPhase& p = plan[static_cast<std::size_t>(phase)];
    text[0] = '\0';
    if (p.measurements > 0 && measurement > 0)
        std::snprintf(text, size, ", %s, %d of %d", current_what, measurement, p.measurements);
}

// A terminal run shows the progress in the terminal's title, and while it
// waits for an answer, that it does.
void show_title(double now)
{
    if (Batch_Mode || !measuring || phase < 0) return;
    char left[32], what[TEXT_CHARS + 32], title[2 * TEXT_CHARS + 96];
    int share = share_and_time_left(now, left, sizeof left);
    measurement_text(what, sizeof what);
    if (wait_began >= 0.0)
        std::snprintf(title, sizeof title, "Quorvane: waiting for your answer (%s%s: %d%% done)",
                      plan[static_cast<std::size_t>(phase)].name, what, share);
    else
        std::snprintf(title, sizeof title, "Quorvane: %s%s: %d%% done, %s left",
                      plan[static_cast<std::size_t>(phase)].name, what, share, left);
    console_title(title);
}

// The run waits for a key (waiting) or has its answer. The time it waited
// is nobody's measurement: the clocks of the running unit move past it.
void answer_awaited(bool waiting)
{
    double now = run_seconds();
    if (waiting) {
        wait_began = now;
    } else if (wait_began >= 0.0) {
        double waited = now - wait_began;
        unit_start += waited;
        runs_rest_from += waited;
        if (run_began >= 0.0) run_began += waited;
        wait_began = -1.0;
    }
    show_title(now);
}
}  // namespace

void batch_plan()
{
    reset_batch_state();
    plan = plan_run({Raw_Decent_Time, Application_Decent_Time, Volume_Info.file_size, user_case_count()});
    raw_budget = Raw_Decent_Time;
    mix_budget = Application_Decent_Time;
    planned = true;
    measuring = true;
    console_report_progress(batch_progress);
    console_report_waiting(answer_awaited);
}

void batch_phase(const char* name)
{
    double now = run_seconds();
    finish_probe(now);
    finish_measurement();
    int k = planned ? find_phase(name) : -1;
    if (k >= 0) phase = k;
    measurement = 0;
    runs_rest = -1.0;
    run_began = -1.0;
    running_unit_seconds = -1.0;
    current_what[0] = '\0';
    unit_start = now;
    show_title(now);
    if (!Batch_Mode || Quiet_Mode) return;
    char line[TEXT_CHARS + 32];
    std::snprintf(line, sizeof line, "quorvane: %s\n", name);
    console_write(line);
}

void batch_note(const char* text)
{
    if (!Batch_Mode || !*text) return;
    char line[NOTE_CHARS];
    std::snprintf(line, sizeof line, "quorvane: %s\n", text);
    console_write(line);
}

void batch_figure_note(const char* text)
{
    if (!Quiet_Mode) batch_note(text);
}

void batch_measurement(const char* what)
{
    if (phase < 0) return;
    double now = run_seconds();
    finish_measurement();
    ++measurement;
    bool write;
    int32_t bytes;
    // A lesson sets a raw measurement against the sample of the same access
    // only: a pace of another size differs from it by the size, and the FAT
    // latency's by the quarter of the file it keeps to, neither being the
    // machine's pace moving since the sample.
    if (phase == RAW_PHASE && measured_access(phase, measurement, &write, &bytes) && pace_index(bytes) >= 0)
        started_pace = pace_points[SAMPLE_POINTS][write ? 1 : 0][static_cast<std::size_t>(pace_index(bytes))];
    runs_rest = -1.0;
    run_began = -1.0;
    running_unit_seconds = -1.0;
    unit_start = now;
    // A user's test-case name is bytes: control codes never reach the terminal.
    std::snprintf(current_what, sizeof current_what, "%s", what);
    for (char* c = current_what; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
    show_title(now);
}

void batch_run_begins(int32_t count, int runs, float budget)
{
    run_began = run_seconds();
    running_count = count;
    running_runs = runs;
    running_budget = budget;
}

void batch_run_made(double seconds, int32_t count, int runs, float budget)
{
    run_began = -1.0;
    if (phase < 0 || measurement == 0) return;
    double now = run_seconds();
    // A short run is mostly its overhead; a long one says how much longer
    // than its timed seconds it lasted on the clock (what other work took is
    // left out of those), and the runs to come take as much longer.
    double clock_per_timed = 1.0;
    if (runs > 1) {
        RunLesson lesson = learn_from_run(now - runs_rest_from, seconds, budget, run_overhead());
        if (lesson.short_run) {
            run_overhead_sum += lesson.overhead_seconds;
            ++run_overheads;
        } else {
            clock_per_timed = lesson.clock_per_timed;
            stretch_sum += clock_per_timed;
            ++stretches;
        }
    }
    learn_pace(seconds, count);
    double next_run = 0.0;
    runs_rest = repetition_rest_seconds(seconds, count, runs, budget, run_overhead(), clock_per_timed, &next_run);
    runs_rest_from = now;
    runs_clock_per_timed = clock_per_timed;
    rest_after_running = std::max(runs_rest - next_run, 0.0);
}

namespace {
// The median of rounds of PACE_SAMPLE_ROUND operations, as many as fit in
// the sample's time, in seconds per operation; -1 where the first round
// failed. round(made) makes the round numbered made and says if it could.
template <typename Round>
double median_round_seconds(Round round)
{
    std::array<int64_t, PACE_SAMPLE_ROUNDS> rounds;
    const int64_t began = read_access_clock();
    int64_t now = began;
    std::size_t made = 0;
    while (made < rounds.size() && now - began < PACE_SAMPLE_NANOS) {
        const int64_t round_began = now;
        if (!round(made)) break;
        now = read_access_clock();
        rounds[made++] = now - round_began;
    }
    if (made == 0) return -1.0;
    auto middle = rounds.begin() + static_cast<std::ptrdiff_t>(made / 2);
    std::nth_element(rounds.begin(), middle, rounds.begin() + static_cast<std::ptrdiff_t>(made));
    return static_cast<double>(*middle) * 1e-9 / PACE_SAMPLE_ROUND;
}
}  // namespace

void batch_sample_pace(DriveStream* stream, int64_t file_bytes)
{
    for (std::size_t k = 0; k < PACE_BYTES.size(); ++k) {
        const int64_t bytes = PACE_BYTES[k], slots = file_bytes / bytes;
        if (slots < 1 || bytes > RECORD_BUFFER_BYTES) continue;
        double pace = median_round_seconds([&](std::size_t made) {
            for (int r = 0; r < PACE_SAMPLE_ROUND; ++r) {
                // Offsets spread over the whole file, not the measurements'
                // random sequence, which stays theirs.
                const int64_t offset = (static_cast<int64_t>(made) * PACE_SAMPLE_ROUND + r) * PACE_SAMPLE_STRIDE % slots * bytes;
                if (drive_stream_seek(stream, offset) != 0 ||
                    !drive_stream_read(stream, temp_read0, static_cast<std::size_t>(bytes)))
                    return false;
            }
            return true;
        });
        if (pace < 0.0) return;
        pace_points[SAMPLE_POINTS][0][k] = pace;
    }
}

void batch_sample_mixes(DriveStream* stream)
{
    // The sample's operations draw from the measurements' sequence and move
    // the position a sequential access continues from: both are theirs again
    // after it, so that every run still visits the same records.
    const uint32_t kept_seed = seed;
    const int32_t kept_position = Global_File_Pos, kept_failures = Failed_Accesses;
    // A failure here is no measurement's: counted past the described ones,
    // it is told nowhere, and it ends the sample (the mixes left keep their
    // accesses' pace); a drive that fails shows it in its measurements.
    constexpr int32_t UNTOLD = DESCRIBED_FAILURES + 1;
    Failed_Accesses = UNTOLD;
    for (int m = 0; m < APPLICATION_TEST_COUNT && Failed_Accesses == UNTOLD; ++m) {
        const TestCase& t = application_tests[m].test_case;
        mix_sampled[static_cast<std::size_t>(m)] = median_round_seconds([&](std::size_t) {
            // A round of a hundred operations holds each entry its duty's
            // share of them (61 is prime to 100: every pick once a round).
            static_assert(PACE_SAMPLE_ROUND == 100, "a round picks each per cent once");
            for (int r = 0; r < PACE_SAMPLE_ROUND; ++r)
                process_entry(stream, temp_read0, temp_write0, &entry_of_draw(t, r * MIX_SAMPLE_STEP % 100), -1);
            return Failed_Accesses == UNTOLD;
        });
    }
    seed = kept_seed;
    Global_File_Pos = kept_position;
    Failed_Accesses = kept_failures;
}

void batch_sample_made_part(DriveStream* stream, int64_t written_bytes, int64_t file_bytes)
{
    if (written_bytes < MADE_PART_FIRST_SAMPLE_BYTES || written_bytes < 2 * sampled_bytes || written_bytes >= file_bytes)
        return;
    const int64_t next_write = drive_stream_tell(stream);
    batch_sample_pace(stream, written_bytes);
    drive_stream_seek(stream, next_write);
    sampled_bytes = written_bytes;
}

void batch_write_step(int64_t bytes, double seconds)
{
    if (seconds <= 0.0) return;
    created_bytes += static_cast<double>(bytes);
    creation_seconds += seconds;
}

void batch_progress()
{
    if (phase < 0) return;
    double now = run_seconds();
    if (!Batch_Mode) {
        show_title(now);
        return;
    }
    if (Quiet_Mode) return;
    char what[TEXT_CHARS + 32], left_text[32], so_far[32];
    int share = share_and_time_left(now, left_text, sizeof left_text);
    measurement_text(what, sizeof what);
    print_minutes(so_far, sizeof so_far, now);
    char line[2 * TEXT_CHARS + 96];
    std::snprintf(line, sizeof line, "quorvane:   %s%s: %d%% of the run done, %s left, %s so far\n",
                  plan[static_cast<std::size_t>(phase)].name, what, share, left_text, so_far);
    console_write(line);
}

void batch_fill_cache(const char* measurement, const std::string& figure)
{
    double start = run_seconds();
    fill_cache_before(measurement, figure);
    last_fill_seconds = run_seconds() - start;
}

void batch_measuring_done()
{
    measuring = false;
    console_report_waiting(nullptr);
    console_title(nullptr);
}

void batch_finish()
{
    batch_measuring_done();
    if (Batch_Mode) warn_marked_count();
    if (!Batch_Mode || Quiet_Mode) return;
    char took[32];
    print_minutes(took, sizeof took, run_seconds());
    char line[64];
    std::snprintf(line, sizeof line, "quorvane: the run took %s\n", took);
    console_write(line);
}
