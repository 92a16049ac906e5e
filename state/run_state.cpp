// The run's shared settings and state.
#include "state/run_state.h"
#include "common/byte_text.h"
#include "platform/console.h"

// Holds the settings and flags that the parts of a run share, and leads the ways of ending a run
// through one record of hooks. Until install_run_hooks fills that record, the ends fall back to
// plain process exits. reset_run_settings returns both the settings and the record to their start.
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
int16_t Batch_Mode = 0;
int16_t Latency_Section = 0;
int16_t Quiet_Mode = 0;
char Json_Report_Name[HOST_PATH_CHARS] = "";
int16_t Run_Failed = 0;

namespace {
RunHooks hooks{};
}  // namespace

void reset_run_settings()
{
    Raw_Decent_Time = Application_Decent_Time = 0.0f;
    FAT_read_latency = FAT_write_latency = 0.0;
    original_volume = 0;
    Volume_ID_Passed = 0;
    Log_File_Name[0] = User_Defined_Test_File_Name[0] = '\0';
    testcase_file = nullptr;  // an open file is its owner's to close
    Display_Raw_Summary = Display_Application_Summary = 1;
    Verify_Mode = 0;
    Batch_Mode = 0;
    Latency_Section = 0;
    Quiet_Mode = 0;
    Json_Report_Name[0] = '\0';
    Run_Failed = 0;
    // The empty record also takes the signal routine away from the platform.
    install_run_hooks({});
}

void note_run_failure() { Run_Failed = 1; }

void note_file_failure(const char* what, const char* name, const char* failure, const char* reason)
{
    char line[MESSAGE_LINE_CHARS];
    // The name may hold control bytes, so it is made visible before it reaches a terminal; an
    // overlong line is cut.
    std::snprintf(line, sizeof line, "quorvane: the %s %s %s: %s\n", what, visible_text(name).c_str(), failure, reason);
    console_write(line);
    note_run_failure();
}

void install_run_hooks(const RunHooks& installed)
{
    hooks = installed;
    // The platform catches the signals; the run ends on them.
    set_break_handler(hooks.end_on_signal);
}

void end_run(int status)
{
    if (hooks.end) hooks.end(status);
    // Reached when no hook is installed; it also keeps the promise not to return should a hook
    // come back.
    process_exit(status);
}

void end_run_refused(const char* line, int status)
{
    // The hook says the line itself, so the write below serves only a run without one.
    if (hooks.refuse) hooks.refuse(line, status);
    console_write(line);
    process_exit(status);
}

const char* run_file_role(const char* host_name) { return hooks.file_role ? hooks.file_role(host_name) : nullptr; }
