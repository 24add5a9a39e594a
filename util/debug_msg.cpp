/*
 * Shows formatted errors in a host message box owned by the focused window, and discards debug
 * messages.
 */
#include "util/debug_msg.h"

#include "host/win32.h"

#include <cstdarg>
#include <cstdio>

namespace {

const UINT ERROR_BEEP = 0x20;
const UINT ERROR_BOX_STYLE = 0x27;
const int ERROR_TEXT_SIZE = 256;

} // namespace

// Callers still evaluate the arguments, so side effects in them remain.
void Debug(const char *, ...) {}

int ErrMsg(const char *format, ...)
{
    MessageBeep(ERROR_BEEP);
    char text[ERROR_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return MessageBox(GetFocus(), text, "Error", ERROR_BOX_STYLE);
}
