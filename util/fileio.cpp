#include "util/fileio.h"

#include "host/crt_helpers.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"

#include <glib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

const char *const FILEIO_UNIT = "fileio";

// A thread's buffers are freed when it ends, even if it never called
// Free_Path_And_Filename.
GPrivate path_key = G_PRIVATE_INIT(free);
GPrivate file_name_key = G_PRIVATE_INIT(free);
std::atomic<bool> tls_ready{false};

// Before Initialize_TLS the whole process shares one pair.
char *global_path = nullptr;
char *global_file_name = nullptr;

enum Slot { SLOT_PATH, SLOT_FILE_NAME };

char *get_slot(Slot slot)
{
    if (tls_ready.load(std::memory_order_acquire))
        return static_cast<char *>(g_private_get(slot == SLOT_PATH ? &path_key : &file_name_key));
    return slot == SLOT_PATH ? global_path : global_file_name;
}

void set_slot(Slot slot, char *buffer)
{
    if (tls_ready.load(std::memory_order_acquire))
        g_private_set(slot == SLOT_PATH ? &path_key : &file_name_key, buffer);
    else if (slot == SLOT_PATH)
        global_path = buffer;
    else
        global_file_name = buffer;
}

char *allocate_slot(Slot slot)
{
    char *buffer = static_cast<char *>(calloc(FILEIO_PATH_SIZE, 1));
    MT7_ASSERT_MSG(buffer, FILEIO_UNIT, slot == SLOT_PATH ? "path" : "file_name");
    set_slot(slot, buffer);
    return buffer;
}

char *slot_or_new(Slot slot)
{
    char *buffer = get_slot(slot);
    return buffer ? buffer : allocate_slot(slot);
}

char *join_lower_name(const char *directory, const char *name)
{
    size_t dirLength = directory ? strlen(directory) : 0;
    size_t nameLength = strlen(name);
    // Names come from data files: one too long for the buffer names no file,
    // so the caller's open fails and takes its own missing-file path.
    if (dirLength + nameLength >= FILEIO_PATH_SIZE) {
        mt7_log(MT7_LOG_ERROR, "file name too long: %.64s...", name);
        char *out = slot_or_new(SLOT_FILE_NAME);
        out[0] = '\0';
        return out;
    }
    // Joined on the side: either argument may be the buffer itself.
    char joined[FILEIO_PATH_SIZE];
    if (dirLength)
        memcpy(joined, directory, dirLength);
    memcpy(joined + dirLength, name, nameLength + 1);
    char *out = slot_or_new(SLOT_FILE_NAME);
    memcpy(out, joined, dirLength + nameLength + 1);
    // Only the name the data gives is lower-cased (files on disk are lower
    // case): the base folder is the machine's and is taken as it is.
    strlwr(out + dirLength);
    return out;
}

} // namespace

void Initialize_TLS()
{
    if (tls_ready.exchange(true, std::memory_order_acq_rel))
        return;
    // The thread that starts the simulation keeps what it had made so far.
    g_private_set(&path_key, global_path);
    g_private_set(&file_name_key, global_file_name);
    global_path = nullptr;
    global_file_name = nullptr;
}

void Free_Path_And_Filename()
{
    free(get_slot(SLOT_PATH));
    free(get_slot(SLOT_FILE_NAME));
    set_slot(SLOT_PATH, nullptr);
    set_slot(SLOT_FILE_NAME, nullptr);
}

void Free_TLS()
{
    Free_Path_And_Filename();
}

void Set_Path(const char *path)
{
    if (!path)
        return;
    MT7_ASSERT_MSG(strlen(path) < FILEIO_PATH_SIZE, FILEIO_UNIT, "strlen( path_name ) < 255");
    memmove(slot_or_new(SLOT_PATH), path, strlen(path) + 1);
}

char *Make_File_Name(const char *name)
{
    return join_lower_name(get_slot(SLOT_PATH), name);
}

char *Make_File_Name(const char *directory, const char *name)
{
    return join_lower_name(directory, name);
}

void Get_Path_And_Filename(char *&path, char *&fileName)
{
    path = get_slot(SLOT_PATH);
    fileName = get_slot(SLOT_FILE_NAME);
}

char *CopyString(const char *text)
{
    if (!text)
        return nullptr;
    size_t length = strlen(text) + 1;
    char *copy = new char[length];
    memcpy(copy, text, length);
    return copy;
}
