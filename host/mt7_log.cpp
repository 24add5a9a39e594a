/*
 * Formats each line on the caller's stack, then writes it to standard error, the file and the sink
 * under one mutex. The setters take the same mutex, so a change falls between two lines, not
 * inside one.
 */
#include "host/mt7_log.h"

#include <cstdarg>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_log_mutex;
int g_level = 0;
FILE *g_file = nullptr;
mt7_log_sink g_sink = nullptr;
void *g_sink_context = nullptr;

const char *level_name(int level)
{
    switch (level) {
    case MT7_LOG_INFO: return "info";
    case MT7_LOG_ERROR: return "error";
    default: return "fatal";
    }
}

}  // namespace

void mt7_log(int level, const char *format, ...)
{
    char line[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);

    // Callers write their lines with or without a trailing line feed.
    size_t n = 0;
    while (line[n])
        ++n;
    // Strips every trailing line break, so "done\r\n" becomes "done" and each output adds exactly
    // one line feed.
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = '\0';

    {
        std::lock_guard<std::mutex> lock(g_log_mutex);
        if (level >= g_level || level >= MT7_LOG_FATAL) {
            fprintf(stderr, "mt7 %s: %s\n", level_name(level), line);
            if (g_file) {
                fprintf(g_file, "%s: %s\n", level_name(level), line);
                fflush(g_file);
            }
            // The sink runs with the mutex held, and the mutex is not recursive: a sink must not
            // call any function of this log.
            if (g_sink)
                g_sink(level, line, g_sink_context);
        }
    }
    // The lock is released first, so handlers that run during exit can still log.
    if (level >= MT7_LOG_FATAL) {
        fflush(nullptr);
        exit(EXIT_FAILURE);
    }
}

void mt7_log_set_level(int level)
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_level = level;
}

int mt7_log_get_level()
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    return g_level;
}

void mt7_log_set_file(FILE *file)
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_file = file;
}

void mt7_log_set_sink(mt7_log_sink sink, void *context)
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_sink = sink;
    g_sink_context = context;
}
