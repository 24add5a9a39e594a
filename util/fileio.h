// Per-thread file names: each thread has a base path (Set_Path) and a buffer
// in which Make_File_Name joins a base with a short name, the name
// lower-cased (the base is kept as given). The
// buffers belong to the calling thread (GLib thread-private data once
// Initialize_TLS has run, process-wide before that) and live until the thread
// calls Free_Path_And_Filename or ends. Also CopyString, shared by readers.
#pragma once

enum { FILEIO_PATH_SIZE = 255 };   // each buffer, terminator included

// Creates the thread-private keys; the simulation calls it once at start-up,
// before any other thread exists.
void Initialize_TLS();
// Frees the calling thread's buffers (as Free_Path_And_Filename).
void Free_TLS();

// A copy of path becomes the calling thread's base path; null does nothing.
// A path of 255 characters or more ends the program.
void Set_Path(const char *path);
// Base path followed by name, the name lower-cased, in the thread's
// file-name buffer (returned). The result must be shorter than 255
// characters.
char *Make_File_Name(const char *name);
// The same with the given directory in place of the base path; a null
// directory gives the name alone.
char *Make_File_Name(const char *directory, const char *name);

// The calling thread's buffers, null while not yet made.
void Get_Path_And_Filename(char *&path, char *&fileName);
void Free_Path_And_Filename();

// A new[] copy of text, or null for null.
char *CopyString(const char *text);
