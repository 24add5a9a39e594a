// astring: the front end's character string, a heap buffer of 8-bit
// characters with a recorded capacity (terminator included). It owns its
// buffer; a buffer large enough is reused on assignment. Game-data files keep
// it as a 32-bit little-endian length followed by the characters, read and
// written by the astring_* functions below. One owner, one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>

class astring {
public:
    astring() = default;
    // Room for n characters, holding the empty string.
    explicit astring(unsigned int n);
    astring(const char *text);
    astring(const astring &other);
    ~astring();

    // A bufferless source or a null pointer leaves the string unchanged.
    astring &operator=(const astring &other);
    astring &operator=(const char *text);

    char *string() const { return m_string; }
    unsigned int length() const;
    unsigned int size() const { return m_capacity; }
    // Empties the string with room for n characters; 0 changes nothing.
    unsigned int length(unsigned int n);
    // Lower-cases every byte of the buffer, over its whole capacity.
    void strlwr();

private:
    // Replaces the buffer with a fresh one of `capacity` bytes.
    void Reallocate(unsigned int capacity, const char *operation);
    void Assign(const char *text, unsigned int n);

    char *m_string = nullptr;
    unsigned int m_capacity = 0;
};

// The stored form through a memory cursor; each returns the number of items
// moved: 1 for the length plus one per character.
unsigned int astring_dbwrite(astring &s, char **cursor, unsigned int *left);
// A stored length of 0 leaves the string as it was. A count below 1 + length
// means the cursor ran short.
unsigned int astring_dbread(astring &s, char **cursor, unsigned int *left);
// The stored form to a stream: the sum of the two fwrite item counts.
unsigned int astring_fwrite(astring &s, FILE *file);
