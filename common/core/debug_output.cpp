/*
 * Formats diagnostic text and routes it to one sink picked at run time. DEBUG_printf builds the
 * text under the lock and Send switches on the stored method, ending in the in-memory screen, the
 * host's debug stream, a message box or the log file. The setters only change the shared
 * DebugState, so a new setting counts from the next message on. The screen functions write to the
 * same buffer whether or not the screen is the chosen method.
 */
#include "common/core/debug_output.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "host/win32.h"
#include "host/win32_debug.h"

namespace {

constexpr std::size_t kTextSize = 256;
constexpr std::size_t kTitleSize = 80;
constexpr std::size_t kFileNameSize = 256;
constexpr int kCellBytes = 2;
constexpr int kRowBytes = DEBUG_MONO_COLUMNS * kCellBytes;
constexpr int kBottomRow = DEBUG_MONO_ROWS - 1;
constexpr int kHexDigits = 4;

struct DebugState {
    // Recursive because locked functions call each other: DEBUG_printf holds it while Send reaches
    // DEBUG_monoMessage, DEBUG_monoLine and DEBUG_monoScroll, which each lock again. A plain mutex
    // would deadlock there.
    std::recursive_mutex lock;
    unsigned int method = DEBUG_OUTPUT_NONE;
    void *window = nullptr;
    unsigned int style = 0;
    char title[kTitleSize + 1] = "DEBUG Message";
    char fileName[kFileNameSize + 1] = "debug.log";
    // Non-null between calls only after DEBUG_openLogFile; the next line written closes it and
    // sets it back to null.
    FILE *file = nullptr;
    uint8_t mono[DEBUG_MONO_ROWS * kRowBytes] = {};
};

DebugState &State()
{
    // Built on first use, so calls made while other static objects are still being constructed
    // find it ready.
    static DebugState state;
    return state;
}

// Row 24, column 79 gives 24 * 160 + 79 * 2 = 3998, the last cell's character byte; its attribute
// is at 3999. Callers check the range.
uint8_t *Cell(int row, int column) { return &State().mono[row * kRowBytes + column * kCellBytes]; }

void WriteFileLine(const char *text)
{
    DebugState &s = State();
    // A file left open by DEBUG_openLogFile is used as it is; otherwise the file is opened for
    // appending, so earlier messages survive. If it cannot be opened, the text is dropped.
    if (!s.file)
        s.file = std::fopen(s.fileName, "a");
    if (!s.file)
        return;
    std::fputs(text, s.file);
    std::fflush(s.file);
    std::fclose(s.file);
    s.file = nullptr;
}

void Send(const char *text)
{
    DebugState &s = State();
    switch (s.method) {
    case DEBUG_OUTPUT_MONO:
        DEBUG_monoMessage(text);
        break;
    case DEBUG_OUTPUT_DEBUGGER:
        OutputDebugString(text);
        break;
    case DEBUG_OUTPUT_MESSAGEBOX:
        if (s.window)
            MessageBox(s.window, text, s.title, s.style);
        break;
    case DEBUG_OUTPUT_LOGFILE:
        WriteFileLine(text);
        break;
    default:
        break;
    }
}

}  // namespace

extern "C" {

void DEBUG_printf(const char *format, ...)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    if (State().method == DEBUG_OUTPUT_NONE || !format)
        return;
    char text[kTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Send(text);
}

int DEBUG_setOutputMethod(unsigned int method)
{
    if (method > DEBUG_OUTPUT_LOGFILE)
        return 2;
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    State().method = method;
    return 0;
}

unsigned int DEBUG_getOutputMethod(void)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    return State().method;
}

void DEBUG_setWindowTitle(const char *format, ...)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    va_list args;
    va_start(args, format);
    std::vsnprintf(State().title, sizeof State().title, format, args);
    va_end(args);
}

void DEBUG_setWindowHandle(void *window)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    State().window = window;
}

void DEBUG_setWindowStyle(unsigned int style)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    State().style = style;
}

void DEBUG_setLogFileName(const char *name)
{
    if (!name)
        return;
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    // A log file that is already open keeps its old name until it is closed; the new name is used
    // at the next open.
    std::snprintf(State().fileName, sizeof State().fileName, "%s", name);
}

FILE *DEBUG_openLogFile(void)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    DebugState &s = State();
    // Closing first keeps the old handle from leaking. The new handle still belongs to the state:
    // WriteFileLine closes it after one line, so a caller must neither close it nor keep it beyond
    // that.
    if (s.file)
        std::fclose(s.file);
    s.file = std::fopen(s.fileName, "w");
    return s.file;
}

void DEBUG_fileLine(const char *text)
{
    if (!text)
        return;
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    WriteFileLine(text);
}

void DEBUG_clearmono(void)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    std::memset(State().mono, ' ', sizeof State().mono);
}

void DEBUG_monoScroll(void)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    // Source and target overlap, hence memmove: 24 * 160 = 3840 bytes go up one row. The bottom
    // row keeps its old content, which is why DEBUG_monoLine clears it next.
    std::memmove(Cell(0, 0), Cell(1, 0), static_cast<std::size_t>(kBottomRow) * kRowBytes);
}

void DEBUG_monoClearLine(void)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    for (int column = 0; column < DEBUG_MONO_COLUMNS; ++column)
        Cell(kBottomRow, column)[0] = 0;
}

void DEBUG_monoLine(const char *text)
{
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    DEBUG_monoScroll();
    DEBUG_monoClearLine();
    for (int column = 0; text && column < DEBUG_MONO_COLUMNS && text[column]; ++column)
        Cell(kBottomRow, column)[0] = static_cast<uint8_t>(text[column]);
}

void DEBUG_monoMessage(const char *text)
{
    if (!text)
        return;
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    // A text of 200 characters scrolls in three rows of 80, 80 and 40; an empty text adds none.
    // DEBUG_monoLine stops by itself after 80 columns.
    for (std::size_t left = std::strlen(text); left > 0;) {
        DEBUG_monoLine(text);
        const std::size_t slice = std::min<std::size_t>(left, DEBUG_MONO_COLUMNS);
        text += slice;
        left -= slice;
    }
}

void DEBUG_printxy(const char *text, int x, int y, int attribute)
{
    // The unsigned cast turns a small negative x into a large column, -1 into 65535, so the single
    // upper check rejects it as well.
    const uint16_t column = static_cast<uint16_t>(x);
    const int16_t row = static_cast<int16_t>(y);
    if (!text || column >= DEBUG_MONO_COLUMNS || row < 0 || row > kBottomRow)
        return;
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    // Text that runs past a row goes on in the next; the screen's last cell
    // ends it.
    const int first = row * DEBUG_MONO_COLUMNS + column;
    // At most 80 characters are written, and fewer near the end: row 24, column 70 starts at cell
    // 1990 and leaves room for 10.
    for (int i = 0; i < DEBUG_MONO_COLUMNS && text[i] && first + i < DEBUG_MONO_ROWS * DEBUG_MONO_COLUMNS; ++i) {
        uint8_t *cell = &State().mono[(first + i) * kCellBytes];
        cell[0] = static_cast<uint8_t>(text[i]);
        cell[1] = static_cast<uint8_t>(attribute);
    }
}

void DEBUG_mono_fast_number(unsigned int value, unsigned int row)
{
    // Row 25 would lie past the screen; it has nowhere to go.
    if (row > kBottomRow)
        return;
    static const char kDigits[] = "0123456789abcdef";
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    for (int i = 0; i < kHexDigits; ++i) {
        // Takes the highest of the four digits first: 0x1a2f puts 1, a, 2, f in columns 76 to 79.
        // Bits above the low 16 are not shown.
        const unsigned int digit = (value >> (4 * (kHexDigits - 1 - i))) & 0xF;
        Cell(static_cast<int>(row), DEBUG_MONO_COLUMNS - kHexDigits + i)[0] = static_cast<uint8_t>(kDigits[digit]);
    }
}

const uint8_t *DEBUG_monoBuffer(void) { return State().mono; }

}  // extern "C"
