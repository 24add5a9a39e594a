// Data_Item: the whole bytes of one data file, taken either from the item
// cache (named by the file-name part of a path and a type) or read from the
// file itself, so that a reader can parse it from memory with bounds. A
// cached item is handed back to the cache (NukeItemEx) when the Data_Item
// goes; a file's bytes are its own. One thread: the cache record is the
// calling thread's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Data_Item {
public:
    enum File_Result { FILE_OK, FILE_MISSING, FILE_UNREADABLE };

    Data_Item() : Cached(nullptr), Cached_Size(0) {}
    ~Data_Item() { Release(); }
    Data_Item(const Data_Item &) = delete;
    Data_Item &operator=(const Data_Item &) = delete;

    // True when the cache holds the item (file name of path without its
    // directory and extension, type); its bytes are then the item's.
    bool From_Cache(const char *path, const char *type);
    // Reads the whole file at path.
    File_Result From_File(const char *path);

    const uint8_t *Data() const { return Cached ? Cached : File_Bytes.data(); }
    size_t Size() const { return Cached ? Cached_Size : File_Bytes.size(); }
    bool Is_Cached() const { return Cached != nullptr; }
    // Hands a cached item back now.
    void Release();

private:
    const uint8_t *Cached;
    size_t Cached_Size;
    char Name[256];
    char Type[8];
    std::vector<uint8_t> File_Bytes;
};
