// The key buffer: a small ring of PC key codes, like the BIOS buffer.
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {
constexpr int KEY_BUFFER_CODES = 256;
int codes[KEY_BUFFER_CODES];
int head = 0;  // next code to read
int tail = 0;  // next free place
void (*waiting_reporter)(bool waiting) = nullptr;
}  // namespace

void key_buffer_push(int code)
{
    int next = (tail + 1) % KEY_BUFFER_CODES;
    if (next == head) return;  // buffer full: the key is lost, as on the PC
    codes[tail] = code;
    tail = next;
}

void key_buffer_push_extended(int scan_code)
{
    // Both codes or none, so a full buffer never splits an extended key.
    if ((tail + 2) % KEY_BUFFER_CODES == head || (tail + 1) % KEY_BUFFER_CODES == head) return;
    key_buffer_push(KEY_CODE_EXTENDED);
    key_buffer_push(scan_code);
}

void key_buffer_clear() { head = tail; }

bool console_key_pending()
{
    if (head != tail) return true;
    platform_detail::machine().service();
    return head != tail;
}

void console_report_waiting(void (*reporter)(bool waiting)) { waiting_reporter = reporter; }

int console_read_key()
{
    void (*const reporter)(bool) = head == tail ? waiting_reporter : nullptr;
    if (reporter) reporter(true);
    while (head == tail) platform_detail::machine().wait_for_key();
    if (reporter) reporter(false);
    int code = codes[head];
    head = (head + 1) % KEY_BUFFER_CODES;
    return code;
}
