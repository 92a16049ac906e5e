// What the measuring loops pay after every disk access for the user interface:
// the key-pending test and one progress-bar step.
#include <benchmark/benchmark.h>

#include "basicui/basicui.h"
#include "data/window_records.h"
#include "platform/keyboard.h"
#include "windows/percent.h"
#include "windows/windows.h"

static void BM_KeyPendingTest(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(console_key_pending());
}
BENCHMARK(BM_KeyPendingTest);

static void BM_ShowPercentageStep(benchmark::State& state)
{
    set_active_window(&progress);
    init_percentage_window(1, 0, 3, 9, 1, 51, 3, 0, FRAME_BLANK, LIGHT_SHADE);
    int16_t percent = 0;
    for (auto _ : state) {
        show_percentage(1, percent);
        percent = static_cast<int16_t>(percent == 100 ? 0 : percent + 1);
        if (percent == 0) percentage_window[1].level = 0;
    }
}
BENCHMARK(BM_ShowPercentageStep);
