// Diagnostic text of the front end: DEBUG_printf sends formatted text (at
// most 255 characters) to the output method chosen at run time: 0 nowhere,
// 1 an 80 by 25 monochrome text screen kept in memory, 2 the host's debug
// stream, 3 a host message box (only with a window handle set), 4 appended
// to the log file "debug.log", which is closed again after every message.
// Process-wide state behind one lock; any thread may call.
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {

enum {
    DEBUG_OUTPUT_NONE = 0,
    DEBUG_OUTPUT_MONO = 1,
    DEBUG_OUTPUT_DEBUGGER = 2,
    DEBUG_OUTPUT_MESSAGEBOX = 3,
    DEBUG_OUTPUT_LOGFILE = 4,
};
enum { DEBUG_MONO_COLUMNS = 80, DEBUG_MONO_ROWS = 25 };

void DEBUG_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// 2 for a method above 4 (kept unchanged), else 0.
int DEBUG_setOutputMethod(unsigned int method);
unsigned int DEBUG_getOutputMethod(void);

void DEBUG_setWindowTitle(const char *format, ...) __attribute__((format(printf, 1, 2)));
void DEBUG_setWindowHandle(void *window);
void DEBUG_setWindowStyle(unsigned int style);

void DEBUG_setLogFileName(const char *name);
// Opens the log file emptied and keeps it open; its handle or null.
FILE *DEBUG_openLogFile(void);
void DEBUG_fileLine(const char *text);

// The monochrome screen: cells of a character byte and an attribute byte.
void DEBUG_clearmono(void);
void DEBUG_monoScroll(void);
void DEBUG_monoClearLine(void);
void DEBUG_monoLine(const char *text);
void DEBUG_monoMessage(const char *text);
void DEBUG_printxy(const char *text, int x, int y, int attribute);
void DEBUG_mono_fast_number(unsigned int value, unsigned int row);
// The 4000 bytes of the screen, for a debugging tool to show.
const uint8_t *DEBUG_monoBuffer(void);

}
