// Reading data items held in memory through a char * cursor that each call
// advances: stdio-like text readers (cfscanf, cfgets, cfgetc), raw copies
// (cfread), and dbread/dbwrite, which move whole fixed-size items while
// counting down the bytes left. Items are handed over whole and end with a
// newline; the text readers also stop at a zero byte, so an item kept with a
// terminator behind it is never read past its end. Any thread, own cursor.
#pragma once

#include <cstdint>

// One output: skips leading bytes of signed value <= 32, then scans the rest
// of the line (at most 255 characters); the cursor stays on the newline.
int cfscanf(char **cursor, const char *format, void *out);
// Two to five outputs: the same, but only bytes below 32 are skipped.
int cfscanf(char **cursor, const char *format, void *out1, void *out2);
int cfscanf(char **cursor, const char *format, void *out1, void *out2, void *out3);
int cfscanf(char **cursor, const char *format, void *out1, void *out2, void *out3, void *out4);
int cfscanf(char **cursor, const char *format, void *out1, void *out2, void *out3, void *out4,
            void *out5);
// Scans the text up to the delimiter (a run of digits when it is
// kDigitDelimiter) and steps the cursor one byte past it.
constexpr char kDigitDelimiter = static_cast<char>(0xFF);
int cfscanf(char **cursor, const char *format, void *out, char delimiter);

// Copies the line at the cursor without carriage returns, at most n bytes,
// plus the newline when fewer than n were stored; buffer needs n + 1 bytes.
char *cfgets(char *buffer, int n, char **cursor);
int cfgetc(char **cursor);
// Copies count items of size bytes; 0 for a null cursor or a zero count.
unsigned int cfread(void *dst, unsigned int size, unsigned int count, char **cursor);
unsigned int cfread(void *dst, unsigned int size, unsigned int count, unsigned char **cursor);

// Copy whole items while they fit in *left, advancing the cursor and counting
// *left down; the number of items moved (0 for any null or zero argument).
unsigned int dbread(void *dst, unsigned int size, unsigned int count, char **cursor, unsigned int *left);
unsigned int dbwrite(const void *src, unsigned int size, unsigned int count, char **cursor,
                     unsigned int *left);
