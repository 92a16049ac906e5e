// Progress lines of a batch run.
#include "bench/batch.h"
#include "common/units.h"
#include "report/report.h"
#include "state/run_state.h"
#include "cache/cache_fill.h"
#include "file_io/volume.h"
#include "platform/clock.h"
#include "platform/console.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {
constexpr double TICK_SECONDS = 1.0 / TICKS_PER_SECOND;
// A timed access waits for a tick edge before it starts and spins to the next
// one after it ends: two ticks apart from the work.
constexpr double TIMED_ACCESS_SECONDS = 2.0 * TICK_SECONDS;
// Creation: 16 KB growing to 1 MB in seven steps (1 MB in all), then 1 MB steps.
constexpr int CREATION_EXTRA_STEPS = 6;
// Read-cache probe: the blocks it usually reads before the rate collapses.
constexpr int READ_CACHE_BLOCKS = 8;
constexpr double READ_PROBE_RECORDS = 8.0 * 16.0 + 1.0;  // 64 KB records up to 8 MB and one past it
constexpr double READ_PROBE_RECORD_BYTES = 65536.0;
// A repeated measurement: about five runs, each waiting for a tick edge at
// its start and half a tick on average at its end.
constexpr double RUN_WAIT_SECONDS = 1.5 * TICK_SECONDS;
constexpr int TYPICAL_RUNS = 5;
// The last run lasts twice the budget; the run before it lies between a tenth
// of the budget and the budget, on average 0.39 of it (spread evenly on a
// logarithmic scale), and the runs before that add a ninth of it.
constexpr double LAST_RUNS_IN_BUDGETS = 2.0 + 0.39 * 10.0 / 9.0;
constexpr double SHARE_BEFORE_END = 0.95;  // a running unit never shows as done
constexpr int PHASES = 7;
constexpr std::size_t TEXT_CHARS = 96;

double planned_measurement_seconds(double budget)
{
    return LAST_RUNS_IN_BUDGETS * budget + TYPICAL_RUNS * RUN_WAIT_SECONDS;
}

struct Phase {
    const char* name;
    int measurements;      // 0: one probe without measurements of its own
    double weight;         // planned seconds of each measurement, or of the probe
    double fills;          // cache fills per measurement
    double extra;          // planned seconds after the last measurement
};

std::array<Phase, PHASES> plan{};
int phase = -1;               // index into plan; -1 before the first phase
int measurement = 0;          // 1-based within the phase; 0 before the first
double unit_start = 0.0;        // when the running phase or measurement began
double done_weight = 0.0;     // planned seconds of everything finished
double total_weight = 0.0;
double actual_timed = 0.0, planned_timed = 0.0;  // measurements finished so far
int last_share = 0;
bool planned = false;
char current_what[TEXT_CHARS] = "";

int find_phase(const char* name)
{
    for (int k = 0; k < PHASES; ++k)
        if (plan[k].name && std::strcmp(plan[k].name, name) == 0) return k;
    return -1;
}

// Seconds one cache fill should take at the write rate of the creation.
double fill_seconds()
{
    const std::optional<double>& rate = Run_Report.write_rate_bytes_per_second;
    if (Cache_File_Size <= 0 || !rate || *rate <= 0.0) return 0.0;
    return static_cast<double>(Cache_File_Size) / *rate;
}

// What the measurements so far took against what was planned for them.
double correction()
{
    return planned_timed > 0.0 ? actual_timed / planned_timed : 1.0;
}

double phase_weight(const Phase& p) { return (p.measurements == 0 ? 1 : p.measurements) * p.weight + p.extra; }

double planned_unit(const Phase& p)
{
    if (p.measurements == 0) return p.weight;
    return p.weight * correction() + p.fills * fill_seconds();
}

// The measurement that ran until now counts towards the correction.
void finish_unit(double now)
{
    if (phase < 0 || measurement == 0) return;
    const Phase& p = plan[static_cast<std::size_t>(phase)];
    actual_timed += now - unit_start;
    planned_timed += p.weight + p.fills * fill_seconds();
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
}  // namespace

void batch_plan()
{
    const double raw = Raw_Decent_Time, application = Application_Decent_Time;
    const double megabytes = Volume_Info.file_size;
    double probe_records = megabytes * BYTES_PER_MEGABYTE / READ_PROBE_RECORD_BYTES;
    if (probe_records > READ_PROBE_RECORDS) probe_records = READ_PROBE_RECORDS;
    int user_cases = user_case_count();
    plan = {{
        {"creating the test file", 0, (megabytes + CREATION_EXTRA_STEPS) * TIMED_ACCESS_SECONDS, 0.0, 0.0},
        {"read cache", 0, READ_CACHE_BLOCKS * TIMED_ACCESS_SECONDS, 0.0, 0.0},
        {"read transfer rate", 0, probe_records * TIMED_ACCESS_SECONDS, 0.0, 0.0},
        {"FAT latency", 4, planned_measurement_seconds(FAT_BUDGET_FACTOR * raw), 0.5, 0.0},
        {"raw access suite", 8, planned_measurement_seconds(raw), 1.0, 0.0},
        {"application suite", 6, planned_measurement_seconds(application), 1.0, 0.0},
        {"user-defined suite", user_cases, user_cases > 0 ? planned_measurement_seconds(application) : 0.0, 1.0,
         user_cases > 0 ? USER_SUITE_END_WAIT_SECONDS : 0.0},
    }};
    total_weight = 0.0;
    for (const Phase& p : plan) total_weight += phase_weight(p);
    phase = -1;
    measurement = 0;
    done_weight = actual_timed = planned_timed = 0.0;
    last_share = 0;
    current_what[0] = '\0';
    planned = true;
}

void batch_phase(const char* name)
{
    if (!Batch_Mode) return;
    double now = run_seconds();
    finish_unit(now);
    int k = planned ? find_phase(name) : -1;
    if (k >= 0) {
        // Everything planned before this phase is done, whatever was skipped.
        done_weight = 0.0;
        for (int j = 0; j < k; ++j) done_weight += phase_weight(plan[static_cast<std::size_t>(j)]);
        phase = k;
    }
    measurement = 0;
    current_what[0] = '\0';
    unit_start = now;
    if (Quiet_Mode) return;
    char line[TEXT_CHARS + 32];
    std::snprintf(line, sizeof line, "quorvane: %s\n", name);
    console_write(line);
}

void batch_note(const char* text)
{
    if (!Batch_Mode) return;
    char line[TEXT_CHARS + 16];
    std::snprintf(line, sizeof line, "quorvane: %s\n", text);
    console_write(line);
}

void batch_measurement(const char* what)
{
    if (!Batch_Mode || phase < 0) return;
    double now = run_seconds();
    finish_unit(now);
    ++measurement;
    unit_start = now;
    // A user's test-case name is bytes: control codes never reach the terminal.
    std::snprintf(current_what, sizeof current_what, "%s", what);
    for (char* c = current_what; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
}

void batch_progress()
{
    if (!Batch_Mode || Quiet_Mode || phase < 0) return;
    const Phase& p = plan[static_cast<std::size_t>(phase)];
    double now = run_seconds();
    // The share: finished phases and measurements at their planned weights,
    // the running one by its time against its plan, never quite done.
    int finished = measurement > 0 ? measurement - 1 : 0;
    double unit_plan = planned_unit(p);
    double running = unit_plan > 0.0 ? (now - unit_start) / unit_plan : SHARE_BEFORE_END;
    if (running > SHARE_BEFORE_END) running = SHARE_BEFORE_END;
    if (p.measurements > 0 && measurement == 0) running = 0.0;  // before the first measurement
    double done = done_weight + (finished + running) * p.weight;
    int share = total_weight > 0.0 ? static_cast<int>(100.0 * done / total_weight) : 0;
    if (share > 99) share = 99;
    if (share < last_share) share = last_share;
    last_share = share;

    // The time left: the rest of the running unit, then every unit still to
    // come at its plan, the measurements corrected by what they took so far.
    double left = unit_plan - (now - unit_start);
    if (left < 0.0) left = 0.0;
    int units_after = (p.measurements == 0 ? 1 : p.measurements) - (measurement > 0 ? measurement : 1);
    if (units_after > 0) left += units_after * planned_unit(p);
    left += p.extra;
    for (int j = phase + 1; j < PHASES; ++j) {
        const Phase& q = plan[static_cast<std::size_t>(j)];
        left += (q.measurements == 0 ? 1 : q.measurements) * planned_unit(q) + q.extra;
    }

    char what[TEXT_CHARS + 32] = "";
    if (p.measurements > 0 && measurement > 0)
        std::snprintf(what, sizeof what, ", %s, %d of %d", current_what, measurement, p.measurements);
    char left_text[32], so_far[32];
    print_minutes(left_text, sizeof left_text, left);
    print_minutes(so_far, sizeof so_far, now);
    char line[2 * TEXT_CHARS + 96];
    std::snprintf(line, sizeof line, "quorvane:   %s%s: %d%% of the run done, %s left, %s so far\n", p.name, what,
                  share, left_text, so_far);
    console_write(line);
}

void batch_finish()
{
    if (!Batch_Mode || Quiet_Mode) return;
    char took[32];
    print_minutes(took, sizeof took, run_seconds());
    char line[64];
    std::snprintf(line, sizeof line, "quorvane: the run took %s\n", took);
    console_write(line);
}
