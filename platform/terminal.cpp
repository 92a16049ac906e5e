// The real machine. This is the only file that knows ncurses: it shows the
// selected cell memory in the terminal, decodes typed keys into PC key codes
// and keeps the tick counter on CLOCK_MONOTONIC.
#include "platform/terminal.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/host_load.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/scratch_files.h"
#include "platform/time_line.h"
#include "platform/title.h"
#include "platform/video.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#define NCURSES_WIDECHAR 1
#include <ncursesw/ncurses.h>

extern volatile std::sig_atomic_t caught_signal;
void handle_caught_signal();

namespace {

constexpr long KEY_POLL_NANOS = 5000000L;      // look at the terminal every 5 ms
constexpr long REFRESH_NANOS = 33000000L;      // about 30 refreshes a second
constexpr long BATCH_PROGRESS_NANOS = 5 * 1000000000L;  // a progress line at most every 5 s
constexpr long TITLE_PROGRESS_NANOS = 1000000000L;      // the title about every second
constexpr std::size_t DEFERRED_TEXT_BYTES = 4096;
constexpr const char* SMALL_TERMINAL_NOTICE = "Quorvane needs a terminal of at least 80 x 25.\nThis one is %d x %d.";
constexpr int SMALL_TERMINAL_POLL_MS = 100;
// A wait for a tick edge sleeps until this long before the edge and spins the
// rest; after a wake-up later than the edge (a loaded machine) the next edge
// comes at once.
constexpr long EDGE_SPIN_NANOS = 1000000L;

long monotonic_nanos()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * NANOS_PER_SECOND + ts.tv_nsec;
}

void on_signal(int sig) { caught_signal = sig; }

// The calling thread's voluntary switches so far (-1: not known); a plain
// system call, as a signal handler may make.
int64_t thread_voluntary_switches()
{
    rusage usage{};
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? static_cast<int64_t>(usage.ru_nvcsw) : -1;
}

// Continued: the end of a stop, if it was one, is left out of the timed work.
void on_continue(int)
{
    int saved = errno;
    program_continued(platform_detail::os_access_clock_nanos(), thread_voluntary_switches());
    errno = saved;
}

// SIGTSTP (Ctrl-Z) announces its stop to the continue that ends it, then
// stops as before: through the display library's handler in a terminal run
// (which gives the terminal back first), else as the default does.
struct sigaction tstp_before;
void on_terminal_stop(int sig, siginfo_t* info, void* context)
{
    int saved = errno;
    announce_program_stop(true);
    if (tstp_before.sa_flags & SA_SIGINFO) {
        tstp_before.sa_sigaction(sig, info, context);
    } else if (tstp_before.sa_handler != SIG_DFL && tstp_before.sa_handler != SIG_IGN) {
        tstp_before.sa_handler(sig);
    } else {
        struct sigaction dfl{}, mine{};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGTSTP, &dfl, &mine);
        sigset_t mask;
        sigemptyset(&mask);
        sigaddset(&mask, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &mask, nullptr);
        raise(SIGTSTP);  // stopped here until continued
        sigprocmask(SIG_BLOCK, &mask, nullptr);
        sigaction(SIGTSTP, &mine, nullptr);
    }
    announce_program_stop(false);
    errno = saved;
}

// Put before whatever SIGTSTP does now, unless it is ignored.
void install_stop_handler()
{
    struct sigaction now{};
    if (sigaction(SIGTSTP, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
    if (now.sa_sigaction == on_terminal_stop) return;  // already in place
    tstp_before = now;
    struct sigaction sa{};
    sa.sa_sigaction = on_terminal_stop;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
}

// What a fatal signal's handler gives back, made ready while the program
// runs, since the handler may only write bytes and set modes: the terminal's
// modes from before the display took it over, the bytes that end the
// display (attributes, cursor, keypad, alternate screen) and those that
// give the title back while it is changed.
struct FatalRestore {
    volatile std::sig_atomic_t display_on;
    volatile std::sig_atomic_t title_changed;
    bool modes_saved;
    termios modes;
    char display_end[256];
    char title_back[128];
};
FatalRestore fatal_restore;

// The signals whose default ends the process and that can be caught, apart
// from the four that end a run in order (SIGINT, SIGQUIT, SIGTERM, SIGHUP);
// the real-time ones are added where they are installed. SIGKILL cannot be
// caught, and SIGSTOP only stops.
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ,
                                 SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGIO, SIGPWR, SIGSTKFLT, SIGPIPE};
// A stack of its own, so that a stack overflow's SIGSEGV is handled too.
constexpr std::size_t FATAL_STACK_BYTES = 64 * 1024;
alignas(16) char fatal_stack[FATAL_STACK_BYTES];

void write_bytes(const char* text)
{
    for (std::size_t left = std::strlen(text); left > 0;) {
        ssize_t n = write(STDOUT_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// A fatal signal: the terminal is given back and the scratch files go, with
// async-signal-safe calls alone; then the signal ends the process as its
// default does, so the parent sees the signal's own status.
void on_fatal_signal(int sig)
{
    if (fatal_restore.display_on) {
        if (fatal_restore.title_changed) write_bytes(fatal_restore.title_back);
        write_bytes(fatal_restore.display_end);
        if (fatal_restore.modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &fatal_restore.modes);  // no wait for output in a handler
    }
    scratch_files_remove_now();
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, sig);
    sigprocmask(SIG_UNBLOCK, &mask, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the default ends the process
}

void install_fatal_handlers()
{
    stack_t stack{};
    stack.ss_sp = fatal_stack;
    stack.ss_size = sizeof fatal_stack;
    sigaltstack(&stack, nullptr);
    struct sigaction sa{};
    sa.sa_handler = on_fatal_signal;
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    // The orderly signals wait while the files go.
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
    for (int sig : FATAL_SIGNALS) sigaction(sig, &sa, nullptr);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &sa, nullptr);
}

// PC colour numbers in curses order.
constexpr short pc_to_curses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalMachine final : public platform_detail::Machine {
public:
    TerminalMachine()
    {
        clock_.start_nanos = monotonic_nanos();
        // Sleeps before a tick edge wake on time, not up to 50 us late.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        platform_detail::os_access_clock_setup();
    }

    int32_t ticks() override { return stall_free_tick(clock_, monotonic_nanos); }

    void delay_ms(int ms) override
    {
        refresh_display();
        sleep_nanos(static_cast<long>(ms) * 1000000L);
        mark_pause();
    }

    void idle_ms(int ms) override
    {
        service();
        sleep_nanos(static_cast<long>(ms) * 1000000L);
        mark_pause();
    }

    double seconds() override
    {
        return static_cast<double>(monotonic_nanos() - clock_.start_nanos) / NANOS_PER_SECOND;
    }

    void pause_before_tick_edge() override
    {
        stall_free_give_back(clock_, monotonic_nanos());
        // The edges lie on the stall-free time line, which a sleep moves in
        // step with CLOCK_MONOTONIC.
        long line = monotonic_nanos() - clock_.offset_nanos - clock_.start_nanos;
        long edge = next_edge_nanos(line);
        if (edge - EDGE_SPIN_NANOS <= line) return;
        tick_edge_wait_begins();
        sleep_until(clock_.start_nanos + edge - EDGE_SPIN_NANOS + clock_.offset_nanos);
        note_voluntary_switches(thread_voluntary_switches());
        tick_edge_wait_ends();
        mark_pause();
        // A busy processor's run queue can hold the wake-up past the edge.
        if (monotonic_nanos() - clock_.offset_nanos - clock_.start_nanos >= edge)
            stall_free_edge_at_once(clock_, monotonic_nanos());
    }

    void service() override
    {
        if (caught_signal) handle_caught_signal();
        long now = monotonic_nanos();
        if (now - last_poll_ < KEY_POLL_NANOS) return;
        last_poll_ = now;
        // How busy the machine is, sampled while the program works; the
        // sample's own time is not the work's, and no end of it either.
        platform_detail::os_sample_runnable(now);
        stall_free_set_aside(clock_, monotonic_nanos() - now, monotonic_nanos());
        if (progress_reporter_ && now - last_progress_ >= (batch_ ? BATCH_PROGRESS_NANOS : TITLE_PROGRESS_NANOS)) {
            last_progress_ = now;
            progress_reporter_();
        }
        if (!active_) return;
        pump_keys();
        if (now - last_refresh_ >= REFRESH_NANOS) refresh_display();
    }

    void wait_for_key() override
    {
        if (caught_signal) handle_caught_signal();
        if (batch_) {
            // Nobody is there to type: every key wait is answered with Enter.
            key_buffer_push(KEY_CODE_ENTER);
            mark_pause();
            return;
        }
        if (!active_) {
            // Without a display there is nobody to type: read standard input.
            int c = std::getchar();
            key_buffer_push(c == EOF ? KEY_CODE_ESCAPE : c);
            mark_pause();
            return;
        }
        refresh_display();
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        poll(&pfd, 1, 20);
        mark_pause();
        pump_keys();
    }

    void console_write(const char* text) override
    {
        if (batch_) {
            // Standard output is the report's; the plain messages go to standard error.
            if (std::strcmp(text, "\a") != 0) std::fputs(text, stderr);
            return;
        }
        if (!active_) {
            std::fputs(text, stdout);
            std::fflush(stdout);
            return;
        }
        // The bell sounds at once; text waits until the terminal is restored,
        // so it neither garbles the display nor disappears with it.
        std::string rest;
        for (const char* p = text; *p; ++p) {
            if (*p == '\a') {
                ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
                (void)ignored;
            } else {
                rest += *p;
            }
        }
        if (deferred_.size() + rest.size() <= DEFERRED_TEXT_BYTES) deferred_ += rest;
    }

    bool output_write(const char* data, std::size_t length) override
    {
        return std::fwrite(data, 1, length, stdout) == length && std::fflush(stdout) == 0;
    }

    std::tm local_time() override
    {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    }

    void clear_screen() override
    {
        if (!active_) return;
        clear();
        invalidate();
    }

    void restore() override { stop(); }

    void report_progress(void (*reporter)()) override
    {
        progress_reporter_ = reporter;
        last_progress_ = monotonic_nanos();
    }

    // The title the terminal had is pushed on its title stack before the
    // first change and popped at the end; a terminal without a stack ignores
    // both (platform/title.h).
    void set_title(const char* text) override
    {
        if (!active_) return;
        if (!text) {
            give_title_back();
            return;
        }
        std::string out = title_.set(text);
        if (title_.pushed) fatal_restore.title_changed = 1;
        write_all(out);
    }

    void spin_work(int64_t nanos) override
    {
        long until = monotonic_nanos() + nanos;
        while (monotonic_nanos() < until) {
        }
    }

    void blocking_work(int64_t nanos) override { sleep_nanos(nanos); }

    int64_t access_clock_nanos() override { return platform_detail::os_access_clock_nanos(); }

    HostLoad host_load() override
    {
        HostLoad load = platform_detail::os_host_load();
        load.stall_nanos = clock_.stalled_nanos;
        return load;
    }

    SchedulerReading scheduler_reading() override
    {
        long before = monotonic_nanos();
        SchedulerReading r = platform_detail::os_scheduler_reading();
        long after = monotonic_nanos();
        r.wall_nanos = before;
        r.reading_nanos = after - before;
        // The platform's own bookkeeping, not the work being timed.
        clock_.offset_nanos += after - before;
        // The wait at the reading's end is read after its own time has been
        // taken off: a wait for a processor on the way back from this last
        // system call is on the time line, and the next reading counts it.
        r.run_queue_nanos = platform_detail::os_run_queue_nanos();
        return r;
    }

    int64_t leave_out(int64_t nanos) override { return stall_free_leave_out(clock_, nanos, monotonic_nanos()); }

    [[noreturn]] void end_process(int status) override
    {
        stop();
        std::exit(status);
    }

    // A run without a terminal: nothing is drawn and nobody types, but the
    // signals end the run in order as in a terminal run.
    void start_batch(void (*progress_reporter)())
    {
        batch_ = true;
        progress_reporter_ = progress_reporter;
        last_progress_ = monotonic_nanos();
        install_signal_handlers();
        install_fatal_handlers();
        install_stop_handler();
        // A reader gone is a failed write of the report, said as such.
        std::signal(SIGPIPE, SIG_IGN);
    }

    void start()
    {
        if (!terminal_present()) {
            std::fputs("quorvane: needs a terminal: standard input and output must be a terminal (or --batch)\n", stderr);
            std::exit(1);
        }
        std::setlocale(LC_ALL, "");
        utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        install_signal_handlers();
        install_fatal_handlers();
        fatal_restore.modes_saved = tcgetattr(STDIN_FILENO, &fatal_restore.modes) == 0;
        set_escdelay(50);
        if (!initscr()) {
            std::fputs("quorvane: could not take over the terminal\n", stderr);
            std::exit(1);
        }
        // A terminal that cannot place the cursor would show a blank screen
        // and prompts nobody sees.
        if (!can_address_cursor()) {
            endwin();
            const char* term = std::getenv("TERM");
            std::fprintf(stderr, "quorvane: needs a terminal that can place the cursor (TERM=%s)\n",
                         term ? term : "unset");
            std::exit(1);
        }
        cbreak();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        intrflush(stdscr, FALSE);
        leaveok(stdscr, FALSE);
        if (has_colors()) {
            start_color();
            setup_colours();
        }
        find_title_kind();
        prepare_fatal_restore();
        install_stop_handler();  // before the display library's own, which it took at initscr
        active_ = true;
        fatal_restore.display_on = 1;
        wait_until_large_enough();
        invalidate();
    }

    void stop()
    {
        if (active_) {
            give_title_back();
            fatal_restore.display_on = 0;
            active_ = false;
            curs_set(1);
            endwin();
        }
        if (!deferred_.empty()) {
            std::fputs(deferred_.c_str(), stdout);
            std::fflush(stdout);
            deferred_.clear();
        }
    }

private:
    static void install_signal_handlers()
    {
        struct sigaction sa{};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
        struct sigaction cont{};
        cont.sa_handler = on_continue;
        cont.sa_flags = SA_RESTART;
        sigemptyset(&cont.sa_mask);
        sigaction(SIGCONT, &cont, nullptr);
    }

    // A terminal too small for the PC's screen is waited for before anything
    // is drawn or made: a resize to 80 x 25 goes on, Escape ends the program
    // as without a usable terminal, a signal as always.
    void wait_until_large_enough()
    {
        while (LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS) {
            erase();
            mvprintw(0, 0, SMALL_TERMINAL_NOTICE, COLS, LINES);
            mvprintw(2, 0, "Enlarge it to go on, or press Escape to end.");
            refresh();
            pollfd pfd{STDIN_FILENO, POLLIN, 0};
            poll(&pfd, 1, SMALL_TERMINAL_POLL_MS);
            if (caught_signal) handle_caught_signal();
            wint_t ch;
            int kind;
            while ((kind = get_wch(&ch)) != ERR) {
                if (kind == KEY_CODE_YES || ch != KEY_CODE_ESCAPE) continue;
                stop();
                std::fputs("quorvane: needs a terminal of at least 80 x 25: ended by Escape\n", stderr);
                std::exit(1);
            }
        }
        clear();
    }

    static bool can_address_cursor()
    {
        char name[] = "cup";
        const char* cup = tigetstr(name);
        return cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    }

    static std::string terminfo_string(const char* name)
    {
        char capability[8];
        std::snprintf(capability, sizeof capability, "%s", name);
        const char* s = tigetstr(capability);
        return s && s != reinterpret_cast<const char*>(-1) ? s : "";
    }

    static bool terminfo_flag(const char* name)
    {
        char capability[8];
        std::snprintf(capability, sizeof capability, "%s", name);
        return tigetflag(capability) > 0;
    }

    void find_title_kind()
    {
        title_.choose(terminfo_flag("XT"), terminfo_flag("hs"), terminfo_string("tsl"), terminfo_string("fsl"),
                      terminfo_string("dsl"));
    }

    // The display's end as endwin makes it, and the title's return, for a
    // fatal signal's handler.
    void prepare_fatal_restore()
    {
        std::string end = terminfo_string("sgr0") + terminfo_string("cnorm") + terminfo_string("rmkx") +
                          terminfo_string("rmcup");
        std::snprintf(fatal_restore.display_end, sizeof fatal_restore.display_end, "%s",
                      end.size() < sizeof fatal_restore.display_end ? end.c_str() : "");
        std::string back = title_.pop_bytes();
        std::snprintf(fatal_restore.title_back, sizeof fatal_restore.title_back, "%s",
                      back.size() < sizeof fatal_restore.title_back ? back.c_str() : "\033[23;0t");
    }

    void give_title_back()
    {
        fatal_restore.title_changed = 0;
        write_all(title_.give_back());
    }

    static void write_all(const std::string& text)
    {
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // The next reading follows a pause of the platform's own, which counts
    // in full and is never taken for a stall.
    void mark_pause() { stall_free_pause(clock_); }

    static void sleep_until(long monotonic)
    {
        timespec ts{monotonic / NANOS_PER_SECOND, monotonic % NANOS_PER_SECOND};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0 && !caught_signal) {}
        if (caught_signal) handle_caught_signal();
    }

    static void sleep_nanos(long nanos)
    {
        timespec ts{nanos / NANOS_PER_SECOND, nanos % NANOS_PER_SECOND};
        while (nanosleep(&ts, &ts) != 0 && !caught_signal) {}
        if (caught_signal) handle_caught_signal();
    }

    void setup_colours()
    {
        full_palette_ = COLORS >= 16 && COLOR_PAIRS >= 257;
        if (full_palette_) {
            for (int bg = 0; bg < 16; ++bg)
                for (int fg = 0; fg < 16; ++fg)
                    init_pair(static_cast<short>(1 + fg + bg * 16),
                              static_cast<short>(pc_to_curses[fg & 7] + (fg & 8)),
                              static_cast<short>(pc_to_curses[bg & 7] + (bg & 8)));
        } else {
            for (int bg = 0; bg < 8; ++bg)
                for (int fg = 0; fg < 8; ++fg) {
                    int pair = fg + bg * 8;
                    if (pair > 0 && pair < COLOR_PAIRS) init_pair(static_cast<short>(pair), pc_to_curses[fg], pc_to_curses[bg]);
                }
        }
    }

    void invalidate() { std::memset(shown_, 0xFF, sizeof shown_); }

    void pump_keys()
    {
        wint_t ch;
        int kind;
        while ((kind = get_wch(&ch)) != ERR) {
            if (kind == KEY_CODE_YES) {
                decode_function_key(static_cast<int>(ch));
            } else if (ch == 127 || ch == 8) {
                key_buffer_push(KEY_CODE_BACKSPACE);
            } else if (ch < 256) {
                key_buffer_push(static_cast<int>(ch));
            } else {
                char out[8];
                char utf8[8] = {};
                wchar_t w[2] = {static_cast<wchar_t>(ch), 0};
                std::wcstombs(utf8, w, sizeof utf8 - 1);
                utf8_to_cp437(utf8, out, sizeof out);
                key_buffer_push(static_cast<unsigned char>(out[0]));
            }
        }
    }

    void decode_function_key(int key)
    {
        struct KeyMap { int curses; int scan; };
        static constexpr KeyMap map[] = {
            {KEY_UP, SCAN_UP}, {KEY_DOWN, SCAN_DOWN}, {KEY_LEFT, SCAN_LEFT}, {KEY_RIGHT, SCAN_RIGHT},
            {KEY_HOME, SCAN_HOME}, {KEY_END, SCAN_END}, {KEY_PPAGE, SCAN_PAGE_UP}, {KEY_NPAGE, SCAN_PAGE_DOWN},
            {KEY_IC, SCAN_INSERT}, {KEY_DC, SCAN_DELETE}};
        if (key == KEY_BACKSPACE) { key_buffer_push(KEY_CODE_BACKSPACE); return; }
        if (key == KEY_ENTER) { key_buffer_push(KEY_CODE_ENTER); return; }
        if (key == KEY_RESIZE) { clear(); invalidate(); return; }
        if (key >= KEY_F(1) && key <= KEY_F(10)) { key_buffer_push_extended(SCAN_F1 + key - KEY_F(1)); return; }
        for (const KeyMap& m : map)
            if (m.curses == key) { key_buffer_push_extended(m.scan); return; }
    }

    void draw_cell(int row, int col, uint16_t cell)
    {
        auto code = static_cast<uint8_t>(cell & 0xFF);
        int attr = cell >> 8;
        int fg = attr & 0x0F;
        int bg = (attr >> 4) & 0x0F;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        if (has_colors()) {
            if (full_palette_) {
                pair = static_cast<short>(1 + fg + bg * 16);
            } else {
                pair = static_cast<short>((fg & 7) + (bg & 7) * 8);
                if (fg & 8) attrs |= A_BOLD;
            }
        } else if (bg & 7) {
            attrs |= A_REVERSE;
        }
        if (utf8_) {
            wchar_t glyph[2] = {static_cast<wchar_t>(code == 0 ? U' ' : cp437_to_unicode(code)), 0};
            cchar_t cc;
            setcchar(&cc, glyph, attrs, pair, nullptr);
            mvadd_wch(row, col, &cc);
        } else {
            mvaddch(row, col, ascii_stand_in(code) | attrs | COLOR_PAIR(pair));
        }
    }

    static chtype ascii_stand_in(uint8_t code)
    {
        switch (code) {
        case 0xC4: case 0xCD: return ACS_HLINE;
        case 0xB3: case 0xBA: return ACS_VLINE;
        case 0xDA: case 0xC9: case 0xD5: case 0xD6: return ACS_ULCORNER;
        case 0xBF: case 0xBB: case 0xB7: case 0xB8: return ACS_URCORNER;
        case 0xC0: case 0xC8: case 0xD4: case 0xD3: return ACS_LLCORNER;
        case 0xD9: case 0xBC: case 0xBD: case 0xBE: return ACS_LRCORNER;
        case 0xC2: case 0xD1: case 0xCB: case 0xD2: return ACS_TTEE;
        case 0xC1: case 0xCF: case 0xCA: case 0xD0: return ACS_BTEE;
        case 0xC3: case 0xC6: case 0xCC: case 0xC7: return ACS_LTEE;
        case 0xB4: case 0xB5: case 0xB9: case 0xB6: return ACS_RTEE;
        case 0xC5: case 0xD8: case 0xCE: case 0xD7: return ACS_PLUS;
        case 0xB0: case 0xB1: case 0xB2: return ACS_CKBOARD;
        case 0xDB: case 0xDC: case 0xDF: return ACS_BLOCK;
        case 0xFA: case 0xF9: case 0x07: return ACS_BULLET;
        case 0xAB: return '%';
        default: return (code >= 0x20 && code < 0x7F) ? code : ' ';
        }
    }

    void refresh_display()
    {
        if (!active_) return;
        last_refresh_ = monotonic_nanos();
        if (LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS) {
            if (!too_small_) {
                erase();
                mvprintw(0, 0, SMALL_TERMINAL_NOTICE, COLS, LINES);
                mvprintw(2, 0, "The run goes on; enlarge the terminal to see it.");
                too_small_ = true;
            }
            refresh();
            invalidate();
            return;
        }
        if (too_small_) { too_small_ = false; clear(); }
        const uint16_t* cells = screen_cells();
        for (int i = 0; i < SCREEN_CELLS; ++i) {
            if (cells[i] != shown_[i]) {
                draw_cell(i / SCREEN_COLUMNS, i % SCREEN_COLUMNS, cells[i]);
                shown_[i] = cells[i];
            }
        }
        uint16_t shape = video_cursor_shape();
        bool hidden = ((shape >> 8) & 0x1F) > (shape & 0x1F) || (shape & 0x2000);
        curs_set(hidden ? 0 : 1);
        move(console_cursor_row(), console_cursor_column());
        refresh();
    }

    StallFreeClock clock_;
    long last_poll_ = 0;
    long last_refresh_ = 0;
    bool active_ = false;
    bool batch_ = false;
    void (*progress_reporter_)() = nullptr;
    long last_progress_ = 0;
    bool utf8_ = false;
    bool full_palette_ = false;
    bool too_small_ = false;
    TerminalTitle title_;
    uint16_t shown_[SCREEN_CELLS];
    std::string deferred_;
};

TerminalMachine& terminal()
{
    static TerminalMachine the_terminal;
    return the_terminal;
}

}  // namespace

namespace platform_detail {

namespace {
Machine* current_machine = nullptr;
}

Machine& machine() { return current_machine ? *current_machine : terminal(); }

void set_machine(Machine* m) { current_machine = m; }

}  // namespace platform_detail

bool terminal_present() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void terminal_start() { terminal().start(); }

void terminal_start_batch(void (*progress_reporter)())
{
    terminal().start_batch(progress_reporter);
}

