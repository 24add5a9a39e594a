// The layout-file writer: every file record's blocks written back as text
// that the reader reads to the same blocks, keeping only what differs from
// each block's templates.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "host/win32_file.h"
#include "ldl/ldl.h"
#include "ldl/ldl_local.h"

namespace {

// Room for the escaped text and its terminator. AddControlCharacters starts no character past
// index 8189, so a two-byte escape can end at 8190 and the terminator still fits at 8191.
const int kEscapedSize = 8192;
// The process umask narrows this mode when mkdir applies it.
const unsigned kMakeFolderMode = 0777;
const DWORD kWritableAttributes = 4;
// One buffer serves every call of AddControlCharacters, so a result holds only until the next
// call; two results can't be used in one fprintf.
char g_escaped[kEscapedSize];

const char kHashLine[] = "#######################################\n";
const char kDashLine[] = "##-----------------------------------##\n";
const char kImportsTitle[] = "##              Imports              ##\n";
const char kTemplatesTitle[] = "##             Templates             ##\n";
const char kDataTitle[] = "##                Data               ##\n";

// Gives the letter that follows the backslash in the escaped form, or 0 for a character that is
// written as it stands. None of the letters is 0, so the caller can test the result directly.
char EscapeLetter(char c)
{
    switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
    }
}

// Any stat failure counts as "no folder". A symbolic link to a folder passes, because stat follows
// links.
bool FolderExists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// ---- attributes -------------------------------------------------------------

void ldl_attribute::WriteSelf(FILE *file, const char *indent) const
{
    // The line starts with the block's indentation plus one tab, so attributes stand one level
    // deeper than the line that opens their block. A type outside these five writes nothing.
    switch (m_type) {
    case LDL_ATTRIBUTE_INT:
        std::fprintf(file, "%s\tint\t%s\t%d\n", indent, m_name, m_value.i);
        break;
    case LDL_ATTRIBUTE_DOUBLE:
        std::fprintf(file, "%s\tdouble\t%s\t%f\n", indent, m_name, m_value.d);
        break;
    case LDL_ATTRIBUTE_STRING:
        // The value is escaped so that a quote or line break inside it can't end the quoted text
        // early: a"b is written as a\"b.
        std::fprintf(file, "%s\tstring\t%s\t\"%s\"\n", indent, m_name, ldl::AddControlCharacters(m_value.s));
        break;
    case LDL_ATTRIBUTE_BOOL:
        std::fprintf(file, "%s\tbool\t%s\t%s\n", indent, m_name, m_value.b ? "TRUE" : "FALSE");
        break;
    case LDL_ATTRIBUTE_RECT:
        std::fprintf(file, "%s\trect\t%s\t[%d, %d, %d, %d]\n", indent, m_name, m_value.r.left, m_value.r.top,
                     m_value.r.right, m_value.r.bottom);
        break;
    default:
        break;
    }
}

// The result points into the shared buffer and must not be freed. Text too long for the buffer is
// cut at a whole character or escape pair, never between a backslash and its letter.
const char *ldl::AddControlCharacters(const char *text)
{
    size_t o = 0;
    // A null text is written as an empty one. The limit keeps two bytes free for an escape pair on
    // top of the terminator.
    for (const char *p = text ? text : ""; *p && o < sizeof g_escaped - 2; ++p) {
        char letter = EscapeLetter(*p);
        if (letter) {
            g_escaped[o++] = '\\';
            g_escaped[o++] = letter;
        } else {
            g_escaped[o++] = *p;
        }
    }
    g_escaped[o] = '\0';
    return g_escaped;
}

// ---- blocks -----------------------------------------------------------------

void ldl_datablock::TemplateSuffix(char *out, size_t size) const
{
    // Ended before the null test, so the caller can print the suffix even when the block names no
    // templates.
    out[0] = '\0';
    if (!m_templateNames)
        return;
    size_t n = 0;
    // snprintf returns the length it wanted, not the length it wrote, so a name that doesn't fit
    // pushes n to size or beyond and ends the loop before size - n can wrap. Names a and b give
    // ":a:b".
    for (NameList::Link *l = m_templateNames->GetHead(); l && n < size; l = l->next)
        n += std::snprintf(out + n, size - n, ":%s", l->element);
}

void ldl_datablock::WriteAttributes(FILE *file, const char *indent) const
{
    // Attributes go out in list order; AttributeWanted decides which of them need a line.
    for (const ldl_attribute *a = m_firstAttribute; a; a = a->m_next)
        if (AttributeWanted(a))
            a->WriteSelf(file, indent);
}

// Writes a top-level block. The empty indent still puts its attributes one tab in, because the
// attribute writer adds that tab itself; children start at one tab to line up with them.
void ldl_datablock::WriteSelf(FILE *file) const
{
    char suffix[ldl::kLineSize];
    TemplateSuffix(suffix, sizeof suffix);
    std::fprintf(file, "%s%s {\n", m_shortName, suffix);
    WriteAttributes(file, "");
    // Called once on the first child, since WriteChild goes through the siblings on its own.
    if (m_firstChild)
        m_firstChild->WriteChild(file, "\t");
    std::fprintf(file, "}\n\n");
}

// The indentation is passed down rather than shared, so each level keeps its
// own; siblings are written in a loop, not by recursion.
void ldl_datablock::WriteChild(FILE *file, const char *indent) const
{
    // Held in a local string because the recursive calls use its characters until they return.
    std::string deeper = std::string(indent) + "\t";
    for (const ldl_datablock *b = this; b; b = b->m_nextSibling) {
        // A child that names templates of its own is always written, whatever the next test would
        // say, because its name list appears nowhere else in the output.
        bool named = b->m_templateNames && !b->m_templateNames->IsEmpty();
        if (!named && b->m_templateBlocks && b->DataBlockIsTemplate(b->m_templateBlocks))
            continue;  // the template copy makes it again on reading
        char suffix[ldl::kLineSize];
        b->TemplateSuffix(suffix, sizeof suffix);
        std::fprintf(file, "%s%s%s {\n", indent, b->m_shortName, suffix);
        b->WriteAttributes(file, indent);
        if (b->m_firstChild)
            b->m_firstChild->WriteChild(file, deeper.c_str());
        std::fprintf(file, "%s}\n", indent);
    }
}

// ---- files ------------------------------------------------------------------

int ldl::FileFolderExists(const char *path, int create)
{
    if (!path)
        return 0;
    std::string folder;
    // Cuts the path after each slash in turn: "/a/b/f.txt" tests "/", "/a/" and "/a/b/". The part
    // after the last slash is taken as a file name and not looked at, so a folder path needs its
    // closing slash.
    for (const char *p = path; (p = std::strchr(p, '/')) != nullptr; ++p) {
        folder.assign(path, size_t(p - path) + 1);
        if (FolderExists(folder.c_str()))
            continue;
        if (!create)
            return 0;
        // A failed mkdir is accepted when the folder is there after all, as when another process
        // made it between the test and the call.
        if (mkdir(folder.c_str(), kMakeFolderMode) != 0 && !FolderExists(folder.c_str())) {
            DebugWarning("Couldn't create folder \"%s\"", folder.c_str());
            return 0;
        }
    }
    return 1;
}

// The caller owns the returned file and closes it. A failed read open returns null silently, while
// a failed write open also warns.
FILE *ldl::OpenFile(const char *path, int read)
{
    if (!path)
        return nullptr;
    if (read)
        return std::fopen(path, "r");
    // Done before the open, which needs write permission on a file that already exists. The result
    // is ignored, since the file may not exist yet.
    SetFileAttributes(path, kWritableAttributes);
    FILE *f = std::fopen(path, "w");
    if (!f)
        DebugWarning("Couldn't open \"%s\": %s", path, std::strerror(errno));
    return f;
}

// Stops at the first file that fails; files written before it keep their new contents. With no
// records the result is 1.
int ldl::WriteData(const char *)
{
    for (const ldl_filelist *record = m_firstFile; record; record = record->next)
        if (!WriteFile(record))
            return 0;
    return 1;
}

// The target path is worked out and its folders made before the file is opened, because opening it
// empties the old contents.
int ldl::WriteFile(const ldl_filelist *record)
{
    char path[2 * kPathSize];
    const char *name = m_rootPath[0] ? ldl_local::FinalComponent(record->name) : record->name;
    size_t n = std::strlen(record->path);
    // A slash is added only when the path lacks one: "data/" and "a.ldl" give "data/a.ldl".
    // Testing n first keeps an empty path from being read before its start.
    std::snprintf(path, sizeof path, "%s%s%s", record->path, n && record->path[n - 1] == '/' ? "" : "/", name);
    char full[kPathSize];
    char *part = nullptr;
    DWORD got = GetFullPathName(path, sizeof full, full, &part);
    // GetFullPathName returns 0 on failure and the needed size when the buffer is too small. A
    // null part means the path ends in a slash and names no file. None of these need set errno,
    // hence the fixed EINVAL.
    if (got == 0 || got >= sizeof full || !part || !*part) {
        DebugWarning("Couldn't create \"%s\": %s", path, std::strerror(EINVAL));
        return 0;
    }
    if (!FileFolderExists(full, 1))
        return 0;
    SetFileAttributes(full, kWritableAttributes);
    FILE *file = std::fopen(full, "w");
    if (!file) {
        DebugWarning("Couldn't create \"%s\": %s", full, std::strerror(errno));
        return 0;
    }
    std::time_t now = std::time(nullptr);
    char stamp[64] = "";
    std::tm local;
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y\n", &local);  // the asctime form
    // The stamp brings its own line break, so the format has none between it and the closing hash
    // line.
    std::fprintf(file, "%s# File: %s\n# Last Access: %s%s", kHashLine, part, stamp, kHashLine);
    if (record->imports) {
        std::fprintf(file, "%s%s%s", kDashLine, kImportsTitle, kDashLine);
        for (const ldl_filelist *i = record->imports; i; i = i->next)
            std::fprintf(file, "import \"%s\"\n", i->name);
    }
    // The second argument picks templates (1) or plain data (0). A section without blocks gets no
    // heading either.
    if (IsDataInFile(record->name, 1)) {
        std::fprintf(file, "\n%s%s%s", kDashLine, kTemplatesTitle, kDashLine);
        WriteSection(file, record, true);
    }
    if (IsDataInFile(record->name, 0)) {
        std::fprintf(file, "\n%s%s%s", kDashLine, kDataTitle, kDashLine);
        WriteSection(file, record, false);
    }
    std::fprintf(file, "\n$\n");
    std::fflush(file);
    std::fclose(file);
    return 1;
}

// The top-level blocks of one file and section in the order they were made:
// a template is then always written before the blocks that name it, which
// the reader needs to rebuild them.
void ldl::WriteSection(FILE *file, const ldl_filelist *record, bool templates) const
{
    std::vector<const ldl_datablock *> blocks;
    for (int bucket = 0; bucket < kHashBuckets; ++bucket)
        for (HashNode *node = m_hashTable[bucket]; node; node = node->next) {
            const ldl_datablock *b = node->block;
            // Children are left out here because their parents write them. File names match
            // regardless of case, and the flag is reduced to a bool before it is compared.
            if (!b->m_parent && b->m_file && strcasecmp(b->m_file->name, record->name) == 0 &&
                (b->m_isTemplate != 0) == templates)
                blocks.push_back(b);
        }
    // The buckets yield blocks in hash order; sorting by serial number restores the order of
    // creation.
    std::sort(blocks.begin(), blocks.end(),
              [](const ldl_datablock *a, const ldl_datablock *b) { return a->m_serial < b->m_serial; });
    for (const ldl_datablock *b : blocks)
        b->WriteSelf(file);
}
