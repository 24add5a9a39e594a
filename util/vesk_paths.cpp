/*
 * Works out where the game's files live and builds full names in those directories. vesk_initpaths
 * fills the data and preference paths, the CD-ROM path comes from vesk_setcdrompath, and the file
 * getters join a name to one of these static buffers. The game name has to be set before
 * vesk_initpaths if the program name is not to stand in for it, since the data variable and the
 * preference directory are both made from it. The calls for free space, mount points and path
 * splitting stand apart and use none of these paths.
 */
#include "util/vesk_paths.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mntent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr int CDROM_PATH_MAX = 4094;   // characters kept of a CD-ROM path
constexpr int DATA_VARIABLE_MAX = 4095;
const char DEFAULT_MOUNT_TABLE[] = "/etc/mtab";

char g_game_name[VESK_GAMENAME_SIZE];
char g_data_path[VESK_PATH_SIZE];
char g_pref_path[VESK_PATH_SIZE];
char g_cdrom_path[VESK_PATH_SIZE];
char g_home_from_passwd[VESK_PATH_SIZE];
char g_mount_table[VESK_PATH_SIZE] = "/etc/mtab";

int (*g_prompt)(const char *file) = nullptr;
bool g_prompting = false;

// Copies at most max characters of src into out (capacity bytes).
void copy_bounded(char *out, size_t capacity, const char *src, size_t max)
{
    if (capacity == 0)
        return;
    size_t n = strlen(src);
    if (n > max)
        n = max;
    if (n >= capacity)
        n = capacity - 1;
    memcpy(out, src, n);
    out[n] = '\0';
}

// Appends src to the text in out, never past capacity bytes.
void append_bounded(char *out, size_t capacity, const char *src)
{
    // strnlen keeps the search for the terminator inside the buffer; a buffer without room for one
    // more character is then left as it is.
    size_t used = strnlen(out, capacity);
    if (used + 1 >= capacity)
        return;
    copy_bounded(out + used, capacity - used, src, capacity);
}

// dir "/" file into out of size bytes.
char *join_path(char *out, int size, const char *dir, const char *file)
{
    if (!out || size <= 0)
        return out;
    size_t capacity = static_cast<size_t>(size);
    out[0] = '\0';
    append_bounded(out, capacity, dir);
    append_bounded(out, capacity, "/");
    append_bounded(out, capacity, file ? file : "");
    return out;
}

bool readable(const char *file)
{
    return access(file, R_OK) == 0;
}

// Step 3 of vesk_initpaths: a bare program name is looked for on PATH; the
// first executable candidate wins, otherwise the last one tried stands.
void find_executable(const char *program, const char *home, char *candidate)
{
    copy_bounded(candidate, VESK_PATH_SIZE, program, VESK_PATH_SIZE);
    if (strchr(program, '/'))
        return;
    const char *path = getenv("PATH");
    if (!path)
        return;
    const char *element = path;
    for (;;) {
        const char *end = strchr(element, ':');
        size_t len = end ? static_cast<size_t>(end - element) : strlen(element);
        char part[VESK_PATH_SIZE];
        copy_bounded(part, sizeof part, element, len);

        candidate[0] = '\0';
        const char *rest = part;
        if (rest[0] == '~') {
            append_bounded(candidate, VESK_PATH_SIZE, home);
            ++rest;
        }
        // An empty element or "." adds nothing here, so "./game" in the current directory is
        // tried; "/usr/bin" gives "/usr/bin/./game", and realpath in vesk_initpaths later removes
        // the "./".
        if (strlen(rest) > 1) {
            append_bounded(candidate, VESK_PATH_SIZE, rest);
            append_bounded(candidate, VESK_PATH_SIZE, "/");
        }
        append_bounded(candidate, VESK_PATH_SIZE, "./");
        append_bounded(candidate, VESK_PATH_SIZE, program);
        if (access(candidate, X_OK) == 0)
            return;
        if (!end)
            return;
        element = end + 1;
    }
}

}  // namespace

void vesk_setmounttable(const char *file)
{
    copy_bounded(g_mount_table, sizeof g_mount_table, file ? file : DEFAULT_MOUNT_TABLE, VESK_PATH_SIZE);
}

extern "C" {

void vesk_setgamename(const char *name)
{
    copy_bounded(g_game_name, sizeof g_game_name, name ? name : "", VESK_GAMENAME_SIZE - 1);
}

const char *vesk_getgamename(void)
{
    return g_game_name;
}

const char *vesk_gethomedir(void)
{
    const char *home = getenv("HOME");
    if (home)
        return home;
    // No HOME: the first password entry of our real user id.
    const char *found = nullptr;
    uid_t uid = getuid();
    setpwent();
    while (struct passwd *pw = getpwent()) {
        if (pw->pw_uid == uid) {
            if (pw->pw_dir) {
                // Copied because the entry lies in storage that later password calls may
                // overwrite, while the caller goes on using the result.
                copy_bounded(g_home_from_passwd, sizeof g_home_from_passwd, pw->pw_dir, VESK_PATH_SIZE);
                found = g_home_from_passwd;
            }
            break;
        }
    }
    endpwent();
    return found;
}

int vesk_initpaths(const char *programName)
{
    const char *home = vesk_gethomedir();
    if (!home)
        home = ".";
    if (!programName)
        programName = "";
    if (g_game_name[0] == '\0')
        vesk_setgamename(programName);

    char candidate[VESK_PATH_SIZE];
    find_executable(programName, home, candidate);
    static_assert(VESK_PATH_SIZE >= PATH_MAX, "realpath writes up to PATH_MAX bytes");
    // Symbolic links are resolved before the name is cut, so the directory is that of the real
    // file: a link /usr/bin/game to /opt/game/run gives /opt/game.
    if (realpath(candidate, g_data_path)) {
        if (char *slash = strrchr(g_data_path, '/'))
            *slash = '\0';
    }

    // Room for the longest name, 99 characters, plus "_DATA" and the terminator: 105 bytes of 108.
    // The name "abc" gives "ABC_DATA".
    char variable[VESK_GAMENAME_SIZE + 8];
    snprintf(variable, sizeof variable, "%s_DATA", g_game_name);
    for (char *p = variable; *p; ++p)
        *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    if (const char *data = getenv(variable))
        copy_bounded(g_data_path, sizeof g_data_path, data, DATA_VARIABLE_MAX);

    snprintf(g_pref_path, sizeof g_pref_path, "%s/.vesk/", home);
    // The parent comes first because mkdir creates one level only. Its result is not returned; a
    // failure shows when the game's own directory cannot be made below it.
    if (access(g_pref_path, W_OK) != 0) {
        printf("Creating Vesk preferences directory: %s\n", g_pref_path);
        mkdir(g_pref_path, 0700);
    }
    append_bounded(g_pref_path, sizeof g_pref_path, g_game_name);
    if (access(g_pref_path, W_OK) == 0)
        return 0;
    printf("Creating %s preferences directory: %s\n", g_game_name, g_pref_path);
    return mkdir(g_pref_path, 0700);
}

const char *vesk_getprefpath(void)
{
    return g_pref_path;
}

const char *vesk_getdatapath(void)
{
    return g_data_path;
}

const char *vesk_getcdrompath(void)
{
    return g_cdrom_path;
}

int vesk_hascdrompath(void)
{
    return g_cdrom_path[0] != '\0';
}

void vesk_setcdrompath(const char *path)
{
    copy_bounded(g_cdrom_path, sizeof g_cdrom_path, path ? path : "", CDROM_PATH_MAX);
}

void vesk_cdpromptfunction(int (*prompt)(const char *file))
{
    g_prompt = prompt;
}

char *vesk_getdatafile(const char *file, char *out, int size)
{
    join_path(out, size, g_data_path, file);
    // The CD-ROM name is a fallback and is not checked, so a file found in neither place gets its
    // CD-ROM name, or its data name when no CD-ROM path is set.
    if (out && size > 0 && !readable(out) && vesk_hascdrompath())
        join_path(out, size, g_cdrom_path, file);
    return out;
}

char *vesk_promptdatafile(const char *file, char *out, int size)
{
    join_path(out, size, g_data_path, file);
    if (!out || size <= 0 || readable(out) || !vesk_hascdrompath())
        return out;
    join_path(out, size, g_cdrom_path, file);
    // The prompt repeats until it answers non-zero, and the file is not looked for again
    // afterwards. With g_prompting set, a prompt that itself asks for a file gets the name at once
    // instead of prompting inside the prompt.
    if (!readable(out) && g_prompt && !g_prompting) {
        g_prompting = true;
        while (g_prompt(file) == 0) {
        }
        g_prompting = false;
    }
    return out;
}

char *vesk_getpreffile(const char *file, char *out, int size)
{
    return join_path(out, size, g_pref_path, file);
}

char *vesk_getcdromfile(const char *file, char *out, int size)
{
    return join_path(out, size, g_cdrom_path, file);
}

int vesk_getavailablespace(const char *path)
{
    struct statvfs st;
    if (!path || statvfs(path, &st) != 0)
        return 0;
    // Widened before the multiplication so that large disks do not overflow; 3 TB is 3221225472 KB
    // and is answered as 2147483647.
    unsigned long long kb = static_cast<unsigned long long>(st.f_bavail) * st.f_bsize / 1024;
    return kb > INT_MAX ? INT_MAX : static_cast<int>(kb);
}

int vesk_getmountpoint(const char *device, char *out, unsigned int size)
{
    if (!device) {
        if (out && size > 0)
            out[0] = '\0';
        return -1;
    }
    char wanted[PATH_MAX];
    // Both sides are compared as resolved names, so a link such as /dev/cdrom matches the device
    // node listed in the table.
    if (!realpath(device, wanted)) {
        perror("realpath() on your CD-ROM failed");
        return -1;
    }
    if (!out || size == 0)
        return -1;
    memset(out, 0, size);
    FILE *table = setmntent(g_mount_table, "r");
    if (!table)
        return -1;
    int result = 0;
    while (struct mntent *m = getmntent(table)) {
        char candidate[PATH_MAX];
        copy_bounded(candidate, sizeof candidate, m->mnt_fsname, sizeof candidate);
        // A supermount entry names its real device in its options.
        const char *dev = strcmp(m->mnt_type, "supermount") == 0 ? strstr(m->mnt_opts, "dev=") : nullptr;
        if (dev) {
            dev += 4;
            // With the options "dev=/dev/hdc,ro" the copy stops at the comma and leaves
            // "/dev/hdc".
            copy_bounded(candidate, sizeof candidate, dev, strcspn(dev, ","));
        }
        // Entries without a device node, such as proc, are passed over before realpath is tried on
        // them.
        if (strncmp(candidate, "/dev", 4) != 0)
            continue;
        char resolved[PATH_MAX];
        if (realpath(candidate, resolved) && strcmp(resolved, wanted) == 0) {
            // A mount directory too long for the caller's buffer is cut.
            copy_bounded(out, size, m->mnt_dir, size - 1);
            result = 1;
            break;
        }
    }
    endmntent(table);
    return result;
}

void vesk_splitpath(const char *path, char *drive, char *dir, char *fname, char *ext)
{
    if (drive)
        drive[0] = '\0';
    if (!path)
        path = "";
    const char *slash = strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    // The directory keeps its last slash and the extension its dot: "/a/b.txt" gives "/a/", "b"
    // and ".txt". Each buffer passed for these parts has to hold VESK_PATH_SIZE bytes, since no
    // sizes are given and that is the bound used.
    if (dir)
        copy_bounded(dir, VESK_PATH_SIZE, path, static_cast<size_t>(name - path));
    // Searched in the last part only, so "/a.b/c" has no extension.
    const char *dot = strrchr(name, '.');
    if (fname)
        copy_bounded(fname, VESK_PATH_SIZE, name, dot ? static_cast<size_t>(dot - name) : strlen(name));
    if (ext)
        copy_bounded(ext, VESK_PATH_SIZE, dot ? dot : "", VESK_PATH_SIZE);
}

}  // extern "C"
