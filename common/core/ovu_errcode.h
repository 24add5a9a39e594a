// The one result-code type of the UI library. 0 is success; 50 to 52 are the
// outcomes of event handling (they combine by maximum), not failures. Every
// UI object reports through these values; the numbers are fixed because the
// shell's code compares against them.
#pragma once

#include <cstdint>

typedef int32_t OVU_ERRCODE;

enum : int32_t {
    OVU_ERRCODE_REFUSED = -1,
    OVU_ERRCODE_SUCCESS = 0,
    OVU_ERRCODE_FAILED = 1,
    OVU_ERRCODE_NOMEMORY = 3,
    OVU_ERRCODE_BADARGUMENT = 4,
    OVU_ERRCODE_OUTOFRANGE = 5,
    OVU_ERRCODE_DEVICEFAILED = 10,
    OVU_ERRCODE_NODEVICE = 12,
    OVU_ERRCODE_LOCKOVERLAP = 17,
    OVU_ERRCODE_LOCKFAILED = 18,
    OVU_ERRCODE_UNLOCKFAILED = 19,
    OVU_ERRCODE_LOCKLISTFULL = 20,
    OVU_ERRCODE_LOCKED = 22,
    OVU_ERRCODE_NOTLOCKED = 23,
    OVU_ERRCODE_NOIMAGE = 40,
    OVU_ERRCODE_NOTAPPLICABLE = 41,
    OVU_ERRCODE_NOTHREAD = 46,
    OVU_ERRCODE_VIDEOMODE = 49,
    OVU_ERRCODE_UNHANDLED = 50,
    OVU_ERRCODE_HANDLED = 51,
    OVU_ERRCODE_TAKEN = 52,
    OVU_ERRCODE_NOBLOCK = 55,
    OVU_ERRCODE_NOSOUND = 60,
};
