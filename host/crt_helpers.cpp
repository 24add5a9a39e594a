/*
 * Maps Windows-style runtime calls onto POSIX and standard C ones. _splitpath cuts at the last
 * separator and at the last dot after it, and passes the pieces to a bounded copy; _makepath
 * empties its buffer and grows it with a bounded append. Both helpers cut text that is too long
 * without reporting it, so a caller sees no error.
 */
#include "host/crt_helpers.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Copies at most n characters of src into out (capacity bytes with the
// terminator).
void copy_part(char *out, std::size_t capacity, const char *src, std::size_t n)
{
    if (!out)
        return;
    if (n >= capacity)
        n = capacity - 1;
    memcpy(out, src, n);
    out[n] = '\0';
}

// The text in out must already be terminated. With capacity 260, 255 bytes used and 10 to add, 4
// are copied and the terminator lands at index 259.
void append(char *out, std::size_t capacity, const char *s)
{
    std::size_t used = strlen(out);
    if (!s || used + 1 >= capacity)
        return;
    std::size_t n = strlen(s);
    if (used + n >= capacity)
        n = capacity - 1 - used;
    memcpy(out + used, s, n);
    out[used + n] = '\0';
}

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

}  // namespace

int _fileno(FILE *file)
{
    return file ? fileno(file) : -1;
}

long _filelength(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    return static_cast<long>(st.st_size);
}

void _splitpath(const char *path, char *drive, char *dir, char *fname, char *ext)
{
    if (drive)
        drive[0] = '\0';
    if (!path)
        path = "";
    std::size_t len = strlen(path);
    std::size_t name_start = 0;
    for (std::size_t i = 0; i < len; ++i)
        if (is_separator(path[i]))
            name_start = i + 1;
    copy_part(dir, _MAX_DIR, path, name_start);

    const char *name = path + name_start;
    // Searching after the last separator keeps a dot in a directory out of it: "v1.2/readme" has
    // no extension, and "a.b.ann" splits into "a.b" and ".ann".
    const char *dot = strrchr(name, '.');
    std::size_t name_len = dot ? static_cast<std::size_t>(dot - name) : strlen(name);
    copy_part(fname, _MAX_FNAME, name, name_len);
    if (dot)
        copy_part(ext, _MAX_EXT, dot, strlen(dot));
    else if (ext)
        ext[0] = '\0';
}

void _makepath(char *path, const char *drive, const char *dir, const char *fname, const char *ext)
{
    if (!path)
        return;
    // append measures the text already there, so the buffer has to start empty.
    path[0] = '\0';
    if (drive && drive[0]) {
        append(path, _MAX_PATH, drive);
        if (drive[strlen(drive) - 1] != ':')
            append(path, _MAX_PATH, ":");
    }
    if (dir && dir[0]) {
        append(path, _MAX_PATH, dir);
        if (!is_separator(dir[strlen(dir) - 1]))
            append(path, _MAX_PATH, "/");
    }
    if (fname)
        append(path, _MAX_PATH, fname);
    if (ext && ext[0]) {
        if (ext[0] != '.')
            append(path, _MAX_PATH, ".");
        append(path, _MAX_PATH, ext);
    }
}

char *strupr(char *s)
{
    // The cast matters: toupper is undefined for negative values other than EOF, which a signed
    // char can yield.
    for (char *p = s; p && *p; ++p)
        *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    return s;
}

char *strlwr(char *s)
{
    for (char *p = s; p && *p; ++p)
        *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    return s;
}

int stricmp(const char *a, const char *b)
{
    return strcasecmp(a, b);
}

int strnicmp(const char *a, const char *b, std::size_t n)
{
    return strncasecmp(a, b, n);
}

int lstrcmp(const char *a, const char *b)
{
    int c = strcmp(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

char *itoa(int value, char *out, int radix)
{
    if (!out)
        return out;
    if (radix < 2 || radix > 36) {
        out[0] = '\0';
        return out;
    }
    // Radix 10 is signed; other radixes show the two's-complement bits.
    bool negative = radix == 10 && value < 0;
    // Subtracting from unsigned zero also works for the smallest int, whose negation would
    // overflow.
    unsigned int u = negative ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    char digits[40];
    int n = 0;
    // Runs at least once, so 0 gives "0". Digits come lowest first and are reversed below; -1 in
    // radix 16 gives "ffffffff".
    do {
        unsigned int d = u % static_cast<unsigned int>(radix);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        u /= static_cast<unsigned int>(radix);
    } while (u);
    char *p = out;
    if (negative)
        *p++ = '-';
    while (n)
        *p++ = digits[--n];
    *p = '\0';
    return out;
}
