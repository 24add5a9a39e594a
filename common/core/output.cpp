#include "common/core/output.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/core/memreader.h"

astring Output::ASSET_TYPE("TXT");

namespace {
// Lines of the table hold at most this many characters.
constexpr int kOutputLineMax = 255;
}  // namespace

int Output::Read(char *buffer, unsigned long length)
{
    if (!buffer)
        return 1;
    return ParseOutputTable(buffer, length);
}

int Output::ParseOutputTable(char *buffer, unsigned long length)
{
    if (!buffer)
        return 2;
    // The cursor readers stop at a zero byte: parse a terminated copy so that
    // an item without a final newline is never read past its end.
    std::string text(buffer, length);
    char *cursor = &text[0];
    char *const end = cursor + length;
    char line[kOutputLineMax + 1];
    while (cursor < end) {
        char *before = cursor;
        cfgets(line, kOutputLineMax, &cursor);
        if (cursor == before)  // a zero byte inside the item: pass over it
            ++cursor;
        if (std::isalnum(static_cast<unsigned char>(line[0])))
            ParseRow(line);
    }
    return 0;
}

void Output::ParseRow(const char *line)
{
    // Read into line-sized fields, then keep the lengths the table allows.
    char type[kOutputLineMax + 1];
    char path[kOutputLineMax + 1];
    if (std::sscanf(line, "%255s = %255s", type, path) != 2)
        return;
    type[kTypeMax] = 0;
    path[kPathMax] = 0;
    for (char *p = path; *p; ++p)
        *p = *p == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    auto *link = m_table.AddTail(TypeNode());
    if (!link)
        return;
    link->element.type = type;
    link->element.path = path;
}

astring Output::GetOutputPath(const astring &type) const
{
    const char *wanted = type.string() ? type.string() : "";
    for (auto *link = m_table.GetHead(); link; link = link->next) {
        const char *have = link->element.type.string();
        if (have && std::strcmp(have, wanted) == 0)
            return link->element.path;
    }
    return astring("");
}
