// What every data class of the front end shares: the envelope around a
// stored body (a CRC-32 word over everything after it, which readers never
// check; a tag 'a' for a text body or 'b' for a binary one; the body), the
// text forms' "cccc" placeholder, the stored strings of binary bodies, where
// a saved file goes under the preference directory, and the source of data
// items by name and type. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <string>
#include <vector>

#include "shell/astring.h"
#include "util/byte_cursor.h"
#include "util/byte_writer.h"

class Output;

constexpr char MT7_ASCII_TAG = 'a';
constexpr char MT7_BINARY_TAG = 'b';

// Where the shell takes its data items from: the bytes of the item of that
// name (8 significant characters) and three-letter type, exactly its length,
// with no terminating zero; null when there is no such item. The bytes stay
// the source's until ReleaseFileBits.
class mt7_ItemSource {
public:
    virtual ~mt7_ItemSource() = default;
    virtual char *GetFileBits(char *name, char *type, long *length) = 0;
    virtual void ReleaseFileBits(char *name, char *type) = 0;
};

// The item source over the foundation's item cache (the packed project and
// the data and preference directories).
class mt7_CacheItemSource : public mt7_ItemSource {
public:
    char *GetFileBits(char *name, char *type, long *length) override;
    void ReleaseFileBits(char *name, char *type) override;
};

// Writes four zero bytes, the tag and the body, then patches the CRC-32 of
// everything from offset 4 into the first word by reading the file back
// (the file is open for reading and writing). Returns the body's result;
// the CRC word is written whatever it was.
template <class Body>
int mt7_WriteEnvelope(FILE *file, bool text, Body body);
// True when everything written to the stream so far reached it (flushed,
// no error): a body writer's answer, so a failed write is not taken for a
// stored record.
bool mt7_StreamWritten(FILE *file);
// The text form of gear variants and the gear inventory: "cccca\n".
void mt7_WriteTextHeader(FILE *file);

// A stored body taken out of its envelope. The tag is 0 when the buffer is
// shorter than five bytes.
struct mt7_Envelope {
    uint32_t crc = 0;
    char tag = 0;
    char *body = nullptr;
    unsigned int length = 0;
};
mt7_Envelope mt7_OpenEnvelope(char *buffer, unsigned int length);

// A copy of a text body ready for the lexer: its last byte (the newline the
// writers end every text with) becomes the terminating zero. Items are the
// source's and read-only, so the lexer works on the copy.
std::vector<char> mt7_TextBody(const char *body, unsigned int length);

// The stored string of binary bodies: a 32-bit length and the characters.
void mt7_PutString(Byte_Writer &out, const char *text);
inline void mt7_PutString(Byte_Writer &out, const std::string &text) { mt7_PutString(out, text.c_str()); }
inline void mt7_PutString(Byte_Writer &out, const astring &text) { mt7_PutString(out, text.string()); }
// False (cursor failed) when the length runs past the body.
bool mt7_GetString(Byte_Cursor &in, std::string &out);
bool mt7_GetString(Byte_Cursor &in, astring &out);

// The characters of an astring, "" for one without a buffer.
inline const char *mt7_Text(const astring &s) { return s.string() ? s.string() : ""; }

// "<pref>/<output dir of type>/<name>.<type>" with name and type in lower
// case; the directory part is empty when the table has no row for the type
// or there is no table.
std::string mt7_SavedFilePath(const Output *output, const char *assetType, const char *name);
std::string mt7_OutputDirectory(const Output *output, const char *assetType);

// The folder a path lies in ("." for a bare name).
std::string mt7_FolderOf(const std::string &path);

// The write used for the player's files; tests put a failing one in its
// place to stand for a full disk. Same contract as POSIX write.
extern ssize_t (*mt7_SaveFileWrite)(int fd, const void *data, size_t size);

// Writes size bytes to path through a flushed temporary file renamed over
// it; false (and the old file untouched, no temporary left) on any failure.
bool mt7_WriteFileSafely(const std::string &path, const void *data, size_t size);

// Runs write(FILE *) on a scratch file open for reading and writing (the
// envelope reads its body back for the CRC), then puts the bytes at path
// whole. A writer that reports a failure (non-zero), a scratch file that
// fails or a disk that fills up leaves the old file as it was: a pilot, his
// variants and their lists are never left cut short. *result gets the
// writer's result; false when nothing was put in place.
template <class Write>
bool mt7_WriteWhole(const std::string &path, Write write, int *result);

// Called with the full path of every new file the shell creates (the
// uninstall log); null until the shell core sets it.
extern int (*mt7_RegisterNewFile)(const char *path);

// Fetches an item and hands it to record.Read, releasing it at once.
// Returns false when the item is missing; *result gets Read's result.
template <class Record>
bool mt7_ReadItem(mt7_ItemSource *source, const char *name, const char *type, Record &record, int *result)
{
    std::string n(name), t(type);
    long length = 0;
    char *bits = source->GetFileBits(&n[0], &t[0], &length);
    if (!bits)
        return false;
    const int r = static_cast<int>(record.Read(bits, static_cast<unsigned int>(length)));
    source->ReleaseFileBits(&n[0], &t[0]);
    if (result)
        *result = r;
    return true;
}

// ---------------------------------------------------------------------------

uint32_t mt7_FinishEnvelope(FILE *file);

template <class Body>
int mt7_WriteEnvelope(FILE *file, bool text, Body body)
{
    static const char zeros[4] = {0, 0, 0, 0};
    fwrite(zeros, 1, 4, file);
    fputc(text ? MT7_ASCII_TAG : MT7_BINARY_TAG, file);
    const int result = body(file);
    mt7_FinishEnvelope(file);
    return result;
}

// The bytes a scratch file holds, from its start; false when it failed.
bool mt7_ScratchBytes(FILE *scratch, std::vector<char> &bytes);

template <class Write>
bool mt7_WriteWhole(const std::string &path, Write write, int *result)
{
    if (result)
        *result = 0;
    FILE *scratch = tmpfile();
    if (!scratch)
        return false;
    const int r = static_cast<int>(write(scratch));
    if (result)
        *result = r;
    std::vector<char> bytes;
    const bool read = r == 0 && mt7_ScratchBytes(scratch, bytes);
    fclose(scratch);
    return read && mt7_WriteFileSafely(path, bytes.data(), bytes.size());
}
