// Cache fill file.
#include "cache/cache_fill.h"
#include "basicui/basicui.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "file_io/test_file.h"
#include "file_io/volume.h"
#include "input/keyboard.h"
#include "message/output.h"
#include "platform/console.h"
#include "report/report.h"
#include "savescr/savescr.h"
#include "state/run_state.h"
#include "windows/percent.h"

#include <algorithm>
#include <cstdio>
#include <vector>

int64_t Cache_File_Size = 0;
const char Cache_File_Name[] = "Cachfill.qvx";

namespace {
bool cache_file_made = false;  // only a fill file this run made is ever removed
FileIdentity cache_file_identity;
bool fill_write_failed = false;  // a write of the fill in progress failed (a full drive)
char fill_failure[256] = "";  // the system's reason for the first failed write of the fill in progress
UnflushedMeasurement flushed_for;  // the measurement the fill in progress is for
}  // namespace

void reset_cache_fill_state()
{
    Cache_File_Size = 0;
    cache_file_made = false;
    cache_file_identity = FileIdentity{};
    fill_write_failed = false;
    flushed_for = {};
}

DriveStream* open_cache_file()
{
    // A directory that is no longer the one under test gets no fill file,
    // and measurements without their flush mean nothing.
    if (test_directory_replaced()) end_run(RUN_FAILED_STATUS);
    DriveStream* stream = drive_stream_open(Cache_File_Name, StreamOpen::create);
    if (!stream) {
        console_write("Could not open cache file\n");
        // Said once a run: the first measurement left unflushed.
        if (Run_Report.cache_not_flushed.empty())
            print_port_line("the cache fill file %s could not be made: %s", shown_host_name(Cache_File_Name).c_str(),
                            drive_stream_failure());
        return nullptr;
    }
    cache_file_made = true;
    cache_file_identity = drive_stream_identity(stream);
    return stream;
}

void write_cache_chunk(DriveStream* stream, int32_t length)
{
    int32_t written = 0;
    while (written < length && !Escape_Test) {
        // The fill goes on to its planned size whatever a write gives; a
        // failure is only noted, so that a full drive is given back below.
        if (!drive_stream_write(stream, temp_read0, RECORD_BUFFER_BYTES) && !fill_write_failed) {
            fill_write_failed = true;
            std::snprintf(fill_failure, sizeof fill_failure, "%s", drive_stream_failure());
        }
        written += RECORD_BUFFER_BYTES;
        Escape_Test = static_cast<int16_t>(escape_key_is_pressed());
    }
}

void close_cache_file(DriveStream* stream)
{
    if (stream) drive_stream_close(stream);
    else console_write("Cache fp = NULL!\n");
}

void remove_cache_file()
{
    if (!cache_file_made) return;
    cache_file_made = false;
    remove_scratch_file(Cache_File_Name, cache_file_identity);
}

void fill_cache()
{
    if (Cache_File_Size <= 0) return;
    DriveStream* stream = open_cache_file();
    if (!stream) {
        Run_Report.cache_not_flushed.push_back(flushed_for);
        return;
    }
    save_screen();
    Window* previous = active_window;
    set_active_window(&cache_fill_window);
    draw_window(cache_fill_window);
    init_percentage_window(CACHE_FILL_BAR, 0, 0, 1, 1, cache_fill_window.right - cache_fill_window.left - 3,
                           default_bar_fg, default_bar_bg, FRAME_BLANK, MIDDLE_DOT);
    int64_t written = 0;
    fill_write_failed = false;
    while (written < Cache_File_Size && !Escape_Test) {
        Escape_Test = static_cast<int16_t>(escape_key_is_pressed());
        write_cache_chunk(stream, CACHE_FILL_STEP_BYTES);
        written += CACHE_FILL_STEP_BYTES;
        double percent = static_cast<double>(written) / static_cast<double>(Cache_File_Size) * 100.0;
        show_percentage(CACHE_FILL_BAR, static_cast<int16_t>(percent > 32767.0 ? 32767 : percent));
    }
    close_cache_file(stream);
    if (fill_write_failed) {
        // Said once a run, and kept among the report's warnings.
        std::string line = "the cache fill file " + shown_host_name(Cache_File_Name) + " (" +
                           binary_size_text(static_cast<uint64_t>(Cache_File_Size)) + ") could not be written whole: " +
                           fill_failure;
        const std::vector<std::string>& warnings = Run_Report.warnings;
        if (std::find(warnings.begin(), warnings.end(), line) == warnings.end()) {
            report_warning(line.c_str());
            print_port_line("%s", line.c_str());
        }
    }
    // A fill that could not be written whole has filled the drive: its space
    // goes back at once, so that the log never meets a full drive. A whole
    // fill stays until the next one, so that freeing its blocks never falls
    // into a measurement.
    if (fill_write_failed) remove_cache_file();
    if (fp0) drive_stream_drop_cache(fp0);
    set_active_window(previous);
    restore_screen();
}

void fill_cache_before(const char* measurement, const std::string& figure)
{
    flushed_for = {measurement, figure};
    fill_cache();
    flushed_for = {};
}
