// Helpers of the game-data tests: a record's stored form as bytes (written
// through a temporary file, as the game writes), and the bytes as a buffer
// the readers take.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

template <class Writer>
std::string Stored_Form(Writer write)
{
    FILE *file = tmpfile();
    if (!file)
        return "<no file>";
    write(file);
    fflush(file);
    fseek(file, 0, SEEK_SET);
    std::string bytes;
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, n);
    fclose(file);
    return bytes;
}

// A writable copy of the text or bytes, as an item's buffer.
inline std::vector<char> Buffer_Of(const std::string &bytes)
{
    return std::vector<char>(bytes.begin(), bytes.end());
}

template <class Record>
int Read_From(Record &record, const std::string &bytes)
{
    std::vector<char> buffer = Buffer_Of(bytes);
    return static_cast<int>(record.Read(buffer.data(), static_cast<unsigned int>(buffer.size())));
}
