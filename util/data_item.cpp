/*
 * Loads one item's bytes from the item cache or from disk. Both loaders first call Release, since
 * Data and Size prefer a cached item over File_Bytes. Name and Type are the key under which
 * Release returns the item, so they must stay unchanged while Cached is set.
 */
#include "util/data_item.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "host/crt_helpers.h"
#include "util/syscache.h"

bool Data_Item::From_Cache(const char *path, const char *type)
{
    // Must precede the writes to Name and Type, or the old item would be handed back under the new
    // key.
    Release();
    char fname[_MAX_FNAME];
    _splitpath(path, nullptr, nullptr, fname, nullptr);
    snprintf(Name, sizeof Name, "%s", fname);
    snprintf(Type, sizeof Type, "%s", type);
    char name_copy[sizeof Name];
    char type_copy[sizeof Type];
    // UseItemEx gets copies, so Name and Type stay as they are for NukeItemEx.
    std::memcpy(name_copy, Name, sizeof Name);
    std::memcpy(type_copy, Type, sizeof Type);
    int size = 0;
    void *item = UseItemEx(name_copy, type_copy, &size);
    if (!item)
        return false;
    Cached = static_cast<const uint8_t *>(item);
    Cached_Size = size > 0 ? static_cast<size_t>(size) : 0;
    return true;
}

Data_Item::File_Result Data_Item::From_File(const char *path)
{
    Release();
    File_Bytes.clear();
    FILE *file = fopen(path, "rb");
    if (!file)
        return FILE_MISSING;
    File_Result result = FILE_UNREADABLE;
    // Only a regular file has a length to trust (a directory opens too).
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        File_Bytes.resize(static_cast<size_t>(info.st_size));
        // An empty regular file reads 0 of 0 bytes and counts as FILE_OK.
        if (fread(File_Bytes.data(), 1, File_Bytes.size(), file) == File_Bytes.size())
            result = FILE_OK;
    }
    fclose(file);
    if (result != FILE_OK)
        File_Bytes.clear();
    return result;
}

void Data_Item::Release()
{
    if (!Cached)
        return;
    Cached = nullptr;
    Cached_Size = 0;
    NukeItemEx(Name, Type);
}
