// What the rule-table readers and writers share: taking the envelope off,
// putting it on, and the two ways a text table reads a number after a
// keyword (a line value, which consumes the rest of its line, and an inline
// value, scanned at the cursor).
#pragma once

#include <cstdio>

#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_ruletables.h"
#include "util/dp_crc32.h"

template <class Table>
int mt7_RuleRead(Table &table, char *buf, unsigned int len, int missing)
{
    if (!buf)
        return missing;
    mt7_Envelope e = mt7_OpenEnvelope(buf, len);
    if (e.tag == MT7_ASCII_TAG)
        return table.Parse(e.body, e.length);
    if (e.tag == MT7_BINARY_TAG) {
        // Computed as the format has it; readers never check it.
        (void)dp_crc32(reinterpret_cast<const unsigned char *>(e.body), static_cast<int>(e.length));
        return table.ReadBinary(e.body, e.length);
    }
    return RULE_BAD_DATA;
}

template <class Table>
int mt7_RuleWrite(Table &table, FILE *file, bool text, int missing)
{
    if (!file)
        return missing;
    return mt7_WriteEnvelope(file, text, [&](FILE *f) {
        return int(text ? table.WriteInTextFormat(f) : table.WriteInBinaryFormat(f));
    });
}

// The number at the start of the next line's text ("%i": decimal, 0x hex,
// leading-0 octal); the rest of the line is consumed. False when it does
// not scan (the value is then left as it was).
bool mt7_LineInt(char **cursor, int32_t *out);
bool mt7_LineHex(char **cursor, uint32_t *out);
// The number right at the cursor (blanks and line ends before it skipped);
// the cursor moves past what the scan used.
bool mt7_InlineInt(char **cursor, int32_t *out);
bool mt7_InlineFloat(char **cursor, float *out);

inline void mt7_WriteBytes(FILE *file, const Byte_Writer &out)
{
    if (!out.Bytes.empty())
        fwrite(out.Bytes.data(), 1, out.Bytes.size(), file);
}
