// Output: the table that maps an asset type (the three-letter type of a data
// item) to the directory where items of that type are written. It is read
// from the text item named by ASSET_TYPE ("TXT") with rows "type = path";
// lookups find the first row of a type. Main thread only.
#pragma once

#include "common/core/tech_wllist.h"
#include "shell/astring.h"

class Output {
public:
    struct TypeNode {
        astring type;
        astring path;
    };

    static constexpr unsigned int kTypeMax = 3;
    static constexpr unsigned int kPathMax = 127;
    static constexpr uint32_t kPoolBlockSize = 20;

    Output() : m_table(kPoolBlockSize) {}

    // 1 for a null buffer, else the result of ParseOutputTable.
    int Read(char *buffer, unsigned long length);
    // Appends every row of the text; 2 for a null buffer, else 0.
    int ParseOutputTable(char *buffer, unsigned long length);
    // The path of the first row of that type (case-sensitive), or "".
    astring GetOutputPath(const astring &type) const;

    const tech_WLList<TypeNode> &Table() const { return m_table; }

    static astring ASSET_TYPE;

private:
    void ParseRow(const char *line);

    tech_WLList<TypeNode> m_table;
};
