// The layout reader: file records, the block hash table, and the
// interpretation of layout files line by line.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "host/win32.h"
#include "host/win32_file.h"
#include "ldl/ldl.h"
#include "ldl/ldl_local.h"
#include "ldl/ldl_memmap.h"

namespace {

const int kWarningSize = 1024;
const UINT kWarningStyle = 0x1C0;
const int kLdlReaderWordSize = 256;   // a type word, attribute name or header word

// The reader whose file is being interpreted; reports made meanwhile name its
// file and line. The parse buffers below are shared too.
const ldl *g_reading = nullptr;
// Called with 1 when the user cancels a report box; while it is null, DebugWarning calls std::exit
// instead.
ldl::EndHook g_endHook = nullptr;
int g_reports = 0;
// Holds one unescaped string value at a time, and the next string attribute overwrites it.
// Unescape writes at most as many characters as it reads, so a value taken from m_line fits.
char g_value[ldl::kLineSize];

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLineEnd(unsigned char c)
{
    return c == '\n' || c == '\r';
}

const char *SkipBlanks(const char *p)
{
    while (*p && IsBlank(*p))
        ++p;
    return p;
}

// Copies the word at p (up to a blank) into out; returns the text after it.
// False in *tooLong when the word did not fit.
const char *TakeWord(const char *p, char *out, size_t size, bool *tooLong)
{
    // With a size of 256, a word of 255 characters fits and one of 256 is too long. The copy is
    // then cut to 255, but the returned pointer still passes the whole word, so the caller's next
    // word starts in the right place.
    size_t n = 0;
    while (p[n] && !IsBlank(p[n]))
        ++n;
    *tooLong = n >= size;
    size_t kept = *tooLong ? size - 1 : n;
    std::memcpy(out, p, kept);
    out[kept] = '\0';
    return p + n;
}

// A decimal integer: blanks, a sign, digits up to the first other character
// (0 when there are none); a number that does not fit 32 bits is clamped.
int32_t ScanInt(const char *text)
{
    const char *p = SkipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Adding stops once the magnitude has passed 0x80000000, which keeps it far inside 64 bits
    // however many digits follow. That limit itself must still be reachable: "-2147483648" is a
    // valid value, while "2147483648" is clamped to 2147483647.
    int64_t magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (magnitude <= INT64_C(0x80000000))
            magnitude = magnitude * 10 + (*p - '0');
    int64_t v = negative ? -magnitude : magnitude;
    if (v > INT32_MAX || v < INT32_MIN)
        v = v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(v);
}

// A decimal floating-point number (sign, digits, point, exponent) read up to
// the first character that does not fit; 0 when none fits.
double ScanDouble(const char *text)
{
    // The extent of the number is found by hand first, and strtod then sees just that part. Forms
    // strtod would accept by itself are thereby kept out: "0x10" stops at the x and gives 0, and
    // "inf" has no digits and gives 0.
    const char *start = SkipBlanks(text);
    const char *p = start;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p, digits = true;
    }
    // The exponent is taken only if a digit follows it. In "2e+" the scan stays before the e and
    // the result is 2; in "2e+3" it moves past the 3 and the result is 2000.
    if (digits && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            while (std::isdigit(static_cast<unsigned char>(*q)))
                ++q;
            p = q;
        }
    }
    if (!digits)
        return 0.0;
    char number[ldl::kLineSize];
    size_t n = std::min<size_t>(size_t(p - start), sizeof number - 1);
    std::memcpy(number, start, n);
    number[n] = '\0';
    return std::strtod(number, nullptr);
}

// Maps the character after a backslash to what it stands for.
char EscapedChar(char c)
{
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return c;  // quote, backslash, anything else: the character kept
    }
}

// Replaces the backslash escapes of `text` (n characters) into out.
void Unescape(const char *text, size_t n, char *out)
{
    // The output needs room for n + 1 characters at most, since an escape turns two characters
    // into one: the four characters a\tb become three.
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != '\\') {
            out[o++] = text[i];
            continue;
        }
        if (++i == n)
            break;  // a backslash at the end is dropped
        out[o++] = EscapedChar(text[i]);
    }
    out[o] = '\0';
}

struct TypeWord {
    const char *word;
    LDL_ATTRIBUTE_TYPE type;
};

const TypeWord kTypeWords[] = {
    {"int", LDL_ATTRIBUTE_INT},   {"double", LDL_ATTRIBUTE_DOUBLE}, {"string", LDL_ATTRIBUTE_STRING},
    {"bool", LDL_ATTRIBUTE_BOOL}, {"rect", LDL_ATTRIBUTE_RECT},
};

// Matches a type word without regard to case; LDL_ATTRIBUTE_NONE means the word names no type.
LDL_ATTRIBUTE_TYPE TypeOfWord(const char *word)
{
    for (const TypeWord &t : kTypeWords)
        if (strcasecmp(word, t.word) == 0)
            return t.type;
    return LDL_ATTRIBUTE_NONE;
}

// The directory part of a path, up to and including its last "/" ("" when
// there is none).
void DirectoryOf(const char *path, char *out, size_t size)
{
    // The slash is kept so that a file name can be appended directly: "ui/parts/a.txt" gives
    // "ui/parts/". The size must be at least 1, as the terminator is written in every case.
    const char *slash = std::strrchr(path, '/');
    size_t n = slash ? size_t(slash - path) + 1 : 0;
    if (n >= size)
        n = size - 1;
    std::memcpy(out, path, n);
    out[n] = '\0';
}

// An import must stay below the importing file's folder: no absolute name and
// no ".." part, so a layout file cannot make the writer touch other folders.
bool ImportNameIsSafe(const char *name)
{
    if (name[0] == '/' || name[0] == '\0')
        return false;
    // Each part between slashes is compared whole, so "../a" and "x/../a" are refused while "a..b"
    // passes. An empty part, as in "a//b", still moves on by its slash, so the loop ends.
    for (const char *p = name; *p;) {
        const char *slash = std::strchr(p, '/');
        size_t n = slash ? size_t(slash - p) : std::strlen(p);
        if (n == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p += n;
        if (*p == '/')
            ++p;
    }
    return true;
}

// How many blocks down a block stands (1 at top level; 0 for none).
int BlockDepth(const ldl_datablock *block)
{
    int depth = 0;
    for (; block; block = block->Parent())
        ++depth;
    return depth;
}

}  // namespace

// Returns a pointer into the given path, valid as long as that text is. A path without a slash
// comes back whole, and one that ends in a slash gives "".
const char *ldl_local::FinalComponent(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The unread part of a file's bytes: p is the next byte, end is one past the last.
struct ldl::Cursor {
    const unsigned char *p;
    const unsigned char *end;
};

// The state of one file's interpretation. Interpret makes a fresh one for each file, so an
// imported file starts with no open block, and the importing file's open blocks are still in place
// when it goes on.
struct ldl::Interpreter {
    Cursor cursor;
    // The block that attributes are added to, null at top level. The next field is the block that
    // becomes current again when this one closes.
    ldl_datablock *current;
    ldl_datablock *enclosing;
    bool stop;
    // Headers met past the deepest block a full name can name, not yet
    // closed: their lines are dropped and their closes only counted.
    long dropped;
};

// ---- construction -----------------------------------------------------------

ldl::ldl(const char *file, const char *rootPath, int defaultProvider)
    : m_line(), m_currentFile(), m_currentDir(), m_rootPath(), m_lineNumber(0), m_hashTable(),
      m_provider(nullptr), m_firstFile(nullptr), m_ownsProvider(0), m_nextSerial(0)
{
    // If this allocation fails the reader has no provider, and ReadData returns 0 until
    // RegisterMemMap supplies one.
    if (defaultProvider) {
        m_provider = new (std::nothrow) ldl_MemMap;
        m_ownsProvider = m_provider != nullptr;
    }
    if (file && *file) {
        char full[kPathSize];
        char *part = nullptr;
        DWORD n = GetFullPathName(file, sizeof full, full, &part);
        if (n > 0 && n < sizeof full && part) {
            ldl_local::CopyBounded(m_currentFile, part, sizeof m_currentFile);
            DirectoryOf(full, m_currentDir, sizeof m_currentDir);
        }
    }
    if (rootPath && *rootPath) {
        size_t n = std::strlen(rootPath);
        std::snprintf(m_rootPath, sizeof m_rootPath, "%s%s", rootPath, rootPath[n - 1] == '/' ? "" : "/");
    }
    // A first record is added even without a file name; ReadData fills in its name later. It has
    // to exist before the read below, because AddInclude looks up the current file's record to
    // hang imports on.
    AppendRecord(&m_firstFile, m_currentFile, m_rootPath[0] ? m_rootPath : m_currentDir);
    if (m_provider && file && *file)
        ReadData(file);
}

// The blocks go first because they refer to file records through m_file; the records are freed
// last. A provider handed in through RegisterMemMap is left to its owner.
ldl::~ldl()
{
    PurgeAll();
    if (m_ownsProvider)
        delete m_provider;
    FreeRecords(m_firstFile);
}

// Takes over a new provider without owning it, so the caller must keep it alive while the reader
// uses it and delete it afterwards. The return value is the earlier provider if that too came from
// a caller; a provider the reader made itself is deleted here and null is returned. A null
// argument changes nothing.
tech_MemMap *ldl::RegisterMemMap(tech_MemMap *provider)
{
    if (!provider)
        return nullptr;
    tech_MemMap *previous = nullptr;
    if (m_provider && m_ownsProvider) {
        delete m_provider;
        m_ownsProvider = 0;
    } else {
        previous = m_provider;
    }
    m_provider = provider;
    return previous;
}

// ---- file records -----------------------------------------------------------

ldl_filelist *ldl::AppendRecord(ldl_filelist **head, const char *name, const char *path)
{
    ldl_filelist *record = new (std::nothrow) ldl_filelist();
    if (!record) {
        DebugWarning("Out of memory!");
        return nullptr;
    }
    ldl_local::CopyBounded(record->name, name, sizeof record->name);
    ldl_local::CopyBounded(record->path, path, sizeof record->path);
    // Walking by the address of each link lets an empty list and a longer one end in the same
    // assignment; prev stays null for the first record.
    ldl_filelist **tail = head;
    ldl_filelist *prev = nullptr;
    while (*tail) {
        prev = *tail;
        tail = &(*tail)->next;
    }
    record->prev = prev;
    *tail = record;
    return record;
}

// Frees a list of records together with the import lists that hang from them. The next pointer is
// read before the delete because it lives in the record being deleted.
void ldl::FreeRecords(ldl_filelist *head)
{
    while (head) {
        ldl_filelist *next = head->next;
        FreeRecords(head->imports);
        delete head;
        head = next;
    }
}

// Finds a record by final name alone, ignoring case and folder: "a/menu.txt" and "b/MENU.TXT" lead
// to the same record. AddFile relies on this to decide whether a file is already known.
ldl_filelist *ldl::GetFilePointer(const char *name) const
{
    if (!name)
        return nullptr;
    const char *final = ldl_local::FinalComponent(name);
    for (ldl_filelist *r = m_firstFile; r; r = r->next)
        if (strcasecmp(r->name, final) == 0)
            return r;
    return nullptr;
}

// While an import is read, m_currentFile may hold a name with folders, such as "parts/a.txt"; the
// lookup reduces it to its final component.
ldl_filelist *ldl::GetCurrentFilePointer() const
{
    return GetFilePointer(m_currentFile);
}

// A record for a file not yet known (by its final name); null for a known one.
ldl_filelist *ldl::AddFile(const char *directory, const char *name)
{
    // GetFullPathName returns 0 on failure and the needed size when the buffer is too small, and
    // leaves part null when the path names no file. Each of these cases ends without a record.
    char joined[2 * kPathSize];
    std::snprintf(joined, sizeof joined, "%s%s", directory, name);
    char full[kPathSize];
    char *part = nullptr;
    DWORD n = GetFullPathName(joined, sizeof full, full, &part);
    if (n == 0 || n >= sizeof full || !part)
        return nullptr;
    if (GetFilePointer(part))
        return nullptr;
    char folder[kPathSize];
    DirectoryOf(full, folder, sizeof folder);
    return AppendRecord(&m_firstFile, part, m_rootPath[0] ? m_rootPath : folder);
}

// Notes an import under the record of the importing file, with the name as written and the folder
// it resolves to. It depends on m_currentFile still naming the importing file. If the path cannot
// be resolved, the record is kept with an empty folder.
ldl_filelist *ldl::AddInclude(const char *name)
{
    ldl_filelist *importing = GetCurrentFilePointer();
    if (!importing)
        return nullptr;
    char joined[2 * kPathSize];
    std::snprintf(joined, sizeof joined, "%s%s", importing->path, name);
    char full[kPathSize];
    DWORD n = GetFullPathName(joined, sizeof full, full, nullptr);
    char folder[kPathSize] = "";
    if (n > 0 && n < sizeof full)
        DirectoryOf(full, folder, sizeof folder);
    return AppendRecord(&importing->imports, name, folder);
}

// ---- hash table -------------------------------------------------------------

int ldl::HashBucket(const char *fullName)
{
    // Adds up the lower-cased bytes, so names that differ only in case share a bucket, as the
    // strcasecmp in FindDataBlock needs. Different names can share one too: "ab" and "BA" both sum
    // to 195, hence the full comparison during lookup.
    unsigned sum = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(fullName); *p; ++p)
        sum += static_cast<unsigned char>(std::tolower(*p));
    return static_cast<int>(sum % kHashBuckets);
}

// Puts the block at the front of its bucket, so of two blocks with equal full names the later one
// is found first. The full name must be set by now and stay unchanged while the block is in the
// table, because removal works out the bucket from it again.
void ldl::AddDataToHashTable(ldl_datablock *block)
{
    HashNode *node = new HashNode{block, nullptr, nullptr};
    HashNode *&head = m_hashTable[HashBucket(block->m_fullName)];
    node->next = head;
    if (head)
        head->prev = node;
    head = node;
}

// Matches by pointer rather than name, so another block with the same full name stays in the
// table. The node is freed but the block is not, and a block that is not in the table is ignored.
void ldl::RemoveFromHash(ldl_datablock *block)
{
    HashNode *&head = m_hashTable[HashBucket(block->m_fullName)];
    for (HashNode *node = head; node; node = node->next) {
        if (node->block != block)
            continue;
        if (node->prev)
            node->prev->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        delete node;
        return;
    }
}

// With a parent, only its direct children are searched, by short name; without one, the table is
// searched by full name. Both ignore case.
ldl_datablock *ldl::FindDataBlock(const char *name, ldl_datablock *parent) const
{
    if (!name)
        return nullptr;
    if (parent) {
        for (ldl_datablock *c = parent->m_firstChild; c; c = c->m_nextSibling)
            if (strcasecmp(c->m_shortName, name) == 0)
                return c;
        return nullptr;
    }
    for (HashNode *node = m_hashTable[HashBucket(name)]; node; node = node->next)
        if (strcasecmp(node->block->m_fullName, name) == 0)
            return node->block;
    return nullptr;
}

// Deletes the top-level blocks and leaves nested ones to go with their parents, since deleting
// those directly would free them separately from the tree that holds them.
int ldl::PurgeAll()
{
    for (int bucket = 0; bucket < kHashBuckets; ++bucket) {
        HashNode *node = m_hashTable[bucket];
        while (node) {
            if (node->block->m_parent) {
                node = node->next;
                continue;
            }
            delete node->block;  // takes its subtree out of the table
            // The deleted subtree may have had other nodes in this same bucket, so a saved next
            // pointer could be dangling; the scan starts again from the bucket's head.
            node = m_hashTable[bucket];
        }
    }
    return 1;
}

// Tells whether a top-level block of the given kind, template or not, belongs to the file. The
// name is compared with the record's name as given, so a caller should pass no folder.
int ldl::IsDataInFile(const char *fileName, int isTemplate) const
{
    if (!fileName)
        return 0;
    for (int bucket = 0; bucket < kHashBuckets; ++bucket)
        for (HashNode *node = m_hashTable[bucket]; node; node = node->next) {
            const ldl_datablock *b = node->block;
            if (!b->m_parent && b->m_file && strcasecmp(b->m_file->name, fileName) == 0 &&
                (b->m_isTemplate != 0) == (isTemplate != 0))
                return 1;
        }
    return 0;
}

// ---- reports ----------------------------------------------------------------

int ldl::ReportCount()
{
    // The count is shared by all readers and is not reset when a file is read.
    return g_reports;
}

ldl::EndHook ldl::SetEndHook(EndHook hook)
{
    EndHook previous = g_endHook;
    g_endHook = hook;
    return previous;
}

void ldl::DebugWarning(const char *format, ...)
{
    char text[kWarningSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The position is appended to whatever the message left free, so a message that fills the
    // buffer loses part or all of it. With no file being interpreted, no position is added.
    const ldl *reading = g_reading;
    if (reading) {
        size_t n = std::strlen(text);
        std::snprintf(text + n, sizeof text - n, "\n\nIn \"%s\", line %d.", reading->m_currentFile,
                      reading->m_lineNumber);
    }
    ++g_reports;
    // The reader goes on past every report; only the one who reads the box
    // may end the program.
    if (MessageBox(GetFocus(), text, "Error", kWarningStyle) == IDCANCEL) {
        // If the hook returns, this function returns as well and the reader carries on with the
        // next line.
        if (g_endHook)
            g_endHook(1);
        else
            std::exit(1);
    }
}

// ---- reading ----------------------------------------------------------------

int ldl::ReadData(const char *file)
{
    // Returns 0 when there is no provider or no name to read. A result of 1 means that the
    // provider was asked, even if it had no bytes to give.
    if (!m_provider)
        return 0;
    char name[kPathSize];
    if (!file) {
        if (!m_currentFile[0])
            return 0;
        file = m_currentFile;
    }
    // The provider takes a writable path, so it gets a local copy instead of the caller's text.
    ldl_local::CopyBounded(name, file, sizeof name);
    // The root file of a reader built without a name takes the name it is
    // read under, so that its blocks can be written back to that file.
    if (!m_currentFile[0] && m_firstFile && !m_firstFile->name[0]) {
        ldl_local::CopyBounded(m_firstFile->name, ldl_local::FinalComponent(name), sizeof m_firstFile->name);
        ldl_local::CopyBounded(m_currentFile, m_firstFile->name, sizeof m_currentFile);
    }
    unsigned long size = 0;
    unsigned char *bits = m_provider->GetFileBits(name, &size);
    m_lineNumber = 0;
    if (bits)
        Interpret(bits, size);
    m_provider->ReleaseFileBits(bits);
    return 1;
}

void ldl::Interpret(const unsigned char *data, unsigned long size)
{
    // The previous reader is kept and put back because calls nest: an import line runs Interpret
    // again from inside this loop.
    const ldl *outer = g_reading;
    g_reading = this;
    Interpreter state{{data, data + size}, nullptr, nullptr, false, 0};
    // A file may end with blocks still open: they simply end with it.
    while (!state.stop && ReadLine(state.cursor))
        InterpretLine(state);
    g_reading = outer;
}

// The next line that holds something into m_line; false at the end of data.
bool ldl::ReadLine(Cursor &c)
{
    for (;;) {
        // A zero byte ends the data just as its real end does, even if more bytes follow.
        if (c.p >= c.end || *c.p == 0)
            return false;
        // Blank and comment lines are counted too, so that reported numbers agree with the file.
        ++m_lineNumber;
        while (c.p < c.end && (*c.p == ' ' || *c.p == '\t' || *c.p == '\v' || *c.p == '\f'))
            ++c.p;
        // A "#" starts a comment only as the first character after leading blanks; later in a line
        // it is ordinary text.
        bool comment = c.p < c.end && *c.p == '#';
        size_t n = 0;
        bool tooLong = false;
        for (; c.p < c.end && *c.p && !IsLineEnd(*c.p); ++c.p) {
            if (comment)
                continue;
            if (n < sizeof m_line - 1)
                m_line[n++] = static_cast<char>(*c.p);
            else
                tooLong = true;
        }
        m_line[n] = '\0';
        if (c.p < c.end && *c.p == '\r')
            ++c.p;
        else if (c.p < c.end && *c.p == '\n')
            ++c.p;
        // CR, LF and CR LF each end one line. After a CR, a directly following LF is taken with
        // it; otherwise it would count as an empty line and the numbers would run ahead.
        if (c.p < c.end && c.p[-1] == '\r' && *c.p == '\n')
            ++c.p;
        // An overlong line is reported and dropped whole, because a cut one could be read as
        // something else.
        if (tooLong) {
            DebugWarning("Error line %d file \"%s\" -\n\nThe line is longer than %d characters.", m_lineNumber,
                         m_currentFile, kLineSize - 1);
            continue;
        }
        if (!comment && n > 0)
            return true;
    }
}

void ldl::InterpretLine(Interpreter &s)
{
    char word[kLdlReaderWordSize];
    bool tooLong = false;
    const char *rest = TakeWord(m_line, word, sizeof word, &tooLong);
    if (std::strchr(m_line, '}')) {
        // Closes that belong to dropped headers are used up first, so the block still open above
        // them is not closed early.
        if (s.dropped > 0) {
            --s.dropped;
            return;
        }
        // With B open inside A, current is B and enclosing is A. The first close makes A current
        // with its parent, null here, as enclosing; the second leaves both null, and a further
        // close changes nothing.
        s.current = s.enclosing;
        s.enclosing = s.enclosing ? s.enclosing->m_parent : nullptr;
    } else if (word[0] == '$') {
        // Ends this file alone; if it was imported, the importing file goes on after its import
        // line.
        s.stop = true;
    } else if (strcasecmp(word, "import") == 0) {
        ProcessIncludeFile(SkipBlanks(rest));
    } else if (std::strchr(m_line, '{')) {
        ProcessHeader(s);
    } else if (s.dropped == 0) {
        ProcessAttribute(s);
    }
}

void ldl::ProcessHeader(Interpreter &s)
{
    // The word buffers are as large as m_line, so no word of the line can overflow them and
    // tooLong needs no test here.
    char word[kLineSize];
    bool tooLong = false;
    const char *p = m_line;
    const char *after = TakeWord(p, word, sizeof word, &tooLong);
    if (strcasecmp(word, "template") == 0)
        p = SkipBlanks(after);

    char name[kLineSize];
    char templates[kLineSize] = "";
    // Both "Button : Base {" and "Button:Base{" give the name "Button" and the list "Base"; in the
    // second form the brace sticks to the list and is cut off below. The list ends at its first
    // blank.
    bool hasList = std::strchr(m_line, ':') != nullptr;
    if (hasList) {
        size_t n = 0;
        while (p[n] && !IsBlank(p[n]) && p[n] != ':')
            ++n;
        std::memcpy(name, p, n);
        name[n] = '\0';
        const char *q = SkipBlanks(p + n);
        if (*q == ':')
            q = SkipBlanks(q + 1);
        size_t m = 0;
        while (q[m] && !IsBlank(q[m]))
            ++m;
        std::memcpy(templates, q, m);
        templates[m] = '\0';
        if (m > 0 && templates[m - 1] == '{')
            templates[m - 1] = '\0';
    } else {
        TakeWord(p, name, sizeof name, &tooLong);
    }
    size_t len = std::strlen(name);
    // Without a blank before the brace, as in "Button{", the word taken still carries it.
    if (len > 0 && name[len - 1] == '{')
        name[--len] = '\0';

    if (len == 0) {
        DebugWarning("Error line %d file \"%s\" -\n\nA block header needs a name before \"{\".", m_lineNumber,
                     m_currentFile);
        return;
    }

    // A block deeper than a full name can name would share its cut name with
    // its parent; and a file of nothing but opening lines would otherwise
    // build a tree too deep to take down again.
    if (s.dropped > 0 || BlockDepth(s.current) + 1 + std::count(name, name + len, '.') > kMaxDepth) {
        // Only the first header of a dropped run is reported. The ones nested in it just raise the
        // count, so that each has its close matched in InterpretLine.
        if (s.dropped++ == 0)
            DebugWarning("Error line %d file \"%s\" -\n\nBlocks are nested more than %d deep.", m_lineNumber,
                         m_currentFile, kMaxDepth);
        return;
    }

    const char *list = hasList && templates[0] ? templates : nullptr;
    // A header that names a known block opens it again instead of making a second one: attributes
    // that follow go to the existing block, and a template list is added to it.
    ldl_datablock *block = FindDataBlock(name, s.current);
    if (block) {
        if (list)
            block->AddFormat(list);
    } else {
        block = new (std::nothrow) ldl_datablock(this, name, list, s.current);
        if (!block) {
            DebugWarning("Error -  Out of memory!");
            return;
        }
    }
    s.enclosing = s.current;
    s.current = block;
}

void ldl::ProcessAttribute(Interpreter &s)
{
    if (!s.current) {
        DebugWarning("Adding an attribute to an uninstantiated datablock.");
        return;
    }
    char typeWord[kLdlReaderWordSize];
    char name[kLdlReaderWordSize];
    bool typeLong = false, nameLong = false;
    const char *p = TakeWord(m_line, typeWord, sizeof typeWord, &typeLong);
    p = TakeWord(SkipBlanks(p), name, sizeof name, &nameLong);
    const char *value = SkipBlanks(p);

    LDL_ATTRIBUTE_TYPE type = TypeOfWord(typeWord);
    // A type word too long for its buffer ends up here as well, since the cut text matches no
    // type; typeLong therefore needs no test of its own.
    if (type == LDL_ATTRIBUTE_NONE) {
        DebugWarning("Error line %d file \"%s\" -\n\nUnrecognized attribute type \"%s\"", m_lineNumber,
                     m_currentFile, typeWord);
        return;
    }
    if (!name[0] || nameLong) {
        DebugWarning("Error line %d file \"%s\" -\n\nAn attribute needs a name of 1 to %d characters.", m_lineNumber,
                     m_currentFile, kLdlReaderWordSize - 1);
        return;
    }
    ldl_datablock *block = s.current;
    switch (type) {
    case LDL_ATTRIBUTE_INT:
        block->AddAttribute(name, ScanInt(value));
        break;
    // A missing value is an empty string here, so an int or double attribute without one becomes
    // 0.
    case LDL_ATTRIBUTE_DOUBLE:
        block->AddAttribute(name, ScanDouble(value));
        break;
    case LDL_ATTRIBUTE_BOOL:
        // Any text other than TRUE, in whatever case, is stored as false without a report.
        block->AddAttribute(name, strcasecmp(value, "TRUE") == 0);
        break;
    case LDL_ATTRIBUTE_RECT:
        ReadRect(block, name, value);
        break;
    // Just strings reach this case, as LDL_ATTRIBUTE_NONE has returned above.
    default:
        ReadString(block, name, value);
        break;
    }
}

// Reads "[left, top, right, bottom]". Commas and blanks separate the first three numbers, and the
// fourth ends at "]" or a blank.
void ldl::ReadRect(ldl_datablock *block, const char *name, const char *value)
{
    int32_t numbers[4] = {0, 0, 0, 0};
    const char *p = value;
    while (*p && (IsBlank(*p) || *p == '['))
        ++p;
    int count = 0;
    for (; count < 4 && *p; ++count) {
        bool last = count == 3;
        char token[kLineSize];
        size_t n = 0;
        while (p[n] && !IsBlank(p[n]) && p[n] != (last ? ']' : ','))
            ++n;
        std::memcpy(token, p, n);
        token[n] = '\0';
        numbers[count] = ScanInt(token);
        p += n;
        if (!last)
            while (*p && (IsBlank(*p) || *p == ','))
                ++p;
    }
    // A short list is reported but still stored, with zeros for what is missing: "[10, 20]" gives
    // the tokens "10" and "20]", ScanInt stops at the bracket, and the rectangle becomes 10, 20,
    // 0, 0.
    if (count < 4)
        DebugWarning("Error line %d file \"%s\" -\n\nIllegal formatting for RECT.", m_lineNumber, m_currentFile);
    tagRECT r;
    r.left = numbers[0];
    r.top = numbers[1];
    r.right = numbers[2];
    r.bottom = numbers[3];
    block->AddAttribute(name, r);
}

void ldl::ReadString(ldl_datablock *block, const char *name, const char *value)
{
    size_t n = std::strlen(value);
    // The length test keeps a single quote character from serving as both the opening and the
    // closing one. Only the two ends are checked, so quotes inside the text need no backslash.
    if (n >= 2 && value[0] == '"' && value[n - 1] == '"') {
        Unescape(value + 1, n - 2, g_value);
    } else {
        DebugWarning("Error line %d file \"%s\" -\n\nStrings must be enclosed in quotes.", m_lineNumber,
                     m_currentFile);
        // Text without its quotes is reported and then stored as it stands, so the attribute
        // exists all the same.
        Unescape(value, n, g_value);
    }
    block->AddAttribute(name, static_cast<const char *>(g_value));
}

// ---- imports ----------------------------------------------------------------

void ldl::ProcessIncludeFile(const char *rest)
{
    size_t n = std::strlen(rest);
    if (n < 2 || rest[0] != '"' || rest[n - 1] != '"') {
        DebugWarning("Error line %d file \"%s\"\n\nSyntax for import files is -\n\timport \"<filename>\"",
                     m_lineNumber, m_currentFile);
        return;
    }
    char name[kPathSize];
    if (n - 2 >= sizeof name) {
        DebugWarning("Error line %d file \"%s\"\n\nThe import file name is longer than %d characters.",
                     m_lineNumber, m_currentFile, kPathSize - 1);
        return;
    }
    // The name must be copied out before the import is read: rest points into m_line, which the
    // imported file's lines overwrite.
    std::memcpy(name, rest + 1, n - 2);
    name[n - 2] = '\0';
    if (!ImportNameIsSafe(name)) {
        DebugWarning("Error line %d file \"%s\"\n\nImport file \"%s\" must lie in or below this file's folder.",
                     m_lineNumber, m_currentFile, name);
        return;
    }
    char folder[kPathSize];
    // Inside an import m_currentDir holds that file's whole path, so it is cut to its folder here.
    // If "ui/main.txt" imports "parts/a.txt", the path is "ui/parts/a.txt", and an import of
    // "b.txt" from there becomes "ui/parts/b.txt".
    DirectoryOf(m_currentDir, folder, sizeof folder);
    char pathTried[2 * kPathSize];
    std::snprintf(pathTried, sizeof pathTried, "%s%s", folder, name);
    // The joined buffer has room for both parts in full, so the length is measured before anything
    // is cut to kPathSize.
    if (std::strlen(pathTried) >= size_t(kPathSize)) {
        DebugWarning("Error line %d file \"%s\"\n\nThe path of import file \"%s\" is too long.", m_lineNumber,
                     m_currentFile, name);
        return;
    }
    // The record is made before the file is read, which is what ends a circle of imports: when the
    // second file names the first again, it is already known.
    if (!AddFile(folder, name))
        return;  // known already (or no room): read once
    // Has to come before ReadImported, which changes the current file that AddInclude looks up.
    AddInclude(name);
    ReadImported(name, pathTried);
}

// Reads one imported file with the reader's position switched to it, then puts the importing
// file's name, folder and line number back. These are members shared by nested reads, so without
// the restore later reports and imports would refer to the wrong file.
void ldl::ReadImported(const char *name, const char *pathTried)
{
    int savedLine = m_lineNumber;
    char savedFile[kPathSize], savedDir[kPathSize];
    std::memcpy(savedFile, m_currentFile, sizeof savedFile);
    std::memcpy(savedDir, m_currentDir, sizeof savedDir);

    m_lineNumber = 0;
    ldl_local::CopyBounded(m_currentFile, name, sizeof m_currentFile);
    ldl_local::CopyBounded(m_currentDir, pathTried, sizeof m_currentDir);

    char ask[kPathSize];
    ldl_local::CopyBounded(ask, pathTried, sizeof ask);
    unsigned long size = 0;
    unsigned char *bits = m_provider->GetFileBits(ask, &size);
    if (!bits) {
        // When the path gives nothing, the provider is asked once more for the bare file name.
        ldl_local::CopyBounded(ask, ldl_local::FinalComponent(name), sizeof ask);
        bits = m_provider->GetFileBits(ask, &size);
    }
    bool found = bits != nullptr;
    if (found)
        Interpret(bits, size);
    m_provider->ReleaseFileBits(bits);

    m_lineNumber = savedLine;
    std::memcpy(m_currentFile, savedFile, sizeof m_currentFile);
    std::memcpy(m_currentDir, savedDir, sizeof m_currentDir);
    // Reported after the restore, so that the position DebugWarning appends is the import line in
    // the importing file. The name shown is the bare one tried last.
    if (!found)
        DebugWarning("Error line %d file \"%s\"\n\nCould not find import file \"%s\"", savedLine, savedFile, ask);
}

// ---- helpers the system itself does not call --------------------------------

int ldl::SetRootPath(const char *path)
{
    // Sets the folder that later imports are looked up in, m_currentDir, and leaves m_rootPath
    // alone. Text after the last slash is dropped, so "ui/main" gives "ui/"; a path without a
    // slash is refused with 0.
    if (!path || !std::strchr(path, '/'))
        return 0;
    DirectoryOf(path, m_currentDir, sizeof m_currentDir);
    return 1;
}
