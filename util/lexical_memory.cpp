// The keyword lexer over a text held in memory and ended by a zero byte: the
// front end parses its data items this way, with the cursor moving through
// the text and never past its terminating zero byte.
#include "util/lexical.h"

namespace lexical_detail {
namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool memory_is_word_start(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Control characters other than tab, line feed and backspace are dropped
// from quoted values; bytes of 127 and above are kept.
bool is_dropped(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\b';
}

} // namespace

bool next_word(char **cursor, char *word, int size)
{
    char *p = *cursor;
    for (;;) {
        const char c = *p;
        if (c == '\0') {
            *cursor = p;
            return false;
        }
        ++p;
        if (c == '\n' || c == '{' || c == '}') {
            word[0] = c;
            word[1] = '\0';
            *cursor = p;
            return true;
        }
        if (is_space(c))
            continue;
        int length = 0;
        word[length++] = c;
        while (*p != '\0' && !is_space(*p)) {
            if (length < size - 1)
                word[length++] = *p;
            ++p;
        }
        word[length] = '\0';
        *cursor = p;
        return true;
    }
}

void read_string(char **cursor, char *out, int size)
{
    char *p = *cursor;
    int length = 0;
    out[0] = '\0';
    while (*p != '\0' && is_space(*p))
        ++p;
    if (*p == '"') {
        ++p;
        // A value that runs into the end of the text ends there; the cursor
        // stays on the zero byte so that later reads find the end again.
        while (*p != '\0') {
            const char c = *p;
            if (c == '"') {
                ++p;
                break;
            }
            if (c == '}')
                break;
            ++p;
            if (!is_dropped(static_cast<unsigned char>(c)) && length < size - 1)
                out[length++] = c;
        }
        out[length] = '\0';
        *cursor = p;
        return;
    }
    if (!memory_is_word_start(*p)) {
        *cursor = p;
        return;
    }
    char last = '\0';
    while (*p != '\0' && !is_space(*p)) {
        if (length < size - 1)
            out[length++] = *p;
        last = *p;
        ++p;
    }
    out[length] = '\0';
    if (last == '}') {
        if (length > 0 && out[length - 1] == '}')
            out[length - 1] = '\0';
        --p;
    }
    *cursor = p;
}

} // namespace lexical_detail
