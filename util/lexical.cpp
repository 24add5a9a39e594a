#include "util/lexical.h"

namespace lexical_detail {
namespace {

// A lexer reads its file from one thread: the stream's lock is not needed
// for every character.
int next_char(FILE *file)
{
    return getc_unlocked(file);
}

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_word_start(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_control(int c)
{
    return c < 0x20 || c == 0x7F;
}

struct Word_End {
    int length;      // of the whole word, dropped part included
    int last;        // its last character
    int terminator;  // the blank after it, or EOF
};

// Reads a word up to the next blank or the end of the file, keeping at most
// size - 1 characters; the blank that ends it is consumed and reported.
Word_End read_word(FILE *file, char *out, int size)
{
    Word_End end{0, EOF, EOF};
    int c;
    while ((c = next_char(file)) != EOF && !is_blank(c)) {
        if (end.length < size - 1)
            out[end.length] = static_cast<char>(c);
        ++end.length;
        end.last = c;
    }
    out[end.length < size - 1 ? end.length : size - 1] = '\0';
    end.terminator = c;
    return end;
}

// Leaves the last `count` characters read for the next read. A stream that
// cannot seek gets the first of them back only.
void step_back(FILE *file, const int *chars, int count)
{
    if (fseek(file, -count, SEEK_CUR) != 0)
        ungetc(chars[0], file);
}

void read_quoted(FILE *file, char *out, int size)
{
    int length = 0;
    int c;
    while ((c = next_char(file)) != EOF && c != '"') {
        if (c == '}') {
            ungetc(c, file);
            break;
        }
        if (!is_control(c) && length < size - 1)
            out[length++] = static_cast<char>(c);
    }
    out[length] = '\0';
}

void read_plain(FILE *file, char *out, int size)
{
    Word_End end = read_word(file, out, size);
    if (end.last != '}') {
        if (end.terminator != EOF)
            ungetc(end.terminator, file);
        return;
    }
    if (end.length <= size - 1)
        out[end.length - 1] = '\0';
    int back[2] = {'}', end.terminator};
    step_back(file, back, end.terminator == EOF ? 1 : 2);
}

} // namespace

bool next_word(FILE *file, char *word, int size)
{
    int c;
    do {
        c = next_char(file);
        if (c == EOF)
            return false;
    } while (c != '\n' && is_blank(c));
    if (c == '{' || c == '}' || c == '\n') {
        word[0] = static_cast<char>(c);
        word[1] = '\0';
        return true;
    }
    ungetc(c, file);
    Word_End end = read_word(file, word, size);
    // The blank after a word is read again: it may be a line-feed token.
    if (end.terminator != EOF)
        ungetc(end.terminator, file);
    return true;
}

void read_string(FILE *file, char *out, int size)
{
    if (size <= 0)
        return;
    out[0] = '\0';
    int c;
    do {
        c = next_char(file);
        if (c == EOF)
            return;
    } while (is_blank(c));
    if (c == '"') {
        read_quoted(file, out, size);
        return;
    }
    ungetc(c, file);
    if (is_word_start(c))
        read_plain(file, out, size);
}

} // namespace lexical_detail
