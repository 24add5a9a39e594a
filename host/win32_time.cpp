/*
 * Forwards to timeGetTime, so stamps from both calls can be compared.
 */
#include "host/win32_time.h"

DWORD GetTickCount()
{
    return timeGetTime();
}
