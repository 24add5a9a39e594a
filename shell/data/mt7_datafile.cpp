/*
 * Moves stored records between memory and disk for the shell's data classes. On the way out, a
 * body goes to a stream behind four zero bytes, mt7_FinishEnvelope patches the checksum over them,
 * and the finished bytes are written beside the target and renamed over it. On the way in,
 * mt7_OpenEnvelope splits the tag from the body; a text body is then copied and terminated, while
 * the strings of a binary one are read through a cursor. The patching needs a stream that can be
 * both read and written.
 */
#include "shell/data/mt7_datafile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/core/output.h"
#include "util/dp_crc32.h"
#include "util/syscache.h"
#include "util/vesk_paths.h"

int (*mt7_RegisterNewFile)(const char *path) = nullptr;

ssize_t (*mt7_SaveFileWrite)(int fd, const void *data, size_t size) = ::write;

std::string mt7_FolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool mt7_WriteFileSafely(const std::string &path, const void *data, size_t size)
{
    // The temporary must share the target's folder: rename cannot cross file systems, and within
    // one it replaces the old file in a single step.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    // mkstemp creates the file as 0600, so the mode is widened before the file takes its final
    // name.
    fchmod(fd, 0644);
    const char *bytes = static_cast<const char *>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = mt7_SaveFileWrite(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write goes round again with the rest; zero counts as a failure, or the loop
        // could spin forever.
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = done == size && fsync(fd) == 0;
    // close stands first in the test so that the descriptor is released even when ok is already
    // false.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(mt7_FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool mt7_ScratchBytes(FILE *scratch, std::vector<char> &bytes)
{
    if (fflush(scratch) != 0 || ferror(scratch) || fseek(scratch, 0, SEEK_END) != 0)
        return false;
    const long size = ftell(scratch);
    if (size < 0 || fseek(scratch, 0, SEEK_SET) != 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return size == 0 || fread(bytes.data(), 1, bytes.size(), scratch) == bytes.size();
}

char *mt7_CacheItemSource::GetFileBits(char *name, char *type, long *length)
{
    int size = 0;
    char *bits = static_cast<char *>(UseItemEx(name, type, &size));
    if (length)
        *length = bits ? size : 0;
    return bits;
}

void mt7_CacheItemSource::ReleaseFileBits(char *name, char *type)
{
    UnlockItemEx(name, type);
}

uint32_t mt7_FinishEnvelope(FILE *file)
{
    fflush(file);
    fseek(file, 4, SEEK_SET);
    const uint32_t crc = dp_fil_crc32(file);
    fseek(file, 0, SEEK_SET);
    // Lowest byte first, as mt7_OpenEnvelope reads it: 0x12345678 is stored as 78 56 34 12.
    const unsigned char word[4] = {static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
                                   static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24)};
    fwrite(word, 1, 4, file);
    fseek(file, 0, SEEK_END);
    return crc;
}

bool mt7_StreamWritten(FILE *file)
{
    return fflush(file) == 0 && !ferror(file);
}

void mt7_WriteTextHeader(FILE *file)
{
    fputs("cccca\n", file);
}

mt7_Envelope mt7_OpenEnvelope(char *buffer, unsigned int length)
{
    mt7_Envelope envelope;
    if (!buffer || length < 4)
        return envelope;
    const unsigned char *b = reinterpret_cast<const unsigned char *>(buffer);
    envelope.crc = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    if (length < 5)
        return envelope;
    envelope.tag = buffer[4];
    envelope.body = buffer + 5;
    envelope.length = length - 5;
    return envelope;
}

std::vector<char> mt7_TextBody(const char *body, unsigned int length)
{
    std::vector<char> text(body, body + length);
    if (text.empty())
        text.push_back('\0');
    else
        text.back() = '\0';
    return text;
}

void mt7_PutString(Byte_Writer &out, const char *text)
{
    // Null and "" are both stored as length 0, so a binary body cannot tell an absent text from an
    // empty one.
    const uint32_t n = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    out.U32(n);
    if (n)
        out.Raw(text, n);
}

bool mt7_GetString(Byte_Cursor &in, std::string &out)
{
    uint32_t n = 0;
    if (!in.Read_U32(n))
        return false;
    const uint8_t *chars = in.Take(n);
    // A null from Take is a failure only when characters were asked for, so a stored empty string
    // still reads back.
    if (!chars && n)
        return false;
    out.assign(reinterpret_cast<const char *>(chars), n);
    return true;
}

bool mt7_GetString(Byte_Cursor &in, astring &out)
{
    std::string text;
    if (!mt7_GetString(in, text))
        return false;
    // The assignment goes through a C string, so a zero byte among the stored characters ends the
    // text here.
    out = text.c_str();
    return true;
}

namespace {
std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

std::string mt7_OutputDirectory(const Output *output, const char *assetType)
{
    if (!output)
        return "";
    astring dir = output->GetOutputPath(astring(assetType));
    return mt7_Text(dir);
}

std::string mt7_SavedFilePath(const Output *output, const char *assetType, const char *name)
{
    std::string path = std::string(vesk_getprefpath()) + "/" + mt7_OutputDirectory(output, assetType) + "/" +
                       lower(std::string(name).substr(0, 4095)) + "." + lower(std::string(assetType).substr(0, 4095));
    if (path.size() > 4095)
        path.resize(4095);
    return path;
}
