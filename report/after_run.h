// What a terminal run leaves on the normal screen once its full screen is
// gone: nothing it found is lost with the display.
#pragma once
#include <string>
#include <vector>

#include "report/report.h"

// One file the run wrote, by its role ("the log") and full path.
struct WrittenFile {
    std::string role;
    std::string path;
};

// The text for the normal screen. Without a log, the report as the log
// would hold it (captured, from its heading on); with one, the summary's
// figures of the suites that ran to their end. Then the full path of every
// file written. Bytes from outside are shown safely; every line of the
// port's own begins with "quorvane:". Empty when nothing was found and
// nothing written.
std::string after_run_text(const RunReport& report, const std::string& captured_report, bool log_written,
                           const std::vector<WrittenFile>& files);
