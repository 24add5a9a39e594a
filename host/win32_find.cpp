// Directory listing of the Win32-style layer over opendir and fnmatch.
#include "host/win32_find.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What a find handle points to. The whole listing is read and sorted before the first answer, so
// later changes in the folder do not show; next is the index of the entry to hand out on the
// following call.
struct FindState {
    std::vector<WIN32_FIND_DATA> entries;
    std::size_t next = 0;
};

WIN32_FIND_DATA Describe(const std::string &dir, const char *name)
{
    WIN32_FIND_DATA data{};
    std::snprintf(data.cFileName, sizeof data.cFileName, "%s", name);
    struct stat st;
    const std::string full = dir + "/" + name;
    // An entry that cannot be examined, such as a link to a missing file, stays in the listing
    // with its name and zeros elsewhere.
    if (stat(full.c_str(), &st) != 0)
        return data;
    data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // Asks whether this process may write, not just what the mode bits say. The flag is added to
    // the kind, so a read-only file has 0x81.
    if (access(full.c_str(), W_OK) != 0)
        data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    const uint64_t size = static_cast<uint64_t>(st.st_size), time = static_cast<uint64_t>(st.st_mtime);
    data.nFileSizeLow = static_cast<DWORD>(size);
    // The size is split into two 32-bit words: 0x140000000 bytes gives high 1 and low 0x40000000.
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.ftLastWriteTime = FILETIME{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    // The modification time stands in for all three times.
    data.ftCreationTime = data.ftLastAccessTime = data.ftLastWriteTime;
    return data;
}

}  // namespace

HANDLE FindFirstFile(const char *pattern, WIN32_FIND_DATA *data)
{
    if (!pattern || !data)
        return INVALID_HANDLE_VALUE;
    const std::string text = pattern;
    const std::size_t slash = text.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : text.substr(0, slash ? slash : 1);
    const std::string match = slash == std::string::npos ? text : text.substr(slash + 1);
    DIR *listing = opendir(dir.c_str());
    if (!listing)
        return INVALID_HANDLE_VALUE;
    auto *state = new FindState;
    // The name part matches whatever the case, as the Win32 search does:
    // callers ask for "*.ptl" and find "MUZZLE_FLASH.PTL" too. The folder
    // part is the system's own path, as it stands.
    while (dirent *entry = readdir(listing)) {
        if (fnmatch(match.c_str(), entry->d_name, FNM_CASEFOLD) == 0)
            state->entries.push_back(Describe(dir, entry->d_name));
    }
    closedir(listing);
    // readdir promises no order. This one compares bytes, so capitals come before small letters:
    // "B.PTL" precedes "a.ptl".
    std::sort(state->entries.begin(), state->entries.end(),
              [](const WIN32_FIND_DATA &a, const WIN32_FIND_DATA &b) { return std::strcmp(a.cFileName, b.cFileName) < 0; });
    // No match counts as failure, and the state is freed here because the caller gets no handle to
    // close.
    if (state->entries.empty()) {
        delete state;
        return INVALID_HANDLE_VALUE;
    }
    *data = state->entries[state->next++];
    return state;
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA *data)
{
    if (!find || find == INVALID_HANDLE_VALUE || !data)
        return FALSE;
    auto *state = static_cast<FindState *>(find);
    // At the end the caller's record is left untouched and the state lives on until FindClose.
    if (state->next >= state->entries.size())
        return FALSE;
    *data = state->entries[state->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<FindState *>(find);
    return TRUE;
}
