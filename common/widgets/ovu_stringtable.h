// ovu_StringTable: an indexed table of texts, usually filled from a layout
// block's "string0", "string1", ... attributes. The table owns its texts;
// GetString's result stays valid until that entry is set again or the table
// goes. UI thread only.
#pragma once

#include "common/core/ovu_base.h"

class ovu_StringTable : public ovu_Base {
public:
    // From the layout block of that full name: *err -1 when the registry
    // knows no such block, 55 when the reader cannot find it, 3 no memory.
    ovu_StringTable(OVU_ERRCODE *err, char *ldlBlock);
    // `count` empty entries; *err 3 when memory runs out.
    ovu_StringTable(OVU_ERRCODE *err, long count);
    ~ovu_StringTable() override;
    ovu_StringTable(const ovu_StringTable &) = delete;
    ovu_StringTable &operator=(const ovu_StringTable &) = delete;

    // The entry's text, null for an empty entry or an index out of range.
    char *GetString(long index) const;
    // Copies the text into the entry (null empties it): 0, 4 bad index,
    // 3 no memory.
    OVU_ERRCODE SetString(char *text, long index);
    long GetNumStrings() const { return m_count; }
    // Resizes, keeping the first entries: the old count, or 4 for a
    // negative count (nothing changed).
    long SetNumStrings(long count);

private:
    void FreeEntries();

    int32_t m_count;
    char **m_entries;
};
