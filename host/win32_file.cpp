/*
 * Builds paths as strings and hands them to the caller's buffer through one shared routine, so the
 * path calls report lengths in the same way. Relative names are joined to the working directory
 * and then folded as text, without asking the file system about links. The data directory is the
 * only shared state and is guarded by a mutex.
 */
#include "host/win32_file.h"

#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::mutex g_dirLock;
std::string g_windowsDirectory;

std::string WorkingDirectory()
{
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size()))
        return std::string();
    return std::string(buf.data());
}

// Folds "." and ".." parts and repeated slashes of an absolute path; a
// trailing slash is kept, since it says the name is a directory.
std::string Normalise(const std::string &path)
{
    // Works as a stack of parts: "/a/./b//../c/" pushes a and b, drops b at "..", pushes c and
    // gives "/a/c/".
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(pos, slash - pos);
        if (part == "..") {
            // At the root there is nothing to drop, so "/../x" becomes "/x".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = slash + 1;
    }
    std::string out;
    for (const std::string &p : parts)
        out += "/" + p;
    if (out.empty() || (!path.empty() && path.back() == '/'))
        out += "/";
    return out;
}

DWORD CopyOut(const std::string &text, char *buffer, DWORD size)
{
    // The size must exceed the length to leave room for the terminator: 4 characters into 4 bytes
    // copies nothing and answers 5, while into 5 bytes it copies and answers 4.
    if (!buffer || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD GetFullPathName(const char *name, DWORD size, char *buffer, char **filePart)
{
    if (!name)
        return 0;
    std::string full = name;
    if (full.empty() || full[0] != '/') {
        std::string cwd = WorkingDirectory();
        if (cwd.empty())
            return 0;
        full = cwd + "/" + full;
    }
    full = Normalise(full);
    DWORD n = CopyOut(full, buffer, size);
    if (n < size && filePart) {
        char *last = std::strrchr(buffer, '/');
        *filePart = last ? last + 1 : buffer;
    }
    return n;
}

BOOL SetFileAttributes(const char *name, DWORD attributes)
{
    struct stat st;
    if (!name || stat(name, &st) != 0)
        return FALSE;
    mode_t mode = st.st_mode & 07777;
    // Read-only takes the write bit from owner, group and others, but clearing it gives back only
    // the owner's: 0666 becomes 0444, then 0644.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    return chmod(name, mode) == 0 ? TRUE : FALSE;
}

UINT GetWindowsDirectory(char *buffer, UINT size)
{
    std::string dir;
    {
        // Held only for the copy, so the working directory is read outside the lock.
        std::lock_guard<std::mutex> hold(g_dirLock);
        dir = g_windowsDirectory;
    }
    if (dir.empty())
        dir = WorkingDirectory();
    if (dir.empty())
        return 0;
    return CopyOut(dir, buffer, size);
}

void mt7_SetWindowsDirectory(const char *path)
{
    std::lock_guard<std::mutex> hold(g_dirLock);
    g_windowsDirectory = path ? path : "";
}
