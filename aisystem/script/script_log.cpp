/*
 * Holds one FILE pointer and an optional folder override for the whole process. Opening closes the
 * previous log first, checks the name, makes the folder and truncates the file; writing goes
 * through that pointer until it is closed or another open replaces it. A failed open leaves the
 * pointer null, so later writes do nothing.
 */
#include "aisystem/script/script_log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/mt7_log.h"
#include "util/vesk_paths.h"

namespace {

constexpr size_t MAX_NAME = 64;
constexpr mode_t LOG_FOLDER_MODE = 0700;
constexpr mode_t LOG_FILE_MODE = 0600;

FILE *Log_File = nullptr;
std::string Log_Folder;

// Letters, digits, '.', '_' and '-', not starting with a dot: no folder,
// no parent, nothing hidden.
bool Bare_File_Name(const char *name)
{
    // strnlen stops at 65 characters, so an overlong name is refused without reading it to its
    // end; null counts as length 0.
    const size_t n = name ? strnlen(name, MAX_NAME + 1) : 0;
    if (n == 0 || n > MAX_NAME || name[0] == '.')
        return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return false;
    }
    return true;
}

std::string Folder()
{
    if (!Log_Folder.empty())
        return Log_Folder;
    return std::string(vesk_getprefpath()) + "/logs";
}

}  // namespace

bool Script_Log_Open(const char *name)
{
    Script_Log_Close();
    if (!Bare_File_Name(name)) {
        mt7_log(MT7_LOG_ERROR, "script log: \"%s\" is not a bare file name", name ? name : "");
        return false;
    }
    const std::string folder = Folder();
    if (mkdir(folder.c_str(), LOG_FOLDER_MODE) != 0 && errno != EEXIST) {
        mt7_log(MT7_LOG_ERROR, "script log: cannot make %s", folder.c_str());
        return false;
    }
    const std::string path = folder + "/" + name;
    // O_NOFOLLOW makes the open fail when the name is a symbolic link.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, LOG_FILE_MODE);
    Log_File = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!Log_File) {
        if (fd >= 0)
            close(fd);
        mt7_log(MT7_LOG_ERROR, "script log: cannot open %s", path.c_str());
        return false;
    }
    return true;
}

void Script_Log_Close()
{
    if (Log_File)
        fclose(Log_File);
    Log_File = nullptr;
}

bool Script_Log_Is_Open()
{
    return Log_File != nullptr;
}

void log_message(const char *text)
{
    // Each line reaches the file at once: whoever reads the log (a test,
    // the mission's author) sees it while the mission runs, and a crash
    // loses nothing of it.
    if (Log_File && text) {
        // The fixed format keeps a percent sign in the script's text from being read as a
        // conversion.
        fprintf(Log_File, "%s", text);
        fflush(Log_File);
    }
}

void Script_Log_Set_Folder(const char *folder)
{
    // An open log stays where it is; the new folder counts from the next open.
    Log_Folder = folder ? folder : "";
}
