#include "util/sysfile.h"

#include "util/arraylist.h"
#include "util/byte_cursor.h"
#include "util/syscache_local.h"

#include "host/crt_helpers.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <libdeflate.h>
#include <sys/stat.h>

namespace {

const char SYSFILE_UNIT[] = "sysfile";
const char MAP_EXTENSION[] = "map";
const char PRJ_EXTENSION[] = "prj";
const char UNCOMPRESS_SYMBOL[] = "uncompress";
#ifdef MT7_SHELL_BUILD
const char ZLIB_LIBRARY[] = "libz.so";
constexpr int ZLIB_BINDING = RTLD_LAZY;
#else
const char ZLIB_LIBRARY[] = "libz.so.1";
constexpr int ZLIB_BINDING = RTLD_NOW;
#endif
constexpr int ZLIB_ENTRY = 1;
// zlib never expands data by more than about 1032 to 1; a header claiming
// more is damaged, and its size is not worth an allocation.
constexpr uint64_t ZLIB_MAX_RATIO = 1032;
constexpr uint64_t ZLIB_RATIO_SLACK = 64;

// The zlib entry's decoder. An item's header gives its unpacked size, and
// libdeflate decodes a zlib stream of known size into its buffer in one call
// (the same format and the same bytes out as zlib's uncompress, in well
// under half the time). It answers as uncompress does: 0 and the length written,
// or non-zero for a stream that is damaged or does not fit.
int inflate_known_size(unsigned char *dest, unsigned long *destLen, const unsigned char *source,
                       unsigned long sourceLen)
{
    libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    if (!d)
        return -1;
    size_t written = 0;
    libdeflate_result r = libdeflate_zlib_decompress(d, source, sourceLen, dest, *destLen, &written);
    libdeflate_free_decompressor(d);
    if (r != LIBDEFLATE_SUCCESS)
        return -1;
    *destLen = written;
    return 0;
}

PRJ_STATE *project()
{
    return &GetCacheGlobals()->project;
}

// A 32-bit field, 0 once the cursor has failed (the caller tests Failed()
// after a run of fields).
uint32_t u32(Byte_Cursor &r)
{
    uint32_t v = 0;
    r.Read_U32(v);
    return v;
}

struct Item_Header {
    char name[PRJ_NAME_SIZE];
    char type[PRJ_TAG_SIZE];
    uint16_t method;
    uint32_t unpacked;
    uint32_t stored;
};

// Replaces the text after the last "." of path by extension in out; a path
// without "." is used unchanged.
void with_extension(const char *path, const char *extension, char *out, size_t size)
{
    const char *dot = strrchr(path, '.');
    if (!dot)
        snprintf(out, size, "%s", path);
    else
        snprintf(out, size, "%.*s.%s", static_cast<int>(dot - path), path, extension);
}

void free_type_tag(void *item)
{
    PRJ_TYPE_TAG *tag = static_cast<PRJ_TYPE_TAG *>(item);
    ArrayList_Free(tag->mapArray, nullptr);
    free(tag);
}

void free_directory(PRJ_STATE *s)
{
    s->mapTypeList = ArrayList_Free(s->mapTypeList, free_type_tag);
    free(s->pmaArray);
    s->pmaArray = nullptr;
    s->packCount = 0;
}

PRJ_TYPE_TAG *find_type_tag(PRJ_STATE *s, const char *tag)
{
    if (!s->mapTypeList)
        return nullptr;
    for (int i = 0; i < s->mapTypeList->count; ++i) {
        PRJ_TYPE_TAG *t = static_cast<PRJ_TYPE_TAG *>(s->mapTypeList->items[i]);
        if (memcmp(t->tag, tag, PRJ_TAG_SIZE) == 0)
            return t;
    }
    return nullptr;
}

// Step 2 of ReadMapFile: the type tag records, each with room for its count
// (never more than the directory's item count).
bool read_type_tags(PRJ_STATE *s, Byte_Cursor &r, uint32_t items, uint32_t tags)
{
    if (!r.Has(tags, PRJ_TYPE_RECORD_SIZE))
        return false;
    s->mapTypeList = ArrayList_Calloc(static_cast<int>(tags));
    MT7_ASSERT_MSG(s->mapTypeList, SYSFILE_UNIT, "c_gbls->mapTypeList");
    for (uint32_t i = 0; i < tags; ++i) {
        PRJ_TYPE_TAG *tag = static_cast<PRJ_TYPE_TAG *>(calloc(1, sizeof(PRJ_TYPE_TAG)));
        MT7_ASSERT_MSG(tag, SYSFILE_UNIT, "tag");
        r.Read_Bytes(tag->tag, PRJ_TAG_SIZE);
        uint32_t count = u32(r);
        tag->mapArray = ArrayList_Calloc(static_cast<int>(count < items ? count : items));
        MT7_ASSERT_MSG(tag->mapArray, SYSFILE_UNIT, "tag->mapArray");
        ArrayList_Add(s->mapTypeList, tag, nullptr);
    }
    return !r.Failed();
}

bool read_packs(PRJ_STATE *s, Byte_Cursor &r)
{
    uint32_t packs = u32(r);
    if (!r.Has(packs, PRJ_PACK_RECORD_SIZE) || packs > INT32_MAX)
        return false;
    s->packCount = static_cast<int>(packs);
    if (packs == 0)
        return true;
    s->pmaArray = static_cast<PRJ_PACK *>(calloc(packs, sizeof(PRJ_PACK)));
    MT7_ASSERT_MSG(s->pmaArray, SYSFILE_UNIT, "c_gbls->pmaArray");
    for (uint32_t i = 0; i < packs; ++i) {
        r.Read_Bytes(s->pmaArray[i].tag, PRJ_TAG_SIZE);
        s->pmaArray[i].offset = u32(r);
        s->pmaArray[i].count = u32(r);
    }
    return !r.Failed();
}

// Step 6: an entry whose tag has no record, or beyond its type's count, is
// passed over and so never becomes loadable.
bool read_entries(PRJ_STATE *s, Byte_Cursor &r, uint32_t items)
{
    if (!r.Has(items, PRJ_ENTRY_SIZE))
        return false;
    for (uint32_t i = 0; i < items; ++i) {
        PRJ_MAP_ENTRY entry;
        char tag[PRJ_TAG_SIZE];
        r.Read_Bytes(entry.name, PRJ_NAME_SIZE);
        r.Read_Bytes(tag, PRJ_TAG_SIZE);
        entry.offset = u32(r);
        r.Skip(4);
        PRJ_TYPE_TAG *record = find_type_tag(s, tag);
        if (!record || record->mapArray->count >= record->mapArray->capacity)
            continue;
        PRJ_MAP_ENTRY *copy = static_cast<PRJ_MAP_ENTRY *>(malloc(sizeof(PRJ_MAP_ENTRY)));
        MT7_ASSERT_MSG(copy, SYSFILE_UNIT, "item");
        *copy = entry;
        ArrayList_Add(record->mapArray, copy, nullptr);
    }
    return !r.Failed();
}

bool parse_directory(PRJ_STATE *s, const unsigned char *image, size_t size)
{
    Byte_Cursor r(image, size);
    uint32_t items = u32(r);
    uint32_t tags = u32(r);
    // Room for the entries is made before they are read: a count the file
    // cannot hold is refused before anything is allocated for it.
    if (r.Failed() || items > size / PRJ_ENTRY_SIZE || tags > INT32_MAX || !read_type_tags(s, r, items, tags))
        return false;
    if (!read_packs(s, r))
        return false;
    s->decompressorCount = 1;
    snprintf(s->decompressors[ZLIB_ENTRY].library, PRJ_LIBRARY_NAME_SIZE, "%s", ZLIB_LIBRARY);
    uint32_t reserved = u32(r);
    if (!r.Has(reserved, PRJ_RESERVED_RECORD_SIZE))
        return false;
    r.Skip(static_cast<uint64_t>(reserved) * PRJ_RESERVED_RECORD_SIZE);
    return read_entries(s, r, items);
}

// The whole of a regular file in a new block (size in *size); null when it
// does not open or read.
unsigned char *read_whole(const char *path, size_t *size)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return nullptr;
    long length = _filelength(_fileno(f));
    unsigned char *buffer = nullptr;
    if (length >= 0) {
        buffer = static_cast<unsigned char *>(malloc(static_cast<size_t>(length) + 1));
        MT7_ASSERT_MSG(buffer, SYSFILE_UNIT, "buffer");
        if (fread(buffer, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
            free(buffer);
            buffer = nullptr;
        }
    }
    fclose(f);
    *size = length >= 0 ? static_cast<size_t>(length) : 0;
    return buffer;
}

bool read_header(PRJ_STATE *s, uint64_t offset, Item_Header *h)
{
    unsigned char b[PRJ_ITEM_HEADER_SIZE];
    if (!s->archive || offset > s->archiveSize || s->archiveSize - offset < PRJ_ITEM_HEADER_SIZE ||
        fseeko(s->archive, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        fread(b, 1, sizeof b, s->archive) != sizeof b) {
        mt7_log(MT7_LOG_ERROR, "packed project: item header at %llu lies past the archive's end",
                static_cast<unsigned long long>(offset));
        return false;
    }
    Byte_Cursor r(b, sizeof b);
    r.Read_Bytes(h->name, PRJ_NAME_SIZE);
    r.Read_Bytes(h->type, PRJ_TAG_SIZE);
    r.Read_U16(h->method);
    r.Read_U32(h->unpacked);
    r.Read_U32(h->stored);
    if (h->stored > s->archiveSize - offset - PRJ_ITEM_HEADER_SIZE) {
        mt7_log(MT7_LOG_ERROR, "packed project: item %.8s holds %u bytes past the archive's end", h->name,
                h->stored);
        return false;
    }
    return true;
}

// A block of size bytes and a terminating zero.
unsigned char *allocate_item(uint32_t size, const char *what)
{
    unsigned char *data = static_cast<unsigned char *>(malloc(static_cast<size_t>(size) + 1));
    MT7_ASSERT_MSG(data, SYSFILE_UNIT, what);
    data[size] = 0;
    return data;
}

void *read_stored(PRJ_STATE *s, const Item_Header &h)
{
    if (h.unpacked != h.stored) {
        mt7_log(MT7_LOG_ERROR, "packed project: stored item %.8s claims %u bytes but holds %u", h.name,
                h.unpacked, h.stored);
        return nullptr;
    }
    unsigned char *data = allocate_item(h.stored, "data");
    if (fread(data, 1, h.stored, s->archive) != h.stored) {
        free(data);
        return nullptr;
    }
    return data;
}

void *read_compressed(PRJ_STATE *s, const Item_Header &h)
{
    Decompress_Function decompress =
        h.method <= s->decompressorCount ? s->decompressors[h.method].decompress : nullptr;
    if (!decompress) {
        mt7_log(MT7_LOG_ERROR, "packed project: item %.8s uses compression method %u, which is not available",
                h.name, h.method);
        return nullptr;
    }
    if (h.unpacked > static_cast<uint64_t>(h.stored) * ZLIB_MAX_RATIO + ZLIB_RATIO_SLACK) {
        mt7_log(MT7_LOG_ERROR, "packed project: item %.8s claims %u bytes from %u", h.name, h.unpacked, h.stored);
        return nullptr;
    }
    unsigned char *compressed = allocate_item(h.stored, "compBuffer");
    unsigned char *data = nullptr;
    if (fread(compressed, 1, h.stored, s->archive) == h.stored) {
        data = allocate_item(h.unpacked, "item");
        unsigned long length = h.unpacked;
        if (decompress(data, &length, compressed, h.stored) != 0 || length != h.unpacked) {
            mt7_log(MT7_LOG_ERROR, "packed project: item %.8s does not decompress to its %u bytes", h.name,
                    h.unpacked);
            free(data);
            data = nullptr;
        }
    }
    free(compressed);
    return data;
}

void *read_data(PRJ_STATE *s, const Item_Header &h)
{
    if (h.method == PRJ_METHOD_STORED)
        return read_stored(s, h);
    return read_compressed(s, h);
}

int compare_entry(void *item, void *key)
{
    return memcmp(static_cast<PRJ_MAP_ENTRY *>(item)->name, key, PRJ_NAME_SIZE);
}

// The tag of type (its first three characters) followed by letter (0 for
// the plain type), zero-padded.
void make_tag(const char *type, char letter, char *tag)
{
    memset(tag, 0, PRJ_TAG_SIZE);
    size_t n = strnlen(type, PRJ_TAG_SIZE - 1);
    memcpy(tag, type, n);
    tag[n] = letter;
}

PRJ_MAP_ENTRY *find_entry(PRJ_STATE *s, const char *tag, const char *name)
{
    PRJ_TYPE_TAG *record = find_type_tag(s, tag);
    if (!record)
        return nullptr;
    char key[PRJ_NAME_SIZE] = {};
    memcpy(key, name, strnlen(name, PRJ_NAME_SIZE));
    return static_cast<PRJ_MAP_ENTRY *>(ArrayList_bSearch(record->mapArray, key, compare_entry));
}

void load_decompressors(PRJ_STATE *s, bool *ok)
{
    *ok = true;
    for (int i = ZLIB_ENTRY; i <= s->decompressorCount; ++i) {
        PRJ_DECOMPRESSOR &d = s->decompressors[i];
        d.handle = dlopen(d.library, ZLIB_BINDING);
        if (!d.handle) {
#ifdef MT7_SHELL_BUILD
            *ok = false;
            return;
#else
            mt7_log(MT7_LOG_FATAL, "could not load necessary compression library %s", d.library);
            *ok = false;
            return;
#endif
        }
        d.decompress = reinterpret_cast<Decompress_Function>(dlsym(d.handle, UNCOMPRESS_SYMBOL));
        // zlib stays loaded (it is what the project names), but its items
        // are decoded by the faster decoder of the same format.
        if (i == ZLIB_ENTRY && d.decompress)
            d.decompress = inflate_known_size;
    }
}

// Walks the items of one pack, handing each to the callback.
void deliver_pack(PRJ_STATE *s, const PRJ_PACK &pack)
{
    uint64_t offset = pack.offset;
    for (uint32_t i = 0; i < pack.count; ++i) {
        Item_Header h;
        if (!read_header(s, offset, &h))
            return;
        char name[PRJ_NAME_SIZE + 1] = {};
        char type[PRJ_TAG_SIZE] = {};
        memcpy(name, h.name, PRJ_NAME_SIZE);
        memcpy(type, h.type, PRJ_TAG_SIZE - 1);
        void *data = read_data(s, h);
        if (s->callback)
            s->callback(data, name, type, h.unpacked);
        else
            free(data);
        offset += static_cast<uint64_t>(h.stored) + PRJ_ITEM_HEADER_SIZE;
    }
}

}  // namespace

int ReadMapFile(char *path)
{
    PRJ_STATE *s = project();
    size_t size = 0;
    unsigned char *image = read_whole(path, &size);
    if (!image)
        return 0;
    free_directory(s);
    bool ok = parse_directory(s, image, size);
    free(image);
    if (!ok) {
        mt7_log(MT7_LOG_ERROR, "packed project: directory %s is damaged or cut short", path);
        free_directory(s);
        return 0;
    }
    return 1;
}

void *ReadItem(unsigned int offset, size_t *unpacked, size_t *stored, char *name, char *type)
{
    PRJ_STATE *s = project();
    Item_Header h;
    if (!read_header(s, offset, &h))
        return nullptr;
    if (name)
        memcpy(name, h.name, PRJ_NAME_SIZE);
    if (type) {
        memcpy(type, h.type, PRJ_TAG_SIZE);
        type[PRJ_TAG_SIZE - 1] = '\0';
    }
    if (unpacked)
        *unpacked = h.unpacked;
    if (stored)
        *stored = h.stored;
    return read_data(s, h);
}

extern "C" {

int FirstPrjFile(char *path, Pack_Callback callback, char language)
{
    PRJ_STATE *s = project();
    if (s->archive || s->mapTypeList)
        LastPrjFile();
    s->language = language;
    s->callback = callback;

    size_t length = strlen(path) + sizeof PRJ_EXTENSION + 1;
    char *map = static_cast<char *>(malloc(length));
    char *archive = static_cast<char *>(malloc(length));
    MT7_ASSERT_MSG(map && archive, SYSFILE_UNIT, "buffer");
    with_extension(path, MAP_EXTENSION, map, length);
    with_extension(path, PRJ_EXTENSION, archive, length);
    // The caller's buffer ends in "prj" again, as callers expect; only an
    // extension of three characters is rewritten, so no buffer is overrun.
    const char *dot = strrchr(path, '.');
    if (dot && strlen(dot + 1) == 3)
        memcpy(path + (dot + 1 - path), PRJ_EXTENSION, 3);

    int result = 0;
    if (ReadMapFile(map)) {
        s->archive = fopen(archive, "rb");
        struct stat st;
        if (s->archive && fstat(fileno(s->archive), &st) == 0 && S_ISREG(st.st_mode)) {
            s->archiveSize = static_cast<uint64_t>(st.st_size);
            bool ok;
            load_decompressors(s, &ok);
            result = ok ? 1 : 0;
        }
        if (!result)
            LastPrjFile();
    }
    free(map);
    free(archive);
    return result;
}

void *LoadPrjItem(char *name, char *type, unsigned int *size)
{
    PRJ_STATE *s = project();
    char tag[PRJ_TAG_SIZE];
    make_tag(type, s->language, tag);
    PRJ_MAP_ENTRY *entry = find_entry(s, tag, name);
    if (!entry) {
        make_tag(type, '\0', tag);
        entry = find_entry(s, tag, name);
    }
    if (!entry)
        return nullptr;
    size_t unpacked = 0;
    void *data = ReadItem(entry->offset, &unpacked, nullptr, nullptr, nullptr);
    if (data && size)
        *size = static_cast<unsigned int>(unpacked);
    return data;
}

int LoadPackItem(char *tag)
{
    PRJ_STATE *s = project();
    if (!s->archive)
        return 0;
    strupr(tag);
    char key[PRJ_TAG_SIZE] = {};
    memcpy(key, tag, strnlen(tag, PRJ_TAG_SIZE));
    for (int i = 0; i < s->packCount; ++i)
        if (memcmp(s->pmaArray[i].tag, key, PRJ_TAG_SIZE) == 0)
            deliver_pack(s, s->pmaArray[i]);
    return 0;
}

void LastPrjFile(void)
{
    PRJ_STATE *s = project();
    free_directory(s);
    if (s->archive)
        fclose(s->archive);
    s->archive = nullptr;
    s->archiveSize = 0;
    for (int i = ZLIB_ENTRY; i <= s->decompressorCount; ++i) {
        PRJ_DECOMPRESSOR &d = s->decompressors[i];
        if (d.handle)
            dlclose(d.handle);
        d.handle = nullptr;
        d.decompress = nullptr;
    }
    s->decompressorCount = 0;
}

}  // extern "C"
