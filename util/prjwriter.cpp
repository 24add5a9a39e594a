/*
 * Packs items into one archive and builds the map that locates them. Collect_Project_Folder turns
 * the files of a folder into loose items and its subfolders into packs; Build_Packed_Project
 * checks each item, appends it to the archive and enters its offset in a sorted directory, from
 * which build_map makes the map; Write_Packed_Project saves both. The helpers that can fail return
 * false with a message in error, and the first failure stops the work.
 */
#include "util/prjwriter.h"

#include "util/sysfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <zlib.h>

namespace {

constexpr size_t TYPE_LETTERS = 3;
// Offsets and sizes are stored in 32 bits, so this is the largest value they can hold.
constexpr uint64_t MAX_ARCHIVE = 0xFFFFFFFFull;

using Bytes = std::vector<uint8_t>;
using Name_Key = std::string;   // 8 bytes, zero-padded
using Tag_Key = std::string;    // 4 bytes, zero-padded

// Low byte first, whatever the host's order: 0x1234 is written as 34 12.
void put_u16(Bytes &out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(Bytes &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_fixed(Bytes &out, const std::string &key)
{
    out.insert(out.end(), key.begin(), key.end());
}

// With size 4, "ab" becomes 'A', 'B', 0, 0, and text beyond size is dropped. The zeros count as
// part of the string, so put_fixed writes the full field width.
std::string padded_upper(const std::string &text, size_t size)
{
    std::string key(size, '\0');
    for (size_t i = 0; i < text.size() && i < size; ++i)
        key[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
    return key;
}

// Returns false in every case, so a caller can report and leave in one statement; a null error
// drops the message.
bool fail(std::string *error, const std::string &message)
{
    if (error)
        *error = message;
    return false;
}

// A '.' is refused because read_item_file splits name from type at the first one. The loop uses
// unsigned char because isgraph is undefined for negative values.
bool valid_name(const std::string &name)
{
    if (name.empty() || name.size() > PRJ_NAME_SIZE)
        return false;
    for (unsigned char c : name)
        if (!isgraph(c) || c == '/' || c == '\\' || c == '.')
            return false;
    return true;
}

// "txt" and "txtd" pass; "txt1" fails, since a fourth character has to be a letter.
bool valid_type(const std::string &type)
{
    if (type.size() != TYPE_LETTERS && type.size() != TYPE_LETTERS + 1)
        return false;
    for (size_t i = 0; i < TYPE_LETTERS; ++i)
        if (!isalnum(static_cast<unsigned char>(type[i])))
            return false;
    return type.size() == TYPE_LETTERS || isalpha(static_cast<unsigned char>(type[TYPE_LETTERS]));
}

bool valid_tag(const std::string &tag)
{
    if (tag.empty() || tag.size() > PRJ_TAG_SIZE)
        return false;
    return std::all_of(tag.begin(), tag.end(), [](char c) { return isalnum(static_cast<unsigned char>(c)); });
}

bool check_item(const Prj_Item &item, std::string *error)
{
    std::string label = item.name + "." + item.type;
    if (!valid_name(item.name))
        return fail(error, "item " + label + ": the name must be 1 to 8 characters without '.', '/' or blanks");
    if (!valid_type(item.type))
        return fail(error, "item " + label + ": the type must be 3 letters or digits, then at most a language letter");
    // stored_form relies on this check: it packs with zlib for whatever method is neither stored
    // nor smaller.
    if (item.method != PRJ_METHOD_SMALLER && item.method != PRJ_METHOD_STORED && item.method != PRJ_METHOD_ZLIB)
        return fail(error, "item " + label + ": unknown compression method");
    if (item.data.size() > MAX_ARCHIVE)
        return fail(error, "item " + label + ": too large for a packed project");
    return true;
}

// The stored bytes of an item and the method they are stored with.
Bytes stored_form(const Prj_Item &item, uint16_t *method)
{
    *method = PRJ_METHOD_STORED;
    if (item.method == PRJ_METHOD_STORED)
        return item.data;
    // compressBound gives the worst-case size, so the buffer has room even for data that does not
    // shrink. compress2 then sets length to the size really used, and the buffer is cut to it.
    uLongf length = compressBound(item.data.size());
    Bytes packed(length);
    compress2(packed.data(), &length, item.data.data(), item.data.size(), Z_BEST_COMPRESSION);
    packed.resize(length);
    // A tie goes to the plain form: 100 bytes that pack to 100 stay stored. So does an empty item,
    // because a zlib stream has a few bytes of its own.
    if (item.method == PRJ_METHOD_SMALLER && packed.size() >= item.data.size())
        return item.data;
    *method = PRJ_METHOD_ZLIB;
    return packed;
}

// Appends the 22-byte header and the stored bytes; the item's offset.
bool append_item(Bytes &prj, const Prj_Item &item, uint32_t *offset, std::string *error)
{
    uint16_t method;
    Bytes stored = stored_form(item, &method);
    // Tested before anything is appended, so the offset and both sizes below fit their 32-bit
    // fields.
    if (prj.size() + PRJ_ITEM_HEADER_SIZE + stored.size() > MAX_ARCHIVE)
        return fail(error, "the archive would pass 4 GiB at item " + item.name + "." + item.type);
    *offset = static_cast<uint32_t>(prj.size());
    put_fixed(prj, padded_upper(item.name, PRJ_NAME_SIZE));
    // The item header carries the type without its language letter, while the map keeps it: "txtd"
    // is TXT here and TXTD in the directory.
    put_fixed(prj, padded_upper(item.type.substr(0, TYPE_LETTERS), PRJ_TAG_SIZE));
    put_u16(prj, method);
    // The unpacked size comes first, then the stored size; the two are equal for a stored item.
    put_u32(prj, static_cast<uint32_t>(item.data.size()));
    put_u32(prj, static_cast<uint32_t>(stored.size()));
    prj.insert(prj.end(), stored.begin(), stored.end());
    return true;
}

// Directory entries: per tag (sorted), names sorted, each with its offset.
using Directory = std::map<Tag_Key, std::map<Name_Key, uint32_t>>;

bool enter(Directory &directory, const Prj_Item &item, uint32_t offset, std::string *error)
{
    // The key includes the language letter, so a.txt and a.txtd can stand side by side, while
    // a.txt and A.TXT clash.
    auto &names = directory[padded_upper(item.type, PRJ_TAG_SIZE)];
    // emplace keeps the first entry and reports false for a repeated key.
    if (!names.emplace(padded_upper(item.name, PRJ_NAME_SIZE), offset).second)
        return fail(error, "item " + item.name + "." + item.type + " is given twice (names and types ignore case)");
    return true;
}

bool add_item(Bytes &prj, Directory &directory, const Prj_Item &item, std::string *error)
{
    uint32_t offset;
    // The order matters: checking comes before the bytes are added, and offset has a value only
    // once append_item has succeeded.
    return check_item(item, error) && append_item(prj, item, &offset, error) && enter(directory, item, offset, error);
}

// The items of a pack lie one after another in the archive, so the offset of the first and a count
// describe it.
struct Pack_Record {
    Tag_Key tag;
    uint32_t offset;
    uint32_t count;
};

// Writes the counts and tag records, then the pack records, then the 20-byte item entries. One
// item and no packs give 4 + 4 + 8 + 4 + 4 + 20 = 44 bytes.
Bytes build_map(const Directory &directory, const std::vector<Pack_Record> &packs)
{
    Bytes map;
    uint32_t total = 0;
    for (const auto &type : directory)
        total += static_cast<uint32_t>(type.second.size());
    put_u32(map, total);
    put_u32(map, static_cast<uint32_t>(directory.size()));
    for (const auto &type : directory) {
        put_fixed(map, type.first);
        put_u32(map, static_cast<uint32_t>(type.second.size()));
    }
    put_u32(map, static_cast<uint32_t>(packs.size()));
    for (const Pack_Record &p : packs) {
        put_fixed(map, p.tag);
        put_u32(map, p.offset);
        put_u32(map, p.count);
    }
    put_u32(map, 0);   // no reserved records
    // Entries follow the order of the tag records above, so the entries of one tag form a run as
    // long as its count.
    for (const auto &type : directory) {
        for (const auto &entry : type.second) {
            put_fixed(map, entry.first);
            put_fixed(map, type.first);
            put_u32(map, entry.second);
            put_u32(map, 0);
        }
    }
    return map;
}

bool write_file(const std::string &path, const Bytes &bytes, std::string *error)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return fail(error, "cannot write " + path);
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may only fail to reach the disk there.
    ok = fclose(f) == 0 && ok;
    return ok || fail(error, "cannot write " + path);
}

// Sorted names of a folder's entries, without "." and "..".
bool list_folder(const std::string &folder, std::vector<std::string> *names, std::string *error)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return fail(error, "cannot read the folder " + folder);
    while (struct dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names->push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the same folder give the same item order each time.
    std::sort(names->begin(), names->end());
    return true;
}

bool is_folder(const std::string &path)
{
    // stat follows links, so a link to a folder counts as one. A path that stat cannot examine
    // counts as a file, and opening it then reports the error.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool read_item_file(const std::string &path, const std::string &file, int method, Prj_Item *item,
                    std::string *error)
{
    // Splitting at the first dot makes "a.b.c" the type "b.c", which check_item refuses for its
    // dot; ".txt" is refused for its empty name.
    size_t dot = file.find('.');
    if (dot == std::string::npos)
        return fail(error, "file " + path + " is not named name.type");
    item->name = file.substr(0, dot);
    item->type = file.substr(dot + 1);
    item->method = method;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return fail(error, "cannot read " + path);
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        item->data.insert(item->data.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error, so the error flag is read while the file is
    // still open.
    bool ok = !ferror(f);
    fclose(f);
    return (ok || fail(error, "cannot read " + path)) && check_item(*item, error);
}

bool collect_pack(const std::string &folder, const std::string &entry, int method, Prj_Pack *pack,
                  std::string *error)
{
    // Text after the first dot is ignored: folders "fx.one" and "fx.two" become two packs, both
    // tagged "fx". Without a dot the whole name is the tag.
    pack->tag = entry.substr(0, entry.find('.'));
    if (!valid_tag(pack->tag))
        return fail(error, "pack folder " + folder + ": the tag before the first '.' must be 1 to 4 letters or digits");
    std::vector<std::string> files;
    if (!list_folder(folder, &files, error))
        return false;
    for (const std::string &file : files) {
        std::string path = folder + "/" + file;
        if (is_folder(path))
            return fail(error, "pack folder " + folder + " holds a folder " + file + "; packs do not nest");
        // The item is added first and filled in place, which saves copying its data; after a
        // failure the partly filled item stays in the pack.
        pack->items.emplace_back();
        if (!read_item_file(path, file, method, &pack->items.back(), error))
            return false;
    }
    return true;
}

}  // namespace

// The archive is cleared at the start and may be left partly filled on failure, while map is
// assigned only on success.
bool Build_Packed_Project(const Prj_Contents &contents, Bytes *prj, Bytes *map, std::string *error)
{
    prj->clear();
    Directory directory;
    std::vector<Pack_Record> packs;
    for (const Prj_Pack &pack : contents.packs) {
        if (!valid_tag(pack.tag))
            return fail(error, "pack tag \"" + pack.tag + "\" must be 1 to 4 letters or digits");
        // Recorded before the pack's items are appended, so the offset is where its first item
        // will start. An empty pack gets the current end of the archive and a count of 0.
        packs.push_back({padded_upper(pack.tag, PRJ_TAG_SIZE), static_cast<uint32_t>(prj->size()),
                         static_cast<uint32_t>(pack.items.size())});
        for (const Prj_Item &item : pack.items)
            if (!add_item(*prj, directory, item, error))
                return false;
    }
    // Loose items follow the packs, so they do not break up a pack's run of items.
    for (const Prj_Item &item : contents.items)
        if (!add_item(*prj, directory, item, error))
            return false;
    *map = build_map(directory, packs);
    return true;
}

bool Write_Packed_Project(const std::string &prjPath, const Prj_Contents &contents, std::string *error)
{
    const std::string extension = ".prj";
    // The size test refuses a bare ".prj" and keeps the subtraction from wrapping. The comparison
    // is case-sensitive.
    if (prjPath.size() <= extension.size() ||
        prjPath.compare(prjPath.size() - extension.size(), extension.size(), extension) != 0)
        return fail(error, "the archive's name must end in .prj: " + prjPath);
    Bytes prj, map;
    if (!Build_Packed_Project(contents, &prj, &map, error))
        return false;
    // Cutting three letters keeps the dot: "data/x.prj" gives "data/x.map".
    std::string mapPath = prjPath.substr(0, prjPath.size() - 3) + "map";
    // The map is written only after the archive succeeds; if the map then fails, the new archive
    // stays on disk.
    return write_file(prjPath, prj, error) && write_file(mapPath, map, error);
}

// Adds to what contents already holds, and gives the same method to each item read.
bool Collect_Project_Folder(const std::string &folder, int method, Prj_Contents *contents, std::string *error)
{
    std::vector<std::string> entries;
    if (!list_folder(folder, &entries, error))
        return false;
    for (const std::string &entry : entries) {
        std::string path = folder + "/" + entry;
        if (is_folder(path)) {
            contents->packs.emplace_back();
            if (!collect_pack(path, entry, method, &contents->packs.back(), error))
                return false;
            continue;
        }
        contents->items.emplace_back();
        if (!read_item_file(path, entry, method, &contents->items.back(), error))
            return false;
    }
    return true;
}
