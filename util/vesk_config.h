// Process-wide configuration: the command-line option table, the key/value
// settings it feeds and the user's "userprofile.txt" files.
//
// The host drives the set-up (vesk_setgamename, vesk_registeroption,
// vesk_parseargs, vesk_initpaths, vesk_initconfig) from one thread before the
// deliverables start; afterwards the deliverables only read through the
// getters. Each deliverable carries its own copy of this state. Keys compare
// ignoring case; values are kept exactly as given.
#pragma once

extern "C" {

// Options: at most 255, the first six built in (help, version, fullscreen,
// windowed, nosound, nocdrom). The help text is kept by pointer.
void vesk_registeroption(const char *name, char letter, const char *help);
// Parses the command line with glibc's long-option parser: an option stores
// "1" under its long name; -h prints the usage and -v the version, and an
// unknown option prints the usage, each then ending the process with status
// 0. Returns -1 once every option is consumed (optind names the first
// remaining word).
int vesk_parseargs(int argc, char **argv, const char *usageTail);
void vesk_printusage(const char *program, const char *usageTail);

// Sets the default value to "" and reads the two profile files (the home
// directory's ".vesk/userprofile.txt", then the preference directory's, which
// wins). Returns 0 when no home directory is known, else 1.
int vesk_initconfig(void);
void vesk_configdefault(const char *value);
void vesk_insertconfig(const char *key, const char *value);

const char *vesk_getconfig_str(const char *key);    // the default value when missing
int vesk_getconfig_bool(const char *key);           // "false", "no", "off", "0", "" and missing are 0
int vesk_getconfig_int(const char *key);            // leading base-10 digits; 0 when missing
double vesk_getconfig_float(const char *key);       // strtod; 0.0 when missing
}

// Reads one profile file into the settings (a missing file is skipped).
// Exposed for the tests; the host reaches it through vesk_initconfig.
void vesk_readprofile(const char *file);
