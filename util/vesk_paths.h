// The directories the game reads from and writes to: the home directory, the
// data directory (beside the executable, or the "<GAME>_DATA" variable), the
// preference directory ("~/.vesk/<game>", created with mode 0700) and the
// CD-ROM directory; and the full names of files in them.
//
// vesk_initpaths runs once in the host before the deliverables start; the
// path getters never return null (a path is empty until set). Every name is
// built bounded by its buffer, so a long input is cut, never overrun.
#pragma once

extern "C" {

enum { VESK_PATH_SIZE = 4096, VESK_GAMENAME_SIZE = 100 };

void vesk_setgamename(const char *name);
const char *vesk_getgamename(void);

// Returns 0 when the game's preference directory existed already, else the
// result of creating it (0 or -1).
int vesk_initpaths(const char *programName);
const char *vesk_gethomedir(void);

const char *vesk_getprefpath(void);
const char *vesk_getdatapath(void);
const char *vesk_getcdrompath(void);
int vesk_hascdrompath(void);
void vesk_setcdrompath(const char *path);

// The prompt asks the player for the CD; it returns non-zero once the player
// has answered.
void vesk_cdpromptfunction(int (*prompt)(const char *file));

char *vesk_getdatafile(const char *file, char *out, int size);
char *vesk_promptdatafile(const char *file, char *out, int size);
char *vesk_getpreffile(const char *file, char *out, int size);
char *vesk_getcdromfile(const char *file, char *out, int size);

// Kilobytes available to the user on the file system holding path (0 when
// it cannot be queried; capped at the largest signed 32-bit value).
int vesk_getavailablespace(const char *path);
// Mount directory of a device: 1 found, 0 not found, -1 on error.
int vesk_getmountpoint(const char *device, char *out, unsigned int size);
void vesk_splitpath(const char *path, char *drive, char *dir, char *fname, char *ext);
}

// The mount table vesk_getmountpoint reads ("/etc/mtab" unless set); the
// tests point it at a table of their own.
void vesk_setmounttable(const char *file);
