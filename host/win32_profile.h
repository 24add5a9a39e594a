// The profile-file reader of the Win32-style layer: "[section]" headers and
// "key = value" lines, section and key names matched ignoring case.
#pragma once

// Copies the value of key in section of the file into out (at most size - 1
// characters, always terminated), or the default when the file, the section
// or the key is missing. Returns the number of characters copied.
unsigned long GetPrivateProfileString(const char *section, const char *key, const char *defaultValue,
                                      char *out, unsigned long size, const char *fileName);
