// C-runtime helpers the game's code expects of its host: file lengths, path
// splitting and joining, in-place case conversion, comparisons and itoa.
// Path splitting takes both "/" and "\" as separators, since data files
// written on other systems may carry either.
#pragma once

#include <cstdio>

enum {
    _MAX_PATH = 260,
    _MAX_DRIVE = 3,
    _MAX_DIR = 256,
    _MAX_FNAME = 256,
    _MAX_EXT = 256,
};

int _fileno(FILE *file);
long _filelength(int fd);   // -1 when the descriptor cannot be queried

// Any output may be null. Each output holds at most its _MAX_ size with the
// terminator; a longer part is cut. The drive is always empty here.
void _splitpath(const char *path, char *drive, char *dir, char *fname, char *ext);
// Joins the parts into path (at most _MAX_PATH bytes with the terminator),
// adding "/" after the directory and "." before the extension when missing.
void _makepath(char *path, const char *drive, const char *dir, const char *fname, const char *ext);

char *strupr(char *s);
char *strlwr(char *s);
int stricmp(const char *a, const char *b);
int strnicmp(const char *a, const char *b, std::size_t n);
int lstrcmp(const char *a, const char *b);
// Writes value in the radix (2 to 36) to out and returns it; a negative
// value has a "-" only in radix 10, as the C runtime does.
char *itoa(int value, char *out, int radix);
