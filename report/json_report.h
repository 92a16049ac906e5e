// The JSON report: every figure of the run at full precision, units in the
// names and SI base units in the values (seconds, bytes, bytes per second).
#pragma once
#include <string>

#include "report/report.h"

// The report as JSON text (docs/report.schema.json describes it).
std::string json_report_text(const RunReport& report);

// Writes Run_Report to the JSON target of --json, when one was named; the
// file is written whole or not at all. False when it could not be written
// (the reason then goes to standard error).
bool write_json_report();
