// The keyword lexer of every text state file: a Lexical_Class<T> points at one
// keyword table (rows {keyword, token} ended by a null keyword, matched
// ignoring case) and hands out the tokens of the keywords it meets, passing
// over every other word, plus string values; the grammar is the reader's.
// "{", "}" and the line feed are tokens only in a table that lists them.
// Each reader owns its lexer; the table is static and shared. No locking:
// one lexer serves one thread at a time.
#pragma once

#include <cstdio>

#include "host/crt_helpers.h"

enum {
    LEXICAL_WORD_SIZE = 128,     // a word keeps at most 127 characters
    LEXICAL_STRING_SIZE = 128,   // what Get_String(FILE *, char *) assumes of its buffer
};

template <class T>
struct Lexical_Token_Table {
    const char *Keyword;   // null ends the table
    T Token;
};

// The scanning steps the lexer shares over every token type.
namespace lexical_detail {
// After leading blanks (not line feeds): the next word into word (at most
// size - 1 characters, the rest of a longer word dropped), "{", "}" and the
// line feed as words of their own. False at the end of the file.
bool next_word(FILE *file, char *word, int size);
// Get_String's reading; see Lexical_Class::Get_String.
void read_string(FILE *file, char *out, int size);
// The same over a zero-terminated text in memory, moving *cursor; the
// cursor never passes the terminating zero byte.
bool next_word(char **cursor, char *word, int size);
void read_string(char **cursor, char *out, int size);
// ASCII lower case, as the keyword comparison takes it.
inline int lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<unsigned char>(c);
}
} // namespace lexical_detail

template <class T>
class Lexical_Class {
public:
    explicit Lexical_Class(const Lexical_Token_Table<T> *table = nullptr) : Table(table) {}

    void Set_Table(const Lexical_Token_Table<T> *table) { Table = table; }
    const Lexical_Token_Table<T> *Get_Table() const { return Table; }

    // The token of the next keyword in the file; T(0) at the end of the file.
    T Get_Token(FILE *file)
    {
        char word[LEXICAL_WORD_SIZE];
        const Lexical_Token_Table<T> *entry;
        while (lexical_detail::next_word(file, word, sizeof word)) {
            if (Is_A_Match(word, &entry))
                return entry->Token;
        }
        return T(0);
    }

    // The token of the next keyword of a zero-terminated text in memory,
    // moving *cursor past it; T(0) at the end, where the cursor then stays.
    // A line feed, "{" and "}" are words of their own; a brace glued to
    // other characters belongs to that word.
    T Get_Token(char **cursor)
    {
        char word[LEXICAL_WORD_SIZE];
        const Lexical_Token_Table<T> *entry;
        while (lexical_detail::next_word(cursor, word, sizeof word)) {
            if (Is_A_Match(word, &entry))
                return entry->Token;
        }
        return T(0);
    }
    // The next string value of a text in memory, as Get_String(FILE *) reads
    // it, except that the control characters tab, line feed and backspace
    // are kept in a quoted text. out holds size bytes; a longer value is cut.
    void Get_String(char **cursor, char *out, int size) { lexical_detail::read_string(cursor, out, size); }

    // The next string value: a double-quoted text (without its control
    // characters, ended by the closing quote or by a "}" left in the file)
    // or one word starting with a letter, a digit or "-" (a "}" at its end is
    // left in the file); empty otherwise, consuming nothing but blanks. out
    // holds size bytes; a longer value is cut.
    void Get_String(FILE *file, char *out, int size) { lexical_detail::read_string(file, out, size); }
    // The same into a buffer of LEXICAL_STRING_SIZE bytes or more.
    void Get_String(FILE *file, char *out) { Get_String(file, out, LEXICAL_STRING_SIZE); }

    // The keyword of the first row with that token, or null.
    const char *Token_String(T token) const
    {
        for (const Lexical_Token_Table<T> *row = Table; row && row->Keyword; ++row) {
            if (row->Token == token)
                return row->Keyword;
        }
        return nullptr;
    }

    // True with the first row whose keyword equals word ignoring case;
    // false (entry untouched) when none does.
    bool Is_A_Match(const char *word, const Lexical_Token_Table<T> **entry) const
    {
        const int first = lexical_detail::lower(word[0]);
        for (const Lexical_Token_Table<T> *row = Table; row && row->Keyword; ++row) {
            // The first letters settle most rows without a call.
            if (lexical_detail::lower(row->Keyword[0]) == first && stricmp(row->Keyword, word) == 0) {
                *entry = row;
                return true;
            }
        }
        return false;
    }

private:
    const Lexical_Token_Table<T> *Table;
};
