/*
 * Sends debug text to the host log and turns a break request into SIGTRAP.
 */
#include "host/win32_debug.h"

#include <csignal>
#include <cstring>

#include "host/mt7_log.h"

void OutputDebugString(const char *text)
{
    if (!text)
        return;
    std::size_t n = std::strlen(text);
    if (n && text[n - 1] == '\n')
        --n;
    // Passed as an argument, so percent signs in the text stay literal.
    mt7_log(MT7_LOG_INFO, "%.*s", static_cast<int>(n), text);
}

void DebugBreak()
{
    std::raise(SIGTRAP);
}
