// The script log: one text file that mission scripts open with BeginLog,
// write with DebugLog and close with EndLog. It lives in the "logs" folder
// of the preference directory (made with mode 0700); a script names only a
// bare file name there, never a path. One log serves the whole simulation
// and stays open across scripts and missions until closed. Main thread.
#pragma once

// Closes the open log, then opens the named file for writing; false (no
// log open, a log line said why) for a name that is not a bare file name
// or a file that cannot be made.
bool Script_Log_Open(const char *name);
void Script_Log_Close();
bool Script_Log_Is_Open();
// Writes the text unchanged when a log is open; else nothing.
void log_message(const char *text);
// The folder the logs go to (tests point it elsewhere); null: the
// preference directory's "logs".
void Script_Log_Set_Folder(const char *folder);
