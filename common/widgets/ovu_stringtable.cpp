/*
 * Keeps an array of separately allocated C strings, in which a null pointer marks an empty entry.
 * Both constructors start from an empty table, size it through SetNumStrings and report through
 * err; the layout one then copies the block's texts in with SetString. The count and the array
 * change together, so every index below the count can be read.
 */
#include "common/widgets/ovu_stringtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

const char kCountKey[] = "numstrings";
const char kEntryKeyFormat[] = "string%ld";
// A count beyond any table the game keeps is taken as a damaged block rather
// than asked of the allocator.
const long kMaxEntries = 1L << 20;

void EntryKey(char (&key)[32], long index)
{
    std::snprintf(key, sizeof key, kEntryKeyFormat, index);
}

// The length of the unbroken run of string entries from index 0.
long CountStringRun(const ldl_datablock *block)
{
    // The first index without a string attribute ends the run, so string0, string1 and string3
    // count as 2.
    long n = 0;
    char key[32];
    for (;; ++n) {
        EntryKey(key, n);
        if (block->GetAttributeType(key) != LDL_ATTRIBUTE_STRING)
            return n;
    }
}

}  // namespace

ovu_StringTable::ovu_StringTable(OVU_ERRCODE *err, char *ldlBlock) : m_count(0), m_entries(nullptr)
{
    OVU_ERRCODE result = OVU_ERRCODE_SUCCESS;
    ldl_datablock *block = nullptr;
    if (!ovu_Ldl::IsValid(ldlBlock))
        result = OVU_ERRCODE_REFUSED;
    else if (!(block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr)))
        result = OVU_ERRCODE_NOBLOCK;
    if (block) {
        // An integer count in the block wins over counting the entries, so a table may have gaps
        // or spare empty entries at its end.
        long count = block->GetAttributeType(kCountKey) == LDL_ATTRIBUTE_INT ? block->GetInt(kCountKey)
                                                                               : CountStringRun(block);
        // SetNumStrings returns the old count even when allocation fails, so success is judged by
        // whether m_count reached the wanted value.
        if (count > kMaxEntries)
            result = OVU_ERRCODE_NOMEMORY;
        else if (count > 0 && (SetNumStrings(count), m_count != count))
            result = OVU_ERRCODE_NOMEMORY;
        char key[32];
        for (long i = 0; i < m_count && result == OVU_ERRCODE_SUCCESS; ++i) {
            EntryKey(key, i);
            if (char *text = block->GetString(key))
                result = SetString(text, i);
        }
    }
    if (err)
        *err = result;
}

ovu_StringTable::ovu_StringTable(OVU_ERRCODE *err, long count) : m_count(0), m_entries(nullptr)
{
    OVU_ERRCODE result = OVU_ERRCODE_SUCCESS;
    if (count < 0)
        result = OVU_ERRCODE_BADARGUMENT;
    else if (count > kMaxEntries || (count > 0 && (SetNumStrings(count), m_count != count)))
        result = OVU_ERRCODE_NOMEMORY;
    if (err)
        *err = result;
}

ovu_StringTable::~ovu_StringTable()
{
    FreeEntries();
}

void ovu_StringTable::FreeEntries()
{
    for (long i = 0; i < m_count; ++i)
        std::free(m_entries[i]);
    delete[] m_entries;
    m_entries = nullptr;
    m_count = 0;
}

char *ovu_StringTable::GetString(long index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_entries[index];
}

OVU_ERRCODE ovu_StringTable::SetString(char *text, long index)
{
    if (index < 0 || index >= m_count)
        return OVU_ERRCODE_BADARGUMENT;
    char *&entry = m_entries[index];
    if (!text) {
        std::free(entry);
        entry = nullptr;
        return OVU_ERRCODE_SUCCESS;
    }
    size_t n = std::strlen(text);
    // The old text's length is the only known lower bound of its buffer, so a text no longer than
    // that is written in place. memmove allows for text pointing into this very entry, as when a
    // GetString result is passed back.
    if (entry && std::strlen(entry) >= n) {
        std::memmove(entry, text, n + 1);
        return OVU_ERRCODE_SUCCESS;
    }
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (!copy)
        return OVU_ERRCODE_NOMEMORY;
    // The old text is freed only once the copy exists, so running out of memory leaves the entry
    // as it was.
    std::memcpy(copy, text, n + 1);
    std::free(entry);
    entry = copy;
    return OVU_ERRCODE_SUCCESS;
}

long ovu_StringTable::SetNumStrings(long count)
{
    if (count < 0)
        return OVU_ERRCODE_BADARGUMENT;
    if (count > kMaxEntries)
        return m_count;
    long old = m_count;
    if (count == 0) {
        FreeEntries();
        return old;
    }
    char **entries = new (std::nothrow) char *[count]();
    if (!entries)
        return old;
    // Kept entries move as pointers, so their texts stay at the same address. Going from 5 to 3
    // keeps 0 to 2, frees 3 and 4 and returns 5.
    long kept = count < m_count ? count : m_count;
    for (long i = 0; i < kept; ++i)
        entries[i] = m_entries[i];
    for (long i = kept; i < m_count; ++i)
        std::free(m_entries[i]);
    delete[] m_entries;
    m_entries = entries;
    m_count = static_cast<int32_t>(count);
    return old;
}
