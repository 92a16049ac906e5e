// The summary at the end of a run: bar charts of the drive against the IBM
// PS/2 model 95, raw figures first, then the application-level results.
#pragma once

#include "data/raw_results.h"
#include "data/application_tests.h"

constexpr int SUMMARY_WAIT_SECONDS = 30;
constexpr int FIGURE_TEXT_CHARS = 24;

// A chart figure in at most width characters (width < FIGURE_TEXT_CHARS):
// in its own format ("%*.*f" with min_width and decimals) when that fits,
// else with fewer decimals, else scaled with a k, M, G or T suffix.
void format_figure(double value, int decimals, int min_width, int width, char* text);

// The whole summary dialogue: the charts of these figures, with the automatic
// or requested save of the run's record.
void display_summary(RawResults* raw, ApplicationTest* tests);
// A batch run's end instead of the summary: the results data file of -R is
// written from the run's record when both suites completed, as the summary
// would; nothing is shown.
void save_batch_results();
void draw_raw_comparison(const RawResults* reference, const RawResults* drive);
void init_raw_bar_window();
void draw_application_comparison(const ApplicationTest* reference, const ApplicationTest* drive);
void init_application_bar_window();
