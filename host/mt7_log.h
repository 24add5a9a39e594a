// The host's log: one formatted line per call, to standard error and, once
// a log file is set, to that file as well.
//
// Levels: 0 information, 1 an error the caller survives, 2 a failure after
// which the caller does not go on; a level-2 line ends the program. Lines
// below the level set with mt7_log_set_level are dropped (level-2 lines are
// never dropped). Safe to call from any thread.
#pragma once

#include <cstdio>

enum { MT7_LOG_INFO = 0, MT7_LOG_ERROR = 1, MT7_LOG_FATAL = 2 };

void mt7_log(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void mt7_log_set_level(int level);
int mt7_log_get_level();

// Also write every line to this file (null: standard error only). The file
// is the caller's; it is not closed here.
void mt7_log_set_file(FILE *file);

// Tests watch the log through a sink that receives every line that passes
// the level, without its line feed. Null removes it.
typedef void (*mt7_log_sink)(int level, const char *line, void *context);
void mt7_log_set_sink(mt7_log_sink sink, void *context);
