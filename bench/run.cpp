// The run sequence and the orderly end of the program.
#include "bench/run.h"
#include "bench/check_blocks.h"
#include "data/window_records.h"
#include "file_io/disk_access.h"
#include "input/keyboard.h"
#include "input/options.h"
#include "message/dialogs.h"
#include "message/output.h"
#include "n_timer/n_timer.h"
#include "platform/console.h"
#include "platform/video.h"
#include "savescr/savescr.h"
#include "screen/screens.h"

#include <cstdio>
#include <cstring>

float Raw_Decent_Time = 0.0f;
float Application_Decent_Time = 0.0f;
double FAT_read_latency = 0.0;
double FAT_write_latency = 0.0;
int16_t original_volume = 0;
int16_t Volume_ID_Passed = 0;
char Log_File_Name[TEXT_BUFFER_CHARS] = "";
char User_Defined_Test_File_Name[TEXT_BUFFER_CHARS] = "";
std::FILE* testcase_file = nullptr;
int16_t Display_Raw_Summary = 1;
int16_t Display_Application_Summary = 1;
int16_t Verify_Mode = 0;

namespace {
constexpr int16_t DEFAULT_DURATION_MINUTES = 15;
constexpr int16_t MAX_FILE_SIZE_MB = 1024;

// Everything the end of a run undoes, for exit_program and for signals alike.
void close_down()
{
    if (testcase_file) {
        std::fclose(testcase_file);
        testcase_file = nullptr;
    }
    std::remove("Cachfill.qvx");
}

[[noreturn]] void end_on_signal(int status)
{
    close_down();
    DisplayInputCursor();
    console_clear_screen();
    process_exit(status);
}
}  // namespace

void exit_program(int16_t code)
{
    close_down();
    if (code != 0) {
        if (active_window) print_in_window("Quorvane terminated with error code %d\n", code);
        display_message(code);
    }
    DisplayInputCursor();
    console_clear_screen();
    process_exit(code);
}

int quorvane_main(int argc, char** argv)
{
    set_break_handler(end_on_signal);

    n_calibrate_timer(&time_per_loop);
    if (monochrome_parameter_exist(argc, argv)) setup_monochrome_screen();
    do_screen_setup(static_cast<int16_t>(help_parameter_exist(argc, argv)));
    bool ask_for_comments = !comment_parameter_exist(argc, argv);
    (void)ask_for_comments;
    build_predef(temp_write0);
    insert_check_block(0, temp_write0);

    int16_t size, minutes, forced_cache_mb;
    char drive[TEXT_BUFFER_CHARS], log_name[TEXT_BUFFER_CHARS], test_case_name[TEXT_BUFFER_CHARS],
        results_name[TEXT_BUFFER_CHARS];
    if (!parse_arguments(argc, argv, &size, &minutes, drive, log_name, test_case_name, results_name, &forced_cache_mb))
        exit_program(0);

    exit_program(0);
}
